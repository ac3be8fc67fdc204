// SPDX-License-Identifier: GPL-3.0-or-later
// Network play between two machines on one computer: a host on the desktop's X display, a joiner on a
// second X display of its own, each typed into and read back from its own screen.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <memory>

#include "Desktop.h"
#include "GameScreen.h"
#include "game/Game.h"
#include "platform/Fonts.h"
#include "net/LinkConditioner.h"
#include "support/LocalNetwork.h"

namespace {
using namespace Screen;
const QString Assets = QStringLiteral(SUZUBOSHI_ASSETS_DIR);
const QString OptionsTitle = QStringLiteral("鈴星鉱おぷしょん");
const QString StatusTitle = QStringLiteral("鈴星鉱 ネットワーク");
const QString ResultTitle = QStringLiteral("争奪結果発表！");

using TGrid = std::array<std::array<int, 12>, 12>;   // [x][y]

// What one screen shows of the board: the owner of every cell and the cursor framing it.
struct TBoardView {
    TGrid owners{}, cursors{};
    bool operator==(const TBoardView&) const = default;
};

TBoardView ReadBoard(const QImage& shot, const QRect& main) {
    TBoardView view;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) {
            view.owners[x][y] = ShownOwner(shot, main, x, y);
            view.cursors[x][y] = CursorOn(shot, main, x, y);
        }
    return view;
}

std::string Describe(const TGrid& grid) {
    std::string text;
    for (int y = 0; y < 12; ++y) {
        text += '\n';
        for (int x = 0; x < 12; ++x) text += grid[x][y] < 0 ? '?' : static_cast<char>('0' + grid[x][y]);
    }
    return text;
}

// Typed keys for `count` steps of one key: its lower and upper case by turns, as the single-machine
// tests type them; both cases steer alike.
QString Steps(QChar key, int count) {
    QString keys;
    for (int i = 0; i < count; ++i) keys += i % 2 ? key.toUpper() : key;
    return keys;
}

// Whether a line of text in the program's font stands somewhere in a window's picture, near its left
// edge as a label puts it.
bool ShowsLine(const QImage& window, const QString& line, bool bold) {
    const QFont font = UiFont(12, bold);
    return ShowsText(window, QRect(0, 0, 40 + QFontMetrics(font).horizontalAdvance(line), window.height()), line, font);
}

// One machine of the room: its game on its screen (empty display: the desktop's own).
struct TMachine {
    QString display;
    QTemporaryDir data;   // its recordings, apart from the other machine's
    std::unique_ptr<TGame> game;

    QImage Shot() const {
        TOnScreen on(display);
        return TDesktop::Screenshot();
    }
    TBoardView Board() const { return ReadBoard(Shot(), game->MainRect); }
    QString MainTitle() const {
        TOnScreen on(display);
        return TDesktop::Title(game->MainWindow);
    }
    bool TitleBecomes(const char* title, int timeoutMs = 5000) const {
        TOnScreen on(display);
        return MainTitleIs(*game, title, timeoutMs);
    }
    std::vector<QString> Windows(const QString& title) const {
        TOnScreen on(display);
        return TDesktop::FindWindows(title);
    }
    void Type(const QString& keys) const {
        TOnScreen on(display);
        TDesktop::Type(keys);
    }
    // Whether the "Ready" banner of the opening is shown.
    bool Banner() const { return BannerShown(Shot(), game->MainRect); }
};

// Waits for the end of the opening on both machines at once (they run it tick for tick): the banner
// comes and goes on each.
bool OpeningsOver(const TMachine& a, const TMachine& b) {
    bool seen[2] = {false, false};
    return TDesktop::WaitFor(
        [&] {
            const bool shown[2] = {a.Banner(), b.Banner()};
            for (int i = 0; i < 2; ++i) seen[i] = seen[i] || shown[i];
            return seen[0] && seen[1] && !shown[0] && !shown[1];
        },
        8000);
}

// A failure's account: what a machine shows against what was expected.
std::string Seen(const TMachine& m, const TGrid& expected) {
    const TBoardView v = m.Board();
    return "\nstones shown:" + Describe(v.owners) + "\nexpected:" + Describe(expected) + "\ncursors:" + Describe(v.cursors);
}

// Every test has a second X server for the joining machine, under the same window manager as the
// desktop's when the tests run under one: both machines are desktops of the same kind, and the joiner's
// windows meet focus and activation there as a player's would.
class Network : public ::testing::Test {
protected:
    void SetUp() override {
        second.SetWindowManager(Desktop->WindowManager());
        QString error;
        ASSERT_TRUE(second.StartScreen(error)) << error.toStdString();
        host.display.clear();
        joiner.display = second.Display();
    }
    void TearDown() override {
        host.game.reset();
        joiner.game.reset();
        second.Stop();
    }

    // Opens the room on the desktop's display; the port it took, 0 when it failed.
    int OpenRoom(const QString& code) {
        host.game = std::make_unique<TGame>(Assets, QStringList{QStringLiteral("XDG_DATA_HOME=") + host.data.path()},
                                            QStringList{QStringLiteral("--host"), QStringLiteral("0"), QStringLiteral("--code"), code});
        const auto said = host.game->WaitForOutput(
            QRegularExpression(QStringLiteral("suzuboshi: ポート (\\d+) で部屋を開きました。部屋番号は ") + code), 10000);
        return said.hasMatch() ? said.captured(1).toInt() : 0;
    }
    void Join(int port, const QString& code) {
        joiner.game = std::make_unique<TGame>(
            Assets, QStringList{QStringLiteral("DISPLAY=") + joiner.display, QStringLiteral("XDG_DATA_HOME=") + joiner.data.path(),
                        QStringLiteral("XDG_STATE_HOME=") + joiner.data.path()},
            QStringList{QStringLiteral("--join"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--code"), code});
    }
    // A room with the joiner in seat 2 and both machines' windows up.
    void OpenAndJoin() {
        const int port = OpenRoom(QStringLiteral("4321"));
        ASSERT_GT(port, 0) << "the host tells its port: " << host.game->Output().toStdString();
        QString error;
        ASSERT_TRUE(host.game->Started(error)) << error.toStdString();
        Join(port, QStringLiteral("4321"));
        TOnScreen on(joiner.display);
        ASSERT_TRUE(joiner.game->Started(error)) << error.toStdString();
    }
    // Seats 3 and 4 for persons that nobody drives: the board changes only by the typed keys. Then the
    // host starts, and both machines play once the opening is over.
    void StartWithIdleSeats() {
        ClickSeat(host.game->OptionRect, 3, 0);
        ClickSeat(host.game->OptionRect, 4, 0);
        TDesktop::Sleep(200);
        ClickStart(*host.game);
        ASSERT_TRUE(host.TitleBecomes("鈴星鉱")) << "the host plays";
        ASSERT_TRUE(joiner.TitleBecomes("鈴星鉱")) << "the joiner plays: " << joiner.MainTitle().toStdString();
        ASSERT_TRUE(TDesktop::WaitFor([&] { return joiner.Windows(OptionsTitle).empty(); }, 3000))
            << "the joiner's options window went by itself";
        ASSERT_TRUE(OpeningsOver(host, joiner)) << "the opening came and went on both machines";
    }

    TDesktop second;
    TMachine host, joiner;
};

// The board a move leaves: the stone placed and the stones it turns.
TGrid AfterMove(const TGrid& owners, int x, int y, int player) {
    TSuzuboshi board;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (owners[i][j] > 0) board.SetCell(i, j, owners[i][j]);
    FlipScan(board, x, y, player, false);
    board.SetCell(x, y, player);
    TGrid after{};
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) after[i][j] = board.GetCell(i, j);
    return after;
}

// The cell for `player` nearest to its cursor, by the keys it takes to get there, where a stone turns
// others and leaves every player a stone: a player left without one is put back on a cell drawn by
// chance, which the test cannot foresee.
bool NearestMove(const TGrid& owners, int player, int fromX, int fromY, int& tx, int& ty) {
    TSuzuboshi board;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (owners[i][j] > 0) board.SetCell(i, j, owners[i][j]);
    auto everyoneKeepsAStone = [](const TGrid& grid) {
        for (int p = 1; p <= 4; ++p) {
            bool has = false;
            for (const auto& column : grid) has = has || std::find(column.begin(), column.end(), p) != column.end();
            if (!has) return false;
        }
        return true;
    };
    int best = 1000;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) {
            const int keys = std::abs(x - fromX) + std::abs(y - fromY);
            if (keys < best && board.GetCell(x, y) == 0 && FlipScan(board, x, y, player, true) > 0 &&
                everyoneKeepsAStone(AfterMove(owners, x, y, player)))
                best = keys, tx = x, ty = y;
        }
    return best < 1000;
}

TEST_F(Network, BothBoardsShowTheMovesTypedOnEachMachine) {
    OpenAndJoin();
    if (HasFatalFailure()) return;
    StartWithIdleSeats();
    if (HasFatalFailure()) return;

    const TBoardView dealt = host.Board();
    for (int x = 4; x <= 7; ++x)
        for (int y = 4; y <= 7; ++y) ASSERT_GE(dealt.owners[x][y], 1) << "dealt cell " << x << "," << y << Describe(dealt.owners);
    EXPECT_EQ(joiner.Board(), dealt) << "the same deal on both machines:" << Describe(joiner.Board().owners) << "\nand"
                                     << Describe(dealt.owners);
    // The deal fills the centre alone. A corner shows the colour of the cursor standing in it, which is
    // no stone: counted as one, a move that takes a player's last stone would look safe, and the stone
    // the game then puts back by chance would fail the test.
    TGrid stones = dealt.owners;
    for (int x : {0, 11})
        for (int y : {0, 11}) stones[x][y] = 0;

    // The host moves seat 1 with its own keys and places a stone.
    int x1 = -1, y1 = -1;
    ASSERT_TRUE(NearestMove(stones, 1, 0, 0, x1, y1)) << "seat 1 has a move in this deal";
    const TGrid afterOne = AfterMove(stones, x1, y1, 1);
    host.Type(Steps(u'd', x1) + Steps(u'x', y1) + QStringLiteral("s"));
    // The stones as expected and the seat's cursor on its stone. An empty corner with a cursor still in
    // it shows the cursor's colour instead of the board's: those cells are left out.
    auto shows = [](const TMachine& m, const TGrid& owners, int seat, int x, int y) {
        return TDesktop::WaitFor(
            [&] {
                const TBoardView v = m.Board();
                for (int i = 0; i < 12; ++i)
                    for (int j = 0; j < 12; ++j) {
                        const bool corner = (i == 0 || i == 11) && (j == 0 || j == 11);
                        if (v.owners[i][j] != owners[i][j] && !(corner && owners[i][j] == 0)) return false;
                    }
                return v.cursors[x][y] == seat;
            },
            5000);
    };
    EXPECT_TRUE(shows(host, afterOne, 1, x1, y1)) << "the host after seat 1's move at " << x1 << "," << y1 << Seen(host, afterOne);
    EXPECT_TRUE(shows(joiner, afterOne, 1, x1, y1)) << "the joiner after seat 1's move at " << x1 << "," << y1 << Seen(joiner, afterOne);

    // The joiner's keys of any cluster steer seat 2, its own: left with seat 1's key, down with seat 2's,
    // the stone placed with seat 3's.
    int x2 = -1, y2 = -1;
    ASSERT_TRUE(NearestMove(afterOne, 2, 11, 0, x2, y2)) << "seat 2 has a move";
    const TGrid afterTwo = AfterMove(afterOne, x2, y2, 2);
    joiner.Type(Steps(u'a', 11 - x2) + Steps(u'n', y2) + QStringLiteral(";"));
    EXPECT_TRUE(shows(joiner, afterTwo, 2, x2, y2)) << "the joiner after seat 2's move at " << x2 << "," << y2 << Seen(joiner, afterTwo);
    EXPECT_TRUE(shows(host, afterTwo, 2, x2, y2)) << "the host after seat 2's move at " << x2 << "," << y2 << Seen(host, afterTwo);

    // Nobody drives seats 3 and 4: both screens stand still and alike, every cursor included.
    const TBoardView seenByHost = host.Board(), seenByJoiner = joiner.Board();
    EXPECT_EQ(seenByHost, seenByJoiner) << "cursors on the host:" << Describe(seenByHost.cursors) << "\non the joiner:"
                                        << Describe(seenByJoiner.cursors);
    EXPECT_EQ(seenByHost.cursors[x1][y1], 1);
    EXPECT_EQ(seenByHost.cursors[x2][y2], 2);
    EXPECT_EQ(seenByHost.cursors[0][11], 3) << "seat 3's cursor stays in its corner";
    EXPECT_EQ(Pixel(host.Shot(), host.game->MainRect, 131 + 31 * 11 + 29, 39 + 31 * 11 + 29), Cursor[4]);
    EXPECT_EQ(host.MainTitle(), QStringLiteral("鈴星鉱")) << "no truce on the way";
    EXPECT_EQ(joiner.MainTitle(), QStringLiteral("鈴星鉱"));
}

// A player's own keys show on the player's own screen at once, however slow the way to the host: the
// link stalls both ways, and the joiner's cursor moves on its screen while its key, and every input of
// the host, is held on the way; the host shows the move once it arrives.
TEST_F(Network, AJoinersOwnCursorMovesOnItsScreenBeforeTheHostHasSeenTheKey) {
    // Everything on the link arrives this much later (below the 3 s of silence that drop a machine).
    constexpr int HeldMs = 2500;
    const int port = OpenRoom(QStringLiteral("4321"));
    ASSERT_GT(port, 0) << host.game->Output().toStdString();
    QString error;
    ASSERT_TRUE(host.game->Started(error)) << error.toStdString();
    TLinkConditioner link(static_cast<std::uint16_t>(port), {20, 0, 0, 1, 0});
    Join(link.Port(), QStringLiteral("4321"));
    {
        TOnScreen on(joiner.display);
        ASSERT_TRUE(joiner.game->Started(error)) << error.toStdString();
    }
    StartWithIdleSeats();
    if (HasFatalFailure()) return;
    // Seat 2 starts in its corner, top right; seat 1's "left" key steers it (any cluster drives the own seat).
    ASSERT_EQ(joiner.Board().cursors[11][0], 2);
    ASSERT_EQ(host.Board().cursors[11][0], 2);
    link.Hold(HeldMs);
    QElapsedTimer sinceHold;
    sinceHold.start();
    // A while into the stall: a machine that waited for the others' inputs before its ticks would be
    // standing still by now.
    TDesktop::Sleep(300);
    joiner.Type(QStringLiteral("a"));
    ASSERT_TRUE(TDesktop::WaitFor([&] { return joiner.Board().cursors[10][0] == 2; }, 1500)) << "the joiner's cursor moved";
    const qint64 joinerShowed = sinceHold.elapsed();
    const TBoardView hostView = host.Board();
    const qint64 hostRead = sinceHold.elapsed();
    ASSERT_LT(hostRead, HeldMs) << "the host's screen was read before the key could have reached it";
    EXPECT_LT(joinerShowed, HeldMs) << "the joiner showed its key before the stall ended";
    EXPECT_EQ(hostView.cursors[11][0], 2) << "the host has not seen the key yet (the joiner showed it after " << joinerShowed << " ms)";
    EXPECT_TRUE(TDesktop::WaitFor([&] { return host.Board().cursors[10][0] == 2; }, 5000)) << "the host shows it once it arrives";
    EXPECT_EQ(joiner.MainTitle(), QStringLiteral("鈴星鉱")) << "no truce on the way";
}

// A refused machine says why and ends; the host's room and game go on, without a box of its own, and
// a machine with the right code still finds its seat.
TEST_F(Network, ARefusedJoinerSaysWhyAndEndsAndTheHostGoesOn) {
    struct TCase {
        const char* name;
        const char* code;
        bool hostStartedFirst;
        const char* reason;
    };
    // Both hear the same: the answer never tells a right code from a wrong one.
    const char* refused = "部屋番号がホストのものと違うか、いまこの部屋にはこのマシンの席がありません（対戦が始まった"
                          "後は、その席で遊んでいたマシンだけが席を取り戻せます）。";
    const TCase cases[] = {
        {"a wrong room code", "4322", false, refused},
        {"a room whose games have begun", "4321", true, refused},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int port = OpenRoom(QStringLiteral("4321"));
        ASSERT_GT(port, 0) << host.game->Output().toStdString();
        QString error;
        ASSERT_TRUE(host.game->Started(error)) << error.toStdString();
        if (c.hostStartedFirst) {
            ClickStart(*host.game);
            ASSERT_TRUE(host.TitleBecomes("鈴星鉱"));
        }
        const QString hostTitle = host.MainTitle();

        Join(port, QString::fromLatin1(c.code));
        const QString said = QStringLiteral("suzuboshi: ホストに断られました: ") + QString::fromUtf8(c.reason);
        EXPECT_TRUE(joiner.game->WaitForOutput(QRegularExpression(QRegularExpression::escape(said)), 10000).hasMatch())
            << "said: " << joiner.game->Output().toStdString();
        // Its box, and no game window of its own.
        EXPECT_TRUE(TDesktop::WaitFor([&] { return joiner.Windows(QStringLiteral("鈴星鉱")).size() == 1; }, 5000))
            << "one box on the joiner's screen";
        EXPECT_TRUE(joiner.Windows(QStringLiteral("鈴星鉱(休戦中)")).empty());
        EXPECT_TRUE(joiner.Windows(OptionsTitle).empty());
        {
            TOnScreen on(joiner.display);
            TDesktop::Key(QStringLiteral("Return"));
        }
        EXPECT_EQ(joiner.game->WaitForExit(5000), 3) << "the box closed, the program ends: " << joiner.game->Output().toStdString();

        EXPECT_TRUE(host.game->Running());
        EXPECT_TRUE(ErrorBoxes(*host.game).empty()) << "no box on the host";
        EXPECT_EQ(host.MainTitle(), hostTitle) << "the host's game is as it was";
        if (!c.hostStartedFirst) {
            // The refused machine took no seat: the next one joins.
            Join(port, QStringLiteral("4321"));
            TOnScreen on(joiner.display);
            EXPECT_TRUE(joiner.game->Started(error)) << error.toStdString();
            EXPECT_TRUE(joiner.game->Running());
        }
        joiner.game.reset();
        host.game.reset();
    }
}

// A joiner that vanishes without a word: the host's game goes on, with the computer in its seat.
TEST_F(Network, WhenTheJoinerVanishesTheComputerTakesItsSeatOnTheHost) {
    OpenAndJoin();
    if (HasFatalFailure()) return;
    StartWithIdleSeats();
    if (HasFatalFailure()) return;
    const auto statusWindows = host.Windows(StatusTitle);
    ASSERT_EQ(statusWindows.size(), 1u) << "the host's status window";
    // The status window grows downwards as notes come: its place is read at each look.
    auto status = [&] { return TDesktop::Geometry(statusWindows.front()); };
    auto comShown = [&] {
        // Seat 2's control panel: "COM" in fuchsia, "Manual" in aqua.
        const QImage shot = host.Shot();
        int fuchsia = 0;
        for (int x = 8; x < 8 + 113; ++x)
            for (int y = 344; y < 344 + 25; ++y) fuchsia += Pixel(shot, host.game->MainRect, x, y) == QColor(255, 0, 255);
        return fuchsia > 20;
    };
    auto stonesOfSeat2 = [&] {
        int count = 0;
        for (const auto& column : host.Board().owners)
            for (int owner : column) count += owner == 2;
        return count;
    };
    const QString joined = QStringLiteral("Player 2: 参加");
    auto dropNamed = [&] {
        const QImage shot = host.Shot().copy(status());
        return !ShowsLine(shot, joined, true) &&
               (ShowsLine(shot, QStringLiteral("席 2: 3 秒間音沙汰がありません"), false) ||
                ShowsLine(shot, QStringLiteral("席 2: 接続が切れました"), false) ||
                ShowsLine(shot, QStringLiteral("席 2: 3 秒間入力がありません"), false));
    };
    ASSERT_FALSE(comShown()) << "a person's seat while the joiner is there";
    ASSERT_TRUE(ShowsLine(host.Shot().copy(status()), joined, true)) << "the status window reads as expected";
    ASSERT_FALSE(dropNamed());
    const int before = stonesOfSeat2();

    joiner.game->Kill();
    EXPECT_TRUE(TDesktop::WaitFor(comShown, 10000)) << "seat 2 is the computer's";
    EXPECT_TRUE(TDesktop::WaitFor(dropNamed, 3000)) << "the status window tells that seat 2 has gone";
    EXPECT_TRUE(TDesktop::WaitFor([&] { return stonesOfSeat2() > before; }, 10000)) << "and it plays";
    EXPECT_TRUE(host.game->Running());
    EXPECT_EQ(host.MainTitle(), QStringLiteral("鈴星鉱")) << "no truce";
    EXPECT_TRUE(ErrorBoxes(*host.game).empty()) << "no box on the host";
}

// After the results, each machine's way out ends its program within two seconds, and the other machine
// is told at once that the host has gone.
TEST_F(Network, AfterTheResultsEveryMachineCanLeave) {
    OpenAndJoin();
    if (HasFatalFailure()) return;
    StartWithIdleSeats();
    if (HasFatalFailure()) return;
    ClickResults(*host.game);
    ASSERT_TRUE(TDesktop::WaitFor([&] { return !host.Windows(ResultTitle).empty() && !joiner.Windows(ResultTitle).empty(); }, 10000))
        << "both machines show the results";

    // The host leaves with 争奪終了 while its result window is up.
    ClickEndGame(*host.game);
    EXPECT_TRUE(host.game->Ended(2000)) << "the host's program ends";
    // The joiner's box says so; closing it leaves the joiner's windows, and its own way out ends it.
    auto boxes = [&] {
        TOnScreen on(joiner.display);
        return ErrorBoxes(*joiner.game).size();
    };
    EXPECT_TRUE(TDesktop::WaitFor([&] { return boxes() == 1; }, 5000))
        << "the joiner is told the host has gone: " << joiner.game->Output().toStdString();
    {
        TOnScreen on(joiner.display);
        TDesktop::Key(QStringLiteral("Return"));
    }
    EXPECT_TRUE(TDesktop::WaitFor([&] { return boxes() == 0; }, 3000)) << "the box closed";
    {
        TOnScreen on(joiner.display);
        ClickEndGame(*joiner.game);
    }
    EXPECT_TRUE(joiner.game->Ended(2000)) << "the joiner's program ends";
}

// Joining where nobody listens: the window says at once where it connects, and the failure names the
// address and the port and what to check.
TEST_F(Network, JoiningAPortNobodyListensOnSaysWhereAtOnce) {
    joiner.game = std::make_unique<TGame>(
        Assets, QStringList{QStringLiteral("DISPLAY=") + joiner.display, QStringLiteral("XDG_DATA_HOME=") + joiner.data.path(),
                        QStringLiteral("XDG_STATE_HOME=") + joiner.data.path()},
        QStringList{QStringLiteral("--join"), QStringLiteral("127.0.0.1:9"), QStringLiteral("--code"), QStringLiteral("1234")});
    EXPECT_TRUE(TDesktop::WaitFor([&] { return !joiner.Windows(QStringLiteral("鈴星鉱: ネットワーク対戦に入っています")).empty(); }, 3000))
        << "a window shows the connecting";
    EXPECT_TRUE(joiner.game->Output().contains(QStringLiteral("suzuboshi: 127.0.0.1 のポート 9 に接続しています")));
    const auto failed = joiner.game->WaitForOutput(QRegularExpression(QStringLiteral("suzuboshi: 127.0.0.1 のポート 9 から答えがありません。.*UDP のポート 9 を")), 15000);
    EXPECT_TRUE(failed.hasMatch()) << joiner.game->Output().toStdString();
    {
        TOnScreen on(joiner.display);
        TDesktop::WaitFor([&] { return joiner.Windows(QStringLiteral("鈴星鉱")).size() == 1; }, 3000);
        TDesktop::Key(QStringLiteral("Return"));
    }
    EXPECT_EQ(joiner.game->WaitForExit(5000), 3);
}
// The join window on a local network of the test's own (the host and the joiner on machines of their
// own, network namespaces joined by a bridge): the room is listed, the arrow keys choose it, and with
// the code typed, Return joins it at the address listed.
TEST_F(Network, TheJoinWindowListsTheRoomOnTheLocalNetworkAndJoinsIt) {
    TLocalNetwork lan;
    std::string why;
    if (!lan.Make(why)) GTEST_SKIP() << "network namespaces cannot be made here (needs root, unshare and iproute2): " << why;
    ASSERT_TRUE(lan.Network("lan", why)) << why;
    ASSERT_TRUE(lan.Machine("a", "lan", "10.213.0.1/24", "10.213.0.255", why)) << why;
    ASSERT_TRUE(lan.Machine("c", "lan", "10.213.0.3/24", "10.213.0.255", why)) << why;
    auto on = [&](const char* machine) {
        QStringList through;
        for (const std::string& word : lan.On(machine)) through << QString::fromStdString(word);
        return through;
    };
    host.game = std::make_unique<TGame>(Assets, QStringList{QStringLiteral("XDG_DATA_HOME=") + host.data.path()},
                                        QStringList{QStringLiteral("--host"), QStringLiteral("--code"), QStringLiteral("4321")},
                                        on("a"));
    ASSERT_TRUE(host.game->WaitForOutput(QRegularExpression(QStringLiteral("ポート 41412 で部屋を開きました")), 10000).hasMatch())
        << host.game->Output().toStdString();
    QString error;
    ASSERT_TRUE(host.game->Started(error)) << error.toStdString();

    joiner.game = std::make_unique<TGame>(
        Assets, QStringList{QStringLiteral("DISPLAY=") + joiner.display, QStringLiteral("XDG_DATA_HOME=") + joiner.data.path(),
                            QStringLiteral("XDG_STATE_HOME=") + joiner.data.path()},
        QStringList{QStringLiteral("--join")}, on("c"));
    const QString joinTitle = QStringLiteral("鈴星鉱: ネットワーク対戦に入る");
    ASSERT_TRUE(TDesktop::WaitFor([&] { return !joiner.Windows(joinTitle).empty(); }, 10000))
        << "the join window comes up: " << joiner.game->Output().toStdString();
    const QString window = joiner.Windows(joinTitle).front();
    QRect box;
    {
        TOnScreen screen(joiner.display);
        box = TDesktop::Geometry(window);
    }
    // A line of the list can be chosen only once a room has answered (the line saying that the search
    // goes on cannot): then it shows in the selection's colour, a blue that is pale while the window
    // is not the active one.
    auto chosenPixels = [&] {
        const QImage shot = joiner.Shot();
        int chosen = 0;
        for (int y = box.top(); y < box.bottom() && y < shot.height(); ++y)
            for (int x = box.left(); x < box.right() && x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                chosen += c.blue() > c.red() + 12 && c.blue() > c.green();
            }
        return chosen;
    };
    {
        TOnScreen screen(joiner.display);
        TDesktop::Key(QStringLiteral("shift+Tab"));   // from the address field back round to the list
    }
    EXPECT_TRUE(TDesktop::WaitFor(
        [&] {
            TOnScreen screen(joiner.display);
            TDesktop::Key(QStringLiteral("Down"));    // the first room: its address fills the field
            TDesktop::Sleep(100);
            return chosenPixels() > 4000;
        },
        5000))
        << "a room is listed and chosen with the arrow key";
    {
        TOnScreen screen(joiner.display);
        TDesktop::Key(QStringLiteral("Tab"));
        TDesktop::Key(QStringLiteral("Tab"));         // the code
        TDesktop::Type(QStringLiteral("4321"));
        TDesktop::Key(QStringLiteral("Return"));
    }
    EXPECT_TRUE(joiner.game->WaitForOutput(QRegularExpression(QStringLiteral("suzuboshi: 10\\.213\\.0\\.1 のポート 41412 に接続しています")), 5000)
                    .hasMatch())
        << joiner.game->Output().toStdString();
    TOnScreen screen(joiner.display);
    ASSERT_TRUE(joiner.game->Started(error)) << "the joiner plays in the room: " << error.toStdString();
}
}  // namespace
