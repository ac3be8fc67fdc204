// SPDX-License-Identifier: GPL-3.0-or-later
// The game on a desktop as players meet it: clicks on disabled windows, minimised windows, close
// requests, shortcuts, the keypad and a US layout, and the radio groups' frames.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "Desktop.h"
#include "GameScreen.h"

namespace {
using namespace Screen;
const QString Assets = QStringLiteral(SUZUBOSHI_ASSETS_DIR);
const QString OptionsTitle = QStringLiteral("鈴星鉱おぷしょん");
const QString HelpTitle = QStringLiteral("簡易説明書");

bool UnderWindowManager() { return !Desktop->WindowManager().isEmpty(); }

QString OnlyWindow(const QString& title) {
    const auto found = TDesktop::FindWindows(title);
    return found.size() == 1 ? found.front() : QString();
}

// A place on the main window that the centred options window never covers: the first money panel.
void ClickMainBesideOptions(const TGame& game) { TDesktop::Click(game.MainRect.x() + 20, game.MainRect.y() + 20); }

// Holds for the whole time, checked every 20 ms.
bool StaysTrue(const std::function<bool()>& condition, int ms) {
    return !TDesktop::WaitFor([&] { return !condition(); }, ms);
}

class RealDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(game.Started(error)) << error.toStdString();
    }
    // Starts a game and waits for the end of its opening.
    void StartAndPlay() {
        ClickStart(game);
        ASSERT_TRUE(MainTitleIs(game, "鈴星鉱"));
        ASSERT_TRUE(OpeningIsOver(game));
    }
    // The owners shown on the board's cells that the options window leaves uncovered.
    std::vector<int> VisibleOwners() {
        const QImage shot = TDesktop::Screenshot();
        const QRect options = TDesktop::Geometry(game.OptionWindow).adjusted(-20, -40, 20, 20);
        std::vector<int> owners;
        for (int x = 0; x < 12; ++x)
            for (int y = 0; y < 12; ++y) {
                const QPoint centre = game.MainRect.topLeft() + QPoint(132 + 31 * x + 14, 40 + 31 * y + 14);
                if (!options.contains(centre)) owners.push_back(ShownOwner(shot, game.MainRect, x, y));
            }
        return owners;
    }
    TGame game{Assets};
};

TEST_F(RealDesktop, AClickOnTheDisabledMainWindowKeepsTheTruce) {
    for (int seat = 2; seat <= 4; ++seat) ClickSeat(game.OptionRect, seat, 3);
    StartAndPlay();
    ClickOptions(game);
    ASSERT_TRUE(MainTitleIs(game, "鈴星鉱(休戦中)"));
    const std::vector<int> before = VisibleOwners();

    ClickMainBesideOptions(game);
    EXPECT_TRUE(StaysTrue([&] { return TDesktop::Title(game.MainWindow) == QStringLiteral("鈴星鉱(休戦中)"); }, 1500))
        << "the truce holds behind the options window";
    EXPECT_EQ(VisibleOwners(), before) << "the computers do not play on";
    EXPECT_TRUE(TDesktop::Viewable(game.OptionWindow));
    if (UnderWindowManager())
        EXPECT_TRUE(TDesktop::WaitFor(
            [&] { return TDesktop::Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) == game.OptionWindow; },
            2000))
            << "the options window takes the activation back";

    ClickResume(game);
    EXPECT_TRUE(MainTitleIs(game, "鈴星鉱")) << "the resume button ends the truce";
}

TEST_F(RealDesktop, AMinimisedHelpWindowComesBackAndTheChainStaysUsable) {
    ClickHelp(game);
    ASSERT_TRUE(TDesktop::WaitFor([] { return !OnlyWindow(HelpTitle).isEmpty(); }, 5000));
    const QString help = OnlyWindow(HelpTitle);
    const QRect helpRect = TDesktop::Geometry(help);

    // Minimised, then a click on the disabled options window, and again on the disabled main window. A
    // window manager that hands the focus on to the disabled window by itself brings it back at once.
    for (const bool onMain : {false, true}) {
        TDesktop::Minimize(help);
        TDesktop::Sleep(300);
        if (onMain)
            ClickMainBesideOptions(game);
        else
            TDesktop::Click(game.OptionRect.x() + 60, game.OptionRect.y() + 60);
        EXPECT_TRUE(TDesktop::WaitFor([&] { return TDesktop::Viewable(help); }, 3000))
            << "the help window is back after a click on the " << (onMain ? "main" : "options") << " window";
    }

    // "了解" closes it, and the options window works again.
    TDesktop::Click(helpRect.x() + 160, helpRect.y() + 348);
    ASSERT_TRUE(TDesktop::WaitFor([] { return TDesktop::FindWindows(HelpTitle).empty(); }, 3000));
    ClickStart(game);
    EXPECT_TRUE(MainTitleIs(game, "鈴星鉱")) << "the start button works after the help window";
}

TEST_F(RealDesktop, AMinimisedOptionsWindowComesBackAndTheGameStaysPaused) {
    StartAndPlay();
    ClickOptions(game);
    ASSERT_TRUE(MainTitleIs(game, "鈴星鉱(休戦中)"));
    TDesktop::Minimize(game.OptionWindow);
    EXPECT_TRUE(StaysTrue([&] { return TDesktop::Title(game.MainWindow) == QStringLiteral("鈴星鉱(休戦中)"); }, 500));

    // The player clicks "おぷしょん" again: the options window comes back.
    ClickOptions(game);
    ASSERT_TRUE(TDesktop::WaitFor([&] { return TDesktop::Viewable(game.OptionWindow); }, 3000));
    EXPECT_EQ(TDesktop::Title(game.MainWindow), QStringLiteral("鈴星鉱(休戦中)"));
    ClickResume(game);
    EXPECT_TRUE(MainTitleIs(game, "鈴星鉱"));
}

TEST_F(RealDesktop, MinimisingTheMainWindowIsATruceUntilItIsActiveAgain) {
    if (!UnderWindowManager()) GTEST_SKIP() << "only a window manager minimises windows";
    StartAndPlay();
    TDesktop::Minimize(game.MainWindow);
    ASSERT_TRUE(MainTitleIs(game, "鈴星鉱(休戦中)"));
    TDesktop::Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), game.MainWindow});
    EXPECT_TRUE(MainTitleIs(game, "鈴星鉱")) << "restored and active, the game goes on";
}

TEST_F(RealDesktop, WindowsDeclareTheirFramesAndDialogsRefuseToClose) {
    // Main window: move, minimise, close; title, menu, minimise box. Dialogs: move; title only.
    const QString mainHints = QStringLiteral("0x3, 0x2c, 0x3a, 0x0, 0x0");
    const QString dialogHints = QStringLiteral("0x3, 0x4, 0xa, 0x0, 0x0");
    EXPECT_EQ(TDesktop::MotifHints(game.MainWindow), mainHints);
    EXPECT_EQ(TDesktop::MotifHints(game.OptionWindow), dialogHints);

    TDesktop::RequestClose(game.OptionWindow);
    TDesktop::RequestClose(game.MainWindow);   // disabled behind the options window
    if (UnderWindowManager()) {
        TDesktop::Click(game.OptionRect.x() + 60, game.OptionRect.y() + 60);
        TDesktop::Key(QStringLiteral("alt+F4"));
    }
    EXPECT_TRUE(StaysTrue([&] { return game.Running() && TDesktop::Viewable(game.OptionWindow); }, 800))
        << "the options window and the game stay";

    ClickHelp(game);
    ASSERT_TRUE(TDesktop::WaitFor([] { return !OnlyWindow(HelpTitle).isEmpty(); }, 5000));
    const QString help = OnlyWindow(HelpTitle);
    EXPECT_EQ(TDesktop::MotifHints(help), dialogHints);
    TDesktop::RequestClose(help);
    if (UnderWindowManager()) TDesktop::Key(QStringLiteral("alt+F4"));
    EXPECT_TRUE(StaysTrue([&] { return TDesktop::Viewable(help); }, 800)) << "the help window stays";
    const QRect helpRect = TDesktop::Geometry(help);
    TDesktop::Click(helpRect.x() + 160, helpRect.y() + 348);
    ASSERT_TRUE(TDesktop::WaitFor([] { return TDesktop::FindWindows(HelpTitle).empty(); }, 3000));

    // Once enabled, the main window closes on request, and that ends the program.
    ClickStart(game);
    ASSERT_TRUE(MainTitleIs(game, "鈴星鉱"));
    TDesktop::RequestClose(game.MainWindow);
    EXPECT_TRUE(TDesktop::WaitFor([&] { return !game.Running(); }, 5000));
}

TEST_F(RealDesktop, ShortcutsTypeNothing) {
    StartAndPlay();
    for (const char* shortcut : {"alt+d", "ctrl+d", "super+x", "ctrl+alt+x"}) TDesktop::Key(QString::fromLatin1(shortcut));
    TDesktop::Sleep(200);
    QImage shot = TDesktop::Screenshot();
    EXPECT_EQ(CursorOn(shot, game.MainRect, 0, 0), 1) << "player 1's cursor stays in its corner";
    EXPECT_EQ(CursorOn(shot, game.MainRect, 1, 0), 0);
    EXPECT_EQ(CursorOn(shot, game.MainRect, 0, 1), 0);
    TDesktop::Type(QStringLiteral("d"));
    EXPECT_TRUE(TDesktop::WaitFor([&] { return CursorOn(TDesktop::Screenshot(), game.MainRect, 1, 0) == 1; }, 3000))
        << "a plain d still moves it";
}

TEST_F(RealDesktop, KeysThatTypeNoGameCharacterCountByTheirPosition) {
    TDesktop::Run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    StartAndPlay();
    struct TStep {
        const char* key;
        int player, x, y;   // where the player's cursor stands afterwards
    };
    const TStep steps[] = {
        {"KP_Left", 4, 10, 11},           // keypad 4 with Num Lock off: player 4 left
        {"KP_Up", 4, 10, 10},             // keypad 8: up
        {"apostrophe", 3, 1, 11},         // the key right of ";": player 3's ":", right
        {"shift+apostrophe", 3, 2, 11},   // the same key with Shift
        {"shift+slash", 3, 2, 0},         // "?" on the "/" key: down, round to the top
        {"shift+8", 4, 10, 9},            // "*" on the 8 key: player 4 up
        {"shift+semicolon", 3, 3, 0},     // ":" typed with Shift counts as ":"
    };
    for (const TStep& step : steps) {
        TDesktop::Key(QString::fromLatin1(step.key));
        EXPECT_TRUE(TDesktop::WaitFor(
            [&] { return CursorOn(TDesktop::Screenshot(), game.MainRect, step.x, step.y) == step.player; }, 3000))
            << step.key << " leaves player " << step.player << "'s cursor on " << step.x << "," << step.y;
    }
}

TEST_F(RealDesktop, RadioGroupFramesRunThroughTheCaptionsNotTheItems) {
    const QImage shot = TDesktop::Screenshot();
    const int captionHeight = QFontMetrics(UiFont(12)).height();
    for (int seat = 1; seat <= 4; ++seat) {
        const QRect group(200, 8 + 48 * (seat - 1), 225, 41);
        const std::vector<int> lines = FrameLines(shot, game.OptionRect, group, 1);
        ASSERT_FALSE(lines.empty()) << "seat " << seat;
        EXPECT_EQ(lines.front(), TRadioGroup::FrameTop(captionHeight)) << "the top line at the caption's middle";
        for (int y : lines)
            EXPECT_TRUE(y < captionHeight || y >= group.height() - 2) << "seat " << seat << ": a line through the items at " << y;
    }
}
}  // namespace
