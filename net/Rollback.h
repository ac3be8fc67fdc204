// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A network game run ahead of its confirmed ticks, on one machine's match: this machine's own inputs act
// on the tick they are given for, the other seats' are predicted (none), and when a tick's real actions
// (every seat's, as the lockstep confirms them) differ from what ran, the match goes back to the state
// before that tick and runs forward again to where it was. No Qt, no sockets: the caller brings the
// confirmed ticks and this machine's inputs.
#include <cstdint>
#include <functional>
#include <vector>

#include "match/Match.h"
#include "net/Lockstep.h"

// One tick of a network game on a match: its actions in order (a truce among them holds the game), then
// the phase, unless a truce holds it. The host's exit ends the room once the tick has run: it changes
// nothing here and is the caller's to act on (true when the tick had one).
bool RunNetworkTick(TMatch& match, const std::vector<TAction>& actions);

class TRollback {
public:
    // maxAhead: the most ticks run beyond the last confirmed one (at least 1); beyond it the machine waits.
    TRollback(TMatch& match, int ownSeat, std::uint32_t maxAhead);

    // The next tick runs now with this machine's own actions for it, in their order, and none of the
    // others'. False, and nothing runs, when that would be more than maxAhead beyond the confirmed ticks.
    bool Predict(const std::vector<TAction>& own);
    // The next confirmed tick (ticks come in order, from 1). A tick not yet run here runs now; one that
    // ran with other actions is run again from the state before it, and every tick after it as well.
    void Confirm(const TLockstepTick& tick);

    std::uint32_t PredictedTick() const { return ran_; }
    std::uint32_t ConfirmedTick() const { return confirmed_; }
    // The state hash after the last confirmed tick: what the machines compare.
    std::uint64_t ConfirmedHash() const;
    // The confirmed ticks whose actions included the host's exit.
    bool ExitConfirmed() const { return exit_; }

    // Told before ticks are run again (with the tick the match goes back to) and after.
    std::function<void(std::uint32_t fromTick)> OnRerunBegins;
    std::function<void()> OnRerunEnds;

    // What corrections cost so far: how many, and the most ticks one ran again.
    std::uint32_t Corrections() const { return corrections_; }
    std::uint32_t DeepestRerun() const { return deepest_; }

private:
    TMatchSnapshot& Before(std::uint32_t tick) { return snapshots_[tick % snapshots_.size()]; }
    const TMatchSnapshot& Before(std::uint32_t tick) const { return snapshots_[tick % snapshots_.size()]; }
    std::vector<TAction>& Used(std::uint32_t tick) { return used_[tick % used_.size()]; }

    TMatch& match_;
    int ownSeat_;
    std::uint32_t maxAhead_;
    std::uint32_t ran_ = 0;         // ticks run on the match, predicted or confirmed
    std::uint32_t confirmed_ = 0;   // ticks confirmed
    bool exit_ = false;
    // For each tick after the confirmed ones and up to the last run: the match before it, and the
    // actions it ran with (kept in rings of maxAhead + 1).
    std::vector<TMatchSnapshot> snapshots_;
    std::vector<std::vector<TAction>> used_;
    std::uint32_t corrections_ = 0, deepest_ = 0;
};
