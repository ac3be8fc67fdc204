// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rollback.h"

#include <algorithm>
#include <stdexcept>

namespace {
bool IsExit(const TAction& a) { return a.command.kind == TEventKind::Exit; }

void ApplyAction(TMatch& match, const TAction& a) {
    if (!IsExit(a)) match.Apply(a.command);
}
}  // namespace

bool RunNetworkTick(TMatch& match, const std::vector<TAction>& actions) {
    for (const TAction& a : actions) ApplyAction(match, a);
    // A truce holds the game; the ticks go on, so that the inputs that end it can come.
    if (!match.State().GetPaused()) match.Tick();
    return std::any_of(actions.begin(), actions.end(), IsExit);
}

TRollback::TRollback(TMatch& match, int ownSeat, std::uint32_t maxAhead)
    : match_(match), ownSeat_(ownSeat), maxAhead_(std::max<std::uint32_t>(maxAhead, 1)), snapshots_(maxAhead_ + 2),
      used_(maxAhead_ + 2) {}

void TRollback::Keep(std::uint32_t tick) {
    match_.Save(Before(tick));
    if (OnKept) OnKept(tick);
}

void TRollback::PutBack(std::uint32_t tick) {
    match_.Restore(Before(tick));
    if (OnPutBack) OnPutBack(tick);
}

void TRollback::Act(const TAction& own) {
    running_ = ran_ + 1;
    if (!open_) Keep(running_);
    open_ = true;
    acted_.push_back(own);
    ApplyAction(match_, own);
}

void TRollback::ActAgain(std::vector<TAction> acted) {
    open_ = false;
    acted_.clear();
    for (const TAction& a : acted) Act(a);
}

bool TRollback::Predict(const std::vector<TAction>& own) {
    if (ran_ - confirmed_ >= maxAhead_) return false;
    const std::uint32_t tick = ran_ + 1;
    running_ = tick;
    std::vector<TAction> later;   // acted, but for the tick after this one
    if (open_ && acted_ == own) {
        // What acted is the tick's own actions: only the phase is left to run.
        if (!match_.State().GetPaused()) match_.Tick();
    } else {
        if (open_) {
            // The tick took other actions than acted (a batch holds only so many): it runs as sent, and
            // what acted beyond it acts again on the next tick.
            if (OnRerunBegins) OnRerunBegins(tick);
            PutBack(tick);
            if (own.size() < acted_.size() && std::equal(own.begin(), own.end(), acted_.begin()))
                later.assign(acted_.begin() + static_cast<std::ptrdiff_t>(own.size()), acted_.end());
        } else {
            Keep(tick);
        }
        RunNetworkTick(match_, own);
        if (open_ && OnRerunEnds) OnRerunEnds();
    }
    Used(tick) = own;
    ran_ = tick;
    ActAgain(std::move(later));
    return true;
}

void TRollback::Confirm(const TLockstepTick& tick) {
    if (tick.tick != confirmed_ + 1) throw std::logic_error("confirmed ticks come in order");
    confirmed_ = tick.tick;
    if (std::any_of(tick.actions.begin(), tick.actions.end(), IsExit)) exit_ = true;
    if (tick.tick > ran_) {
        // Not run here yet: it runs now as it is, before anything of this machine's that acted already.
        std::vector<TAction> acted = std::move(acted_);
        const bool wasOpen = open_;
        running_ = tick.tick;
        if (wasOpen) PutBack(tick.tick);
        RunNetworkTick(match_, tick.actions);
        ran_ = tick.tick;
        ActAgain(std::move(acted));
        return;
    }
    if (Used(tick.tick) == tick.actions) return;   // the prediction was right
    // Back to the state before the tick, and forward again: the tick as it was, the later ones with this
    // machine's own actions, as they ran, and what acted for the tick after them.
    if (OnRerunBegins) OnRerunBegins(tick.tick);
    std::vector<TAction> acted = std::move(acted_);
    running_ = tick.tick;
    PutBack(tick.tick);
    RunNetworkTick(match_, tick.actions);
    for (std::uint32_t t = tick.tick + 1; t <= ran_; ++t) {
        running_ = t;
        Keep(t);
        RunNetworkTick(match_, Used(t));
    }
    ActAgain(std::move(acted));
    ++corrections_;
    deepest_ = std::max(deepest_, ran_ - tick.tick + 1);
    if (OnRerunEnds) OnRerunEnds();
}

void TRollback::Settle() {
    if (ran_ == confirmed_ && !open_) return;
    if (OnRerunBegins) OnRerunBegins(confirmed_ + 1);
    PutBack(confirmed_ + 1);
    ran_ = running_ = confirmed_;
    open_ = false;
    acted_.clear();
    if (OnRerunEnds) OnRerunEnds();
}

std::uint64_t TRollback::ConfirmedHash() const {
    if (confirmed_ == ran_ && !open_) return match_.Hash();
    return Before(confirmed_ + 1).Hash();
}
