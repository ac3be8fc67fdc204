// SPDX-License-Identifier: GPL-3.0-or-later
// Placements and their flash, eliminations, keys, turns and their highlight, the computer players, the
// pop-ups and the panels of a new game.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <functional>

#include "game/Random.h"
#include "support/HeadlessGame.h"

namespace {

class Play : public ::testing::Test {
protected:
    // Seed 21 unless a derived fixture passes another. Every sound operation of the media player
    // is recorded as "op file" in cues, which CueCount counts by exact match.
    explicit Play(std::uint64_t seed = 21) : game(seed) {
        main.MediaPlayer->OnTrace = [this](const char* op, const QString& file) {
            cues.push_back(std::string(op) + " " + file.toStdString());
        };
    }
    // A game in play on a board of our own.
    void PlayOn(const std::vector<std::string>& rows, bool realTime = true) {
        game.SetRealTime(realTime);
        game.Start();
        game.RunOpening();
        // SetBoard runs after the opening so the deal's reveals are done; the planner then replans
        // with the game's generator so its targets fit the new board, and cues are cleared so only
        // the sounds that follow count.
        SetBoard(state, rows);
        main.ComPlanner->Replan(state, state.Rng);
        cues.clear();
    }
    int CueCount(const std::string& cue) const { return static_cast<int>(std::count(cues.begin(), cues.end(), cue)); }
    // Draws every occupied cell, so that the picture shows the board laid out by SetBoard.
    void ShowDiscs() {
        for (int x = 0; x < 12; ++x)
            for (int y = 0; y < 12; ++y)
                if (state.GetCell(x, y) != 0) main.DrawCell(x, y, false);
    }
    // The fill in the middle of a cell's disc, as "red,green,blue".
    std::string DiscAt(TPoint cell) {
        // Fourteen pixels in from the disc's corner is its middle, the same offset the picture
        // checks use.
        const TColor c = main.ImageMain->Pixel(Board::DiscLeft(cell.x) + 14, Board::DiscTop(cell.y) + 14);
        return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
    }
    // Disc fills: the white flash disc, then players 1..4 (five bits a channel).
    static constexpr const char* Disc[5] = {"255,255,255", "123,123,255", "255,123,123", "123,255,123", "255,255,0"};
    void Type(char c) {
        QChar key(c);
        // Goes through FormKeyPress, the entry for typed characters, so the key takes the whole
        // command path.
        main.FormKeyPress(&main, key);
    }

    THeadlessGame game;
    TFormMain& main = game.Main();
    TSuzuboshi& state = game.State();
    std::vector<std::string> cues;
};

TEST_F(Play, ThirtyFiveStonesPayTwoToTheThirtyFourth) {
    std::vector<std::string> rows(12, std::string(12, '.'));
    const int dirs[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    // Eight rays from (5, 5). Each ends on the last cell before the edge, which gets player 1's
    // stone so the ray is bracketed; the cells before it alternate between players 2 and 3, every
    // third one player 3's.
    for (const auto& d : dirs)
        for (int n = 1;; ++n) {
            const int x = 5 + n * d[0], y = 5 + n * d[1];
            // last is set when the next step would leave the 12 by 12 board. Five rays hold 5
            // cells and right, down and down-right hold 6: 43 cells, 8 of them player 1's ends, so
            // placing at (5, 5) turns 35.
            const bool last = x + d[0] < 0 || x + d[0] > 11 || y + d[1] < 0 || y + d[1] > 11;
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = last ? '1' : (n % 3 == 0 ? '3' : '2');
            if (last) break;
        }
    // Every other player keeps a stone off the eight rays.
    rows[0][11] = '2';
    rows[11][0] = '3';
    rows[1][11] = '4';
    PlayOn(rows);
    state.Player(1).Cursor = {5, 5};
    ASSERT_TRUE(main.PlaceStone(1));
    // The income is 2 to the number of turned stones minus one: 35 turned give 2^34, which needs
    // more than 32 bits. The pop-up's font is 10 plus that power, 44, and its countdown Tag twice
    // the font size.
    EXPECT_EQ(state.Player(1).Money, 17179869184LL);
    EXPECT_EQ(main.Panel_Player1Score->Caption(), "17179869184 両");
    EXPECT_EQ(main.Panel_ShowScore1->Caption(), "+17179869184両");
    EXPECT_EQ(main.Panel_ShowScore1->FontSize(), 44);
    EXPECT_EQ(main.Panel_ShowScore1->Tag, 88);
    EXPECT_EQ(state.FlipList().Count, 35);
    EXPECT_EQ(state.GetCell(5, 5), 1);
}

TEST_F(Play, AnIllegalPlacementChangesNothing) {
    // Player 1's only stone is at (7, 5). (4, 5) and (0, 0) are occupied and (3, 4) brackets
    // nothing, so each try must leave the flip list, stones, money and pop-up as they were.
    PlayOn(Rows({{5, "....2321...."}, {0, "4..........."}}));
    for (TPoint cell : {TPoint{4, 5}, TPoint{0, 0}, TPoint{3, 4}}) {
        state.Player(1).Cursor = cell;
        const auto money = main.Panel_Player1Score->Caption();
        EXPECT_FALSE(main.PlaceStone(1));
        EXPECT_EQ(state.FlipList().Count, 0);
        EXPECT_EQ(state.Player(1).Stones, 1);
        EXPECT_EQ(main.Panel_Player1Score->Caption(), money);
        EXPECT_TRUE(main.Panel_ShowScore1->Caption().isEmpty());
    }
    EXPECT_TRUE(cues.empty()) << "no sound for a refused placement";
}

TEST_F(Play, TakingTheLastStoneOfAPlayerResettlesAndHalvesIt) {
    // Placing at (3, 5) turns player 2's three stones at columns 4 to 6, its only ones. Income 2^2
    // = 4; player 2 is resettled on one stone and its money halved with integer division, 7 to 3.
    PlayOn(Rows({{5, "....2221...."}, {0, "3..........."}, {11, "...........4"}}));
    state.Player(2).Money = 7;
    state.Player(1).Cursor = {3, 5};
    ASSERT_TRUE(main.PlaceStone(1));
    EXPECT_EQ(state.Player(1).Money, 4) << "the mover gets its full income";
    EXPECT_EQ(state.Player(2).Money, 3);
    EXPECT_EQ(state.Player(2).Stones, 1);
    EXPECT_EQ(main.Panel_ShowScore2->Caption(), "1/2両");
    EXPECT_EQ(main.Panel_ShowScore2->FontSize(), 10);
    EXPECT_EQ(main.Panel_ShowScore2->FontColor(), clRed);
    EXPECT_EQ(main.Panel_ShowScore2->Tag, 20);
    EXPECT_EQ(CueCount("open lost.wav"), 1);
    EXPECT_EQ(CueCount("play lost.wav"), 1);
    int total = 0;
    for (int p = 1; p <= 4; ++p) total += state.Player(p).Stones;
    // There were 6 stones; the placement adds one and turns three, and the resettlement lands on
    // an occupied cell rather than an empty one, so 7 in all.
    EXPECT_EQ(total, 7);
}

TEST(Elimination, RepeatedEliminationsInOnePlacementDivideByFour) {
    // Player 1 takes the only stones of players 2, 3 and 4; their resettlements may take each other's
    // new cells. Look for deals of the generator where player 2 was found without cells twice.
    int seen = 0;
    // Seeds are tried in turn until three show player 2 resettled twice; each seed gives a
    // different deal and different resettlement draws.
    for (std::uint64_t seed = 1; seed < 400 && seen < 3; ++seed) {
        THeadlessGame game(seed);
        TFormMain& main = game.Main();
        game.Start();
        game.RunOpening();
        // Row 0 holds players 2, 3 and 4 in columns 1 to 3 and player 1 at column 4, so player 1
        // at (0, 0) turns the only stone of each.
        SetBoard(game.State(), Rows({{0, ".2341......."}}));
        game.State().Player(2).Money = 100;
        std::vector<int> owners;   // owner of each cell change after the capture
        int lost = 0;
        main.MediaPlayer->OnTrace = [&](const char* op, const QString& file) {
            if (std::string(op) == "play" && file == "lost.wav") ++lost;
        };
        game.State().Player(1).Cursor = {0, 0};
        bool capturing = true;
        // Changes are ignored until the placed cell (0, 0) reports; every change after it is taken
        // for a resettlement, so the turned stones are expected to report before the placed one.
        game.State().OnCellChanged = [&](int x, int y) {
            if (capturing && x == 0 && y == 0) {
                capturing = false;   // the placed stone: resettlements follow
                return;
            }
            if (!capturing) owners.push_back(game.State().GetCell(x, y));
        };
        ASSERT_TRUE(main.PlaceStone(1));
        ASSERT_GE(owners.size(), 3u);
        // A resettlement can land on another eliminated player's new cell, which leaves that
        // player without cells again; such repeats follow the first three entries.
        EXPECT_EQ((std::vector<int>{owners[0], owners[1], owners[2]}), (std::vector<int>{2, 3, 4}))
            << "the first pass serves the players in number order";
        EXPECT_EQ(lost, static_cast<int>(owners.size())) << "one cue for every resettlement";
        for (int p = 1; p <= 4; ++p) EXPECT_GE(game.State().Player(p).Stones, 1);
        // Two resettlements of player 2 show as a 1/4 penalty: 100 becomes 25, and the font is
        // five times the divisor, 20, with Tag 40.
        if (main.Panel_ShowScore2->Caption() != "1/4両") continue;
        ++seen;
        EXPECT_EQ(game.State().Player(2).Money, 25);
        EXPECT_EQ(main.Panel_ShowScore2->FontSize(), 20);
        EXPECT_EQ(main.Panel_ShowScore2->Tag, 40);
        EXPECT_EQ(std::count(owners.begin(), owners.end(), 2), 2);
    }
    // Three such seeds must turn up below 400.
    EXPECT_EQ(seen, 3);
}

struct StepCase {
    char key;
    int player;
    TPoint from, to;
};

class Steps : public Play, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Steps, CursorStepsWrapAroundTheEdges) {
    // Row 5 gives each player one stone, and the cursor is set on an edge so one key press wraps
    // it to the other side.
    const StepCase& c = GetParam();
    PlayOn(Rows({{5, ".1234......."}}));
    state.Player(c.player).Cursor = c.from;
    Type(c.key);
    EXPECT_EQ(state.Player(c.player).Cursor, c.to) << c.key;
}

INSTANTIATE_TEST_SUITE_P(Keys, Steps,
                         ::testing::Values(StepCase{'w', 1, {3, 0}, {3, 11}}, StepCase{'W', 1, {3, 0}, {3, 11}},
                                           StepCase{'d', 1, {11, 4}, {0, 4}}, StepCase{'x', 1, {2, 11}, {2, 0}},
                                           StepCase{'a', 1, {0, 7}, {11, 7}}, StepCase{'Y', 2, {6, 0}, {6, 11}},
                                           StepCase{'j', 2, {11, 1}, {0, 1}}, StepCase{'/', 3, {5, 11}, {5, 0}},
                                           StepCase{'l', 3, {0, 3}, {11, 3}}, StepCase{':', 3, {11, 3}, {0, 3}},
                                           StepCase{'2', 4, {8, 11}, {8, 0}}, StepCase{'4', 4, {0, 9}, {11, 9}},
                                           StepCase{'8', 4, {4, 0}, {4, 11}}, StepCase{'6', 4, {11, 9}, {0, 9}}),
                         [](const auto& info) {
                             // Keys such as '/' and ':' cannot appear in a test name, so the name
                             // uses the key's character code.
                             return "Player" + std::to_string(info.param.player) + "Key" + std::to_string(int(info.param.key));
                         });

TEST_F(Play, KeysActOnlyForHumanSeatsInPlayAndEndATruce) {
    PlayOn(Rows({{5, ".1234......."}}));
    state.Player(1).Cursor = {3, 3};
    // The truce comes first, so the first d shows a key ending it and still acting.
    main.FormDeactivate();
    Type('d');
    EXPECT_FALSE(state.Paused);
    EXPECT_EQ(state.Player(1).Cursor, (TPoint{4, 3})) << "a key in a truce ends it and acts at once";
    // SetSeat(1, 2) makes the seat a computer one, whose keys are ignored; SetSeat(1, 0) gives it
    // back to keys.
    game.SetSeat(1, 2);
    Type('d');
    EXPECT_EQ(state.Player(1).Cursor, (TPoint{4, 3})) << "a computer seat ignores its keys";
    game.SetSeat(1, 0);
    Type('!');
    Type('+');
    EXPECT_EQ(state.Player(1).Cursor, (TPoint{4, 3}));
    // The results button moves play to GameOver, after which keys act no more.
    main.Button_QuitClick();
    Type('d');
    EXPECT_EQ(state.Player(1).Cursor, (TPoint{4, 3})) << "keys act only in the play phase";
}

TEST_F(Play, TurnsPassOnlyAfterAPlacement) {
    // Turn by turn, player 1 to move, with its stone at (7, 5) behind player 2's three at columns
    // 4 to 6. j is one of player 2's keys and s places for player 1.
    PlayOn(Rows({{5, "....2221...."}, {0, "3..........."}, {11, "...........4"}, {2, "..1.2......."}}), false);
    ASSERT_EQ(state.Turn, 1);
    state.Player(1).Cursor = {0, 5};
    const TPoint p2 = state.Player(2).Cursor;
    Type('j');
    EXPECT_EQ(state.Player(2).Cursor, p2) << "out of turn";
    Type('d');
    Type('d');
    EXPECT_EQ(state.Player(1).Cursor, (TPoint{2, 5}));
    EXPECT_EQ(state.Turn, 1) << "steps never pass the turn";
    // (2, 5) is two cells from player 2's row of stones, so it brackets nothing and the turn
    // stays.
    Type('s');   // (2, 5) brackets nothing
    EXPECT_EQ(state.Turn, 1);
    Type('d');
    Type('s');
    // From (3, 5) the placement turns columns 4 to 6; only then does the turn pass and the name
    // panels swap highlight.
    EXPECT_EQ(state.GetCell(3, 5), 1);
    EXPECT_EQ(state.Turn, 2);
    EXPECT_EQ(main.Panel_Player2->Color(), clAqua);
    EXPECT_EQ(main.Panel_Player1->Color(), clGreen);
}

struct SkipCase {
    const char* name;
    std::vector<std::string> rows;
    int skips;
    int turnAfter;
};

class Skips : public Play, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(Skips, BlockedPlayersAreSkipped) {
    const SkipCase& c = GetParam();
    PlayOn(c.rows, false);
    ASSERT_EQ(state.Turn, 1);
    // Skipped players each get the no-move pop-up, in turn order from player 1; one lost cue plays
    // when one to three are skipped, none when all four are blocked and the game ends instead.
    main.SkipBlockedTurns();
    EXPECT_EQ(state.Turn, c.turnAfter) << c.name;
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(main.PopupPanel(p)->Caption() == "採掘不可", p <= c.skips) << c.name << " player " << p;
    EXPECT_EQ(CueCount("play lost.wav"), c.skips >= 1 && c.skips <= 3 ? 1 : 0) << c.name;
    EXPECT_EQ(main.Phase == TPhase::GameOver, c.skips == 4) << c.name;
    // The no-move pop-up's font is 20 and its countdown 40.
    if (c.skips > 0) {
        EXPECT_EQ(main.Panel_ShowScore1->FontSize(), 20);
        EXPECT_EQ(main.Panel_ShowScore1->Tag, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Skips,
    ::testing::Values(
        SkipCase{"nobody blocked", Rows({{0, "..........21"}, {1, "..........42"}, {5, "..........23"}, {9, "..........34"}}), 0, 1},
        SkipCase{"the player to move blocked", Rows({{0, "1..........."}, {1, "..........42"}, {5, "..........23"}, {9, "..........34"}}), 1, 2},
        SkipCase{"three in a row blocked", Rows({{0, "1..........."}, {11, "2..........."}, {9, "..........34"}}), 3, 4},
        SkipCase{"all four blocked", Rows({{0, "1..........2"}, {11, "3..........4"}}), 4, 1}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Play, AFullBoardNeverSkips) {
    // Every cell is filled, so nobody has a move; a full board must not count as blocked players.
    std::vector<std::string> rows(12, std::string(12, '1'));
    rows[0] = "234111111111";
    PlayOn(rows, false);
    main.SkipBlockedTurns();
    EXPECT_EQ(state.Turn, 1);
    EXPECT_TRUE(main.Panel_ShowScore1->Caption().isEmpty());
}

TEST_F(Play, PopupsShrinkTickByTickAndVanish) {
    // Placing at (3, 5) turns player 2's one stone at (4, 5): income 2^0 = 1, font 10, Tag 20.
    PlayOn(Rows({{5, "....21......"}, {0, "3.........24"}}));
    state.Player(1).Cursor = {3, 5};
    ASSERT_TRUE(main.PlaceStone(1));
    TPanel* box = main.Panel_ShowScore1;
    EXPECT_EQ(box->Caption(), "+1両");
    EXPECT_EQ(box->FontSize(), 10);
    EXPECT_EQ(box->FontColor(), clBlack);
    std::vector<int> sizes;
    for (int i = 0; i < 20; ++i) {
        main.DecayPopups();
        sizes.push_back(box->FontSize());
        if (i < 19) EXPECT_EQ(box->Caption(), "+1両") << "tick " << i + 1;
    }
    // The font drops by one every second decay call, from 10 to 1 over twenty calls; on the
    // twentieth the caption empties and Tag reaches 0, and further calls leave the font at 1.
    EXPECT_EQ(sizes, (std::vector<int>{10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1}));
    EXPECT_TRUE(box->Caption().isEmpty());
    EXPECT_EQ(box->Tag, 0);
    main.DecayPopups();
    EXPECT_EQ(box->FontSize(), 1);

    // ClearPopups empties the caption without resetting Tag.
    main.ShowNoMovePopup(1);
    EXPECT_EQ(box->Caption(), "採掘不可");
    main.ClearPopups();
    EXPECT_TRUE(box->Caption().isEmpty());
    EXPECT_EQ(box->Tag, 40) << "clearing leaves the countdown running";
}

// A pop-up's text is drawn whole: where it would be wider than its box it is drawn smaller, and only
// there; the font the countdown shrinks stays as set. Seen in the picture: no stroke touches the box's
// left or right inside edge (a cut text runs into both).
TEST_F(Play, PopupTextsAreDrawnWholeAndSmallerOnlyWhenTheyWouldNotFit) {
    struct TCase {
        const char* name;
        std::function<void(TFormMain&)> show;
        const char* caption;
        int fontSize;
        bool shrunk;
    };
    // The expected font sizes follow 10 plus the power of two for an income (2^17 gives 27, 2^34
    // gives 44) and five times the divisor for a penalty (1/16 gives 80).
    const TCase cases[] = {
        {"a one-stone income", [](TFormMain& m) { m.ShowIncomePopup(1, 1); }, "+1両", 10, false},
        {"an income of 2^17", [](TFormMain& m) { m.ShowIncomePopup(1, 131072); }, "+131072両", 27, true},
        {"an income of 2^34", [](TFormMain& m) { m.ShowIncomePopup(1, 17179869184LL); }, "+17179869184両", 44, true},
        {"a penalty of 1/2", [](TFormMain& m) { m.ShowPenaltyPopup(1, 2); }, "1/2両", 10, false},
        {"a penalty of 1/16", [](TFormMain& m) { m.ShowPenaltyPopup(1, 16); }, "1/16両", 80, true},
        {"no move", [](TFormMain& m) { m.ShowNoMovePopup(1); }, "採掘不可", 20, false},
    };
    TPanel* box = main.Panel_ShowScore1;
    // Two pixels less than the width keeps the measure inside the panel's bevel.
    const int inside = box->width() - 2;   // within the bevel
    for (const TCase& c : cases) {
        c.show(main);
        EXPECT_EQ(box->Caption(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(box->FontSize(), c.fontSize) << c.name << ": the font as set";
        // FittingFont gives the font actually drawn for that width; it must be smaller than the
        // set font only for the cases marked shrunk, and the caption must fit it.
        const QFont drawn = box->FittingFont(inside);
        EXPECT_EQ(drawn.pixelSize() < box->Font().pixelSize(), c.shrunk) << c.name;
        EXPECT_LE(QFontMetrics(drawn).horizontalAdvance(box->Caption()), inside) << c.name;
        const QImage picture = box->grab().toImage();
        const QColor background = box->Color();
        // Columns 1 and 2 and the two mirrored on the right lie just inside the edges; any pixel
        // there in rows 2 to height - 3 not of the panel colour counts as a stroke.
        for (const int x : {1, 2, picture.width() - 3, picture.width() - 2}) {
            int strokes = 0;
            for (int y = 2; y < picture.height() - 2; ++y) strokes += QColor(picture.pixel(x, y)) != background;
            EXPECT_EQ(strokes, 0) << c.name << ": text at the edge, column " << x;
        }
    }
}

TEST_F(Play, MoneyAboveThirtyTwoBitsIsShownInFull) {
    PlayOn(Rows({{5, ".1234......."}}));
    // 2^32 does not fit in 32 bits; the panel must show all its digits.
    state.Player(3).Money = 4294967296LL;
    main.ShowMoneyAndStones();
    EXPECT_EQ(main.Panel_Player3Score->Caption(), "4294967296 両");
    EXPECT_EQ(main.Panel_Player3Ball->Caption(), "1 坪");
}

TEST_F(Play, TurnedStonesFlashWhiteForOneTickThenTakeTheirOwnersColour) {
    // Player 1 at (1, 5) turns player 2's stones at columns 2 to 4; player 2 keeps (11, 2), so it
    // is not eliminated, and row 10 is set up for player 3's capture.
    PlayOn(Rows({{2, "3..........2"}, {5, "..2221......"}, {8, "4..........."}, {10, ".43........."}}));
    // ShowDiscs draws the set board first, so the disc colours compared are those of SetBoard's
    // layout.
    ShowDiscs();
    const TPoint turned[3] = {{2, 5}, {3, 5}, {4, 5}};
    state.Player(1).Cursor = {1, 5};
    Type('s');
    ASSERT_EQ(state.GetCell(1, 5), 1);
    EXPECT_EQ(DiscAt({1, 5}), Disc[1]) << "the placed stone is drawn at once";
    for (TPoint cell : turned) EXPECT_EQ(DiscAt(cell), Disc[2]) << "turned stones wait for the next tick";
    EXPECT_EQ(state.FlipList().Count, 3);
    EXPECT_FALSE(state.FlipList().Flashed);
    EXPECT_TRUE(cues.empty());

    // The first tick after the placement paints the turned stones white, marks the list flashed
    // and opens and plays set.wav.
    game.Tick();
    for (TPoint cell : turned) EXPECT_EQ(DiscAt(cell), Disc[0]) << "white on the first tick";
    EXPECT_EQ(DiscAt({1, 5}), Disc[1]);
    EXPECT_TRUE(state.FlipList().Flashed);
    EXPECT_EQ(cues, (std::vector<std::string>{"open set.wav", "play set.wav"}));

    // Player 3 captures while the flash shows: its stone joins the list and is never white.
    state.Player(3).Cursor = {0, 10};
    // ';' places for player 3: from (0, 10) it turns player 4's stone at (1, 10), which joins the
    // flip list after the flash.
    Type(';');
    ASSERT_EQ(state.GetCell(1, 10), 3);
    EXPECT_EQ(state.FlipList().Count, 4);
    cues.clear();
    // The second tick colours every listed stone with its owner's colour and empties the list; the
    // late stone skips white.
    game.Tick();
    for (TPoint cell : turned) EXPECT_EQ(DiscAt(cell), Disc[1]) << "the owner's colour on the second tick";
    EXPECT_EQ(DiscAt({1, 10}), Disc[3]) << "straight from the old colour to the new one";
    EXPECT_EQ(state.FlipList().Count, 0);
    EXPECT_FALSE(state.FlipList().Flashed);
    EXPECT_TRUE(cues.empty()) << "only the white tick sounds";
    game.Tick();
    EXPECT_EQ(DiscAt({1, 10}), Disc[3]);
    EXPECT_TRUE(cues.empty());
}

TEST_F(Play, TheTickThatEndsTheFlashOfTheLastCellEndsTheGame) {
    // Every cell is filled except (0, 0); placing there turns player 2's stone at (1, 0) and fills
    // all 144 cells, with a one-stone income whose pop-up Tag is 20.
    std::vector<std::string> rows(12, std::string(12, '1'));
    rows[0] = ".21111111111";
    rows[11] = "234111111111";
    PlayOn(rows);
    state.Player(1).Cursor = {0, 0};
    ASSERT_TRUE(main.PlaceStone(1));
    ASSERT_EQ(state.TotalStones(), 144);
    ASSERT_EQ(main.Panel_ShowScore1->Tag, 20);
    game.Tick();
    EXPECT_TRUE(game.InPhase(TPhase::Play)) << "the white tick does not end the game";
    EXPECT_EQ(DiscAt({1, 0}), Disc[0]);
    // The game ends on the tick that ends the flash, and pop-ups still count down on it: two ticks
    // take Tag from 20 to 18.
    game.Tick();
    EXPECT_TRUE(game.InPhase(TPhase::GameOver));
    EXPECT_EQ(DiscAt({1, 0}), Disc[1]);
    EXPECT_EQ(state.FlipList().Count, 0);
    EXPECT_EQ(main.Panel_ShowScore1->Tag, 18) << "the duties after the flash still run on that tick";
    EXPECT_FALSE(main.Panel_Message->isVisibleTo(&main));
    // Results, with the message panel shown again, follow one tick later.
    game.Tick();
    EXPECT_TRUE(game.InPhase(TPhase::Results));
    EXPECT_TRUE(main.Panel_Message->isVisibleTo(&main));
    EXPECT_EQ(main.Panel_Message->Caption().toStdString(), "そこまで！！");
}

TEST_F(Play, ASecondGameResetsThePanelsAndCountsItsStonesUpFromNothing) {
    // A first game in which every player captures once: the panels show figures of their own.
    PlayOn(Rows({{1, "..21........"}, {3, "..32........"}, {6, "..43........"}, {9, "..14........"}}));
    // Each player p places at (1, row) and turns one stone of the next player, the last turning
    // player 1's stone on row 9. Every player starts with two, gains two and loses one: three
    // stones and an income of 1 each.
    const TPoint moves[5] = {{}, {1, 1}, {1, 3}, {1, 6}, {1, 9}};
    for (int p = 1; p <= 4; ++p) {
        state.Player(p).Cursor = moves[p];
        ASSERT_TRUE(main.PlaceStone(p)) << p;
    }
    for (int p = 1; p <= 4; ++p) {
        ASSERT_EQ(main.ScorePanel(p)->Caption().toStdString(), "1 両") << p;
        ASSERT_EQ(main.BallPanel(p)->Caption().toStdString(), "3 坪") << p;
    }
    main.Button_QuitClick();
    // The game is ended and run until idle, so the second start begins from the idle phase.
    ASSERT_GT(game.RunUntilIdle(100), 0);

    game.Start();
    game.Tick();   // the start tick
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(main.ScorePanel(p)->Caption().toStdString(), "0 両") << p;
        EXPECT_EQ(main.BallPanel(p)->Caption().toStdString(), "0 坪") << p;
    }
    // Each reveal counts its owner's panel up by one.
    int revealed[5] = {};
    for (int k = 0; k < 16; ++k) {
        game.Tick();
        // The k-th reveal is expected at (4 + k % 4, 4 + k / 4), the central four by four block
        // row by row: k = 5 is (5, 5).
        ++revealed[state.GetCell(4 + k % 4, 4 + k / 4)];
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(main.BallPanel(p)->Caption().toStdString(), std::to_string(revealed[p]) + " 坪")
                << "reveal " << k + 1 << ", player " << p;
    }
    EXPECT_TRUE(game.InPhase(TPhase::Play));
    // The counts revealed must equal each player's stones when play begins.
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(revealed[p], state.Player(p).Stones) << p;
}

// The point at which the highlight is checked: right after Start, after the start tick, or after a
// truce is ended.
enum class Moment { NewGame, StartTick, Resume };

struct HighlightCase {
    const char* name;
    bool realTime;
    Moment moment;
    int marked;   // the name panel shown in aqua; 0 for none
};

class Highlights : public Play, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(Highlights, MarkThePlayerToMoveOnlyTurnByTurn) {
    const HighlightCase& c = GetParam();
    // Player 3 to move in a game played in the other mode, whose highlight the panels show; the
    // mode is switched in the middle of it.
    PlayOn(Rows({{5, ".1234......."}}), !c.realTime);
    // Player 3 to move, marked with the highlight of the old mode, then the mode switched, so the
    // checks show which moments redraw the highlight for the new mode.
    state.Turn = 3;
    main.HighlightTurn(!c.realTime);
    game.SetRealTime(c.realTime);
    switch (c.moment) {
        case Moment::NewGame: game.Start(); break;
        case Moment::StartTick:
            game.Start();
            game.Tick();
            ASSERT_TRUE(game.InPhase(TPhase::Opening));
            break;
        case Moment::Resume:
            main.FormDeactivate();
            main.ResumeGame();
            EXPECT_FALSE(state.Paused);
            break;
    }
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(main.NamePanel(p)->Color(), p == c.marked ? clAqua : clGreen) << "player " << p;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, Highlights,
    ::testing::Values(HighlightCase{"turn by turn new game keeps the last player to move", false, Moment::NewGame, 3},
                      HighlightCase{"turn by turn start tick marks player 1", false, Moment::StartTick, 1},
                      HighlightCase{"turn by turn resume", false, Moment::Resume, 3},
                      HighlightCase{"real time new game", true, Moment::NewGame, 0},
                      HighlightCase{"real time start tick", true, Moment::StartTick, 0},
                      HighlightCase{"real time resume", true, Moment::Resume, 0}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Play, AComputersPlacementPassesTheTurnToABlockedPlayerWhoIsSkippedOnTheSameTick) {
    // Player 1 takes the stone that player 2's only move needs; player 2 keeps a stone without a move.
    PlayOn(Rows({{3, ".12........."}, {6, "...........2"}, {9, "..34........"}}), false);
    // Row 3 has player 1 at (1, 3) and player 2 at (2, 3); placing at (3, 3) turns player 2's
    // stone, leaving its only one at (11, 6) with no move.
    TCom& com = *main.ComPlanner;
    ASSERT_EQ(state.Turn, 1);
    ASSERT_TRUE(com.HasTarget[2]);
    ASSERT_EQ(com.Target[1], (TPoint{3, 3}));
    game.SetSeat(1, 3);
    // Zero waits let the computer seat think and act on the next tick.
    com.ThinkWait[1] = 0;
    com.StepWait[1] = 0;
    state.Player(1).Cursor = {3, 3};
    game.Tick();
    ASSERT_EQ(state.GetCell(3, 3), 1) << "player 1 placed";
    EXPECT_FALSE(com.HasTarget[2]) << "planned again after the placement";
    EXPECT_EQ(main.Panel_ShowScore2->Caption().toStdString(), "採掘不可");
    // Player 2 is skipped with the no-move pop-up and the lost cue in the same tick, and the turn
    // and highlight go to player 3.
    EXPECT_EQ(state.Turn, 3);
    EXPECT_EQ(main.Panel_Player3->Color(), clAqua);
    EXPECT_EQ(main.Panel_Player2->Color(), clGreen);
    EXPECT_EQ(CueCount("play lost.wav"), 1);
}

TEST_F(Play, TheNextComputerSeatSteersOnTheSameTickForTheTargetPlannedAfterThePlacement) {
    // Player 2 heads for (0, 3); player 1's placement takes that move away and leaves (7, 7).
    PlayOn(Rows({{3, ".12........."}, {7, "........12.."}, {9, "..34........"}}), false);
    TCom& com = *main.ComPlanner;
    ASSERT_EQ(state.Turn, 1);
    ASSERT_EQ(com.Target[1], (TPoint{3, 3}));
    ASSERT_EQ(com.Target[2], (TPoint{0, 3}));
    // Both seats become computer ones with no waits, so player 1 places and player 2 steps within
    // one tick.
    for (int seat : {1, 2}) {
        game.SetSeat(seat, 3);
        com.ThinkWait[seat] = 0;
        com.StepWait[seat] = 0;
    }
    state.Player(1).Cursor = {3, 3};
    state.Player(2).Cursor = {4, 5};
    game.Tick();
    ASSERT_EQ(state.GetCell(3, 3), 1) << "player 1 placed";
    EXPECT_EQ(state.Turn, 2);
    // After the placement player 2's move at (0, 3) is gone; (7, 7) brackets player 1's (8, 7)
    // against its own (9, 7).
    EXPECT_EQ(com.Target[2], (TPoint{7, 7}));
    EXPECT_EQ(state.Player(2).Cursor, (TPoint{5, 5})) << "one step right, toward the new target";
}

// The first occupied cell hit by a generator's next draws of a column and then a row.
TPoint NextOccupiedDraw(const std::vector<std::string>& rows, TRandom& random) {
    for (;;) {
        // A column is drawn before a row; draws on empty cells are passed over.
        const int x = random.Next(12);
        const int y = random.Next(12);
        if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] != '.') return {x, y};
    }
}

struct TakenCase {
    const char* name;
    TPoint taken;
};

class TakenStones : public Play, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(TakenStones, TheMoverKeepsItsIncomeAndTheFlashEndsInTheNewOwnersColour) {
    const TakenCase& c = GetParam();
    // Player 1 at (1, 5) turns the three stones of player 2, its only ones.
    PlayOn(Rows({{2, "3..........."}, {5, "..2221......"}, {8, "4..........."}}));
    ShowDiscs();
    state.Player(2).Money = 7;
    const auto after = Rows({{2, "3..........."}, {5, ".11111......"}, {8, "4..........."}});
    std::uint64_t seed = 1;
    // Each seed is tried on a fresh generator until its first occupied draw on the board after the
    // capture is the case's cell; at most 10000 seeds are tried.
    for (; seed < 10000; ++seed) {
        TRandom probe;
        probe.Seed(seed);
        if (NextOccupiedDraw(after, probe) == c.taken) break;
    }
    ASSERT_LT(seed, 10000u);
    // Seeding the game's generator with the found seed makes the resettlement, drawn the same way,
    // land on that cell.
    state.Rng.Seed(seed);   // player 2's resettlement lands on the cell of this case
    state.Player(1).Cursor = {1, 5};
    ASSERT_TRUE(main.PlaceStone(1));
    ASSERT_EQ(state.GetCell(c.taken.x, c.taken.y), 2);
    EXPECT_EQ(CueCount("play lost.wav"), 1);
    // Player 1 keeps the income for all three turned stones, 2^2 = 4, though one of its cells is
    // then taken.
    EXPECT_EQ(state.Player(1).Money, 4) << "the income of all three turned stones";
    EXPECT_EQ(main.Panel_ShowScore1->Caption().toStdString(), "+4両");
    EXPECT_EQ(state.Player(2).Money, 3);
    EXPECT_EQ(main.Panel_ShowScore2->Caption().toStdString(), "1/2両");
    // Five stones less the taken one leave player 1 four; player 2 is back to one.
    EXPECT_EQ(state.Player(1).Stones, 4);
    EXPECT_EQ(state.Player(2).Stones, 1);
    EXPECT_EQ(DiscAt(c.taken), Disc[2]) << "the resettled cell is shown at once";
    EXPECT_EQ(state.FlipList().Count, 3) << "a taken stone stays in the flip list";

    game.Tick();
    // On the white tick columns 2 to 4 are white, taken or not; column 1, never in the list, shows
    // its current owner.
    for (int x = 1; x <= 4; ++x)
        EXPECT_EQ(DiscAt({x, 5}), x >= 2 ? Disc[0] : Disc[state.GetCell(x, 5)]) << "white tick, column " << x;
    game.Tick();
    // On the coloured tick each listed cell takes its current owner's colour, so the taken cell
    // ends in player 2's.
    for (int x = 1; x <= 4; ++x)
        EXPECT_EQ(DiscAt({x, 5}), Disc[x == c.taken.x ? 2 : 1]) << "coloured tick, column " << x;
    EXPECT_EQ(state.FlipList().Count, 0);
    EXPECT_EQ(state.GetCell(c.taken.x, c.taken.y), 2);
}

INSTANTIATE_TEST_SUITE_P(Cells, TakenStones,
                         ::testing::Values(TakenCase{"the stone just placed", {1, 5}},
                                           TakenCase{"a stone just turned", {3, 5}}),
                         [](const auto& info) { return CaseName(info.param.name); });
}  // namespace
