// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window following a game run ahead and corrected (a network game): beside each moment the
// rollback keeps, what the window showed then and the cues heard in that tick. When the game goes back
// to a moment, the window's look goes back with it, and the ticks run again draw over it: the screen
// changes only where the corrected game differs, in one picture. A cue is heard once for its event:
// a tick run again plays only the cues its first run did not.
#include <cstdint>
#include <vector>

#include "../main/Main.h"
#include "../net/Rollback.h"

class TCorrectedView {
public:
    TCorrectedView(TFormMain& form, TRollback& rollback, std::uint32_t maxAhead);
    ~TCorrectedView();
    TCorrectedView(const TCorrectedView&) = delete;
    TCorrectedView& operator=(const TCorrectedView&) = delete;

    // Ticks are being run again: the commands the match sees now were seen before.
    bool Rerunning() const { return rerunning_; }

    // What corrections cost: how many went how many ticks back, and the longest one took (ms of the
    // wall clock).
    struct TFigures {
        std::vector<std::uint32_t> byDepth;
        double longestMs = 0;
    };
    const TFigures& Figures() const { return figures_; }

private:
    std::size_t Slot(std::uint32_t tick) const { return tick % looks_.size(); }
    bool Hear(TCue cue);

    TFormMain& form_;
    TRollback& rollback_;
    std::vector<TFormMain::TLook> looks_;
    std::vector<std::vector<TCue>> heard_;
    bool rerunning_ = false;
    std::vector<TCue> heardBefore_;   // a tick run again: its cues heard the first time, not yet again
    TFigures figures_;
    std::uint32_t depth_ = 0;
    std::uint64_t fromNs_ = 0;
};
