// SPDX-License-Identifier: GPL-3.0-or-later
// The real game steered by virtual game controllers: the program attaches them and presses their
// buttons from command lines on a pipe it inherits, and the cursors are read from screenshots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <string>

#include "Desktop.h"
#include "GameScreen.h"

namespace {
const QString Assets = QStringLiteral(SUZUBOSHI_ASSETS_DIR);
const QColor CursorColor[5] = {{}, {127, 127, 255}, {255, 127, 127}, {127, 255, 127}, {255, 255, 0}};

// The cell whose top-left corner shows a player's cursor colour, or {-1, -1}.
QPoint CursorCell(const QImage& shot, const QRect& main, int player) {
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (QColor(shot.pixel(main.x() + 131 + 31 * x, main.y() + 39 + 31 * y)) == CursorColor[player]) return {x, y};
    return {-1, -1};
}

class ControllerGame : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The game inherits the reading end only.
        fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        writer = fds[1];
        game = std::make_unique<TGame>(Assets, QStringList{QStringLiteral("SUZUBOSHI_TEST_PADS_FD=%1").arg(fds[0])});
        QString error;
        const bool started = game->Started(error);
        close(fds[0]);
        ASSERT_TRUE(started) << error.toStdString();
    }
    void TearDown() override {
        if (writer >= 0) close(writer);
        game.reset();
    }
    void Send(const std::string& lines) { ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size())); }
    void Tap(int pad, const char* control) {
        Send("press " + std::to_string(pad) + " " + control + "\nrelease " + std::to_string(pad) + " " + control + "\n");
    }
    bool CursorAt(int player, QPoint cell, int timeoutMs = 3000) {
        return TDesktop::WaitFor([&] { return CursorCell(TDesktop::Screenshot(), game->MainRect, player) == cell; },
                                 timeoutMs);
    }
    QPoint Cursor(int player) { return CursorCell(TDesktop::Screenshot(), game->MainRect, player); }
    bool MainTitle(const QString& title) {
        return TDesktop::WaitFor([&] { return TDesktop::Title(game->MainWindow) == title; }, 5000);
    }
    void ClickStart() { TDesktop::Click(game->OptionRect.x() + 60, game->OptionRect.y() + 176); }
    void ClickResume() { TDesktop::Click(game->OptionRect.x() + 144, game->OptionRect.y() + 176); }
    void ClickOptions() { TDesktop::Click(game->MainRect.x() + 64, game->MainRect.y() + 180); }

    int writer = -1;
    std::unique_ptr<TGame> game;
};

TEST_F(ControllerGame, ControllersSteerTheirSeatsOnlyWhileTheMainWindowIsInUse) {
    Send("attach\nattach\n");
    ClickStart();
    ASSERT_TRUE(MainTitle(QStringLiteral("鈴星鉱")));
    ASSERT_TRUE(CursorAt(1, {0, 0})) << "the opening shows the cursors in their corners";
    ASSERT_TRUE(CursorAt(2, {11, 0}));
    ASSERT_TRUE(Screen::OpeningIsOver(*game));

    // The first controller drives seat 1, the second seat 2.
    Tap(1, "right");
    EXPECT_TRUE(CursorAt(1, {1, 0}));
    Tap(2, "left");
    EXPECT_TRUE(CursorAt(2, {10, 0}));
    // The stick: pushed down, then back to rest, is one step.
    Send("stick 1 1200 30000\nstick 1 0 0\n");
    EXPECT_TRUE(CursorAt(1, {1, 1}));

    // With the options window up the main window is disabled: presses do nothing.
    ClickOptions();
    ASSERT_TRUE(MainTitle(QStringLiteral("鈴星鉱(休戦中)")));
    Tap(1, "right");
    Tap(1, "south");
    TDesktop::Sleep(500);
    EXPECT_EQ(Cursor(1), QPoint(1, 1));
    EXPECT_EQ(TDesktop::Title(game->MainWindow), QStringLiteral("鈴星鉱(休戦中)")) << "the truce stays";

    // Back in play they steer again.
    ClickResume();
    ASSERT_TRUE(MainTitle(QStringLiteral("鈴星鉱")));
    Tap(2, "down");
    EXPECT_TRUE(CursorAt(2, {10, 1}));
    // The first controller unplugged: a new one takes seat 3, keeping seat 1 for its return.
    Send("detach 1\nattach\n");
    Tap(3, "down");
    EXPECT_TRUE(CursorAt(3, {0, 0})) << "player 3 from the bottom-left corner, down across the edge";
    EXPECT_EQ(Cursor(1), QPoint(1, 1));
    EXPECT_TRUE(game->Running());
}
}  // namespace
