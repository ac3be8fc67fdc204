// SPDX-License-Identifier: GPL-3.0-or-later
// Network play on four machines, each its own process with the real event loop and the real game
// (windows offscreen), the joiners reaching the host through a link of a given round trip: per machine
// the bandwidth up and down, the processor use, the input delay the lockstep chose, the time from a
// key to its effect, and the longest wait of a tick beyond its 40 ms.
//   bench_net [--quick] [--runs N]   runs the machines at 1, 50 and 150 ms of round trip, then through a
//                           poor link (100 ± 30 ms each way, 5 % of the datagrams lost each way); N passes
//                           of it all (3, or 1 with --quick), of which it gives the medians
//   bench_net --only NAME   one of the links: "1 ms", "50 ms", "150 ms", "slow" (150 ± 30 ms each way), "poor"
//                           or "bursts" (50 ± 10 ms each way, 2 % of the time lost in bursts of 150 ms)
//   bench_net host SECONDS | join PORT ONE_WAY_MS JITTER_MS LOSS_PERCENT SECONDS [BURST_MS]    one machine
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "LinkConditioner.h"
#include "Measure.h"
#include "QuietPlatform.h"
#include "program/NetworkLink.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "support/HeadlessGame.h"

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

int Machine(int argc, char** argv) {
    const bool hosting = std::strcmp(argv[1], "host") == 0;
    const double seconds = std::atof(argv[hosting ? 2 : 6]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    DropOffscreenRaiseWarnings();
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    TApplication application(app);
    application.Initialize();
    std::filesystem::current_path(SUZUBOSHI_ASSETS_DIR);

    std::string error;
    std::unique_ptr<TNetEndpoint> endpoint;
    std::unique_ptr<TLinkConditioner> link;
    if (hosting) {
        endpoint = TNetEndpoint::Host("127.0.0.1", 0, 1000, ProgramVersion(), error);
        if (!endpoint) return std::fprintf(stderr, "bench_net: %s\n", error.c_str()), 2;
        std::printf("port %u\n", endpoint->Port());
        std::fflush(stdout);
        while (endpoint->Mask() != 0b1111) endpoint->Poll(5, NowMs());
    } else {
        const auto number = [&](int i) { return static_cast<unsigned>(std::atoi(argv[i])); };
        link = std::make_unique<TLinkConditioner>(static_cast<std::uint16_t>(std::atoi(argv[2])),
                                                  TLinkConditioner::TShape{number(3), number(4), number(5), 1, argc > 7 ? number(7) : 0});
        endpoint = TNetEndpoint::Join("127.0.0.1", link->Port(), 1000, ProgramVersion(), error);
        if (!endpoint) return std::fprintf(stderr, "bench_net: %s\n", error.c_str()), 2;
        while (endpoint->Seat() == 0 && endpoint->Failure().empty()) endpoint->Poll(5, NowMs());
        if (endpoint->Seat() == 0) return std::fprintf(stderr, "bench_net: %s\n", endpoint->Failure().c_str()), 2;
    }
    const int seat = endpoint->Seat();
    THeadlessGame game(static_cast<std::uint64_t>(seat));
    TFormMain& main = game.Main();
    TNetworkLink net(main, std::move(endpoint), "127.0.0.1", 1000);
    TNetEndpoint& ends = net.Endpoint();

    // Ticks as the clock runs them, and each of this seat's keys until its command applies.
    std::vector<double> gaps, latencies;
    Clock::time_point lastTick{};
    bool measuring = false;
    std::function<void()> firstTick;   // the stretches count from the games' first tick
    auto watchTicks = main.OnTick.Add([&] {
        const auto now = Clock::now();
        if (measuring && lastTick != Clock::time_point{}) gaps.push_back(Ms(now - lastTick));
        if (lastTick == Clock::time_point{}) firstTick();
        lastTick = now;
    });
    std::deque<Clock::time_point> typed;
    auto watchCommands = main.Match.BeforeCommand.Add([&](const TGameCommand& c) {
        if (c.kind != TEventKind::Seat || c.seat != seat || typed.empty()) return;
        if (measuring) latencies.push_back(Ms(Clock::now() - typed.front()));
        typed.pop_front();
    });
    // Five keys a second, as a busy player types; the host deals again whenever a game has ended.
    std::mt19937 random(static_cast<unsigned>(seat));
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        // Keys before the games begin go nowhere.
        if (ends.Lockstep()) typed.push_back(Clock::now());
        main.SeatCommand(1, static_cast<int>(random() % 5));
    });
    keys.start(200);
    QTimer deal;
    QObject::connect(&deal, &QTimer::timeout, [&] {
        if (hosting && main.PhaseNumber() == 0) main.StartGame();
    });
    deal.start(100);

    // Two seconds of play to settle (the delay follows the round trip, copies of inputs begin on a
    // lossy link), then the measured stretch.
    TNetEndpoint::TTraffic from{};
    double cpuFrom = 0;
    Clock::time_point start{};
    std::string figures;
    firstTick = [&] {
        QTimer::singleShot(2000, [&] {
            measuring = true;
            from = ends.Traffic();
            cpuFrom = ProcessorSeconds() - (link ? link->ProcessorSeconds() : 0);
            start = Clock::now();
        });
        // The figures are read before any machine leaves (a machine gone changes the others' round trips).
        QTimer::singleShot(static_cast<int>(2000 + seconds * 1000), [&] {
            const double wall = Ms(Clock::now() - start) / 1000;
            const TNetEndpoint::TTraffic to = ends.Traffic();
            // The relay standing in for the network runs in this process; its time is not the game's.
            const double cpu = 100 * (ProcessorSeconds() - (link ? link->ProcessorSeconds() : 0) - cpuFrom) / wall;
            const TLockstep* lockstep = ends.Lockstep();
            double longest = 0;
            for (double g : gaps) longest = std::max(longest, g);
            char line[256];
            std::snprintf(line, sizeof line, "seat %d up %.0f down %.0f dgrams %.1f %.1f cpu %.2f delay %d rtt %u latency %.1f longest %.1f ticks %zu speed %.2f",
                          seat, static_cast<double>(to.sentBytes - from.sentBytes) / wall,
                          static_cast<double>(to.receivedBytes - from.receivedBytes) / wall,
                          static_cast<double>(to.sentDatagrams - from.sentDatagrams) / wall,
                          static_cast<double>(to.receivedDatagrams - from.receivedDatagrams) / wall, cpu, lockstep ? lockstep->Delay() : 0,
                          lockstep ? lockstep->RoundTripMs() : 0, Median(latencies), longest - 40, gaps.size(),
                          static_cast<double>(gaps.size()) / wall);
            figures = line;
        });
        // Every machine has read its figures before the first one leaves.
        QTimer::singleShot(static_cast<int>(3000 + seconds * 1000), [] { QApplication::quit(); });
    };
    // A machine whose games never begin gives no figures rather than waiting for ever.
    QTimer::singleShot(static_cast<int>(30000 + seconds * 1000), [] { QApplication::quit(); });
    Application->Run();
    std::printf("%s\n", figures.c_str());
    std::fflush(stdout);
    watchTicks.Reset();
    watchCommands.Reset();
    return 0;
}

std::string Line(FILE* pipe) {
    char buffer[512] = {};
    if (!pipe || !std::fgets(buffer, sizeof buffer, pipe)) return {};
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}
// The headers of UDP and IPv4 on every datagram, counted in the bytes the machines report.
constexpr double UdpIp = 28;

// One machine's figures from one pass.
struct TFigures {
    double up = 0, down = 0, upDatagrams = 0, downDatagrams = 0, cpu = 0, latency = 0, longest = 0;
    double speed = 0;   // ticks a second
    int delay = 0;
    unsigned rtt = 0;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && (std::strcmp(argv[1], "host") == 0 || std::strcmp(argv[1], "join") == 0)) return Machine(argc, argv);
    bool quick = false;
    int runs = 3;
    std::string only;   // one link by its name ("poor")
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) quick = true, runs = 1;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    }
    const std::string self = argv[0];
    const std::string seconds = quick ? "3" : "20";
    struct TLink {
        const char* name;
        int oneWay, jitter, loss;
        int burstMs = 0;   // losses in bursts of this long, loss the share of the time in them
    };
    // "slow": 150 ± 30 ms each way, a joiner's inputs about 300 ms from the other joiners.
    std::vector<TLink> links = quick ? std::vector<TLink>{{"1 ms", 0, 0, 0}, {"150 ms", 75, 0, 0}}
                                     : std::vector<TLink>{{"1 ms", 0, 0, 0}, {"50 ms", 25, 0, 0}, {"150 ms", 75, 0, 0},
                                                          {"slow", 150, 30, 0}, {"poor", 100, 30, 5}, {"bursts", 50, 10, 2, 150}};
    if (!only.empty())
        links.erase(std::remove_if(links.begin(), links.end(), [&only](const TLink& l) { return only != l.name; }), links.end());
    // Every pass of every link, by link and seat.
    std::vector<std::array<std::vector<TFigures>, 5>> passes(links.size());
    bool ok = true;
    for (int run = 0; run < runs; ++run)
        for (std::size_t l = 0; l < links.size(); ++l) {
            const TLink& shape = links[l];
            FILE* host = popen((self + " host " + seconds).c_str(), "r");
            const std::string port = Line(host);
            if (port.rfind("port ", 0) != 0) {
                std::fprintf(stderr, "bench_net: the host did not open its room\n");
                return 2;
            }
            std::vector<FILE*> joiners;
            for (int i = 0; i < 3; ++i)
                joiners.push_back(popen((self + " join " + port.substr(5) + " " + std::to_string(shape.oneWay) + " " +
                                         std::to_string(shape.jitter) + " " + std::to_string(shape.loss) + " " + seconds + " " +
                                         std::to_string(shape.burstMs))
                                            .c_str(),
                                        "r"));
            std::vector<std::string> lines{Line(host)};
            for (FILE* j : joiners) lines.push_back(Line(j));
            pclose(host);
            for (FILE* j : joiners) pclose(j);
            for (const std::string& line : lines) {
                TFigures f;
                int seat = 0;
                std::size_t ticks = 0;
                if (std::sscanf(line.c_str(), "seat %d up %lf down %lf dgrams %lf %lf cpu %lf delay %d rtt %u latency %lf longest %lf ticks %zu speed %lf",
                                &seat, &f.up, &f.down, &f.upDatagrams, &f.downDatagrams, &f.cpu, &f.delay, &f.rtt, &f.latency,
                                &f.longest, &ticks, &f.speed) != 12 ||
                    ticks == 0 || seat < 1 || seat > 4) {
                    std::fprintf(stderr, "bench_net: a machine gave no figures: \"%s\"\n", line.c_str());
                    ok = false;
                    continue;
                }
                passes[l][static_cast<std::size_t>(seat)].push_back(f);
            }
        }

    // Per link and seat: the median of the passes, and the longest wait of any pass.
    std::printf("Four machines, %s s of play each, keys at 5 a second on every machine; median of %d pass%s, longest wait of all.\n",
                seconds.c_str(), runs, runs == 1 ? "" : "es");
    std::printf("%10s %-6s %9s %9s %9s %9s %7s %6s %8s %12s %13s %8s\n", "round trip", "seat", "up B/s", "down B/s", "up dg/s",
                "down dg/s", "cpu %", "delay", "rtt ms", "key->effect", "longest wait", "ticks/s");
    double worstJoinerTraffic = 0, worstHostTraffic = 0, worstCpu = 0;
    double worstJoinerPayload = 0, worstHostPayload = 0;   // without the headers of UDP and IPv4
    std::vector<std::string> waits;
    for (std::size_t l = 0; l < links.size(); ++l) {
        const TLink& shape = links[l];
        for (int seat = 1; seat <= 4; ++seat) {
            const auto& all = passes[l][static_cast<std::size_t>(seat)];
            if (all.empty()) continue;
            auto median = [&all](auto field) {
                std::vector<double> values;
                for (const TFigures& f : all) values.push_back(static_cast<double>(f.*field));
                return Median(values);
            };
            double longest = 0;
            for (const TFigures& f : all) longest = std::max(longest, f.longest);
            const double up = median(&TFigures::up), down = median(&TFigures::down), cpu = median(&TFigures::cpu);
            const int delay = static_cast<int>(std::lround(median(&TFigures::delay)));
            std::printf("%10s %-6s %9.0f %9.0f %9.1f %9.1f %7.2f %6d %8.0f %9.1f ms %10.1f ms %8.2f\n", shape.name,
                        seat == 1 ? "host" : std::to_string(seat).c_str(), up, down, median(&TFigures::upDatagrams),
                        median(&TFigures::downDatagrams), cpu, delay, median(&TFigures::rtt), median(&TFigures::latency), longest,
                        median(&TFigures::speed));
            (seat == 1 ? worstHostTraffic : worstJoinerTraffic) = std::max({seat == 1 ? worstHostTraffic : worstJoinerTraffic, up, down});
            const double payload = std::max(up - UdpIp * median(&TFigures::upDatagrams), down - UdpIp * median(&TFigures::downDatagrams));
            (seat == 1 ? worstHostPayload : worstJoinerPayload) = std::max(seat == 1 ? worstHostPayload : worstJoinerPayload, payload);
            worstCpu = std::max(worstCpu, cpu);
            // No tick should wait longer than the input delay plus the worst delay of a message on its
            // slowest path: from a joiner through the host to another joiner, two links at their worst.
            const double bound = 40.0 * delay + 2.0 * (shape.oneWay + shape.jitter);
            char text[160];
            std::snprintf(text, sizeof text, "%s, seat %d: longest wait %.0f ms, bound %.0f ms (delay %d, worst path %d ms): %s",
                          shape.name, seat, longest, bound, delay, 2 * (shape.oneWay + shape.jitter),
                          longest <= bound ? "met" : "MISSED");
            waits.push_back(text);
        }
    }
    // The targets, per machine in play; a short pass only shows them.
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    // No target for the bandwidth: ENet's acknowledgements alone take about 2.2 kB/s a joiner on the
    // wire at 25 ticks a second; the figures are quoted as they are.
    std::printf("\nbandwidth up and down, worst joiner: %.0f B/s\n", worstJoinerTraffic);
    std::printf("bandwidth up and down, host: %.0f B/s\n", worstHostTraffic);
    std::printf("  the same without the %.0f bytes of UDP and IPv4 a datagram: worst joiner %.0f B/s, host %.0f B/s\n", UdpIp,
                worstJoinerPayload, worstHostPayload);
    std::printf("processor use, worst machine: %.2f %% of a core, target <= 3: %s\n", worstCpu, verdict(worstCpu <= 3));
    for (const std::string& w : waits) std::printf("%s\n", w.c_str());
    if (!ok) return 2;
    return quick ? 0 : (worstCpu <= 3 ? 0 : 1);
}
