// SPDX-License-Identifier: GPL-3.0-or-later
// The computer players on the match alone: the planner's target and delays, the levels, and the steering
// of a seat's cursor tick by tick.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "com/Com.h"
#include "support/MatchGame.h"

namespace {
// Rows places each string's characters by column x in row y. The cases expect (11, 11) over (0, 0)
// and (11, 0) over (0, 11) when both corners are legal, and a corner turning one stone over a run
// of six elsewhere. On equal turns, the lower column wins: (3, 3) and (5, 3) each turn one stone.
// Within one column, the lower row wins: (1, 3) over (1, 7).
TEST(Planner, TargetChoiceFollowsCornersThenFlipsThenScanOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        TPoint target;
    };
    const Case cases[] = {
        {"(11, 11) after (0, 0)", Rows({{0, ".21........."}, {11, ".........12."}}), {11, 11}},
        {"(11, 0) after (0, 11)", Rows({{11, ".21........."}, {0, ".........12."}}), {11, 0}},
        {"a one-stone corner beats a long run", Rows({{0, ".21........."}, {5, ".2222221...."}}), {0, 0}},
        {"a tie goes to the lower column", Rows({{4, "...2.2......"}, {5, "...1.1......"}}), {3, 3}},
        {"a tie in one column goes to the lower row", Rows({{4, ".2.........."}, {5, ".1.........."}, {6, ".2.........."}}), {1, 3}},
    };
    // Each case builds its own state and planner, so no target or delay carries over between
    // cases.
    for (const Case& c : cases) {
        TSuzuboshi state;
        SetBoard(state, c.rows);
        TCom com;
        com.Replan(state, state.Rng);
        EXPECT_TRUE(com.HasTarget[1]) << c.name;
        EXPECT_EQ(com.Target[1], c.target) << c.name;
    }
}

// Player 1 at (4, 5) behind player 2's stone at (3, 5) leaves (2, 5) as the only legal move. The
// seat's first delay is drawn from 40 to 59.
TEST(Planner, KeepsALegalTargetAndItsDelayAndRedrawsWithoutAMove) {
    TSuzuboshi state;
    SetBoard(state, Rows({{5, "...21......."}}));
    TCom com;
    state.Rng.Seed(4);
    com.Replan(state, state.Rng);
    ASSERT_TRUE(com.HasTarget[1]);
    EXPECT_EQ(com.Target[1], (TPoint{2, 5}));
    EXPECT_GE(com.ThinkWait[1], 40);
    EXPECT_LT(com.ThinkWait[1], 60);
    // An odd value that no draw in 40..59 could produce, so a redraw would show.
    com.ThinkWait[1] = 17;
    // A corner becomes legal, but the target is still legal: it is kept with its delay.
    state.SetCell(1, 1, 2);
    // Player 2's stone at (1, 1), closed by player 1 at (2, 2), makes the corner (0, 0) worth one
    // stone to player 1 along the diagonal.
    state.SetCell(2, 2, 1);
    ASSERT_GT(state.Evaluation[0][0][1], 0);
    // The old target is still legal, so it survives even though a corner now exists, and ThinkWait
    // staying at 17 shows no new delay was drawn.
    com.Replan(state, state.Rng);
    EXPECT_EQ(com.Target[1], (TPoint{2, 5}));
    EXPECT_EQ(com.ThinkWait[1], 17);
    // No legal move at all: HasTarget false, the old target stays, a delay is drawn all the same.
    SetBoard(state, Rows({{0, "1..........."}}));
    // With only player 1's lone stone on the board, nothing can be turned anywhere.
    com.Replan(state, state.Rng);
    EXPECT_FALSE(com.HasTarget[1]);
    EXPECT_EQ(com.Target[1], (TPoint{2, 5}));
    EXPECT_GE(com.ThinkWait[1], 40);
}

// Defaults are ThinkBase 40 and StepInterval 10. Level 2 sets 5 and 4. Levels 0 and 7 both leave
// those values in place, and level 3 sets both to zero.
TEST(Planner, LevelsSetTheirParametersAndHumanLeavesThem) {
    TCom com;
    EXPECT_EQ(com.ThinkBase[3], 40);
    EXPECT_EQ(com.StepInterval[3], 10);
    com.SetLevel(3, 2);
    com.SetLevel(3, 0);
    com.SetLevel(3, 7);
    EXPECT_EQ(com.ThinkBase[3], 5);
    EXPECT_EQ(com.StepInterval[3], 4);
    com.SetLevel(3, 3);
    EXPECT_EQ(com.ThinkBase[3], 0);
    EXPECT_EQ(com.StepInterval[3], 0);
}

// Ticks at which seat 1 issued a command that changed something (a step or a placement).
std::vector<std::pair<int, bool>> CommandTicks(TMatchGame& game, int ticks) {
    // Pairs are (tick of play, placed). A placement is recognised by a change in seat 1's money
    // and a step by a cursor move. The loop ends early if play ends.
    std::vector<std::pair<int, bool>> seen;
    for (int t = 1; t <= ticks && game.InPhase(TPhase::Play); ++t) {
        const TPoint cursor = game.State().Player(1).Cursor;
        const auto money = game.State().Player(1).Money;
        game.Tick();
        const bool placed = game.State().Player(1).Money != money;
        if (placed || !(game.State().Player(1).Cursor == cursor)) seen.emplace_back(t, placed);
    }
    return seen;
}

TEST(Steering, LevelOneThinksThenStepsEveryElevenTicks) {
    TMatchGame game(8);
    game.SetSeat(1, 1);
    game.Start();
    for (int i = 0; i < 17; ++i) game.Tick();
    ASSERT_TRUE(game.InPhase(TPhase::Play));
    const auto seen = CommandTicks(game, 1500);
    int placements = 0;
    ASSERT_GE(seen.size(), 10u);
    EXPECT_GE(seen[0].first, 41);
    EXPECT_LE(seen[0].first, 60);
    for (size_t i = 1; i < seen.size(); ++i) {
        const int gap = seen[i].first - seen[i - 1].first;
        if (seen[i - 1].second) {
            ++placements;
            EXPECT_GE(gap, 51) << "command " << i;
            EXPECT_LE(gap, 70) << "command " << i;
        } else {
            EXPECT_EQ(gap, 11) << "command " << i;
        }
    }
    EXPECT_GE(placements, 3);
}

TEST(Steering, LevelThreeActsOnEveryTick) {
    TMatchGame game(9);
    game.SetSeat(4, 3);
    game.Start();
    for (int i = 0; i < 17; ++i) game.Tick();
    // While the seat has a legal move, every play tick carries one of its commands.
    int ticks = 0, acted = 0, placed = 0;
    // Runs at most 60 ticks and stops as soon as seat 4 loses its legal move. A tick counts as
    // acted when the seat's stone count rose or its cursor moved.
    for (; ticks < 60 && game.Com().HasTarget[4]; ++ticks) {
        const TPoint cursor = game.State().Player(4).Cursor;
        const int stones = game.State().Player(4).Stones;
        game.Tick();
        if (game.State().Player(4).Stones > stones) ++placed;
        if (game.State().Player(4).Stones > stones || !(game.State().Player(4).Cursor == cursor)) ++acted;
    }
    EXPECT_GE(ticks, 30);
    // Every counted tick must carry an action, matching level 3's zero think and step intervals.
    EXPECT_EQ(acted, ticks);
    EXPECT_GE(placed, 3);
}

// Seat 2 is forced to a level-3 computer with both countdowns at zero, starting at (11, 0) with a
// target of (0, 3).
TEST(Steering, StepsStraightToTheTargetWithoutWrapping) {
    TMatchGame game(2);
    game.Start();
    game.RunOpening();
    TCom& com = game.Com();
    game.State().Player(2).IsCom = true;
    com.SetLevel(2, 3);
    com.ThinkWait[2] = 0;
    com.StepWait[2] = 0;
    com.Target[2] = {0, 3};
    game.State().Player(2).Cursor = {11, 0};
    std::vector<TPoint> path;
    for (int i = 0; i < 14; ++i) {
        // Called directly, outside Tick, so each call gives the seat exactly one step.
        game.Match().SteerComputerSeats();
        path.push_back(game.State().Player(2).Cursor);
    }
    // The cursor walks left one column per call through (10, 0) ... (0, 0), never wrapping from 11
    // to 0. Then it walks down to (0, 3): x is settled before y.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(path[static_cast<size_t>(i)], (TPoint{10 - i, 0}));
    EXPECT_EQ(path[11], (TPoint{0, 1}));
    EXPECT_EQ(path[13], (TPoint{0, 3}));
}

// In turn order with player 1 a person who never acts, the turn stays at 1. Seat 3's cursor stays
// put while its think countdown reaches 0 within 40 ticks.
TEST(Steering, OutOfTurnAComputerCursorStaysWhileItsCountdownsRun) {
    TMatchGame game(3);
    game.SetRealTime(false);
    game.SetSeat(3, 2);
    game.Start();
    for (int i = 0; i < 17; ++i) game.Tick();
    const TPoint cursor = game.State().Player(3).Cursor;
    for (int i = 0; i < 40; ++i) {
        game.Tick();
        ASSERT_EQ(game.State().Turn, 1) << "player 1 is a person who does not move";
        EXPECT_EQ(game.State().Player(3).Cursor, cursor);
    }
    EXPECT_EQ(game.Com().ThinkWait[3], 0);
}
}  // namespace
