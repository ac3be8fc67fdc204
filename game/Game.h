// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game state of one run: board, players, flip list, evaluation table, mode, turn and truce flag.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "Facts.h"
#include "Random.h"

constexpr int FlipListCapacity = 144;

struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// One seat's player. All fields start at zero.
class TPlayer {
public:
    bool IsCom = false;             // played by the computer
    std::int32_t TotalPoints = 0;   // ranking points over the whole run
    std::int64_t Money = 0;         // ryo in the current game
    std::int32_t Stones = 0;        // cells owned; kept by SetCell only
    TPoint Cursor;
};

// The cells turned since the last flash animation ended, in the order they were turned.
class TFlashBall {
public:
    std::array<TPoint, FlipListCapacity> Points{};
    bool Flashed = false;           // the listed cells show the white flash disc now
    std::int32_t Count = 0;

    void Add(std::int32_t x, std::int32_t y);   // dropped silently once 144 cells are listed
    void Clear();
};

class TSuzuboshi {
public:
    TSuzuboshi();
    virtual ~TSuzuboshi();
    // A copy is the game alone: the board, players, flip list, table, mode, turn, truce and generator.
    // The hooks (CaptionSink, OnCellChanged) belong to the object: a copy starts without them, and an
    // assignment keeps the target's own. Assignment reuses the target's players and flip list.
    TSuzuboshi(const TSuzuboshi& other);
    TSuzuboshi& operator=(const TSuzuboshi& other);

    bool Paused = false;
    std::int8_t Board[BoardSize][BoardSize]{};          // [x][y]: 0 empty, 1..4 owner
    bool Started = false;
    std::int32_t Evaluation[BoardSize][BoardSize][PlayerCount + 1]{};  // [x][y][p], p 1..4
    bool RealTime = true;
    std::int32_t Turn = 0;
    // The game's own generator: the deal, the planner's delays and the resettlement of a player left
    // without cells all draw from it.
    TRandom Rng;

    // The flip list and the four players, created with the state and released with it.
    TFlashBall& FlipList() { return *Flip; }
    const TFlashBall& FlipList() const { return *Flip; }
    TPlayer& Player(int p) { return *Players[p]; }
    const TPlayer& Player(int p) const { return *Players[p]; }

    bool GetPaused() const { return Paused; }
    void SetPaused(bool value);
    void NewGame();
    std::int32_t GetCell(std::int32_t x, std::int32_t y) const { return Board[x][y]; }
    void SetCell(std::int32_t x, std::int32_t y, std::int32_t owner);
    void RefreshEvaluation();

    // Whenever SetCell returns, the table equals a full recomputation. With this on, only the changed
    // cell and the first empty cell from it in each of the eight directions are scanned again: no
    // other cell has a ray through the change, so the result is the same.
    bool IncrementalEvaluation = true;

    // Receives the caption that SetPaused writes ("鈴星鉱" or "鈴星鉱(休戦中)", UTF-8).
    std::function<void(const char* caption)> CaptionSink;

    // Called after each cell change, once the table is current (used by tests to check invariants).
    std::function<void(std::int32_t x, std::int32_t y)> OnCellChanged;

    std::int32_t TotalStones() const;

private:
    void RefreshAround(std::int32_t x, std::int32_t y);
    void RefreshCell(std::int32_t x, std::int32_t y);

    std::unique_ptr<TFlashBall> Flip;
    std::array<std::unique_ptr<TPlayer>, PlayerCount + 1> Players;   // [0] unused
};

// The capture rule: how many stones a placement by player at (x, y) turns. With countOnly false the
// stones are turned through SetCell and appended to the flip list, direction by direction.
std::int32_t FlipScan(TSuzuboshi& state, std::int32_t x, std::int32_t y, std::int32_t player, bool countOnly);
// Counting only, on a const state.
std::int32_t CountFlips(const TSuzuboshi& state, std::int32_t x, std::int32_t y, std::int32_t player);

inline constexpr const char* TitleCaption = "鈴星鉱";
inline constexpr const char* TruceCaption = "鈴星鉱(休戦中)";
