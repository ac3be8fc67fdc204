// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rollback.h"

#include <algorithm>
#include <stdexcept>


bool RunNetworkTick(TMatch& match, const std::vector<TAction>& actions) {
    bool exits = false;
    for (const TAction& a : actions) {
        if (a.command.kind == TEventKind::Exit) {
            exits = true;
            continue;
        }
        match.Apply(a.command);
    }
    // A truce holds the game; the ticks go on, so that the inputs that end it can come.
    if (!match.State().GetPaused()) match.Tick();
    return exits;
}

TRollback::TRollback(TMatch& match, int ownSeat, std::uint32_t maxAhead)
    : match_(match), ownSeat_(ownSeat), maxAhead_(std::max<std::uint32_t>(maxAhead, 1)),
      snapshots_(maxAhead_ + 1), used_(maxAhead_ + 1) {}

bool TRollback::Predict(const std::vector<TAction>& own) {
    if (ran_ - confirmed_ >= maxAhead_) return false;
    const std::uint32_t tick = ran_ + 1;
    match_.Save(Before(tick));
    Used(tick) = own;
    RunNetworkTick(match_, own);
    ran_ = tick;
    return true;
}

void TRollback::Confirm(const TLockstepTick& tick) {
    if (tick.tick != confirmed_ + 1) throw std::logic_error("confirmed ticks come in order");
    confirmed_ = tick.tick;
    if (std::any_of(tick.actions.begin(), tick.actions.end(), [](const TAction& a) { return a.command.kind == TEventKind::Exit; }))
        exit_ = true;
    if (tick.tick > ran_) {
        // Not run here yet: it runs now as it is.
        RunNetworkTick(match_, tick.actions);
        ran_ = tick.tick;
        return;
    }
    if (Used(tick.tick) == tick.actions) return;   // the prediction was right
    // Back to the state before the tick, and forward again: the tick as it was, the later ones with this
    // machine's own actions, as they ran.
    if (OnRerunBegins) OnRerunBegins(tick.tick);
    match_.Restore(Before(tick.tick));
    RunNetworkTick(match_, tick.actions);
    for (std::uint32_t t = tick.tick + 1; t <= ran_; ++t) {
        match_.Save(Before(t));
        RunNetworkTick(match_, Used(t));
    }
    ++corrections_;
    deepest_ = std::max(deepest_, ran_ - tick.tick + 1);
    if (OnRerunEnds) OnRerunEnds();
}

std::uint64_t TRollback::ConfirmedHash() const {
    if (confirmed_ == ran_) return match_.Hash();
    return Before(confirmed_ + 1).Hash();
}
