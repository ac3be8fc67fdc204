// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computer players' planner: a target cell and two countdowns for every seat.
#include <cstdint>

#include "../game/Game.h"

class TCom {
public:
    TCom();

    // Indexed by seat 1..4; [0] unused.
    bool HasTarget[PlayerCount + 1]{};
    TPoint Target[PlayerCount + 1]{};
    std::int32_t ThinkBase[PlayerCount + 1]{};
    std::int32_t StepInterval[PlayerCount + 1]{};
    std::int32_t ThinkWait[PlayerCount + 1]{};
    std::int32_t StepWait[PlayerCount + 1]{};

    // Level 1: think 40..59 ticks, a command every 11 ticks; level 2: 5..7 and 5; level 3: none and 1.
    // Any other level changes nothing.
    void SetLevel(int seat, int level);
    // The level whose parameters a seat has; every seat has one, chosen or from the start.
    int Level(int seat) const;

    // Keeps a seat's target while it stays legal; otherwise draws a thinking delay and picks the last
    // legal corner in scan order, else the first cell that turns the most stones.
    void Replan(const TSuzuboshi& state, TRandom& random);
};

inline constexpr int LevelThinkBase[HighestLevel + 1] = {0, 40, 5, 0};
inline constexpr int LevelStepInterval[HighestLevel + 1] = {0, 10, 4, 0};
