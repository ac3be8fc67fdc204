// SPDX-License-Identifier: GPL-3.0-or-later
#include "Game.h"

#include <cstring>


void TFlashBall::Add(std::int32_t x, std::int32_t y) {
    if (Count == FlipListCapacity) return;
    Points[Count] = TPoint{x, y};
    ++Count;
}

void TFlashBall::Clear() {
    Count = 0;
    Flashed = false;
}

TSuzuboshi::TSuzuboshi() : Flip(std::make_unique<TFlashBall>()) {
    for (int p = 1; p <= PlayerCount; ++p) Players[p] = std::make_unique<TPlayer>();
    RealTime = true;
}

TSuzuboshi::~TSuzuboshi() = default;

TSuzuboshi::TSuzuboshi(const TSuzuboshi& other) : TSuzuboshi() { *this = other; }

TSuzuboshi& TSuzuboshi::operator=(const TSuzuboshi& other) {
    if (this == &other) return *this;
    Paused = other.Paused;
    std::memcpy(Board, other.Board, sizeof Board);
    Started = other.Started;
    std::memcpy(Evaluation, other.Evaluation, sizeof Evaluation);
    RealTime = other.RealTime;
    Turn = other.Turn;
    Rng = other.Rng;
    IncrementalEvaluation = other.IncrementalEvaluation;
    *Flip = *other.Flip;
    for (int p = 1; p <= PlayerCount; ++p) *Players[p] = *other.Players[p];
    return *this;
}

void TSuzuboshi::SetPaused(bool value) {
    Paused = value;
    if (CaptionSink) CaptionSink(value ? TruceCaption : TitleCaption);
}

std::int32_t TSuzuboshi::TotalStones() const {
    std::int32_t total = 0;
    for (int p = 1; p <= PlayerCount; ++p) total += Players[p]->Stones;
    return total;
}

void TSuzuboshi::SetCell(std::int32_t x, std::int32_t y, std::int32_t owner) {
    const std::int32_t old = Board[x][y];
    if (old != 0) --Players[old]->Stones;
    Board[x][y] = static_cast<std::int8_t>(owner);
    if (owner != 0) ++Players[owner]->Stones;
    if (!IncrementalEvaluation)
        RefreshEvaluation();
    else if (old != owner)   // a cell set to the owner it had changes no ray (a deal empties every cell)
        RefreshAround(x, y);
    if (OnCellChanged) OnCellChanged(x, y);
}

void TSuzuboshi::RefreshCell(std::int32_t x, std::int32_t y) {
    std::int32_t counts[PlayerCount + 1] = {};
    if (Board[x][y] == 0) {
        // One walk along each ray serves all four players: a player's run is the stretch of other
        // players' stones before its own first stone on the ray.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                bool seen[PlayerCount + 1] = {};
                for (int k = 1;; ++k) {
                    const int cx = x + k * dx, cy = y + k * dy;
                    if (cx < 0 || cx >= BoardSize || cy < 0 || cy >= BoardSize) break;
                    const int owner = Board[cx][cy];
                    if (owner < 1 || owner > PlayerCount) break;
                    if (!seen[owner]) {
                        seen[owner] = true;
                        counts[owner] += k - 1;
                    }
                }
            }
    }
    for (int p = 1; p <= PlayerCount; ++p) Evaluation[x][y][p] = counts[p];
}

void TSuzuboshi::RefreshEvaluation() {
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) RefreshCell(x, y);
}

void TSuzuboshi::RefreshAround(std::int32_t cx, std::int32_t cy) {
    // Only an empty cell has a value, and its rays run over stones up to the first empty cell or the
    // edge. So a change at (cx, cy) reaches, in each of the eight directions, only the first empty
    // cell from it (every cell before that is a stone, so its rays cannot come this far; every cell
    // after it has that empty cell in between), and the cell itself.
    RefreshCell(cx, cy);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            for (int x = cx + dx, y = cy + dy; x >= 0 && x < BoardSize && y >= 0 && y < BoardSize; x += dx, y += dy)
                if (Board[x][y] == 0) {
                    RefreshCell(x, y);
                    break;
                }
        }
}

void TSuzuboshi::NewGame() {
    Started = true;
    SetPaused(false);
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) SetCell(x, y, 0);
    for (int x = 4; x <= 7; ++x)
        for (int y = 4; y <= 7; ++y) SetCell(x, y, 1 + Rng.Next(4));
    // A player dealt no centre cell takes one from another player; that one may then need a cell.
    auto someoneWithout = [this] {
        for (int p = 1; p <= PlayerCount; ++p)
            if (Players[p]->Stones == 0) return true;
        return false;
    };
    while (someoneWithout()) {
        for (int i = 1; i <= PlayerCount; ++i) {
            if (Players[i]->Stones != 0) continue;
            const int r = 4 + Rng.Next(4);
            const int c = 4 + Rng.Next(4);
            SetCell(c, r, i);
        }
    }
    for (int p = 1; p <= PlayerCount; ++p) Players[p]->Money = 0;
    Players[1]->Cursor = {0, 0};
    Players[2]->Cursor = {BoardSize - 1, 0};
    Players[3]->Cursor = {0, BoardSize - 1};
    Players[4]->Cursor = {BoardSize - 1, BoardSize - 1};
    Turn = 1;
    Flip->Clear();
}

namespace {
inline bool OnBoard(int x, int y) { return x >= 0 && x < BoardSize && y >= 0 && y < BoardSize; }

// Length of the run of other players' stones from (x, y) in direction (dx, dy) that the player's own
// stone closes; 0 when the run hits an empty cell or the edge first.
inline std::int32_t RunLength(const TSuzuboshi& s, int x, int y, int dx, int dy, int player) {
    for (int n = 1;; ++n) {
        const int cx = x + n * dx, cy = y + n * dy;
        if (!OnBoard(cx, cy)) return 0;
        const int owner = s.Board[cx][cy];
        if (owner == 0) return 0;
        if (owner == player) return n - 1;
    }
}
}  // namespace

std::int32_t CountFlips(const TSuzuboshi& s, std::int32_t x, std::int32_t y, std::int32_t player) {
    if (s.Board[x][y] != 0) return 0;
    std::int32_t total = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0) total += RunLength(s, x, y, dx, dy, player);
    return total;
}

std::int32_t FlipScan(TSuzuboshi& s, std::int32_t x, std::int32_t y, std::int32_t player, bool countOnly) {
    if (countOnly) return CountFlips(s, x, y, player);
    if (s.Board[x][y] != 0) return 0;
    std::int32_t total = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            // The eight rays share no cell, so turning this run cannot change what a later one sees.
            const std::int32_t run = RunLength(s, x, y, dx, dy, player);
            for (int k = 1; k <= run; ++k) {
                s.SetCell(x + k * dx, y + k * dy, player);
                s.FlipList().Add(x + k * dx, y + k * dy);
            }
            total += run;
        }
    return total;
}
