// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games played by the computer, and keys mashed into a running game, with the game's
// invariants checked after every tick.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "game/Random.h"
#include "support/HeadlessGame.h"

namespace {
// Checks what must hold between any two ticks; returns a description of the first fault.
std::string Fault(const TSuzuboshi& state) {
    // Index 0 counts cells with owner 0 and indexes 1 to 4 count each player's cells, so the sum
    // of owned is always the 144 cells of the 12 by 12 board.
    int owned[5] = {0, 0, 0, 0, 0};
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) {
            const int owner = state.GetCell(x, y);
            // The range check must come before the increment, or a bad owner would write outside
            // the five-entry array.
            if (owner < 0 || owner > 4) return "a cell has an owner out of range";
            ++owned[owner];
        }
    for (int p = 1; p <= 4; ++p) {
        if (state.Player(p).Stones != owned[p]) return "Stones differs from the cells owned";
        if (owned[p] == 0) return "a player owns no cell between placements";
        if (state.Player(p).Money < 0) return "negative money";
    }
    // 144 is the cell count, the most cells one flip list can hold.
    if (state.FlipList().Count < 0 || state.FlipList().Count > 144) return "flip list out of range";
    return {};
}


TEST(Soak, TwoHundredComputerGamesKeepEveryInvariant) {
    int finished = 0, turnGames = 0, fullBoards = 0, cellChanges = 0;
    for (int g = 0; g < 200; ++g) {
        // Each game gets its own seed, 1000 to 1199, so a failing game can be replayed by its
        // number.
        THeadlessGame game(1000 + static_cast<std::uint64_t>(g));
        TSuzuboshi& state = game.State();
        // The setting for a seat runs 1 to 3 and rotates with g; for g = 0, seats 1 to 4 get 2, 3,
        // 1, 2.
        for (int seat = 1; seat <= 4; ++seat) game.SetSeat(seat, 1 + (g + seat) % 3);
        // Even games run in real time, so exactly 100 of the 200 are turn games, as checked at the
        // end.
        const bool realTime = g % 2 == 0;
        game.SetRealTime(realTime);
        if (!realTime) ++turnGames;
        bool tableFresh = true;
        // The faster table update must equal a full recomputation after every single cell change.
        state.OnCellChanged = [&](int, int) {
            ++cellChanges;
            // tableFresh latches false at the first mismatch, and later changes skip the full
            // scan.
            if (tableFresh && !TableMatchesFullScan(state)) tableFresh = false;
        };
        game.Start();
        for (int i = 0; i < 17; ++i) game.Tick();
        ASSERT_TRUE(game.InPhase(TPhase::Play));
        std::string fault;
        int quiet = 0;
        std::int64_t lastStones = -1;
        game.AfterTick = [&] {
            if (fault.empty()) fault = Fault(state);
            // In real time a game in which nobody can move goes on until somebody asks for the
            // results, as a player would after a while.
            std::int64_t signature = 0;
            // The four stone counts are packed as base-1000 digits; since each count is at most
            // 144, counts of 10, 20, 30 and 40 give 10020030040 with no overlap.
            for (int p = 1; p <= 4; ++p) signature = signature * 1000 + state.Player(p).Stones;
            // lastStones starts at -1, which no signature equals, so the first tick always resets
            // quiet to 0.
            quiet = signature == lastStones ? quiet + 1 : 0;
            lastStones = signature;
            // After 3000 ticks without any stone count changing, asking for results ends the game
            // well before the 200000-tick cap.
            if (quiet > 3000) game.Main().Button_QuitClick();
        };
        // A return of 0 is treated as the game failing to end within the cap.
        const int ticks = game.RunUntilIdle(200000);
        ASSERT_GT(ticks, 0) << "game " << g << " never ended";
        ASSERT_TRUE(fault.empty()) << "game " << g << ": " << fault;
        ASSERT_TRUE(tableFresh) << "game " << g;
        if (state.TotalStones() == 144) ++fullBoards;
        ++finished;
    }
    EXPECT_EQ(finished, 200);
    EXPECT_EQ(turnGames, 100);
    EXPECT_GT(fullBoards, 100);
    // The total must average more than 300 cell changes per game.
    EXPECT_GT(cellChanges, 200 * 300);
}

TEST(Soak, MashedKeysNeverBreakTheGame) {
    THeadlessGame game(77);
    TFormMain& main = game.Main();
    game.SetSeat(2, 3);
    game.SetSeat(4, 2);
    const std::string mapped = "wasdxWASDXyghjnYGHJNpl;:/84562";
    TRandom dice;
    dice.Seed(99);
    std::string fault;
    int typed = 0, placements = 0;
    for (int round = 0; round < 6; ++round) {
        game.SetRealTime(round % 2 == 0);
        game.Start();
        for (int t = 0; t < 1500 && fault.empty(); ++t) {
            for (int k = dice.Next(4); k > 0; --k) {
                QString text;
                // Draws other than 0 and 1 pick from mapped, so mapped keys make up most presses.
                switch (dice.Next(4)) {
                    case 0: text = QString(QChar(static_cast<char16_t>(32 + dice.Next(95)))); break;
                    case 1: text = QString(QChar(static_cast<char16_t>(0x3000 + dice.Next(0x100)))); break;
                    default: text = QString(QChar(mapped[static_cast<size_t>(dice.Next(static_cast<int>(mapped.size())))]));
                }
                // A press counts as a placement when the summed money of seats 1 and 3 changes.
                const std::int64_t before = main.State->Player(1).Money + main.State->Player(3).Money;
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
                QCoreApplication::sendEvent(&main, &press);
                if (main.State->Player(1).Money + main.State->Player(3).Money != before) ++placements;
                ++typed;
                // Fault demands that every player own a cell, which is not checked during Start or
                // Opening.
                if (main.Phase != TPhase::Start && main.Phase != TPhase::Opening &&
                    fault.empty())
                    fault = Fault(*main.State);
            }
            if (dice.Next(50) == 0) main.FormDeactivate();   // truces come and go
            game.Tick();
            if (fault.empty() && main.Phase != TPhase::Start && main.Phase != TPhase::Opening)
                fault = Fault(*main.State);
            // Reaching Idle ends the round early; the next round starts a fresh game.
            if (main.Phase == TPhase::Idle) break;
        }
        ASSERT_TRUE(fault.empty()) << fault;
        ASSERT_TRUE(TableMatchesFullScan(*main.State));
    }
    EXPECT_GT(typed, 10000);
    EXPECT_GT(placements, 5) << "mapped keys reached the game";
}
}  // namespace
