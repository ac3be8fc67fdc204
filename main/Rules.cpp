// SPDX-License-Identifier: GPL-3.0-or-later
// The capture rule and one placement with its income, eliminations and settlement.
#include "../game/Random.h"
#include "Main.h"

std::int32_t TFormMain::FlipScan(std::int32_t x, std::int32_t y, std::int32_t player, bool countOnly) {
    return ::FlipScan(*State, x, y, player, countOnly);
}

namespace {
bool SomeoneWithoutCells(const TSuzuboshi& state) {
    for (int p = 1; p <= PlayerCount; ++p)
        if (state.Player(p).Stones == 0) return true;
    return false;
}
}  // namespace

bool TFormMain::PlaceStone(int player) {
    const TPoint cell = State->Player(player).Cursor;
    std::int64_t gain[PlayerCount + 1] = {0, 0, 0, 0, 0};

    const std::int32_t n = FlipScan(cell.x, cell.y, player, true);
    if (n == 0) return false;

    FlipScan(cell.x, cell.y, player, false);
    State->SetCell(cell.x, cell.y, player);
    DrawCell(cell.x, cell.y, false);

    gain[player] = std::int64_t{1} << (n - 1);

    // Every player left without cells is put back on a random occupied cell, which may be the last
    // cell of another player: the passes go on until everybody owns a cell again.
    while (SomeoneWithoutCells(*State)) {
        for (int i = 1; i <= PlayerCount; ++i) {
            if (State->Player(i).Stones != 0) continue;
            gain[i] -= 1;
            for (;;) {
                const int column = State->Rng.Next(BoardSize);
                const int row = State->Rng.Next(BoardSize);
                if (State->GetCell(column, row) == 0) continue;
                State->SetCell(column, row, i);
                DrawCell(column, row, false);
                break;
            }
            OpenCue(QStringLiteral("lost.wav"));
            PlayCue();
        }
    }

    for (int i = 1; i <= PlayerCount; ++i) {
        TPlayer& p = State->Player(i);
        if (gain[i] > 0) {
            p.Money += gain[i];
            ShowIncomePopup(i, gain[i]);
        } else if (gain[i] < 0) {
            const std::int64_t k = -gain[i];
            if (k < 63) {
                const std::int64_t divisor = std::int64_t{1} << k;
                p.Money = p.Money / divisor;
                ShowPenaltyPopup(i, divisor);
            } else {
                // A divisor of 2^63 or more leaves nothing of any amount a player can hold.
                p.Money = 0;
                ShowPenaltyPopup(i, 0, static_cast<int>(k));
            }
        }
    }

    ShowMoneyAndStones();
    ComPlanner->Replan(*State, State->Rng);
    return true;
}
