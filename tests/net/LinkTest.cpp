// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in a network game: the command line's network options, and the link that hands
// this machine's commands and truces to the lockstep and runs the ticks it gives (windows offscreen;
// the other machine is a bare endpoint in the same process, on the loopback address).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include <enet/enet.h>

#include <filesystem>

#include "forms/NetJoin.h"
#include "forms/NetStatus.h"
#include "program/NetworkLink.h"
#include "program/Recording.h"
#include "platform/Application.h"
#include "support/HeadlessGame.h"

namespace {
// Every machine here runs in this one process: none answers while another closes.
[[maybe_unused]] const bool closeAtOnce = [] {
    TNetEndpoint::SetCloseWithin(0);
    return true;
}();
struct TParseCase {
    std::vector<std::string> args;
    bool ok;
    bool host, join;
    std::string address;
    int port, code;
};

TEST(NetRequest, CommandLinesAreReadOrRefusedWithAReason) {
    const TParseCase cases[] = {
        {{"--host"}, true, true, false, "", Net::DefaultPort, -1},
        {{"--host", "0"}, true, true, false, "", 0, -1},
        {{"--host", "5000", "--code", "0042"}, true, true, false, "", 5000, 42},
        {{"--code", "9999", "--join", "example.org:5000"}, true, false, true, "example.org:5000", Net::DefaultPort, 9999},
        {{"--join"}, true, false, true, "", Net::DefaultPort, -1},
        {{"--host", "70000"}, false, false, false, "", 0, 0},
        {{"--host", "12ab"}, false, false, false, "", 0, 0},
        {{"--host", "--code", "12"}, false, false, false, "", 0, 0},
        {{"--host", "--code", "12345"}, false, false, false, "", 0, 0},
        {{"--code", "1234"}, false, false, false, "", 0, 0},
        {{"--host", "--join", "x"}, false, false, false, "", 0, 0},
        {{"--join", "x:0"}, false, false, false, "", 0, 0},
        {{"--join", ":5000"}, false, false, false, "", 0, 0},
        {{"--host", "1", "2"}, false, false, false, "", 0, 0},
    };
    for (const TParseCase& c : cases) {
        std::string all;
        for (const std::string& a : c.args) all += a + " ";
        TCommandLine line;
        std::string error;
        const bool ok = ParseCommandLine(c.args, line, error);
        const TNetRequest& request = line.network;
        EXPECT_EQ(ok, c.ok) << all << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << all;
            continue;
        }
        EXPECT_EQ(request.host, c.host) << all;
        EXPECT_EQ(request.join, c.join) << all;
        EXPECT_EQ(request.address, c.address) << all;
        if (c.host) EXPECT_EQ(request.port, c.port) << all;
        EXPECT_EQ(request.code, c.code) << all;
    }
}

// The join window while it is up (null otherwise).
QWidget* JoinWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("NetJoin") && w->isVisible()) return w;
    return nullptr;
}

// The join window stays until both fields hold what a room needs, saying what is wrong meanwhile.
TEST(JoinWindow, StaysUntilTheAddressAndTheCodeAreRight) {
    std::vector<std::string> problems;
    bool stayed = true;
    QTimer::singleShot(0, [&] {
        QWidget* window = JoinWindow();
        ASSERT_TRUE(window);
        auto* address = window->findChild<QLineEdit*>(QStringLiteral("Address"));
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("Code"));
        QPushButton* join = window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        auto attempt = [&](const char* where, const char* room) {
            address->setText(QString::fromUtf8(where));
            code->setText(QString::fromUtf8(room));
            join->click();
            if (!window->isVisible()) return;
            for (QLabel* label : window->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("ポート")) || label->text().contains(QStringLiteral("四桁の数です")))
                    problems.push_back(label->text().toStdString());
        };
        attempt("example.org:0", "1234");
        attempt("example.org:5000", "12");
        stayed = window->isVisible();
        attempt(" example.org:5000 ", "0042");
    });
    std::string address;
    int code = -1;
    ASSERT_TRUE(AskJoin(address, code, 9));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("は 1 から 65535 までの数ではありません"), std::string::npos) << problems[0];
    EXPECT_EQ(problems[1], "部屋番号は、ホストに表示される四桁の数です。");
    EXPECT_EQ(address, "example.org:5000");
    EXPECT_EQ(code, 42);
}

std::uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The join window lists the rooms that answer on the local network; choosing one fills in its address,
// and with the code typed, a double click joins it.
TEST(JoinWindow, ListsTheRoomsThatAnswerAndChoosingOneJoinsIt) {
    std::string error;
    auto room = TNetEndpoint::Host("127.0.0.1", 0, 1234, ProgramVersion(), error);
    ASSERT_TRUE(room) << error;
    room->SetRoomName("kitchen-pc");
    QTimer serve;
    QObject::connect(&serve, &QTimer::timeout, [&] { room->Poll(0, NowMs()); });
    serve.start(10);
    std::vector<std::string> seen;
    QString addressAfterClick;
    QTimer::singleShot(0, [&] {
        QWidget* window = JoinWindow();
        ASSERT_TRUE(window);
        auto* rooms = window->findChild<QListWidget*>(QStringLiteral("Rooms"));
        ASSERT_TRUE(rooms);
        for (int i = 0; i < rooms->count(); ++i) seen.push_back(rooms->item(i)->text().toStdString());
        // The room answers within moments; the list follows.
        const std::uint64_t until = NowMs() + 5000;
        while (NowMs() < until && !(rooms->count() == 1 && rooms->item(0)->data(Qt::UserRole).isValid()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(rooms->count(), 1);
        seen.push_back(rooms->item(0)->text().toStdString());
        QListWidgetItem* item = rooms->item(0);
        const QRect box = rooms->visualItemRect(item);
        QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {}, box.center());
        addressAfterClick = window->findChild<QLineEdit*>(QStringLiteral("Address"))->text();
        window->findChild<QLineEdit*>(QStringLiteral("Code"))->setText(QStringLiteral("1234"));
        QTest::mouseDClick(rooms->viewport(), Qt::LeftButton, {}, box.center());
        if (window->isVisible()) window->close();   // not joined: the test ends, and fails below
    });
    std::string address;
    int code = -1;
    ASSERT_TRUE(AskJoin(address, code, room->Port()));
    const std::string where = "127.0.0.1:" + std::to_string(room->Port());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "ローカルネットワークで部屋を探しています…");
    EXPECT_EQ(seen[1], "kitchen-pc（" + where + "）: 空席 3（2, 3, 4）");
    EXPECT_EQ(addressAfterClick.toStdString(), where);
    EXPECT_EQ(address, where);
    EXPECT_EQ(code, 1234);
}

// A host alone in its room: every tick is complete at once.
class HostAlone : public ::testing::Test {
protected:
    HostAlone() {
        std::string error;
        auto endpoint = TNetEndpoint::Host("127.0.0.1", 0, 1234, ProgramVersion(), error);
        EXPECT_TRUE(endpoint) << error;
        link = std::make_unique<TNetworkLink>(main, std::move(endpoint), "", 1234);
        link->Unpaced = true;
    }
    // Runs the link until `ticks` more lockstep ticks have run.
    void Ticks(int ticks) {
        TLockstep* lockstep = link->Endpoint().Lockstep();
        ASSERT_TRUE(lockstep);
        const std::uint32_t until = lockstep->NextTick() + static_cast<std::uint32_t>(ticks);
        const std::uint64_t deadline = NowMs() + 5000;
        while (lockstep->NextTick() < until && NowMs() < deadline) link->Idle();
        ASSERT_EQ(lockstep->NextTick(), until);
    }
    THeadlessGame game{5};
    TFormMain& main = game.Main();
    std::unique_ptr<TNetworkLink> link;
};

// This machine's commands act on its screen at once; the game every machine confirms takes them on
// their tick.
TEST_F(HostAlone, CommandsAndTrucesActAtOnceAndAreConfirmedOnTheirTick) {
    const TMatch& confirmed = link->Confirmed();
    game.SetSeat(2, 3);   // before the games begin the host's settings act at once, here alone
    EXPECT_TRUE(main.State->Player(2).IsCom);
    game.Start();
    EXPECT_NE(main.PhaseNumber(), 0) << "the deal shows at once";
    EXPECT_EQ(confirmed.PhaseNumber(), 0) << "and is confirmed on its tick";
    Ticks(2);
    EXPECT_NE(confirmed.PhaseNumber(), 0);
    EXPECT_TRUE(confirmed.State().Player(2).IsCom) << "the start carries the seats";
    while (confirmed.PhaseNumber() != 3) Ticks(1);

    // Any cluster drives this machine's seat: seat 3's "down" key moves seat 1.
    const TPoint before1 = main.State->Player(1).Cursor, before3 = main.State->Player(3).Cursor;
    const TPoint confirmed1 = confirmed.State().Player(1).Cursor;
    main.SeatCommand(3, cmdDown);
    EXPECT_EQ(main.State->Player(1).Cursor.y, (before1.y + 1) % 12) << "the cursor moves at once";
    EXPECT_EQ(confirmed.State().Player(1).Cursor, confirmed1);
    Ticks(2);
    EXPECT_EQ(main.State->Player(1).Cursor.y, (before1.y + 1) % 12) << "and only once";
    EXPECT_EQ(confirmed.State().Player(1).Cursor, main.State->Player(1).Cursor);
    EXPECT_EQ(main.State->Player(3).Cursor, before3);

    // A truce asked for twice goes out once; it holds the game at once, and on its tick everywhere.
    main.SetTruce(true);
    main.SetTruce(true);
    EXPECT_TRUE(main.State->GetPaused());
    EXPECT_EQ(main.Caption(), QStringLiteral("鈴星鉱(休戦中)"));
    Ticks(2);
    EXPECT_TRUE(confirmed.State().GetPaused());
    EXPECT_EQ(link->Notes().back(), "Player 1 がゲームを止めました（ウィンドウがフォーカスを失いました）");
    const std::uint64_t hash = main.Match.Hash();
    Ticks(5);
    EXPECT_EQ(main.Match.Hash(), hash) << "the game stood still in the truce";
    EXPECT_EQ(confirmed.Hash(), hash);
    main.SetTruce(false);
    EXPECT_FALSE(main.State->GetPaused());
    Ticks(2);
    EXPECT_FALSE(confirmed.State().GetPaused());
    // The status window says what a player feels.
    const std::vector<std::string> lines = link->StatusLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("自分のキーはこの画面ですぐ効きます", 0) == 0; }), lines.end());

    // After the results a window losing the focus (to the result window) pauses nothing worth a note.
    main.Button_QuitClick();
    const std::uint64_t deadline = NowMs() + 10000;
    while (main.PhaseNumber() != 0 && NowMs() < deadline) Ticks(1);
    ASSERT_EQ(main.PhaseNumber(), 0) << "the results are shown";
    const std::size_t notes = link->Notes().size();
    const std::string last = link->Notes().back();
    main.SetTruce(true);
    Ticks(2);
    EXPECT_TRUE(main.State->GetPaused());
    EXPECT_EQ(link->Notes().size(), notes);
    EXPECT_EQ(link->Notes().back(), last) << "no note of a truce between games";
}

// In a network game an error's box stands beside the game: the ticks go on while it is up (the other
// machines would wait for them), and the game window keeps the focus.
TEST_F(HostAlone, AnErrorsBoxDoesNotHoldTheTicks) {
    game.Start();
    Ticks(2);
    const auto reported = Application->OnException;
    Application->OnException = nullptr;   // the real box
    Application->QueueException(QStringLiteral("no sound"));
    QCoreApplication::processEvents();
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text() == QStringLiteral("no sound")) box = b;
    ASSERT_TRUE(box) << "the box is up";
    EXPECT_FALSE(box->isModal());
    const std::uint32_t before = link->Endpoint().Lockstep()->NextTick();
    const std::uint64_t deadline = NowMs() + 3000;
    while (link->Endpoint().Lockstep()->NextTick() < before + 5 && NowMs() < deadline) {
        Application->PollIdle();
        QCoreApplication::processEvents();
    }
    EXPECT_GE(link->Endpoint().Lockstep()->NextTick(), before + 5) << "ticks ran with the box up";
    box->close();
    QCoreApplication::processEvents();
    Application->OnException = reported;
}

// A room on the loopback address with one joiner let in: the host's endpoint and the joiner's.
struct TRoomWithAJoiner {
    std::unique_ptr<TNetEndpoint> host, joiner;
};
TRoomWithAJoiner RoomWithAJoiner(std::uint16_t code) {
    std::string error;
    TRoomWithAJoiner room;
    room.host = TNetEndpoint::Host("127.0.0.1", 0, code, ProgramVersion(), error);
    EXPECT_TRUE(room.host) << error;
    if (room.host) room.joiner = TNetEndpoint::Join("127.0.0.1", room.host->Port(), code, ProgramVersion(), error);
    EXPECT_TRUE(room.joiner) << error;
    const std::uint64_t deadline = NowMs() + 5000;
    while (room.joiner && room.joiner->Seat() == 0 && NowMs() < deadline) {
        room.host->Poll(1, NowMs());
        room.joiner->Poll(1, NowMs());
    }
    return room;
}

// Another machine's state differs: the game stops here with a message naming the tick and the seat.
TEST(Joiner, StopsWhenAnotherMachinesStateDiffers) {
    auto [host, joiner] = RoomWithAJoiner(78);
    ASSERT_TRUE(joiner);
    ASSERT_EQ(joiner->Seat(), 2);
    THeadlessGame game{3};
    TNetworkLink link(game.Main(), std::move(joiner), "127.0.0.1", -1);
    link.Unpaced = true;
    std::string ended;
    link.OnEnded = [&](const std::string& message) { ended = message; };
    host->Begin(NowMs());
    std::uint64_t deadline = NowMs() + 5000;
    bool told = false;
    while (ended.empty() && NowMs() < deadline) {
        host->Poll(0, NowMs());
        if (auto tick = host->Lockstep()->Step(NowMs()); tick && tick->tick == 25 && !told) {
            host->Lockstep()->Hashed(25, 0x5eed);   // not the hash of any game the joiner runs
            told = true;
        }
        host->Flush();
        link.Idle();
    }
    EXPECT_EQ(ended.rfind("25 ティックで Player 1 と食い違いました", 0), 0u) << ended;
    const std::uint32_t stoppedAt = link.Endpoint().Lockstep()->NextTick();
    for (int i = 0; i < 50; ++i) {
        host->Poll(0, NowMs());
        host->Lockstep()->Step(NowMs());
        host->Flush();
        link.Idle();
    }
    EXPECT_EQ(link.Endpoint().Lockstep()->NextTick(), stoppedAt) << "no tick ran after the stop";
}

TEST(Joiner, ShowsTheHostsChoicesAndPlaysItsOwnSeat) {
    auto [host, joiner] = RoomWithAJoiner(77);
    ASSERT_TRUE(joiner);
    ASSERT_EQ(joiner->Seat(), 2);

    THeadlessGame game{9};
    TFormMain& main = game.Main();
    TNetworkLink link(main, std::move(joiner), "127.0.0.1", -1);
    link.Unpaced = true;
    EXPECT_FALSE(main.Button_Quit->isEnabled()) << "only the host ends a game with 結果清算";
    FormOption->Show();
    EXPECT_FALSE(FormOption->ButtonStart->isEnabled());
    EXPECT_FALSE(FormOption->SeatGroup(3)->isEnabled());
    // Before the games begin, the status shows the round trip that the connection has measured.
    const std::vector<std::string> status = link.StatusLines();
    EXPECT_TRUE(std::any_of(status.begin(), status.end(), [](const std::string& line) {
        return line.starts_with("ホストとの往復: ");
    })) << status.back();
    game.SetRealTime(false);   // a joiner's choice does nothing
    main.StartGame();
    EXPECT_EQ(main.PhaseNumber(), 0);

    host->Begin(NowMs());
    for (int seat = 1; seat <= 4; ++seat) host->Lockstep()->Queue(TGameCommand::SeatChange(seat, seat <= 2 ? 0 : seat - 1));
    host->Lockstep()->Queue(TGameCommand::Mode(true));
    host->Lockstep()->Queue(TGameCommand::Start(4242));
    auto run = [&](const std::function<bool()>& until) {
        const std::uint64_t end = NowMs() + 5000;
        while (!until() && NowMs() < end) {
            if (host) {
                host->Poll(0, NowMs());
                host->Lockstep()->Step(NowMs());
                host->Flush();
            }
            link.Idle();
        }
        return until();
    };
    ASSERT_TRUE(run([&] { return main.PhaseNumber() != 0; }));
    EXPECT_EQ(main.GameSeed, 4242u);
    EXPECT_FALSE(FormOption->Showing()) << "the host's start closes the joiner's options window";
    EXPECT_EQ(FormOption->SeatGroup(3)->ItemIndex(), 2);
    EXPECT_EQ(FormOption->SeatGroup(4)->ItemIndex(), 3);
    EXPECT_TRUE(main.State->RealTime);
    ASSERT_TRUE(run([&] { return main.PhaseNumber() == 3; }));

    const TPoint before = main.State->Player(2).Cursor;
    main.SeatCommand(1, cmdRight);   // seat 1's keys on the joiner move the joiner's seat
    ASSERT_TRUE(run([&] { return main.State->Player(2).Cursor != before; }));
    EXPECT_EQ(main.State->Player(2).Cursor.x, (before.x + 1) % 12);

    // The host falls behind: after half a second the note says for whom the game waits.
    const std::uint64_t stalled = NowMs();
    while (NowMs() - stalled < 700) link.Idle();
    EXPECT_EQ(link.Notes().back(), "Player 1 を待っています");

    // The host leaves: the game ends here, with a message.
    std::string ended;
    link.OnEnded = [&](const std::string& message) { ended = message; };
    host.reset();
    ASSERT_TRUE(run([&] { return !ended.empty(); }));
    EXPECT_NE(ended.find("ホストが抜けました"), std::string::npos) << ended;
    EXPECT_EQ(ended.find("join again"), std::string::npos) << "the room is closed: " << ended;
    EXPECT_TRUE(link.Ended());
}

// A joiner that hears nothing from its host cannot tell whether the host, itself or the network
// stopped: it says so, and gives the command that takes its seat back while the games go on.
TEST(Joiner, CutOffItIsToldHowToJoinAgain) {
    auto [host, joiner] = RoomWithAJoiner(77);
    ASSERT_TRUE(joiner);
    ASSERT_EQ(joiner->Seat(), 2);
    THeadlessGame game{9};
    const std::string address = "127.0.0.1:" + std::to_string(host->Port());
    TNetworkLink link(game.Main(), std::move(joiner), address, 77);
    link.Unpaced = true;
    std::string ended;
    link.OnEnded = [&](const std::string& message) { ended = message; };
    host->Begin(NowMs());
    // A few ticks together (fewer than a hash's, which this bare host would not answer).
    std::uint64_t deadline = NowMs() + 5000;
    while (!(link.Endpoint().Lockstep() && link.Endpoint().Lockstep()->NextTick() > 10) && NowMs() < deadline) {
        host->Poll(0, NowMs());
        if (host->Lockstep()->NextTick() <= 12) host->Lockstep()->Step(NowMs());
        host->Flush();
        link.Idle();
    }
    ASSERT_GT(link.Endpoint().Lockstep()->NextTick(), 10u);
    ASSERT_TRUE(ended.empty()) << ended;
    // The host's machine stops (it is not serviced any more).
    deadline = NowMs() + 8000;
    while (ended.empty() && NowMs() < deadline) link.Idle();
    EXPECT_NE(ended.find("3 秒間ホストから便りがありません（ホストか、このマシンか、あいだのネットワークが止まりました）"),
              std::string::npos) << ended;
    EXPECT_NE(ended.find("自分の席を取り戻せます: suzuboshi --join " + address + " --code 0077"), std::string::npos)
        << ended;
}
// The status window stands beside the game's window where the screen has room, and never under it.
TEST(NetStatus, StandsBesideTheGameWhereTheScreenAllows) {
    struct TCase {
        const char* name;
        QRect room, game;
        QRect status, gameAfter;
        bool mayMoveGame = true;
    };
    const QSize size(400, 320);
    const TCase cases[] = {
        {"room on the right", {0, 0, 2560, 1600}, {960, 560, 640, 480}, {1608, 560, 400, 320}, {960, 560, 640, 480}},
        {"only on the left", {0, 0, 1920, 1080}, {1200, 300, 640, 480}, {792, 300, 400, 320}, {1200, 300, 640, 480}},
        {"only below", {0, 0, 1024, 1024}, {192, 100, 640, 480}, {192, 588, 400, 320}, {192, 100, 640, 480}},
        {"side by side once the game moves to the left edge", {0, 0, 1024, 768}, {192, 144, 640, 480},
         {648, 144, 376, 320}, {0, 144, 640, 480}},
        {"narrower beside the game where it stands", {0, 0, 1024, 768}, {0, 144, 640, 480}, {648, 144, 376, 320},
         {0, 144, 640, 480}},
        {"the game stays where the person moved it", {0, 0, 1024, 768}, {192, 144, 640, 480}, {624, 144, 400, 320},
         {192, 144, 640, 480}, false},
        {"no room for both: against the roomier edge, over the game", {0, 0, 800, 600}, {80, 60, 640, 480},
         {400, 60, 400, 320}, {80, 60, 640, 480}},
        {"a game window taller than the screen's rest", {0, 0, 1024, 600}, {600, 400, 400, 480}, {192, 280, 400, 320},
         {600, 400, 400, 480}},
    };
    for (const TCase& c : cases) {
        const TNetStatus::TPlacement place = TNetStatus::PlaceBeside(c.game, c.room, size, c.mayMoveGame);
        EXPECT_EQ(place.status, c.status) << c.name;
        EXPECT_EQ(place.game, c.gameAfter) << c.name;
        EXPECT_TRUE(c.room.contains(place.status)) << c.name << ": on the screen";
        EXPECT_GE(place.status.width(), TNetStatus::MinWidth) << c.name;
    }
    // Where it must overlap the game's window, it stays above it.
    QWidget game;
    game.setGeometry(80, 60, 700, 500);
    game.show();
    TNetStatus status([] { return std::vector<std::string>{"Room open on port 41412"}; });
    status.ShowBeside(game);
    EXPECT_TRUE(status.windowFlags() & Qt::WindowStaysOnTopHint) << "on a screen too small for both";
}

// Notes that pile up scroll inside the window: its size stays, and the newest is in view.
TEST(NetStatus, NotesScrollAndNeverGrowTheWindow) {
    TNetStatus status([] { return std::vector<std::string>{"Room open on port 41412", "Room code: 1234"}; });
    status.show();
    const QSize before = status.size();
    for (int i = 1; i <= 200; ++i) status.AddNote("seat 2: note number " + std::to_string(i) + " of a long evening of play");
    QApplication::processEvents();
    EXPECT_EQ(status.size(), before);
    auto* notes = status.findChild<QPlainTextEdit*>(QStringLiteral("Notes"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->document()->blockCount(), 200) << "every note kept";
    EXPECT_GT(notes->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(notes->verticalScrollBar()->value(), notes->verticalScrollBar()->maximum()) << "the newest in view";
    EXPECT_TRUE(status.Text().endsWith(QStringLiteral("note number 200 of a long evening of play")));
}
// A host of a stranger's making: it welcomes the machine that knocks as one that comes back, and sends
// it whatever history it likes.
struct TStrangersHost {
    TStrangersHost() {
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        host = enet_host_create(&address, 2, 2, 0, 0);
    }
    ~TStrangersHost() { enet_host_destroy(host); }
    std::uint16_t Port() const {
        ENetAddress own{};
        enet_socket_get_address(host->socket, &own);
        return own.port;
    }
    // Services the connection; true once the machine has said hello.
    bool Serve() {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) peer = event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                hello = true;
                enet_packet_destroy(event.packet);
            }
        }
        return hello;
    }
    void Send(const TMessage& message) {
        const auto bytes = EncodeMessage(message);
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
    ENetHost* host;
    ENetPeer* peer = nullptr;
    bool hello = false;
};

// A machine joining a stranger's room: welcomed as a returning seat 2, then sent `history`.
std::unique_ptr<TNetEndpoint> JoinStranger(TStrangersHost& stranger, const std::vector<TMessage>& history) {
    std::string error;
    auto joiner = TNetEndpoint::Join("127.0.0.1", stranger.Port(), 55, ProgramVersion(), error);
    EXPECT_TRUE(joiner) << error;
    const std::uint64_t until = NowMs() + 5000;
    while (!stranger.Serve() && NowMs() < until) joiner->Poll(1, NowMs());
    stranger.Send(TWelcome{Net::ProtocolVersion, 2, {7}});
    for (const TMessage& m : history) stranger.Send(m);
    while (joiner->Seat() == 0 && NowMs() < until) joiner->Poll(1, NowMs()), stranger.Serve();
    return joiner;
}

// A host cannot make a returning machine erase its own recordings nor run without end: it records the
// game it plays, not the host's history of games, and refuses to catch up on more than a session's play.
TEST(Joiner, CatchingUpRecordsOnlyTheGameItPlaysAndIsBounded) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("suzuboshi-catchup-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        TStrangersHost stranger;
        std::vector<TMessage> history;
        for (std::uint32_t t = 1; t <= 120; ++t) history.push_back(THistory{t * 10, {TAction{TGameCommand::Start(t), 1}}});
        history.push_back(TCaughtUp{1300, 0b0011});
        auto joiner = JoinStranger(stranger, history);
        ASSERT_EQ(joiner->Seat(), 2);
        THeadlessGame game{4};
        TNetworkLink link(game.Main(), std::move(joiner), "127.0.0.1", 55);
        TGameRecording recording(link.Confirmed(), &game.Main(), TReplayStore(folder));
        int saved = 0;
        recording.OnSaved = [&](const std::string&) { ++saved; };
        link.OnCatchUp = [&recording](bool catchingUp) { recording.KeepFinishedGames(!catchingUp); };
        link.Unpaced = true;
        const std::uint64_t until = NowMs() + 5000;
        while (!link.Endpoint().Lockstep() && NowMs() < until) stranger.Serve(), link.Idle();
        ASSERT_TRUE(link.Endpoint().Lockstep());
        link.Idle();
        EXPECT_EQ(game.Main().GameSeed, 120u) << "the history ran";
        EXPECT_EQ(saved, 0) << "none of the host's 119 finished games is this machine's recording";
    }
    // The game in play at the return is this machine's: recorded when the program ends.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.path().extension() == ".szbreplay";
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(folder);

    TStrangersHost endless;
    auto joiner = JoinStranger(endless, {TCaughtUp{1u << 30, 0b0011}});
    const std::uint64_t until = NowMs() + 3000;
    while (joiner->Failure().empty() && NowMs() < until) joiner->Poll(1, NowMs()), endless.Serve();
    EXPECT_EQ(joiner->Failure(), "ホストが、八時間を超える対戦に追いつくようこのマシンに求めました");
    EXPECT_FALSE(joiner->Lockstep()) << "nothing runs";
}
}  // namespace
