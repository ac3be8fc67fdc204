// SPDX-License-Identifier: GPL-3.0-or-later
// A controller's press obeys the seat's rules (person or computer, phase, turn, truce) and acts only
// while the main window is enabled and active; a virtual controller's press reaches the board.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

#include "controllers/Controllers.h"
#include "program/ControllerLink.h"
#include "support/HeadlessGame.h"

namespace {

class ControllerRules : public ::testing::Test {
protected:
    ControllerRules() : game(31) {}
    // The opening runs before the options window is hidden. The asserts stop a case early if the
    // offscreen platform did not make the main window active and enabled, which every case below
    // relies on.
    void SetUp() override {
        game.Start();
        game.RunOpening();
        // The options window went away as after its start button, and the main window is in use.
        FormOption->Hide();
        main.Show();
        QApplication::setActiveWindow(&main);
        QApplication::processEvents();
        ASSERT_TRUE(main.isActiveWindow());
        ASSERT_TRUE(main.isEnabled());
    }
    // Cases show the options window, so it is hidden again before the next test.
    void TearDown() override { FormOption->Hide(); }

    THeadlessGame game;
    // These references are bound after game, which is declared first, so they refer to a
    // constructed game.
    TFormMain& main = game.Main();
    TSuzuboshi& state = game.State();
};

// arrange changes the game before the press. moves is whether seat 2's column should change.
// truceAfter is the expected pause state afterwards.
struct TRuleCase {
    const char* name;
    std::function<void(THeadlessGame&)> arrange;
    bool moves;
    bool truceAfter;
};

class ControllerRule : public ControllerRules, public ::testing::WithParamInterface<TRuleCase> {};

// Seat 2 presses right, so only x may change. y is checked to stay put in every case.
TEST_P(ControllerRule, Decides) {
    GetParam().arrange(game);
    const TPoint before = state.Player(2).Cursor;
    main.ControllerCommand(2, cmdRight);
    const TPoint after = state.Player(2).Cursor;
    EXPECT_EQ(after.x != before.x, GetParam().moves);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(state.GetPaused(), GetParam().truceAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerRule,
    ::testing::Values(
        TRuleCase{"A person's seat in play moves", [](THeadlessGame&) {}, true, false},
        TRuleCase{"A computer's seat does not", [](THeadlessGame& g) { g.State().Player(2).IsCom = true; }, false, false},
        TRuleCase{"Outside play nothing moves", [](THeadlessGame& g) { g.Main().Phase = TPhase::Results; }, false,
                  false},
        TRuleCase{"Turn by turn, not on the seat's turn",
                  [](THeadlessGame& g) {
                      // In turn-by-turn play with seat 1 to move, seat 2's press is refused.
                      g.State().RealTime = false;
                      g.State().Turn = 1;
                  },
                  false, false},
        TRuleCase{"Turn by turn, on the seat's turn",
                  [](THeadlessGame& g) {
                      g.State().RealTime = false;
                      g.State().Turn = 2;
                  },
                  true, false},
        TRuleCase{"A press ends a truce and acts", [](THeadlessGame& g) { g.State().SetPaused(true); }, true, false},
        TRuleCase{"A press ends a truce even when it may not act",
                  [](THeadlessGame& g) {
                      // The press ends the truce (truceAfter false) even though the Idle phase
                      // keeps the cursor still.
                      g.State().SetPaused(true);
                      g.Main().Phase = TPhase::Idle;
                  },
                  false, false},
        TRuleCase{"Nothing while the options window is up",
                  [](THeadlessGame& g) {
                      // With the options window up, the press is ignored entirely, so the truce
                      // stays on.
                      g.State().SetPaused(true);
                      FormOption->Show();
                  },
                  false, true},
        TRuleCase{"Nothing while another window is active",
                  [](THeadlessGame& g) {
                      // The main window loses activation and does not get it back, so the press is
                      // ignored and the truce stays.
                      g.State().SetPaused(true);
                      FormResult->Show();
                      QApplication::setActiveWindow(FormResult);
                      FormResult->Hide();   // gone, but the main window did not get the activation back
                      QApplication::setActiveWindow(nullptr);
                      (void)g;
                  },
                  false, true}),
    [](const auto& info) { return CaseName(info.param.name); });

// Runs the event loop until the condition holds, for at most two seconds.
bool Until(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST_F(ControllerRules, AVirtualControllerMovesItsSeatsCursorOnTheBoard) {
    TControllerLink link(main, true);
    ASSERT_TRUE(link.Controllers().Ready());
    const int first = link.Controllers().AttachVirtual("Pad A");
    const int second = link.Controllers().AttachVirtual("Pad B");
    state.Player(1).Cursor = {3, 3};
    state.Player(2).Cursor = {7, 7};
    // A press then a release makes one move. Pad B drives seat 2, so its cursor goes from row 7 to
    // row 6.
    ASSERT_TRUE(link.Controllers().SetVirtualButton(second, TPadControl::DpadUp, true));
    ASSERT_TRUE(link.Controllers().SetVirtualButton(second, TPadControl::DpadUp, false));
    ASSERT_TRUE(Until([&] { return state.Player(2).Cursor.y == 6; }));
    // The board is read right after the move is seen, without further event handling, to show that
    // the drawing came with the move.
    EXPECT_EQ(main.ImageMain->Pixel(Board::CellLeft(7), Board::CellTop(6)), PlayerColor(2)) << "drawn at once";
    EXPECT_EQ(state.Player(1).Cursor.x, 3);
    // A full right stick moves seat 1 one column. The stick is centred at the end so no further
    // moves follow the test.
    ASSERT_TRUE(link.Controllers().SetVirtualStick(first, 32767, 0));
    ASSERT_TRUE(Until([&] { return state.Player(1).Cursor.x == 4; }));
    ASSERT_TRUE(link.Controllers().SetVirtualStick(first, 0, 0));
}

TEST_F(ControllerRules, AFloodOfPressesWaitsInABoundedQueue) {
    TControllerLink link(main, true);
    ASSERT_TRUE(link.Controllers().Ready());
    const int pad = link.Controllers().AttachVirtual("Pad A");
    state.Player(1).Cursor = {0, 0};
    // The user-interface thread is busy (no events handled) while the controller floods it.
    for (int i = 0; i < 500; ++i) {
        link.Controllers().SetVirtualButton(pad, TPadControl::DpadRight, true);
        link.Controllers().SetVirtualButton(pad, TPadControl::DpadRight, false);
    }
    QApplication::processEvents();
    QApplication::processEvents();
    // Starting at column 0, the expected column is MaxPending modulo 12, so only MaxPending moves
    // act and the surplus presses count for nothing.
    EXPECT_EQ(state.Player(1).Cursor.x, TControllerLink::MaxPending % 12) << "the first moves acted, the rest were dropped";
}

}  // namespace
