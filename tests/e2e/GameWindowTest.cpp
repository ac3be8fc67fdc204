// SPDX-License-Identifier: GPL-3.0-or-later
// The real game in a real window: dealing, steering with the keys, a whole computer game with its
// results and sounds, and a start without sound files.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "Desktop.h"
#include "support/Onsets.h"
#include "GameScreen.h"
#include "game/Game.h"
#include "platform/Fonts.h"

namespace {
using namespace Screen;
const QString Assets = QStringLiteral(SUZUBOSHI_ASSETS_DIR);

TEST(GameWindow, StartDealsTheCentreAndTheTruceFollowsTheOptionsWindow) {
    TGame game(Assets);
    QString error;
    ASSERT_TRUE(game.Started(error)) << error.toStdString();
    EXPECT_EQ(game.MainRect.size(), QSize(632, 453));
    EXPECT_EQ(game.OptionRect.size(), QSize(492, 255));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centred((screen.width() - 632) / 2, (screen.height() - 453) / 2);
    if (Desktop->WindowManager().isEmpty()) {
        EXPECT_EQ(game.MainRect.topLeft(), centred) << "centred on the screen";
    } else {
        // The window manager's frame stands at the centred place, and the window inside it.
        const QPoint inside = game.MainRect.topLeft() - centred;
        EXPECT_TRUE(inside.x() >= 0 && inside.x() <= 16 && inside.y() >= 0 && inside.y() <= 48)
            << "centred on the screen, frame included: " << inside.x() << "," << inside.y();
    }

    QImage shot = TDesktop::Screenshot();
    // The grid stands where it belongs, wherever the options window does not cover it.
    for (int i = 0; i <= 12; ++i) {
        EXPECT_EQ(Pixel(shot, game.MainRect, 130 + 31 * i, 45), Lime) << "vertical line " << i;
        EXPECT_EQ(Pixel(shot, game.MainRect, 131 + 31 * i, 45), Green);
    }
    EXPECT_EQ(Pixel(shot, game.MainRect, 140, 38), Lime);
    EXPECT_EQ(Pixel(shot, game.MainRect, 140, 410), Lime);
    EXPECT_EQ(Pixel(shot, game.MainRect, 502, 410), Green);

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("opening.wav"));
    Desktop->StartRecording(recording);
    ClickStart(game);
    EXPECT_TRUE(MainTitleIs(game, "鈴星鉱")) << "the truce ends with the deal";
    EXPECT_TRUE(OpeningIsOver(game)) << "the deal fills the centre and the banner goes";
    Desktop->StopRecording();

    shot = TDesktop::Screenshot();
    int shown[5] = {0, 0, 0, 0, 0};
    for (int x = 4; x <= 7; ++x)
        for (int y = 4; y <= 7; ++y) {
            const int owner = ShownOwner(shot, game.MainRect, x, y);
            ASSERT_GE(owner, 1) << "cell " << x << "," << y;
            ++shown[owner];
        }
    for (int p = 1; p <= 4; ++p) EXPECT_GE(shown[p], 1) << "player " << p << " has a stone";
    EXPECT_EQ(ShownOwner(shot, game.MainRect, 3, 4), 0);
    // The four cursors in their corners.
    EXPECT_EQ(Pixel(shot, game.MainRect, 131, 39), Cursor[1]);
    EXPECT_EQ(Pixel(shot, game.MainRect, 131 + 31 * 11, 39), Cursor[2]);
    EXPECT_EQ(Pixel(shot, game.MainRect, 131, 39 + 31 * 11), Cursor[3]);
    EXPECT_EQ(Pixel(shot, game.MainRect, 131 + 31 * 11 + 29, 39 + 31 * 11 + 29), Cursor[4]);
    EXPECT_GT(TDesktop::Peak(recording), 0.05) << "the opening cues were heard";

    // "おぷしょん" brings the options window back, and the game is in truce.
    TDesktop::Click(game.MainRect.x() + 8 + 8 + 48, game.MainRect.y() + 144 + 16 + 20);
    EXPECT_TRUE(MainTitleIs(game, "鈴星鉱(休戦中)"));
    EXPECT_FALSE(TDesktop::FindWindows(QStringLiteral("鈴星鉱おぷしょん")).empty());
}

TEST(GameWindow, PlayerOneStepsWithItsKeysAndCaptures) {
    TGame game(Assets);
    QString error;
    ASSERT_TRUE(game.Started(error)) << error.toStdString();
    ClickStart(game);
    ASSERT_TRUE(MainTitleIs(game, "鈴星鉱"));
    ASSERT_TRUE(OpeningIsOver(game));

    // Read the deal from the screen and find player 1's first legal cell that leaves every player a
    // stone: a player left without one is put back on a cell drawn by chance, which the test cannot
    // foresee.
    QImage shot = TDesktop::Screenshot();
    auto dealt = [&](TSuzuboshi& board) {
        for (int x = 4; x <= 7; ++x)
            for (int y = 4; y <= 7; ++y) board.SetCell(x, y, ShownOwner(shot, game.MainRect, x, y));
    };
    int tx = -1, ty = -1;
    for (int x = 0; x < 12 && tx < 0; ++x)
        for (int y = 0; y < 12 && tx < 0; ++y) {
            TSuzuboshi board;
            dealt(board);
            if (board.Evaluation[x][y][1] <= 0) continue;
            FlipScan(board, x, y, 1, false);
            bool everyoneKeepsAStone = true;
            for (int p = 2; p <= 4; ++p) everyoneKeepsAStone = everyoneKeepsAStone && board.Player(p).Stones > 0;
            if (everyoneKeepsAStone) tx = x, ty = y;
        }
    ASSERT_GE(tx, 0) << "player 1 has a move in this deal";
    TSuzuboshi after;
    dealt(after);
    const int turned = FlipScan(after, tx, ty, 1, false);

    // Right with "d", down with "x" (typed in both cases), then place with "s".
    QString keys;
    for (int i = 0; i < tx; ++i) keys += i % 2 ? QStringLiteral("D") : QStringLiteral("d");
    for (int i = 0; i < ty; ++i) keys += QStringLiteral("x");
    TDesktop::Type(keys);
    // A loaded machine may draw a little later: each picture is awaited, then checked.
    TDesktop::WaitFor(
        [&] {
            shot = TDesktop::Screenshot();
            return Pixel(shot, game.MainRect, 131 + 31 * tx, 39 + 31 * ty) == Cursor[1];
        },
        3000);
    EXPECT_EQ(Pixel(shot, game.MainRect, 131 + 31 * tx, 39 + 31 * ty), Cursor[1]) << "the cursor went there";
    TDesktop::Type(QStringLiteral("s"));
    auto placed = [&] {
        for (int x = 0; x < 12; ++x)
            for (int y = 0; y < 12; ++y)
                if (after.GetCell(x, y) != 0 && ShownOwner(shot, game.MainRect, x, y) != after.GetCell(x, y)) return false;
        return true;
    };
    TDesktop::WaitFor(
        [&] {
            shot = TDesktop::Screenshot();
            return placed();
        },
        3000);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y)
            if (after.GetCell(x, y) != 0) EXPECT_EQ(ShownOwner(shot, game.MainRect, x, y), after.GetCell(x, y)) << x << "," << y;
    // The pop-up box of player 1 shows its text in black: pixels darker than the box's colour.
    auto blackIn = [&](const QImage& s) {
        int black = 0;
        for (int x = 512 + 2; x < 512 + 111; ++x)
            for (int y = 144 + 2; y < 144 + 31; ++y) black += Pixel(s, game.MainRect, x, y).lightness() < 120;
        return black;
    };
    EXPECT_GT(blackIn(shot), 10);
    // The picture of a game in progress that the README shows.
    shot.copy(game.MainRect).save(QStringLiteral(SUZUBOSHI_SCREENSHOT));
    // A pop-up of size 9 + n points lasts twice as many 40 ms ticks (or a little longer on a loaded
    // machine, whose ticks come late).
    EXPECT_TRUE(TDesktop::WaitFor([&] { return blackIn(TDesktop::Screenshot()) == 0; }, 2 * (9 + turned) * 40 + 3000))
        << "the pop-up is empty after its lifetime";
}

TEST(GameWindow, FourComputerSeatsPlayToTheResultsWithSound) {
    TGame game(Assets);
    QString error;
    ASSERT_TRUE(game.Started(error)) << error.toStdString();
    for (int seat = 1; seat <= 4; ++seat) ClickSeat(game.OptionRect, seat, 3);
    TDesktop::Sleep(200);
    QTemporaryDir dir;
    const QString opening = dir.filePath(QStringLiteral("opening.wav")), end = dir.filePath(QStringLiteral("end.wav"));
    Desktop->StartRecording(opening);
    ClickStart(game);
    // The banner: "Ready" through the opening, then "そこまで！！" when the game is over.
    auto bannerShown = [&] { return BannerShown(TDesktop::Screenshot(), game.MainRect); };
    ASSERT_TRUE(TDesktop::WaitFor(bannerShown, 5000));
    ASSERT_TRUE(TDesktop::WaitFor([&] { return !bannerShown(); }, 5000));
    Desktop->StopRecording();
    EXPECT_GT(TDesktop::Peak(opening), 0.05) << "sound during the opening";
    // The rest of the game is recorded: the fanfare starts with the game-over banner, before a
    // recording started on seeing the banner would hear it.
    Desktop->StartRecording(end);
    ASSERT_TRUE(TDesktop::WaitFor(bannerShown, 150000)) << "the game ends";
    const bool results =
        TDesktop::WaitFor([] { return !TDesktop::FindWindows(QStringLiteral("争奪結果発表！")).empty(); }, 10000);
    Desktop->StopRecording();
    ASSERT_TRUE(results) << "the result window came up";
    // The fanfare's start, found by its first 50 ms, is the last cue, 41 ticks before the results.
    TSamples fanfare, recorded;
    ASSERT_TRUE(LoadSamples((Assets + QStringLiteral("/cong.wav")).toStdString(), fanfare));
    ASSERT_TRUE(LoadSamples(end.toStdString(), recorded));
    const auto starts = FindStarts(recorded.mono, fanfare.mono, fanfare.rate / 20, 0.95, fanfare.rate / 20);
    ASSERT_FALSE(starts.empty()) << "the fanfare at the end";
    EXPECT_GT(starts.back(), static_cast<long>(recorded.mono.size()) - 4 * fanfare.rate) << "in the last seconds";
    const QString resultWindow = TDesktop::FindWindows(QStringLiteral("争奪結果発表！")).front();
    const QRect result = TDesktop::Geometry(resultWindow);
    EXPECT_EQ(result.size(), QSize(506, 216));
    EXPECT_EQ(TDesktop::MotifHints(resultWindow), QStringLiteral("0x3, 0x4, 0xa, 0x0, 0x0")) << "a title bar only";
    TDesktop::RequestClose(resultWindow);
    TDesktop::Sleep(300);
    EXPECT_TRUE(TDesktop::Viewable(resultWindow)) << "the result window stays until the next game";
    const QImage shot = TDesktop::Screenshot();
    EXPECT_EQ(Pixel(shot, result, 3, 3), Green);
    // Every seat was played by the computer: the main window's control panels say so.
    int fuchsia = 0;
    for (int x = 8; x < 8 + 113; ++x)
        for (int y = 80; y < 80 + 25; ++y) fuchsia += Pixel(shot, game.MainRect, x, y) == QColor(255, 0, 255);
    EXPECT_GT(fuchsia, 20) << "\"COM\" in fuchsia";
}

TEST(GameWindow, WithoutSoundFilesOneBoxIsShownAndTheGameGoesOn) {
    QTemporaryDir empty;
    TGame game(empty.path());
    QString error;
    ASSERT_TRUE(game.Started(error)) << error.toStdString();
    for (int seat = 1; seat <= 4; ++seat) ClickSeat(game.OptionRect, seat, 3);
    TDesktop::Sleep(200);
    ClickStart(game);
    auto boxes = [&] { return ErrorBoxes(game); };
    ASSERT_TRUE(TDesktop::WaitFor([&] { return boxes().size() == 1; }, 5000)) << "one error box";
    EXPECT_EQ(TDesktop::Title(game.MainWindow), "鈴星鉱(休戦中)");
    TDesktop::Key(QStringLiteral("Return"));
    ASSERT_TRUE(TDesktop::WaitFor([&] { return boxes().empty(); }, 5000));
    size_t most = 0;
    const bool results = TDesktop::WaitFor(
        [&] {
            most = std::max(most, boxes().size());
            return !TDesktop::FindWindows(QStringLiteral("争奪結果発表！")).empty();
        },
        150000);
    EXPECT_TRUE(results) << "the game ends with its results";
    EXPECT_EQ(most, 0u) << "no second box";
    EXPECT_TRUE(game.Running());
}
TEST(GameWindow, WithoutASoundServerOneBoxIsShownAndTheOpeningGoesOn) {
    TGame game(Assets, {QStringLiteral("PULSE_SERVER=unix:/nonexistent/suzuboshi/native")});
    QString error;
    ASSERT_TRUE(game.Started(error)) << error.toStdString();
    ClickStart(game);
    auto boxes = [&] { return ErrorBoxes(game); };
    ASSERT_TRUE(TDesktop::WaitFor([&] { return boxes().size() == 1; }, 5000)) << "one error box";
    TDesktop::Key(QStringLiteral("Return"));
    ASSERT_TRUE(MainTitleIs(game, "鈴星鉱")) << "the truce ends when the box is closed";
    EXPECT_TRUE(OpeningIsOver(game)) << "the opening went on";
    EXPECT_TRUE(boxes().empty()) << "no second box";
}

TEST(GameWindow, AtTwiceTheDensityTheBoardIsDrawnSharp) {
    TGame game(Assets, {QStringLiteral("QT_SCALE_FACTOR=2")});
    QString error;
    ASSERT_TRUE(game.Started(error)) << error.toStdString();
    ASSERT_EQ(game.MainRect.size(), QSize(1264, 906));
    {
        // The seat groups' frames at the higher density: the top line through the caption's middle,
        // nothing across the items.
        const QImage options = TDesktop::Screenshot();
        const int captionHeight = QFontMetrics(UiFont(12)).height();
        for (int seat = 1; seat <= 4; ++seat) {
            const std::vector<int> lines = FrameLines(options, game.OptionRect, QRect(200, 8 + 48 * (seat - 1), 225, 41), 2);
            ASSERT_FALSE(lines.empty()) << "seat " << seat;
            EXPECT_NEAR(lines.front(), 2 * TRadioGroup::FrameTop(captionHeight), 1) << "seat " << seat;
            for (int y : lines) EXPECT_TRUE(y < 2 * captionHeight || y >= 2 * 41 - 4) << "seat " << seat << ": line at " << y;
        }
    }
    TDesktop::Click(game.OptionRect.x() + 2 * 60, game.OptionRect.y() + 2 * 176);
    ASSERT_TRUE(MainTitleIs(game, "鈴星鉱"));
    TDesktop::Sleep(1300);   // the opening is over and the banner gone, or soon on a loaded machine
    ASSERT_TRUE(TDesktop::WaitFor([&] { return !BannerShown(TDesktop::Screenshot(), game.MainRect, 2); }, 5000));
    const QImage shot = TDesktop::Screenshot();
    auto at = [&](int x, int y) { return Pixel(shot, game.MainRect, x, y); };

    // Every grid line is a solid line two device pixels wide, with background on both sides.
    for (int i = 0; i <= 12; ++i) {
        const int line = 2 * (130 + 31 * i);
        int solid = 0;
        for (int y = 2 * 38; y < 2 * 410; ++y) solid += at(line, y) == Lime && at(line + 1, y) == Lime;
        EXPECT_EQ(solid, 2 * 372) << "vertical line " << i;
        EXPECT_NE(at(line - 1, 2 * 45), Lime) << "exactly two pixels wide";
        EXPECT_NE(at(line + 2, 2 * 45 + 1), Lime);
        solid = 0;
        for (int x = 2 * 130; x < 2 * 502; ++x) solid += at(x, line - 2 * 130 + 2 * 38) == Lime && at(x, line - 2 * 130 + 2 * 38 + 1) == Lime;
        EXPECT_EQ(solid, 2 * 372) << "horizontal line " << i;
    }
    EXPECT_EQ(at(2 * 502, 2 * 410), Green);
    EXPECT_EQ(at(2 * 502 + 1, 2 * 410 + 1), Green);

    // The dealt discs, drawn at the higher resolution: every device pixel of a disc's square is its
    // owner's fill, the black outline or the background, with nothing blended in between.
    for (int x = 4; x <= 7; ++x)
        for (int y = 4; y <= 7; ++y) {
            const QColor centre = at(2 * (132 + 31 * x) + 28, 2 * (40 + 31 * y) + 28);
            int owner = 0;
            for (int p = 1; p <= 4; ++p)
                if (centre == DiscFill[p]) owner = p;
            ASSERT_GT(owner, 0) << "cell " << x << "," << y;
            int outline = 0, odd = 0;
            for (int dy = 0; dy < 56; ++dy)
                for (int dx = 0; dx < 56; ++dx) {
                    const QColor c = at(2 * (132 + 31 * x) + dx, 2 * (40 + 31 * y) + dy);
                    if (c == QColor(0, 0, 0)) ++outline;
                    else if (c != DiscFill[owner] && c != Green) ++odd;
                }
            EXPECT_EQ(odd, 0) << "cell " << x << "," << y;
            EXPECT_GT(outline, 2 * 80) << "an outline two device pixels wide";
        }
}
}  // namespace
