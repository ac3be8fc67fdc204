// SPDX-License-Identifier: GPL-3.0-or-later
// Every way out of the program ends it: its exit buttons and close requests in every state (at start-up,
// in play, with the result window up, after a playback), and signals and a lost display, which keep the
// game that was running as a recording that verifies.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <memory>

#include "Desktop.h"
#include "GameScreen.h"

namespace {
using namespace Screen;
const QString Assets = QStringLiteral(SUZUBOSHI_ASSETS_DIR);
const QString ResultTitle = QStringLiteral("争奪結果発表！");
constexpr int EndsWithinMs = 2000;

bool UnderWindowManager() { return !Desktop->WindowManager().isEmpty(); }

QStringList Recordings(const QTemporaryDir& data) {
    const QDir folder(data.path() + QStringLiteral("/suzuboshi/replays"));
    QStringList files;
    for (const QString& file : folder.entryList({QStringLiteral("*.szbreplay")}, QDir::Files)) files << folder.filePath(file);
    return files;
}

// The one line --verify-replay prints, and its exit code.
std::pair<int, QString> Verify(const QString& file) {
    QProcess verify;
    verify.start(QStringLiteral(SUZUBOSHI_BINARY), {QStringLiteral("--verify-replay"), file});
    if (!verify.waitForFinished(30000)) return {-1, QString()};
    return {verify.exitCode(), QString::fromUtf8(verify.readAllStandardOutput() + verify.readAllStandardError()).trimmed()};
}

// No window of the game is left on the screen.
bool NoGameWindows() {
    for (const char* title : {"鈴星鉱", "鈴星鉱(休戦中)", "鈴星鉱おぷしょん", "争奪結果発表！", "簡易説明書"})
        if (!TDesktop::FindWindows(QString::fromUtf8(title)).empty()) return false;
    return true;
}

class WaysOut : public ::testing::Test {
protected:
    void SetUp() override { Launch(data); }
    // A run of the program that records into `folder`.
    void Launch(const QTemporaryDir& folder) {
        game = std::make_unique<TGame>(Assets, QStringList{QStringLiteral("XDG_DATA_HOME=") + folder.path()});
        QString error;
        ASSERT_TRUE(game->Started(error)) << error.toStdString();
    }
    // Every seat played by the computer: a game that moves by itself.
    void StartComputersGame() {
        for (int seat = 1; seat <= 4; ++seat) ClickSeat(game->OptionRect, seat, 3);
        ClickStart(*game);
        ASSERT_TRUE(MainTitleIs(*game, "鈴星鉱"));
        ASSERT_TRUE(OpeningIsOver(*game));
    }
    // The game ended by 結果清算: its result window is up.
    void ShowResults() {
        StartComputersGame();
        if (HasFatalFailure()) return;
        ClickResults(*game);
        ASSERT_TRUE(TDesktop::WaitFor([] { return !TDesktop::FindWindows(ResultTitle).empty(); }, 10000)) << "the result window";
        TDesktop::Sleep(300);
    }
    void ExpectEnded(const char* way) {
        EXPECT_TRUE(game->Ended(EndsWithinMs)) << way << " ends the program";
        EXPECT_TRUE(TDesktop::WaitFor(NoGameWindows, 1000)) << way << " leaves no window behind";
    }
    QTemporaryDir data;
    std::unique_ptr<TGame> game;
};

TEST_F(WaysOut, ExitAtStartUp) {
    ClickExit(*game);
    ExpectEnded("終決 before any game");
}

TEST_F(WaysOut, ExitFromTheOptionsWindowInPlay) {
    StartComputersGame();
    if (HasFatalFailure()) return;
    ClickOptions(*game);
    ASSERT_TRUE(MainTitleIs(*game, "鈴星鉱(休戦中)"));
    ClickExit(*game);
    ExpectEnded("終決 mid-game");
    EXPECT_EQ(Recordings(data).size(), 1) << "the game in progress is kept";
}

// With the result window up, each way of closing the main window ends the program.
TEST_F(WaysOut, EveryCloseWithTheResultWindowUp) {
    struct TWay {
        const char* name;
        std::function<void(TGame&)> close;
        bool needsWindowManager;
    };
    const TWay ways[] = {
        {"争奪終了", [](TGame& g) { ClickEndGame(g); }, false},
        {"the close box", [](TGame& g) { TDesktop::RequestClose(g.MainWindow); }, false},
        {"Alt+F4",
         [](TGame& g) {
             TDesktop::Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), g.MainWindow});
             TDesktop::Key(QStringLiteral("alt+F4"));
         },
         true},
        {"終決",
         [](TGame& g) {
             // おぷしょん, beside the result window, then 終決.
             TDesktop::Click(g.MainRect.x() + 30, g.MainRect.y() + 180);
             TDesktop::WaitFor([&] { return TDesktop::Viewable(g.OptionWindow); }, 3000);
             ClickExit(g);
         },
         false},
    };
    bool first = true;
    for (const TWay& way : ways) {
        if (way.needsWindowManager && !UnderWindowManager()) continue;
        SCOPED_TRACE(way.name);
        if (!first) Launch(data);
        if (HasFatalFailure()) return;
        first = false;
        ShowResults();
        if (HasFatalFailure()) return;
        way.close(*game);
        ExpectEnded(way.name);
    }
}

// A signal mid-game, as from a terminal, a shutdown or the end of a session: the program ends soon and
// keeps the game as it stood, in a recording that verifies.
TEST_F(WaysOut, ASignalKeepsTheRunningGame) {
    const int caught[] = {SIGINT, SIGTERM, SIGHUP};
    bool first = true;
    for (const int signal : caught) {
        SCOPED_TRACE(::strsignal(signal));
        QTemporaryDir own;
        if (!first) Launch(own);
        if (HasFatalFailure()) return;
        const QTemporaryDir& folder = first ? data : own;
        first = false;
        StartComputersGame();
        if (HasFatalFailure()) return;
        TDesktop::Sleep(500);
        game->Signal(signal);
        ExpectEnded("the signal");
        const QStringList files = Recordings(folder);
        ASSERT_EQ(files.size(), 1) << "one recording of the game that ran";
        const auto [code, line] = Verify(files.front());
        EXPECT_EQ(code, 0) << line.toStdString();
    }
}

// The display's connection goes (the X server ends with the desktop session): the game is kept too.
TEST(LostDisplay, TheRunningGameIsKept) {
    TDesktop screen;
    screen.SetWindowManager(Desktop->WindowManager());
    QString error;
    ASSERT_TRUE(screen.StartScreen(error)) << error.toStdString();
    QTemporaryDir data;
    TGame game(Assets, {QStringLiteral("DISPLAY=") + screen.Display(), QStringLiteral("XDG_DATA_HOME=") + data.path()});
    {
        TOnScreen on(screen.Display());
        ASSERT_TRUE(game.Started(error)) << error.toStdString();
        for (int seat = 1; seat <= 4; ++seat) ClickSeat(game.OptionRect, seat, 3);
        ClickStart(game);
        ASSERT_TRUE(MainTitleIs(game, "鈴星鉱"));
        ASSERT_TRUE(OpeningIsOver(game));
    }
    screen.Stop();
    EXPECT_TRUE(game.Ended(EndsWithinMs));
    const QStringList files = Recordings(data);
    ASSERT_EQ(files.size(), 1) << "one recording of the game that ran: " << game.Output().toStdString();
    const auto [code, line] = Verify(files.front());
    EXPECT_EQ(code, 0) << line.toStdString();
}

// A playback: its keys act from the first frame in the game's windows, its caption shows the speed,
// and Esc ends it, also once it has played to its end with the result window up.
TEST(Playback, KeysActFromTheFirstFrameAndEscEndsItAtItsEnd) {
    // A short computers' game, recorded.
    QTemporaryDir data;
    const QStringList environment{QStringLiteral("XDG_DATA_HOME=") + data.path()};
    {
        TGame game(Assets, environment);
        QString error;
        ASSERT_TRUE(game.Started(error)) << error.toStdString();
        for (int seat = 1; seat <= 4; ++seat) ClickSeat(game.OptionRect, seat, 3);
        ClickStart(game);
        ASSERT_TRUE(MainTitleIs(game, "鈴星鉱"));
        ASSERT_TRUE(OpeningIsOver(game));
        TDesktop::Sleep(500);
        ClickResults(game);
        ASSERT_TRUE(TDesktop::WaitFor([] { return !TDesktop::FindWindows(ResultTitle).empty(); }, 10000));
    }
    const QStringList files = Recordings(data);
    ASSERT_EQ(files.size(), 1);

    auto caption = [](const char* text) { return TDesktop::FindWindows(QString::fromUtf8(text)); };
    {
        TGame replay(Assets, environment, {QStringLiteral("--replay"), files.front()});
        ASSERT_TRUE(TDesktop::WaitFor([&] { return !caption("鈴星鉱 ― 再生 ×1").empty(); }, 10000))
            << "the caption tells a playback at its pace: " << replay.Output().toStdString();
        EXPECT_TRUE(caption("鈴星鉱おぷしょん").empty()) << "no options window in a playback";
        TDesktop::Key(QStringLiteral("Right"));
        EXPECT_TRUE(TDesktop::WaitFor([&] { return !caption("鈴星鉱 ― 再生 ×2").empty(); }, 1000)) << "→ doubles the speed";
        TDesktop::Key(QStringLiteral("space"));
        EXPECT_TRUE(TDesktop::WaitFor([&] { return !caption("鈴星鉱 ― 再生 ×2 一時停止").empty(); }, 1000)) << "Space pauses";
        EXPECT_TRUE(caption("簡易説明書").empty()) << "no button took the key";
        TDesktop::Key(QStringLiteral("Escape"));
        EXPECT_TRUE(replay.Ended(EndsWithinMs)) << "Esc in the first seconds ends the playback";
    }
    {
        TGame replay(Assets, environment, {QStringLiteral("--replay"), files.front()});
        ASSERT_TRUE(TDesktop::WaitFor([&] { return !caption("鈴星鉱 ― 再生 ×1").empty(); }, 10000));
        for (int i = 0; i < 3; ++i) TDesktop::Key(QStringLiteral("Right"));
        ASSERT_TRUE(TDesktop::WaitFor([&] { return !caption("鈴星鉱 ― 再生 終了").empty(); }, 30000)) << "played to its end";
        ASSERT_TRUE(TDesktop::WaitFor([] { return !TDesktop::FindWindows(ResultTitle).empty(); }, 5000));
        TDesktop::Key(QStringLiteral("Escape"));
        EXPECT_TRUE(replay.Ended(EndsWithinMs)) << "Esc with the result window up ends the playback";
        EXPECT_TRUE(TDesktop::WaitFor(NoGameWindows, 1000));
    }
}
}  // namespace
