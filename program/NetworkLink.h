// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A network game in the main window: the room is hosted or joined, every command of this machine goes
// to the lockstep and acts at once on this machine's game, which runs ahead of the confirmed ticks (every
// machine's inputs in) and goes back when another machine's inputs change a tick it ran. The confirmed
// game, the same on every machine, is kept beside it for the recording and the machines' comparisons.
#include <QCoreApplication>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../cli/CommandLine.h"
#include "../match/Match.h"
#include "../net/Rollback.h"
#include "../net/Transport.h"

class QSocketNotifier;
class TCorrectedView;
class TFormMain;

// The program's version, which every machine of a room must share (their games would differ).
std::string ProgramVersion();

namespace Net {
// The most ticks a machine runs ahead of the confirmed ones (640 ms): more than the slowest path of a
// joiner's inputs through the host to another joiner (2 × 180 ms on a slow link). Beyond it the machine
// waits, and a correction never takes back more than this.
inline constexpr std::uint32_t RollbackTicks = 16;
}  // namespace Net

class TNetworkLink {
    Q_DECLARE_TR_FUNCTIONS(TNetworkLink)

public:
    // Takes over the form's commands, truce and clock for a room already open (hosted) or joined
    // (welcomed, with a seat). hostAddress: where a joiner joined; roomCode: the host's code.
    TNetworkLink(TFormMain& form, std::unique_ptr<TNetEndpoint> endpoint, std::string hostAddress, int roomCode);
    ~TNetworkLink();
    TNetworkLink(const TNetworkLink&) = delete;
    TNetworkLink& operator=(const TNetworkLink&) = delete;

    // A game ends here for good (out of step, or the host left): told once, with the reason for a person.
    std::function<void(const std::string& message)> OnEnded;
    // Notes for the status window as they come: joins, drops, refusals, truces, waits.
    std::function<void(const std::string& note)> OnNote;
    // A machine that joined again runs the ticks it missed (true) and is done with them (false): the
    // games that ended meanwhile are the host's history, not games this machine played.
    std::function<void(bool catchingUp)> OnCatchUp;

    TNetEndpoint& Endpoint() { return *endpoint_; }
    // The game as every machine confirmed it, tick by tick: what recordings watch. The window shows the
    // game run ahead of it.
    TMatch& Confirmed() { return confirmed_; }
    // Running ahead (null before the games begin): corrections and their depth.
    const TRollback* Rollback() const { return rollback_.get(); }
    // Ticks are being run again (a correction): the commands the match sees now were seen before.
    bool Rerunning() const;
    // What corrections cost this machine (none before the games begin).
    const TCorrectedView* CorrectedView() const { return correctedView_.get(); }
    // How often this machine had to wait at the bound of running ahead.
    std::uint32_t BoundWaits() const { return boundWaits_; }
    int Seat() const { return endpoint_->Seat(); }
    bool Ended() const { return ended_; }
    // Test pace: ticks as fast as the lockstep allows instead of one every 40 ms.
    bool Unpaced = false;
    // The status lines of the moment (address, code, machines with their round trips, the wait).
    std::vector<std::string> StatusLines() const;
    // The newest notes, oldest first (at most a few).
    const std::vector<std::string>& Notes() const { return notes_; }

    // One turn of the idle loop: the network serviced, the next tick run when it is due and complete.
    void Idle();
    // The command that joins this room again: "suzuboshi --join ADDRESS --code NNNN".
    std::string JoinCommand() const;

private:
    bool Divert(const TGameCommand& command);
    void Truce(bool paused);
    void Begin();
    void End(const std::string& message);
    void Note(const std::string& note);
    void MirrorOptions(const TLockstepTick& tick);
    void TakeNetNotes();
    // A command of this machine for the lockstep, acting at once here when it takes it.
    bool Queue(const TGameCommand& command);
    // A tick every machine's inputs are in for: corrects the game run ahead and runs the confirmed game,
    // whose hash goes to the others to compare unless the tick is the host's history, caught up with.
    // True when the room ends with it.
    bool Confirm(const TLockstepTick& tick, bool compared = true);
    // Whether this machine's game runs behind the others' (their inputs for later ticks are in).
    bool Behind() const;

    TFormMain& form_;
    TMatch confirmed_;
    std::unique_ptr<TRollback> rollback_;
    std::unique_ptr<TCorrectedView> correctedView_;
    std::uint32_t boundWaits_ = 0;
    std::unique_ptr<TNetEndpoint> endpoint_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string hostAddress_;
    int roomCode_;
    bool begun_ = false;
    std::uint64_t lastTick_ = 0;       // when the last tick ran
    std::uint64_t waitingSince_ = 0;   // since when the next tick waits for a machine (0: not waiting)
    bool waitNoted_ = false;
    bool ended_ = false;
    int askedTruce_ = -1;              // the truce state this machine asked for last, until it holds
    std::uint64_t exitAskedAt_ = 0;    // the host's exit went in as an input then (0: not asked)
    std::vector<std::string> notes_;
    std::string lastNetNote_;   // the newest note of the network itself
};
