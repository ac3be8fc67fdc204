// SPDX-License-Identifier: GPL-3.0-or-later
// One machine of a network game for the tests: the game's windows offscreen, driven through the
// program's own network link (its commands, truces and ticks) as fast as the lockstep allows, with
// random commands and truces for its own seat; the host also picks seats and modes and ends games.
//   net_game_peer host CODE JOINERS GAMES SEED RECDIR [exit] prints "port N" first; with "exit" the host
//                                                            leaves with 争奪終了 in the middle of its last game
//   net_game_peer join PORT CODE GAMES SEED RECDIR [LINK]    LINK: "DELAY_MS JITTER_MS LOSS_PERCENT [BURST_MS]", or
//                                                            "vanish N": the process dies in its Nth game
// Each prints "state HASH GAMES RECORDINGS DIGEST" at the end (the same on every machine), then
// "longest wait MS delay TICKS".
#include <QApplication>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "LinkConditioner.h"
#include "program/NetworkLink.h"
#include "program/Recording.h"
#include "net/SeatKeys.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "support/HeadlessGame.h"

namespace {
std::uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "net_game_peer: %s\n", what.c_str());
    return 2;
}

std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc < 7) return Fail("usage: host CODE JOINERS GAMES SEED RECDIR | join PORT CODE GAMES SEED RECDIR [LINK]");
    const bool hosting = std::string(argv[1]) == "host";
    const auto code = static_cast<std::uint16_t>(std::stoul(argv[hosting ? 2 : 3]));
    const int wantGames = std::stoi(argv[4]);
    const std::uint64_t seed = std::stoull(argv[5]);
    const std::filesystem::path recordings = std::filesystem::absolute(argv[6]);
    const bool hostExits = hosting && argc >= 8 && std::string(argv[7]) == "exit";

    // The toolkit's notes about offscreen windows would bury the test's output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    TApplication application(app);
    application.Initialize();
    std::filesystem::current_path(SUZUBOSHI_ASSETS_DIR);
    // Each machine's own generator differs: the host's start carries the game's seed to all.
    THeadlessGame game(seed);
    std::mt19937_64 random(seed * 7 + 1);

    std::string error;
    std::unique_ptr<TNetEndpoint> endpoint;
    std::unique_ptr<TLinkConditioner> link;
    int vanishIn = 0;
    if (hosting) {
        endpoint = TNetEndpoint::Host("127.0.0.1", 0, code, ProgramVersion(), error);
        if (!endpoint) return Fail(error);
        std::printf("port %u\n", endpoint->Port());
        std::fflush(stdout);
        const int joiners = std::stoi(argv[3]);
        const std::uint64_t until = NowMs() + 20000;
        while (__builtin_popcount(endpoint->Mask()) < joiners + 1) {
            if (NowMs() > until) return Fail("the joiners did not come");
            endpoint->Poll(5, NowMs());
        }
    } else {
        auto port = static_cast<std::uint16_t>(std::stoul(argv[2]));
        if (argc >= 8 && std::sscanf(argv[7], "vanish %d", &vanishIn) == 1) {
            // Dies without a word in the middle of a game, as a machine whose power went.
        } else if (argc >= 8) {
            // The joiner reaches the host through a link that delays, reorders and loses packets.
            unsigned delay = 0, jitter = 0, loss = 0, burst = 0;
            if (std::sscanf(argv[7], "%u %u %u %u", &delay, &jitter, &loss, &burst) < 3)
                return Fail("LINK is \"DELAY JITTER LOSS [BURST]\"");
            link = std::make_unique<TLinkConditioner>(port, TLinkConditioner::TShape{delay, jitter, loss, seed, burst});
            port = link->Port();
        }
        // A machine that comes back knocks until the host has dropped its old self and lets it in.
        const std::uint64_t until = NowMs() + 20000;
        const std::string begun = "ホストに断られました: " + RefusalText(TRefusal::Started);
        // As the program does: the key of the seat this machine had in the room, kept in its state folder.
        const TSeatKeys keys(TSeatKeys::DefaultFolder(std::getenv("XDG_STATE_HOME"), nullptr));
        for (;;) {
            endpoint = TNetEndpoint::Join("127.0.0.1", port, code, ProgramVersion(), error);
            if (!endpoint) return Fail(error);
            endpoint->PresentSeatKey(keys.Find(endpoint->Room()));
            while (endpoint->Seat() == 0 && endpoint->Failure().empty() && NowMs() < until) endpoint->Poll(5, NowMs());
            if (endpoint->Seat() != 0) break;
            if (NowMs() >= until) return Fail("no welcome: " + endpoint->Failure());
            if (endpoint->Failure() != begun) std::fprintf(stderr, "net_game_peer: %s; again\n", endpoint->Failure().c_str());
            endpoint.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (!keys.Keep(endpoint->Room(), endpoint->SeatKey(), error)) return Fail(error);
    }
    TNetworkLink net(game.Main(), std::move(endpoint), "127.0.0.1", code);
    net.Unpaced = true;
    // The game recorded is the one every machine confirmed, as the program records it.
    TGameRecording recording(net.Confirmed(), &game.Main(), TReplayStore(recordings));
    int recorded = 0;
    std::uint64_t digest = 14695981039346656037ull;
    recording.OnSaved = [&](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        digest = Fnv(digest, bytes.data(), bytes.size());
        ++recorded;
    };
    recording.OnFailure = [](const std::string& message) { std::fprintf(stderr, "net_game_peer: %s\n", message.c_str()); };

    std::string ended;
    net.OnEnded = [&](const std::string& message) { ended = message; };
    // As the program does: a returning machine records the game it plays, not the host's history.
    net.OnCatchUp = [&recording](bool catchingUp) { recording.KeepFinishedGames(!catchingUp); };
    TFormMain& main = game.Main();
    TNetEndpoint& ends = net.Endpoint();

    int games = 0, playTicks = 0, endAfter = 0;
    bool startAsked = false, done = false;
    std::uint32_t finalTick = 0;
    std::uint64_t finalHash = 0, finalDigest = 0;
    int finalRecorded = 0;
    std::uint32_t lastTick = 0;
    std::uint64_t lastTickAt = NowMs(), longestWait = 0;
    int delay = 1;
    bool exited = false;   // this machine's program ends (the host's exit, or its own after the host's)
    // The games counted and compared are the confirmed ones, which every machine plays alike.
    TMatch& confirmed = net.Confirmed();
    auto watchCommands = confirmed.BeforeCommand.Add([&games, &startAsked, &exited](const TGameCommand& c) {
        if (c.kind == TEventKind::Start) ++games, startAsked = false;
        if (c.kind == TEventKind::Exit) exited = true;
    });
    // The state where the program ends: the recording of the last game was written as it ended.
    auto finish = [&] {
        done = true;
        finalTick = ends.Lockstep()->NextTick() - 1;
        finalHash = confirmed.Hash();
        finalRecorded = recorded;
        finalDigest = digest;
    };
    const std::string hostEnded = "ホストが ";
    // The last game is played to its end, its recording saved: the state then is compared.
    auto watchTicks = confirmed.AfterTick.Add([&] {
        if (!done && games >= wantGames && confirmed.PhaseNumber() == 0) {
            done = true;
            finalTick = ends.Lockstep()->NextTick() - 1;
            finalHash = confirmed.Hash();
            finalRecorded = recorded;
            finalDigest = digest;
        }
    });
    const std::uint64_t until = NowMs() + 300000;
    while (!done) {
        if (NowMs() > until) return Fail("the games did not come to an end");
        if (!ended.empty()) return Fail(ended);
        if (hosting && main.PhaseNumber() == 0 && games < wantGames && !startAsked) {
            if (ends.Lockstep()) {
                // Between games the host changes seats without a machine and the mode, then deals.
                for (int s = 2; s <= 4; ++s)
                    if (!(ends.Lockstep()->Mask() & (1u << (s - 1)))) game.SetSeat(s, static_cast<int>(random() % 4));
                game.SetRealTime(random() % 4 != 0);
            }
            main.StartGame();
            startAsked = true;
            endAfter = 20 + static_cast<int>(random() % 200);
            playTicks = 0;
        }
        net.Idle();
        if (!ended.empty() && ended.rfind(hostEnded, 0) == 0 && !hosting) {
            // The room ended at the host's exit: this machine leaves too, its game where every one stopped.
            main.Button_ExitClick();
        }
        if (exited) {
            finish();
            break;
        }
        TLockstep* l = ends.Lockstep();
        const std::uint64_t now = NowMs();
        if (l && l->NextTick() == lastTick) {
            // Nothing ran: wait for the others' packets rather than spin.
            longestWait = std::max(longestWait, now - lastTickAt);
            ends.Poll(1, now);
            continue;
        }
        if (l) {
            delay = std::max(delay, l->Delay());
            lastTick = l->NextTick();
            lastTickAt = now;
        }
        if (hosting && main.PhaseNumber() == 3 && ++playTicks == endAfter) {
            if (hostExits && games >= wantGames) main.Button_ExitClick();
            else main.Button_QuitClick();
        }
        if (vanishIn > 0 && games == vanishIn && main.PhaseNumber() == 3) std::_Exit(0);
        // A person's keys (any cluster drives this machine's seat), now and then a truce and its end.
        if (random() % 3 == 0) main.SeatCommand(1 + static_cast<int>(random() % 4), static_cast<int>(random() % 5));
        if (random() % 400 == 0) main.SetTruce(true);
        if (random() % 100 == 0) main.SetTruce(false);
    }
    std::printf("state %016" PRIx64 " %d %d %016" PRIx64 "\n", finalHash, games, finalRecorded, finalDigest);
    std::printf("longest wait %" PRIu64 " delay %d\n", longestWait, delay);
    std::fflush(stdout);
    // The others may still need this machine's inputs, or the host's passing on: the games go on idly
    // until the host has seen every machine's inputs beyond the last tick compared, then the host
    // leaves, and the joiners go when they find it gone.
    net.OnEnded = nullptr;
    if (exited) return 0;   // every machine has what the last tick needed: the room is over
    const std::uint64_t linger = NowMs() + 30000;
    TLockstep& lockstep = *ends.Lockstep();
    auto everyonePast = [&] {
        for (int s = 2; s <= 4; ++s)
            if ((lockstep.Mask() & (1u << (s - 1))) && lockstep.LastInput(s) <= finalTick + Net::MaxDelay) return false;
        return true;
    };
    while (NowMs() < linger && !(hosting ? everyonePast() : lockstep.Alone())) {
        net.Idle();
        ends.Poll(1, NowMs());
    }
    watchCommands.Reset();
    watchTicks.Reset();
    return 0;
}
