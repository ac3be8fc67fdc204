// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorrectedView.h"

#include <algorithm>
#include <chrono>

namespace {
// Steady clock, so a rerun's measured time never goes backwards when the system clock is set.
std::uint64_t NowNs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

// looks_ and heard_ are rings indexed by tick modulo their size: with maxAhead 8 there are 10
// slots, and tick 23 uses slot 3.
TCorrectedView::TCorrectedView(TFormMain& form, TRollback& rollback, std::uint32_t maxAhead)
    : form_(form), rollback_(rollback), looks_(maxAhead + 2), heard_(maxAhead + 2) {
    figures_.byDepth.assign(maxAhead + 2, 0);
    // Outside a rerun a kept tick starts with no cues. During a rerun its first-run cues are
    // copied to heardBefore_ so Hear can match them.
    rollback_.OnKept = [this](std::uint32_t tick) {
        form_.KeepLook(looks_[Slot(tick)]);
        if (rerunning_) heardBefore_ = heard_[Slot(tick)];
        else heard_[Slot(tick)].clear();
    };
    rollback_.OnPutBack = [this](std::uint32_t tick) {
        form_.PutLookBack(looks_[Slot(tick)]);
        if (rerunning_) heardBefore_ = heard_[Slot(tick)];
    };
    rollback_.OnRerunBegins = [this](std::uint32_t from) {
        rerunning_ = true;
        const std::uint32_t upTo = rollback_.PredictedTick() + 1;
        // Depth is how many ticks run again, capped at the last bucket: from 5 with predicted tick
        // 9 gives 10 - 5 = 5. A from beyond upTo gives 0.
        depth_ = std::min<std::uint32_t>(upTo - std::min(from, upTo), static_cast<std::uint32_t>(figures_.byDepth.size() - 1));
        fromNs_ = NowNs();
        form_.HoldPainting(true);
    };
    rollback_.OnRerunEnds = [this] {
        ++figures_.byDepth[depth_];
        figures_.longestMs = std::max(figures_.longestMs, static_cast<double>(NowNs() - fromNs_) / 1e6);
        rerunning_ = false;
        heardBefore_.clear();
        form_.HoldPainting(false);
    };
    form_.HearCue = [this](TCue cue) { return Hear(cue); };
}

TCorrectedView::~TCorrectedView() {
    form_.HearCue = nullptr;
    rollback_.OnKept = nullptr;
    rollback_.OnPutBack = nullptr;
    rollback_.OnRerunBegins = nullptr;
    rollback_.OnRerunEnds = nullptr;
}

bool TCorrectedView::Hear(TCue cue) {
    if (rerunning_) {
        // Each match uses up one earlier cue, so a cue sounding twice in the rerun but once before
        // plays once.
        const auto was = std::find(heardBefore_.begin(), heardBefore_.end(), cue);
        if (was != heardBefore_.end()) {
            heardBefore_.erase(was);
            return false;
        }
    }
    heard_[Slot(rollback_.RunningTick())].push_back(cue);
    return true;
}
