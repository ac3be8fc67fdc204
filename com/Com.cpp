// SPDX-License-Identifier: GPL-3.0-or-later
#include "Com.h"

#include "../game/Random.h"

// Every seat starts with no target and with level 1's parameters.
TCom::TCom() {
    for (int seat = 1; seat <= PlayerCount; ++seat) {
        HasTarget[seat] = false;
        SetLevel(seat, 1);
    }
}

void TCom::SetLevel(int seat, int level) {
    // An out-of-range level leaves the seat's parameters as they were.
    if (level < 1 || level > HighestLevel) return;
    ThinkBase[seat] = LevelThinkBase[level];
    StepInterval[seat] = LevelStepInterval[level];
}

int TCom::Level(int seat) const {
    for (int level = 1; level <= HighestLevel; ++level)
        if (ThinkBase[seat] == LevelThinkBase[level] && StepInterval[seat] == LevelStepInterval[level]) return level;
    // Reached only when the public fields hold a pair that matches no level.
    return 1;
}

namespace {
bool IsCorner(int x, int y) {
    return (x == 0 || x == BoardSize - 1) && (y == 0 || y == BoardSize - 1);
}
}  // namespace

void TCom::Replan(const TSuzuboshi& state, TRandom& random) {
    for (int p = 1; p <= PlayerCount; ++p) {
        // The target is kept while it still turns at least one stone for that seat.
        if (HasTarget[p] && state.Evaluation[Target[p].x][Target[p].y][p] != 0) continue;

        const double r = random.Fraction();
        // With r = 0.5 and a base of 40, the wait is 1.25 × 40 = 50.
        ThinkWait[p] = static_cast<std::int32_t>((r / 2 + 1) * ThinkBase[p]);

        HasTarget[p] = false;
        std::int32_t best = 0;
        for (int x = 0; x < BoardSize; ++x)
            for (int y = 0; y < BoardSize; ++y) {
                const std::int32_t v = state.Evaluation[x][y][p];
                if (v <= 0) continue;
                // A corner sets best to 100, so a later ordinary cell wins only by turning more
                // than 100 stones. A later corner always wins, and the strict > keeps the first of
                // equal cells.
                if (IsCorner(x, y)) {
                    Target[p] = {x, y};
                    HasTarget[p] = true;
                    best = 100;
                } else if (v > best) {
                    Target[p] = {x, y};
                    HasTarget[p] = true;
                    best = v;
                }
            }
    }
}
