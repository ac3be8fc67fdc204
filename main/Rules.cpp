// SPDX-License-Identifier: GPL-3.0-or-later
// The capture rule and one placement, as the match plays them.
#include "Main.h"

std::int32_t TFormMain::FlipScan(std::int32_t x, std::int32_t y, std::int32_t player, bool countOnly) {
    return ::FlipScan(*State, x, y, player, countOnly);
}

bool TFormMain::PlaceStone(int player) { return Match.PlaceStone(player); }
