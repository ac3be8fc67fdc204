// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A network game run ahead of its confirmed ticks, on one machine's match: this machine's own inputs act
// at once, as the first actions of the tick it runs next, the other seats' are predicted (none), and when
// a tick's real actions (every seat's, as the lockstep confirms them) differ from what ran, the match goes
// back to the state before that tick and runs forward again to where it was. No Qt, no sockets: the
// caller brings the confirmed ticks and this machine's inputs.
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

    // This machine's own action acts now, as the next of the actions of the tick it runs next (the tick
    // its lockstep sends them for). A key shows at once, not at the next tick.
    void Act(const TAction& own);
    // The next tick runs now with this machine's own actions for it, in their order, and none of the
    // others'. Actions that acted already (Act) and are the same are not applied again. False, and the
    // tick does not run, when that would be more than maxAhead beyond the confirmed ticks.
    bool Predict(const std::vector<TAction>& own);
    // The next confirmed tick (ticks come in order). A tick not yet run here runs now; one that ran with
    // other actions is run again from the state before it, and every tick after it as well.
    void Confirm(const TLockstepTick& tick);
    // Back to the state after the last confirmed tick: what ran ahead of it is undone (the room ends there).
    void Settle();

    std::uint32_t PredictedTick() const { return ran_; }
    std::uint32_t ConfirmedTick() const { return confirmed_; }
    // The tick whose actions or phase run now, or ran last.
    std::uint32_t RunningTick() const { return running_; }
    // The state hash after the last confirmed tick: what the machines compare.
    std::uint64_t ConfirmedHash() const;
    // The confirmed ticks whose actions included the host's exit.
    bool ExitConfirmed() const { return exit_; }

    // Told before ticks are run again, with the tick the match goes back to, and after.
    std::function<void(std::uint32_t fromTick)> OnRerunBegins;
    std::function<void()> OnRerunEnds;
    // The match as it is before `tick` was kept (a view keeps its own look beside it), and the match put
    // back to it: whatever else belongs to that moment goes back with it.
    std::function<void(std::uint32_t tick)> OnKept;
    std::function<void(std::uint32_t tick)> OnPutBack;

    // What corrections cost so far: how many, and the most ticks one ran again.
    std::uint32_t Corrections() const { return corrections_; }
    std::uint32_t DeepestRerun() const { return deepest_; }

private:
    TMatchSnapshot& Before(std::uint32_t tick) { return snapshots_[tick % snapshots_.size()]; }
    const TMatchSnapshot& Before(std::uint32_t tick) const { return snapshots_[tick % snapshots_.size()]; }
    std::vector<TAction>& Used(std::uint32_t tick) { return used_[tick % used_.size()]; }
    void Keep(std::uint32_t tick);
    void PutBack(std::uint32_t tick);
    // Own actions that acted before their tick ran act again on the tick after `ran_`.
    void ActAgain(std::vector<TAction> acted);

    TMatch& match_;
    int ownSeat_;
    std::uint32_t maxAhead_;
    std::uint32_t ran_ = 0;         // ticks run on the match, predicted or confirmed
    std::uint32_t confirmed_ = 0;   // ticks confirmed
    std::uint32_t running_ = 0;
    bool exit_ = false;
    // The tick after ran_ has begun: its own actions acted already.
    bool open_ = false;
    std::vector<TAction> acted_;
    // For each tick after the confirmed ones and up to the last run (and the open one): the match
    // before it, and the actions it ran with (kept in rings of maxAhead + 2).
    std::vector<TMatchSnapshot> snapshots_;
    std::vector<std::vector<TAction>> used_;
    std::uint32_t corrections_ = 0, deepest_ = 0;
};
