// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's fixed facts, each defined here once for the game, its windows, recordings and the network.
#include <cstdint>

constexpr int BoardSize = 12;                 // cells a side; a cursor wraps round at the edges
constexpr int PlayerCount = 4;
constexpr int HighestLevel = 3;               // computer levels 1..3; a seat's choice: 0 a person, else a level
constexpr std::uint32_t TickMs = 40;          // the game clock: one tick every 40 ms, 25 a second
