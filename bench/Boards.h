// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boards shared by the benchmarks.
#include <string>
#include <vector>

#include "game/Game.h"

// The largest capture the board allows: player 1 placing at (5, 5) closes all eight rays, turning 35
// stones of players 2 and 3. Players 2, 3 and 4 keep a stone off the rays, so nobody is eliminated.
// 12 rows of 12 characters: '.' empty, '1'..'4' the owner.
std::vector<std::string> ThirtyFiveStoneRows();
inline constexpr TPoint ThirtyFiveStoneCell{5, 5};
inline constexpr int ThirtyFiveStoneTurned = 35;

// Lays the rows out through SetCell, cell by cell, as the game does.
void LayBoard(TSuzuboshi& state, const std::vector<std::string>& rows);
