// SPDX-License-Identifier: GPL-3.0-or-later
// The clock, the truce, the phases of a game and the board picture.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/Clock.h"
#include "support/HeadlessGame.h"

namespace {
class Phases : public ::testing::Test {
protected:
    // Seed 11 fixes the deal; In compares the window's current phase.
    THeadlessGame game{11};
    TFormMain& main = game.Main();
    bool In(TPhase phase) const { return main.Phase == phase; }
};

TEST_F(Phases, AGameRunsThroughItsPhasesWithTheirTickCounts) {
    EXPECT_TRUE(In(TPhase::Idle));
    game.Tick();
    EXPECT_TRUE(In(TPhase::Idle)) << "nothing happens before a game is started";

    game.Start();
    EXPECT_TRUE(In(TPhase::Start));
    game.Tick();
    EXPECT_TRUE(In(TPhase::Opening));
    EXPECT_TRUE(main.Panel_Message->isVisibleTo(&main));
    EXPECT_EQ(main.Panel_Message->Caption(), "Ready");
    // Fifteen more ticks stay in the opening, so it lasts sixteen ticks after the start tick
    // before the next one enters play.
    for (int i = 1; i <= 15; ++i) {
        game.Tick();
        EXPECT_TRUE(In(TPhase::Opening)) << "after reveal " << i;
    }
    game.Tick();
    EXPECT_TRUE(In(TPhase::Play));
    EXPECT_FALSE(main.Panel_Message->isVisibleTo(&main));
    int shown = 0;
    for (int p = 1; p <= 4; ++p) {
        const QString text = main.BallPanel(p)->Caption();
        EXPECT_EQ(text, QString::number(game.State().Player(p).Stones) + " 坪");
        shown += game.State().Player(p).Stones;
    }
    // The four ball panels show each player's stone count, and the opening deals sixteen stones in
    // all.
    EXPECT_EQ(shown, 16);

    main.Button_QuitClick();
    EXPECT_TRUE(In(TPhase::GameOver));
    game.Tick();
    EXPECT_TRUE(In(TPhase::Results));
    EXPECT_EQ(main.Panel_Message->Caption(), "そこまで！！");
    // The results phase holds for forty waiting ticks after the one that entered it; the next tick
    // returns to idle and shows the result form.
    for (int i = 1; i <= 40; ++i) {
        game.Tick();
        ASSERT_TRUE(In(TPhase::Results)) << "waiting tick " << i;
    }
    game.Tick();
    EXPECT_TRUE(In(TPhase::Idle));
    EXPECT_TRUE(FormResult->isVisible());
    EXPECT_FALSE(main.Panel_Message->isVisibleTo(&main));
}

TEST_F(Phases, TheResultsButtonActsOnlyDuringPlay) {
    game.Start();
    game.Tick();
    game.Tick();
    // Clicked during the opening the button does nothing; it moves to GameOver only from play, and
    // a click in the results phase changes nothing either.
    main.Button_QuitClick();
    EXPECT_TRUE(In(TPhase::Opening));
    game.RunOpening();
    main.Button_QuitClick();
    EXPECT_TRUE(In(TPhase::GameOver));
    game.Tick();
    main.Button_QuitClick();
    EXPECT_TRUE(In(TPhase::Results));
}

TEST_F(Phases, CursorsAreRedrawnInATurningOrder) {
    game.Start();
    game.RunOpening();
    // Players 1 and 3 on one empty cell: the top cursor alternates as the drawing order turns.
    game.State().Player(1).Cursor = {2, 2};
    game.State().Player(3).Cursor = {2, 2};
    std::vector<QRgb> seen;
    // Each tick redraws the cursors in the turning order, so the pixel at the cell's top-left
    // corner shows whichever cursor was drawn last.
    for (int i = 0; i < 4; ++i) {
        game.Tick();
        seen.push_back(main.ImageMain->Pixel(Board::CellLeft(2), Board::CellTop(2)).rgb());
    }
    const QRgb p1 = PlayerColor(1).rgb(), p3 = PlayerColor(3).rgb();
    // Counter 2: order 3,4,1,2 (1 on top); 3: 4,1,2,3 (3); 0: 1,2,3,4 (3); 1: 2,3,4,1 (1).
    EXPECT_EQ(seen, (std::vector<QRgb>{p1, p3, p3, p1}));
}

TEST_F(Phases, StartingANewGameAbandonsTheOldOneWithoutPoints) {
    game.SetSeat(1, 3);
    game.SetSeat(2, 3);
    game.Start();
    game.RunOpening();
    // Thirty ticks with two computer seats let points, money or pop-ups be set before the restart
    // that must clear them.
    for (int i = 0; i < 30; ++i) game.Tick();
    game.Start();
    EXPECT_TRUE(In(TPhase::Start));
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(game.State().Player(p).TotalPoints, 0);
        EXPECT_EQ(game.State().Player(p).Money, 0);
        EXPECT_TRUE(main.PopupPanel(p)->Caption().isEmpty());
    }
    EXPECT_EQ(game.State().FlipList().Count, 0);
    // The picture is empty until the opening reveals the deal.
    EXPECT_EQ(main.ImageMain->Pixel(Board::DiscLeft(5) + 14, Board::DiscTop(5) + 14), clGreen);
}

TEST(Clock, TicksComeEvery40MsAcrossTheWrap) {
    std::uint32_t now = 0xFFFFFFF0u;
    // The clock reads `now` instead of the system, so time is stepped one millisecond at a time
    // from sixteen milliseconds before the 32-bit counter wraps.
    Clock::SetSource([&] { return now; });
    THeadlessGame game(5);
    TFormMain& main = game.Main();
    int ticks = 0;
    main.Phase = TPhase::Play;   // any phase: count the ticks through the cursor counter
    main.State->NewGame();
    main.Counter[0] = 0;
    // poll makes one idle call with done preset to true, so a handler that fails to clear it is
    // caught, and counts a tick when Counter[0] moved.
    auto poll = [&] {
        bool done = true;
        const int before = main.Counter[0];
        main.ApplicationEventsIdle(&main, done);
        EXPECT_FALSE(done) << "the idle handler always asks to be called again";
        if (main.Counter[0] != before) ++ticks;
    };
    // With LastTick at the first reading, the first tick falls due at 0xFFFFFFF0 + 40, which is
    // 0x18 past the wrap.
    main.LastTick = now;
    // Polls run at 0 to 399 ms after the first reading; ticks fall at 40 through 360, nine in all,
    // and 400 is never reached.
    for (int ms = 0; ms < 400; ++ms) {   // 0xFFFFFFF0 .. past the wrap to 0x17F
        poll();
        ++now;
    }
    EXPECT_EQ(ticks, 9) << "at 40, 80, ... 360 ms after the first reading";
    // A truce stops the tick; the period then counts from the next tick's start, without catching up.
    main.State->SetPaused(true);
    // A thousand milliseconds in the truce produce no tick.
    now += 1000;
    poll();
    EXPECT_EQ(ticks, 9);
    main.State->SetPaused(false);
    // The first poll after the truce ends ticks at once, since far more than 40 ms passed; the
    // poll right after, with no time passed, does not, and the next tick needs a full 40 ms from
    // this one: 39 gives none, 40 gives one.
    poll();
    EXPECT_EQ(ticks, 10);
    poll();
    now += 39;
    poll();
    EXPECT_EQ(ticks, 10);
    now += 1;
    poll();
    EXPECT_EQ(ticks, 11);
    Clock::SetSource({});
}

TEST(Clock, ElapsedIsRightAcrossTheWrap) {
    // Unsigned subtraction modulo 2^32: from 0xFFFFFFF0 to 0x10 is 16 + 16 = 32 ms; equal readings
    // give zero.
    EXPECT_EQ(ElapsedMs(0x00000010u, 0xFFFFFFF0u), 0x20u);
    EXPECT_EQ(ElapsedMs(39u, 0u), 39u);
    EXPECT_EQ(ElapsedMs(0u, 0u), 0u);
}

TEST_F(Phases, TruceFollowsActivationKeysAndResumeWithTheCaption) {
    auto caption = [&] { return main.Caption(); };
    main.FormDeactivate();
    EXPECT_TRUE(game.State().Paused);
    EXPECT_EQ(caption(), "鈴星鉱(休戦中)");
    // The application losing focus after the window did keeps the truce and its caption.
    main.ApplicationEventsDeactivate(&main);
    EXPECT_EQ(caption(), "鈴星鉱(休戦中)");
    main.FormActivate();
    EXPECT_EQ(caption(), "鈴星鉱");
    // Application activation alone leaves the truce in place here.
    main.ApplicationEventsActivate(&main);
    EXPECT_TRUE(game.State().Paused) << "the main window itself is not the active window here";
    QChar unmapped('!');
    main.FormKeyPress(&main, unmapped);
    EXPECT_FALSE(game.State().Paused) << "any character ends a truce";
    main.FormDeactivate();
    // ResumeGame ends a truce even when no game runs, and starts none.
    main.ResumeGame();
    EXPECT_FALSE(game.State().Paused);
    EXPECT_TRUE(In(TPhase::Idle)) << "resuming after no game starts nothing";

    // During a truce nothing driven by ticks moves.
    game.Start();
    game.RunOpening();
    main.FormDeactivate();
    const int counter = main.Counter[0];
    // Ten ticks in a truce leave the cursor counter where it was.
    for (int i = 0; i < 10; ++i) game.Tick();
    EXPECT_EQ(main.Counter[0], counter);
}

TEST_F(Phases, BoardPictureHasTheGridAtItsPixels) {
    TImage& image = *main.ImageMain;
    EXPECT_EQ(image.Bitmap().width(), 632);
    EXPECT_EQ(image.Bitmap().height(), 453);
    // Thirteen grid lines each way, 31 pixels apart from (130, 38). A line is drawn up to but not
    // including its end point, so the vertical line at x 502 ends at y 409 and the horizontal line
    // at y 410 ends at x 501, leaving (502, 410) unset.
    for (int i = 0; i <= 12; ++i) {
        const int at = 130 + 31 * i;
        EXPECT_EQ(image.Pixel(at, 38), clLime);
        EXPECT_EQ(image.Pixel(at, 409), clLime);
        EXPECT_EQ(image.Pixel(130, 38 + 31 * i), clLime);
        EXPECT_EQ(image.Pixel(501, 38 + 31 * i), clLime);
        // One pixel right of each vertical line is background, so the lines are one pixel wide.
        EXPECT_EQ(image.Pixel(at + 1, 200), clGreen);
    }
    EXPECT_EQ(image.Pixel(502, 410), clGreen) << "the end point of a line is not set";
    EXPECT_EQ(image.Pixel(129, 38), clGreen);
    EXPECT_EQ(image.Pixel(0, 0), clGreen);
    EXPECT_EQ(image.Pixel(631, 452), clGreen);
}

TEST_F(Phases, DiscsAndCursorSquaresSitInsideTheirCells) {
    game.Start();
    game.RunOpening();
    TImage& image = *main.ImageMain;
    const int owner = game.State().GetCell(4, 4);
    // Inside the disc: the owner's fill; the cell's inner rim around it: background green.
    const QRgb fills[5] = {qRgb(255, 255, 255), qRgb(123, 123, 255), qRgb(255, 123, 123), qRgb(123, 255, 123),
                           qRgb(255, 255, 0)};
    // DiscLeft + 14 and DiscTop + 14 is the middle of the disc, where the owner's fill shows;
    // fills is indexed by owner 1 to 4, with 0 the white flash fill.
    EXPECT_EQ(image.Pixel(Board::DiscLeft(4) + 14, Board::DiscTop(4) + 14).rgb(), fills[owner]);
    EXPECT_EQ(image.Pixel(Board::CellLeft(4), Board::CellTop(4) + 15), clGreen);
    EXPECT_EQ(image.Pixel(Board::DiscLeft(4), Board::DiscTop(4)), clGreen) << "the disc's corner is masked";

    // A cursor on an occupied cell frames the disc; moved away, the disc stands on green again.
    game.State().Player(2).Cursor = {4, 4};
    // With false the cursor is drawn as a frame over the cell edge and the disc's corner; with
    // true it is taken away again, leaving the disc's fill untouched.
    main.DrawCursor(2, false);
    EXPECT_EQ(image.Pixel(Board::CellLeft(4), Board::CellTop(4)), PlayerColor(2));
    EXPECT_EQ(image.Pixel(Board::DiscLeft(4), Board::DiscTop(4)), PlayerColor(2));
    EXPECT_EQ(image.Pixel(Board::DiscLeft(4) + 14, Board::DiscTop(4) + 14).rgb(), fills[owner]);
    main.DrawCursor(2, true);
    EXPECT_EQ(image.Pixel(Board::CellLeft(4), Board::CellTop(4)), clGreen);
    EXPECT_EQ(image.Pixel(Board::DiscLeft(4) + 14, Board::DiscTop(4) + 14).rgb(), fills[owner]);

    // Drawing with the flash flag paints the white disc; ClearView then wipes the picture back to
    // background.
    main.DrawCell(4, 4, true);
    EXPECT_EQ(image.Pixel(Board::DiscLeft(4) + 14, Board::DiscTop(4) + 14).rgb(), fills[0]);
    main.ClearView();
    EXPECT_EQ(image.Pixel(Board::DiscLeft(4) + 14, Board::DiscTop(4) + 14), clGreen);
}

TEST(Platform, AWaylandDesktopWithAnXServerRunsTheGameOnX) {
    struct Case {
        const char *qpa, *wayland, *display, *session, *expected;
    };
    // Only the cases with no explicit platform, an X display and a Wayland session expect xcb; the
    // others expect an empty choice.
    const Case cases[] = {
        {"", "wayland-0", ":0", "wayland", "xcb"},
        {"", "", ":0", "wayland", "xcb"},
        {"", "wayland-0", "", "wayland", ""},   // no X server to run on
        {"wayland", "wayland-0", ":0", "wayland", ""},   // an explicit choice stands
        {"", "", ":0", "x11", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreferredPlatform(c.qpa, c.wayland, c.display, c.session), QByteArray(c.expected))
            << c.qpa << "|" << c.wayland << "|" << c.display << "|" << c.session;
}

TEST(Fonts, JapaneseTextResolvesToTheSubstitutedGothic) {
    THeadlessGame game;
    // QFontInfo reports the family and size actually resolved, while Font().family() keeps the
    // name asked for.
    QFontInfo info(game.Main().Panel_Player1Score->Font());
    EXPECT_EQ(info.family(), "IPAPGothic");
    EXPECT_EQ(game.Main().Panel_Player1Score->Font().family(), "ＭＳ Ｐゴシック") << "the font is asked for by name";
    EXPECT_EQ(info.pixelSize(), 16);
}

TEST_F(Phases, MainWindowCarriesItsComponentsWhereTheyBelong) {
    struct Expect {
        const char* name;
        QRect geometry;
        const char* text;
    };
    const Expect expected[] = {
        {"Panel_Player1Score", {8, 8, 113, 41}, "0 両"},     {"Panel_Player4Score", {512, 392, 112, 49}, "0 両"},
        {"Panel_Player2", {8, 368, 113, 33}, "Player 2"},    {"Panel_Player4", {512, 360, 113, 33}, "Player 4"},
        {"Panel_Player3Control", {512, 80, 113, 25}, "Manual"}, {"Panel_Player2Ball", {120, 424, 65, 17}, "0 坪"},
        {"Panel_Player4Point", {560, 320, 65, 17}, "0 pts"}, {"Panel_ShowScore4", {512, 264, 113, 33}, ""},
        {"Panel_Message", {176, 48, 281, 57}, "Ready"},      {"PanelCommand", {8, 144, 113, 161}, ""},
    };
    // Each panel is found by its object name; a missing one stops the test before its geometry is
    // read.
    for (const auto& e : expected) {
        auto* panel = main.findChild<TPanel*>(e.name);
        ASSERT_NE(panel, nullptr) << e.name;
        EXPECT_EQ(panel->geometry(), e.geometry) << e.name;
        EXPECT_EQ(panel->Caption(), QString::fromUtf8(e.text)) << e.name;
    }
    EXPECT_EQ(main.Button_Quit->geometry(), QRect(8, 80, 97, 25));
    EXPECT_EQ(main.Button_Quit->parentWidget(), main.PanelCommand);
    EXPECT_EQ(main.Button_Exit->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(main.size(), QSize(632, 453));
    EXPECT_EQ(main.Caption(), "鈴星鉱");
    EXPECT_EQ(main.Panel_Message->Color(), QColor(12, 224, 176));
    EXPECT_EQ(main.Panel_ShowScore2->Color(), PlayerColor(2));
    EXPECT_EQ(main.Panel_Player1Control->FontColor(), clAqua);
}
}  // namespace
