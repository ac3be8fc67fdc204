// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A network game in the main window: the room is hosted or joined, every command of this machine goes
// to the lockstep, and the game's ticks run when every machine's inputs for them are in, with the same
// commands before the same tick on every machine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../cli/CommandLine.h"
#include "../net/Transport.h"

class QSocketNotifier;
class TFormMain;

// The program's version, which every machine of a room must share (their games would differ).
std::string ProgramVersion();

// The game's part of one lockstep tick: the actions in order, then the tick itself unless a truce
// holds. Returns the seats that began a truce in it; *exits tells whether the host's exit came in it
// (it is not applied here).
std::vector<int> RunLockstepTick(TFormMain& form, const TLockstepTick& tick, bool* exits = nullptr);

class TNetworkLink {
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

    TFormMain& form_;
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
