// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boards laid out by hand for tests, on the game state alone (no Qt).
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/Game.h"

// Lays out a board from 12 rows of 12 characters: '.' empty, '1'..'4' the owner. Stones, the table
// and every other cell go through SetCell.
void SetBoard(TSuzuboshi& state, const std::vector<std::string>& rows);

// A board of 12 empty rows with some rows given: {y, "12 cells"}.
std::vector<std::string> Rows(std::initializer_list<std::pair<int, std::string>> lines);

// The evaluation table equals a fresh scan of every cell for every player.
bool TableMatchesFullScan(const TSuzuboshi& state);
