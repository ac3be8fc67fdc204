// SPDX-License-Identifier: GPL-3.0-or-later
// A short game in the real windows is recorded; its recording verifies and plays back in the windows to
// the same result window.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "Desktop.h"
#include "GameScreen.h"

namespace {
using namespace Screen;
const QString Assets = QStringLiteral(SUZUBOSHI_ASSETS_DIR);
const QString ResultTitle = QStringLiteral("争奪結果発表！");

// The result window's picture once it shows, or a null picture.
QImage ResultWindow() {
    std::vector<QString> found;
    // FindWindows runs again on each poll and its last result is kept in found, so found.front()
    // below is the window that ended the wait. If none shows within 20000 ms, a null image is
    // returned and the callers' null checks fail.
    if (!TDesktop::WaitFor([&] { return !(found = TDesktop::FindWindows(ResultTitle)).empty(); }, 20000)) return {};
    TDesktop::Sleep(500);   // drawn
    // The whole-screen shot is cropped to the window's geometry, so the two pictures compare only
    // if the window shows at the same size both times.
    const QRect rect = TDesktop::Geometry(found.front());
    return TDesktop::Screenshot().copy(rect);
}

TEST(Replay, AShortGameIsRecordedVerifiesAndPlaysBackToTheSameResultWindow) {
    QTemporaryDir data;
    // Each run gets an empty data folder of its own, so the replays folder below holds nothing but
    // this game's recording.
    const QString dataHome = QStringLiteral("XDG_DATA_HOME=") + data.path();
    QImage played;
    {
        // The game lives only in this scope, so it is gone before its recording is looked for.
        TGame game(Assets, {dataHome});
        QString error;
        ASSERT_TRUE(game.Started(error)) << error.toStdString();
        ClickSeat(game.OptionRect, 2, 3);
        ClickSeat(game.OptionRect, 4, 2);
        ClickStart(game);
        ASSERT_TRUE(MainTitleIs(game, "鈴星鉱"));
        ASSERT_TRUE(OpeningIsOver(game));
        TDesktop::Type(QStringLiteral("ddxxs;/:"));
        TDesktop::Sleep(1500);
        TDesktop::Click(game.MainRect.x() + 64, game.MainRect.y() + 236);   // 結果清算
        played = ResultWindow();
        ASSERT_FALSE(played.isNull()) << "the result window showed";
    }
    const QDir folder(data.path() + QStringLiteral("/suzuboshi/replays"));
    const QStringList files = folder.entryList({QStringLiteral("*.szbreplay")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << "one recording, complete once the result window showed";
    const QString file = folder.filePath(files.front());

    QProcess verify;
    verify.start(QStringLiteral(SUZUBOSHI_BINARY), {QStringLiteral("--verify-replay"), file});
    ASSERT_TRUE(verify.waitForFinished(30000));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAllStandardError().toStdString();
    // Only the start of standard output is checked; the rest of the line is not compared.
    EXPECT_TRUE(verify.readAllStandardOutput().startsWith("ok ")) << "one line beginning with ok";

    QProcess replay;
    replay.setWorkingDirectory(Assets);
    // In the language the game was played in, as every game of these tests.
    QProcessEnvironment japanese = QProcessEnvironment::systemEnvironment();
    japanese.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ja"));
    replay.setProcessEnvironment(japanese);
    replay.start(QStringLiteral(SUZUBOSHI_BINARY), {QStringLiteral("--replay"), file});
    // This only checks that the process launched. ResultWindow's 20 s wait then covers the whole
    // playback.
    ASSERT_TRUE(replay.waitForStarted(5000));
    const QImage again = ResultWindow();
    EXPECT_FALSE(again.isNull()) << "the playback reached the result window";
    // The sizes are checked on their own so that a size mismatch is reported apart from a pixel
    // mismatch.
    EXPECT_EQ(again.size(), played.size());
    EXPECT_TRUE(again == played) << "the same scores, ranks and points, pixel for pixel";
    // The playback is asked to end, then killed if it has not ended within 5 s.
    replay.terminate();
    if (!replay.waitForFinished(5000)) replay.kill();
}
}  // namespace
