// SPDX-License-Identifier: GPL-3.0-or-later
// One machine of a network game for the tests: the game's windows offscreen, its ticks driven by the
// lockstep over the loopback address as fast as it allows, random commands for its own seat.
//   net_game_peer host CODE JOINERS TICKS SEED   prints "port N", then "hash HEX GAMES" at the end
//   net_game_peer join PORT CODE TICKS SEED      prints "hash HEX GAMES" at the end
#include <QApplication>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "main/Recording.h"
#include "net/Transport.h"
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
}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc != 6) return Fail("usage: host CODE JOINERS TICKS SEED | join PORT CODE TICKS SEED");
    const bool hosting = std::string(argv[1]) == "host";
    const auto code = static_cast<std::uint16_t>(std::stoul(argv[hosting ? 2 : 3]));
    const std::uint32_t ticks = static_cast<std::uint32_t>(std::stoul(argv[4]));
    const std::uint64_t seed = std::stoull(argv[5]);

    QApplication app(argc, argv);
    InstallFontSubstitutes();
    TApplication application(app);
    application.Initialize();
    std::filesystem::current_path(SUZUBOSHI_ASSETS_DIR);
    // Each machine's own generator differs: the host's start carries the game's seed to all.
    THeadlessGame game(seed);
    std::mt19937_64 random(seed * 7 + 1);

    std::string error;
    std::unique_ptr<TNetEndpoint> net;
    if (hosting) {
        net = TNetEndpoint::Host("127.0.0.1", 0, code, "1.0", error);
        if (!net) return Fail(error);
        std::printf("port %u\n", net->Port());
        std::fflush(stdout);
        const int joiners = std::stoi(argv[3]);
        const std::uint64_t until = NowMs() + 20000;
        while (__builtin_popcount(net->Mask()) < joiners + 1) {
            if (NowMs() > until) return Fail("the joiners did not come");
            net->Poll(5, NowMs());
        }
        net->Begin(NowMs());
    } else {
        net = TNetEndpoint::Join("127.0.0.1", static_cast<std::uint16_t>(std::stoul(argv[2])), code, "1.0", error);
        if (!net) return Fail(error);
        const std::uint64_t until = NowMs() + 20000;
        while (!net->Lockstep()) {
            if (!net->Failure().empty()) return Fail(net->Failure());
            if (NowMs() > until) return Fail("the games did not begin");
            net->Poll(5, NowMs());
        }
    }
    TLockstep& lockstep = *net->Lockstep();
    TFormMain& main = game.Main();
    int games = 0;
    bool startAsked = false;
    const std::uint64_t until = NowMs() + 120000;
    while (lockstep.NextTick() <= ticks) {
        if (NowMs() > until) return Fail("the ticks did not come");
        net->Poll(0, NowMs());
        // The host deals whenever no game is in play: persons at the machines' seats, the computer at
        // levels 1..3 at the others.
        if (lockstep.Host() && main.PhaseNumber() == 0 && !startAsked) {
            std::array<std::uint8_t, 4> choices{};
            for (int s = 1; s <= 4; ++s)
                choices[static_cast<size_t>(s - 1)] =
                    (lockstep.Mask() & (1u << (s - 1))) ? 0 : static_cast<std::uint8_t>(1 + random() % 3);
            lockstep.Queue(TEntry::Start(random(), random() % 4 != 0, choices));
            startAsked = true;
        }
        if (random() % 4 == 0) lockstep.Queue(TEntry::Command(static_cast<int>(random() % 5)));
        if (auto tick = lockstep.Step(NowMs())) {
            for (const TAction& a : tick->actions) {
                if (a.truce) {
                    main.State->SetPaused(true);
                    continue;
                }
                if (a.command.kind == TEventKind::Start) {
                    ++games;
                    startAsked = false;
                }
                main.Apply(a.command);
            }
            game.Tick();
            lockstep.Hashed(tick->tick, HashOf(main));
            if (lockstep.DesyncTick() != 0)
                return Fail("out of step at tick " + std::to_string(lockstep.DesyncTick()) + " with seat " +
                            std::to_string(lockstep.DesyncSeat()));
        }
        net->Flush();
        if (lockstep.Alone()) return Fail("left alone at tick " + std::to_string(lockstep.NextTick()));
    }
    // The others may still need this machine's inputs or passing on: a while longer on the line.
    const std::uint64_t linger = NowMs() + 1000;
    while (NowMs() < linger) {
        net->Poll(5, NowMs());
        net->Flush();
    }
    std::printf("hash %016" PRIx64 " %d\n", HashOf(main), games);
    return 0;
}
