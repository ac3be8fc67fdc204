// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place that makes the four game windows (main, options, results, help) and lets them go.
#include "../platform/MediaPlayer.h"

namespace GameWindows {
enum class TOptions { Shown, Hidden };
// The program's run: the windows are made in their order and handed to the application, which lets
// them go as its run ends. A playback makes the options window without showing it: nobody chooses.
void CreateForProgram(TOptions options = TOptions::Shown);
}  // namespace GameWindows

// A run without a person (tests and benchmarks of whole games): the windows made
// offscreen and silent, only the main window's creation handler run, all let go when this goes.
class TOwnedGameWindows {
public:
    TOwnedGameWindows();
    ~TOwnedGameWindows();
    TOwnedGameWindows(const TOwnedGameWindows&) = delete;
    TOwnedGameWindows& operator=(const TOwnedGameWindows&) = delete;

private:
    TMediaPlayer::TOutput output_;
};
