// SPDX-License-Identifier: GPL-3.0-or-later
// The checkpoint hash of a game: everything that decides how the game goes on.
#pragma once
#include <cstdint>

#include "../com/Com.h"
#include "../game/Game.h"

// phase and counter are the match's (phase numbered idle 0 .. results 5). The truce flag is left
// out: it decides only when ticks come, not what they do.
std::uint64_t StateHash(const TSuzuboshi& state, const TCom& planner, int phase, std::int32_t counter);
