// SPDX-License-Identifier: GPL-3.0-or-later
// The capture rule, the deal, the cell counts and the evaluation table.
#include <gtest/gtest.h>

#include <cstring>

#include "com/Com.h"
#include "game/Game.h"
#include "game/Keys.h"
#include "game/Random.h"
#include "support/Boards.h"
#include "support/CaseName.h"

namespace {


// One case: the board, the cell (x, y) placed on, the player placing, and how many stones should
// turn.
struct ScanCase {
    const char* name;
    std::vector<std::string> rows;
    int x, y, player;
    int expected;
};

class FlipScanTable : public ::testing::TestWithParam<ScanCase> {};

// In counting mode, the result must equal Evaluation[x][y][player] and leave the flip list empty.
// In performing mode, the list must hold exactly that many cells while the placed cell itself
// stays unchanged. Example: "....2321" on row 5 with player 1 at (3, 5) turns 2, 3, 2 and stops at
// the 1, giving 3.
TEST_P(FlipScanTable, CountsWhatAPlacementTurnsInBothModes) {
    const ScanCase& c = GetParam();
    TSuzuboshi state;
    SetBoard(state, c.rows);
    EXPECT_EQ(FlipScan(state, c.x, c.y, c.player, true), c.expected) << c.name;
    EXPECT_EQ(state.Evaluation[c.x][c.y][c.player], c.expected) << c.name;
    EXPECT_EQ(state.FlipList().Count, 0) << "counting changes nothing";

    const int before = state.GetCell(c.x, c.y);
    EXPECT_EQ(FlipScan(state, c.x, c.y, c.player, false), c.expected) << c.name;
    EXPECT_EQ(state.FlipList().Count, c.expected);
    EXPECT_EQ(state.GetCell(c.x, c.y), before) << "the scan never sets the placed cell";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlipScanTable,
    ::testing::Values(
        ScanCase{"a run may mix other players' stones", Rows({{5, "....2321...."}}), 3, 5, 1, 3},
        ScanCase{"a run into the edge turns nothing", Rows({{5, "....22222222"}}), 3, 5, 1, 0},
        ScanCase{"a run into an empty cell turns nothing", Rows({{5, "....22.1...."}}), 3, 5, 1, 0},
        ScanCase{"own stone next to the cell", Rows({{5, "....12221..."}}), 3, 5, 1, 0},
        ScanCase{"occupied cell", Rows({{5, "...312......"}}), 3, 5, 1, 0},
        ScanCase{"the run seen by another player", Rows({{5, "....2321...."}}), 3, 5, 2, 0},
        ScanCase{"corner along the diagonal",
                 Rows({{1, ".2.........."}, {2, "..3........."}, {3, "...4........"}, {4, "....1......."}}), 0, 0,
                 1, 3},
        ScanCase{"several directions add up",
                 Rows({{3, "..3........."}, {4, ".2.........."}, {5, ".13........."}, {6, ".4.........."},
                       {7, "..4........."}, {8, "...3........"}}),
                 0, 5, 3, 4}),
    [](const auto& info) { return CaseName(info.param.name); });

// From (5, 5), each direction is filled with player 2 up to the last cell on the board, which
// holds player 1. The turned counts are 4 to the left, 5 to the right, 4 up, 5 down, and 4, 4, 4,
// 5 on the diagonals: 35 in all.
TEST(FlipScan, ThirtyFiveStonesFromTheCentreAlongAllEightDirections) {
    TSuzuboshi state;
    const int cx = 5, cy = 5;
    const int dirs[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (const auto& d : dirs)
        for (int n = 1;; ++n) {
            // Stops when the next cell would leave the board, so the last cell in range takes
            // player 1's closing stone.
            const int nx = cx + (n + 1) * d[0], ny = cy + (n + 1) * d[1];
            const bool last = nx < 0 || nx > 11 || ny < 0 || ny > 11;
            state.SetCell(cx + n * d[0], cy + n * d[1], last ? 1 : 2);
            if (last) break;
        }
    EXPECT_EQ(FlipScan(state, cx, cy, 1, true), 35);
}

TEST(FlipScan, PerformingListsCellsDirectionByDirectionNearestFirst) {
    TSuzuboshi state;
    SetBoard(state, Rows({{3, "...1...1...."}, {4, "....2.2....."}, {5, "...12.231..."}, {6, "....3.4....."},
                          {7, "...1...1...."}}));
    // Lines up and down from (5, 5) hit empty cells and turn nothing. The remaining six directions
    // turn 7 stones in total.
    ASSERT_EQ(FlipScan(state, 5, 5, 1, false), 7);
    // Up-left, left, down-left, (up and down turn nothing), up-right, right (two), down-right.
    const std::vector<TPoint> expected = {{4, 4}, {4, 5}, {4, 6}, {6, 4}, {6, 5}, {7, 5}, {6, 6}};
    ASSERT_EQ(state.FlipList().Count, 7);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(state.FlipList().Points[i], expected[i]) << "entry " << i;
        EXPECT_EQ(state.GetCell(expected[i].x, expected[i].y), 1);
    }
    // Player 1 had 6 stones before, plus the 7 turned. The placed cell is not counted because the
    // scan never sets it.
    EXPECT_EQ(state.Player(1).Stones, 6 + 7);
    EXPECT_TRUE(TableMatchesFullScan(state));
}

TEST(FlipList, KeepsTheFirst144CellsAndClearEndsTheFlash) {
    TFlashBall list;
    // i = 143 is (11, 11). The 145th add, i = 144 at (0, 0), is dropped once the count reaches
    // 144.
    for (int i = 0; i < 145; ++i) list.Add(i % 12, i / 12 % 12);
    EXPECT_EQ(list.Count, 144);
    EXPECT_EQ(list.Points[143], (TPoint{11, 11}));
    list.Flashed = true;
    list.Clear();
    EXPECT_EQ(list.Count, 0);
    EXPECT_FALSE(list.Flashed);
}

TEST(SetCell, KeepsCountsAndTheTableCurrent) {
    TSuzuboshi state;
    // Row 5 gives players 2, 3, 2, 1 at columns 4..7.
    SetBoard(state, Rows({{5, "....2321...."}}));
    EXPECT_EQ(state.Player(1).Stones, 1);
    EXPECT_EQ(state.Player(2).Stones, 2);
    EXPECT_EQ(state.Player(3).Stones, 1);
    state.SetCell(5, 5, 3);   // same owner
    EXPECT_EQ(state.Player(3).Stones, 1);
    state.SetCell(5, 5, 4);
    EXPECT_EQ(state.Player(3).Stones, 0);
    EXPECT_EQ(state.Player(4).Stones, 1);
    state.SetCell(5, 5, 0);
    EXPECT_EQ(state.Player(4).Stones, 0);
    EXPECT_TRUE(TableMatchesFullScan(state));
    // (4, 5) holds a stone of player 2, so every player's entry for it is 0.
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(state.Evaluation[4][5][p], 0) << "occupied cells evaluate to 0";
}

// The same 3000 random SetCell calls go to an incrementally updated table and to a state with
// IncrementalEvaluation off. The whole tables are compared bytewise after every step.
TEST(SetCell, IncrementalTableEqualsFullRecomputationOnRandomBoards) {
    TSuzuboshi incremental, full;
    full.IncrementalEvaluation = false;
    TRandom dice;
    dice.Seed(7);
    for (int step = 0; step < 3000; ++step) {
        const int x = dice.Next(12), y = dice.Next(12), owner = dice.Next(5);
        incremental.SetCell(x, y, owner);
        full.SetCell(x, y, owner);
        ASSERT_EQ(0, std::memcmp(incremental.Evaluation, full.Evaluation, sizeof full.Evaluation)) << "step " << step;
    }
    EXPECT_TRUE(TableMatchesFullScan(incremental));
}

// A fresh deal occupies only the centre block x, y = 4..7. Each player holds at least one of those
// 16 stones and no money, the cursors sit in the four corners, it is turn 1, and there is no
// flash, no pause, and a consistent table.
void ExpectFreshDeal(const TSuzuboshi& state) {
    int total = 0;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) {
            const bool centre = x >= 4 && x <= 7 && y >= 4 && y <= 7;
            EXPECT_EQ(state.GetCell(x, y) != 0, centre) << x << "," << y;
        }
    for (int p = 1; p <= 4; ++p) {
        EXPECT_GE(state.Player(p).Stones, 1);
        EXPECT_EQ(state.Player(p).Money, 0);
        total += state.Player(p).Stones;
    }
    EXPECT_EQ(total, 16);
    EXPECT_EQ(state.Player(1).Cursor, (TPoint{0, 0}));
    EXPECT_EQ(state.Player(2).Cursor, (TPoint{11, 0}));
    EXPECT_EQ(state.Player(3).Cursor, (TPoint{0, 11}));
    EXPECT_EQ(state.Player(4).Cursor, (TPoint{11, 11}));
    EXPECT_EQ(state.Turn, 1);
    EXPECT_EQ(state.FlipList().Count, 0);
    EXPECT_FALSE(state.FlipList().Flashed);
    EXPECT_FALSE(state.Paused);
    EXPECT_TRUE(state.Started);
    EXPECT_TRUE(TableMatchesFullScan(state));
}

// NewGame clears the pause, the flash and money, but keeps each seat's TotalPoints and IsCom and
// the RealTime setting.
TEST(NewGame, DealsTheCentreAndResetsTheGameButNotTheRun) {
    TSuzuboshi state;
    std::string caption;
    state.CaptionSink = [&](const char* c) { caption = c; };
    state.SetPaused(true);
    state.Player(2).TotalPoints = 16;
    state.Player(3).IsCom = true;
    state.Player(4).Money = 99;
    state.RealTime = false;
    state.FlipList().Add(1, 1);
    state.FlipList().Flashed = true;
    state.Rng.Seed(3);
    state.NewGame();
    ExpectFreshDeal(state);
    // The same caption SetPaused(false) writes in the truce test below, since the deal ends the
    // pause.
    EXPECT_EQ(caption, "鈴星鉱");
    EXPECT_EQ(state.Player(2).TotalPoints, 16);
    EXPECT_TRUE(state.Player(3).IsCom);
    EXPECT_FALSE(state.RealTime);
}

TEST(NewGame, APlayerDealtNoCentreCellTakesOneFromAnother) {
    // Find a seed whose deal left somebody without a centre cell: the deal then sets more than the
    // 144 empty cells and 16 centre cells.
    int found = 0;
    for (std::uint64_t seed = 1; seed < 2000 && found < 5; ++seed) {
        TSuzuboshi state;
        int changes = 0;
        // Counts every cell change made during the deal. A deal that moves a centre cell from one
        // player to another changes more cells than clearing the board and dealing the centre.
        state.OnCellChanged = [&](int, int) { ++changes; };
        state.Rng.Seed(seed);
        state.NewGame();
        if (changes == 144 + 16) continue;
        ++found;
        ExpectFreshDeal(state);
    }
    EXPECT_EQ(found, 5) << "deals with a player left out are common enough to be found";
}

// The caption is written on every call, even when the pause state does not change: two calls with
// true give two identical captions.
TEST(Truce, SetPausedWritesTheCaptionOnEveryCall) {
    TSuzuboshi state;
    std::vector<std::string> captions;
    state.CaptionSink = [&](const char* c) { captions.emplace_back(c); };
    state.SetPaused(true);
    state.SetPaused(true);
    EXPECT_TRUE(state.GetPaused());
    state.SetPaused(false);
    EXPECT_FALSE(state.GetPaused());
    EXPECT_EQ(captions, (std::vector<std::string>{"鈴星鉱(休戦中)", "鈴星鉱(休戦中)", "鈴星鉱"}));
}

TEST(KeyMap, MapsExactlyThirtyTwoCharacters) {
    // Each row gives a command code's six characters. Positions 0 and 1 belong to player 1, 2 and
    // 3 to player 2, 4 to player 3, and 5 to player 4. The thirty characters are distinct, so two
    // more characters below 0x3000 are mapped beyond these.
    const std::string keys[5] = {"sShH;5", "wWyYp8", "xXnN/2", "aAgGl4", "dDjJ:6"};   // by command code
    const int players[6] = {1, 1, 2, 2, 3, 4};   // the owner of each character of a row above
    int mapped = 0;
    for (char16_t c = 0; c < 0x3000; ++c)
        if (KeyMap(c)) ++mapped;
    EXPECT_EQ(mapped, 32);
    for (int cmd = 0; cmd < 5; ++cmd)
        for (size_t i = 0; i < keys[cmd].size(); ++i) {
            const auto binding = KeyMap(static_cast<char16_t>(keys[cmd][i]));
            ASSERT_TRUE(binding) << keys[cmd][i];
            EXPECT_EQ(binding->player, players[i]) << keys[cmd][i];
            EXPECT_EQ(binding->cmd, cmd) << keys[cmd][i];
        }
    // Neighbouring punctuation, digits outside the bindings, and a kana character map to nothing.
    for (char16_t c : {u'+', u'*', u'?', u'"', u'!', u'0', u'9', u'\u3042'})
        EXPECT_FALSE(KeyMap(c));
}
}  // namespace
