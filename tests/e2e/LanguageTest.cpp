// SPDX-License-Identifier: GPL-3.0-or-later
// The game in English on a real screen: its windows read off screenshots, in English and without the
// designed Japanese, and what it says on its output.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <QTemporaryDir>

#include "Desktop.h"
#include "GameScreen.h"
#include "platform/Fonts.h"

namespace {
using namespace Screen;
const QString Assets = QStringLiteral(SUZUBOSHI_ASSETS_DIR);

// Waits for a window by its title; its inside on the screen, or an empty rectangle.
QRect WindowTitled(const QString& title, int timeoutMs = 10000) {
    QRect found;
    TDesktop::WaitFor(
        [&] {
            const auto windows = TDesktop::FindWindows(title);
            if (!windows.empty()) found = TDesktop::Geometry(windows.front());
            return !windows.empty();
        },
        timeoutMs);
    return found;
}

struct TShown {
    const char* text;
    QFont font;
};

// Every English text shown in `area` (once the window has drawn them), and none of the Japanese ones.
void ExpectShown(const QRect& area, std::initializer_list<TShown> english, std::initializer_list<TShown> japanese) {
    QImage shot;
    TDesktop::WaitFor(
        [&] {
            shot = TDesktop::Screenshot();
            return std::all_of(english.begin(), english.end(),
                               [&](const TShown& t) { return ShowsText(shot, area, QString::fromUtf8(t.text), t.font); });
        },
        5000);
    for (const TShown& t : english) EXPECT_TRUE(ShowsText(shot, area, QString::fromUtf8(t.text), t.font)) << t.text;
    for (const TShown& t : japanese) EXPECT_FALSE(ShowsText(shot, area, QString::fromUtf8(t.text), t.font)) << t.text;
}

TEST(InEnglish, TheGameOptionsHelpAndResultsRead) {
    TGame game(Assets, {QStringLiteral("LANGUAGE=en")});
    QString error;
    ASSERT_TRUE(game.Started(error)) << error.toStdString();
    const QFont button = UiFont(16, true), items = UiFont(12), text = UiFont(16);
    ExpectShown(game.OptionRect,
                {{"Start", button}, {"Help", button}, {"Quit", button}, {"How the game runs", items},
                 {"Turn by turn", items}},
                {{"争奪開始", button}, {"説明書召喚", button}, {"人力", items}});
    ClickHelp(game);
    const QRect help = WindowTitled(QStringLiteral("Quick guide"));
    ASSERT_FALSE(help.isEmpty()) << "the help window";
    ExpectShown(help, {{"The rules are plain Reversi. But each", text}, {"Got it", button}},
                {{"基本ルールはオセロそのまんま。", text}, {"了解", button}});
    TDesktop::Click(help.x() + 72 + 88, help.y() + 336 + 12);
    ASSERT_TRUE(TDesktop::WaitFor([] { return TDesktop::FindWindows(QStringLiteral("Quick guide")).empty(); }, 5000))
        << "its button closes it";

    ClickStart(game);
    ASSERT_TRUE(MainTitleIs(game, "Suzuboshi")) << "the game runs";
    ASSERT_TRUE(OpeningIsOver(game));
    ExpectShown(game.MainRect, {{"Options", button}, {"Results", button}, {"End game", button}, {"0 ryō", text}},
                {{"結果清算", button}, {"0 両", text}});
    ClickResults(game);
    const QRect results = WindowTitled(QStringLiteral("And the results are in!"));
    ASSERT_FALSE(results.isEmpty()) << "the result window";
    // Whoever the deal favours, the line names a winner or nobody, once the window is drawn.
    const QFont winner = UiFont(24, true);
    QImage shot;
    const bool named = TDesktop::WaitFor(
        [&] {
            shot = TDesktop::Screenshot();
            bool found = ShowsText(shot, results, QStringLiteral("No winner!!"), winner);
            for (int p = 1; p <= 4 && !found; ++p) found = ShowsText(shot, results, QStringLiteral("Winner: Player %1!!").arg(p), winner);
            return found;
        },
        5000);
    EXPECT_TRUE(named) << "the winner's line in English";
    EXPECT_FALSE(ShowsText(shot, results, QStringLiteral("勝者おらず！！"), winner));
}

TEST(InEnglish, TheNetworkWindowsAndAMessageBoxRead) {
    {
        // A machine asked to join without an address: the join window.
        TGame joiner(Assets, {QStringLiteral("LANGUAGE=en")}, {QStringLiteral("--join")});
        const QRect join = WindowTitled(QStringLiteral("Suzuboshi: join a network game"));
        ASSERT_FALSE(join.isEmpty()) << joiner.Output().toStdString();
        ExpectShown(join, {{"Host address", UiFont(12)}, {"Room code", UiFont(12)}}, {{"ホストのアドレス", UiFont(12)}});
        TDesktop::Key(QStringLiteral("Escape"));
        EXPECT_EQ(joiner.WaitForExit(10000), 0) << "a join given up ends the program quietly";
    }
    {
        // A host: its output and its status window.
        TGame host(Assets, {QStringLiteral("LANGUAGE=en")},
                   {QStringLiteral("--host"), QStringLiteral("0"), QStringLiteral("--code"), QStringLiteral("0427")});
        EXPECT_TRUE(host.WaitForOutput(QRegularExpression(QStringLiteral("suzuboshi: room open on port \\d+, room code 0427")), 10000)
                        .hasMatch())
            << host.Output().toStdString();
        const QRect status = WindowTitled(QStringLiteral("Suzuboshi network"));
        ASSERT_FALSE(status.isEmpty()) << host.Output().toStdString();
        const QFont bold = UiFont(12, true);
        ExpectShown(status, {{"Room code: 0427", bold}, {"Player 1: this machine (the host)", bold}}, {{"部屋番号: 0427", bold}});
    }

    // A playback without recordings: the message box.
    QTemporaryDir empty;
    TGame replay(Assets, {QStringLiteral("LANGUAGE=en"), QStringLiteral("XDG_DATA_HOME=") + empty.path()},
                 {QStringLiteral("--replay-last")});
    const QRect box = WindowTitled(QStringLiteral("Suzuboshi"));
    ASSERT_FALSE(box.isEmpty()) << replay.Output().toStdString();
    ExpectShown(box, {{"No recordings in", UiFont(12)}}, {});
    TDesktop::Key(QStringLiteral("Return"));
    EXPECT_EQ(replay.WaitForExit(10000), 2);
}
}  // namespace
