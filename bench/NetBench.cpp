// SPDX-License-Identifier: GPL-3.0-or-later
// Network play on four machines, each its own process with the real event loop and the real game
// (windows offscreen), the joiners reaching the host through a link of a given delay each way: per
// machine the bandwidth up and down, the processor use, the time from a key to this machine's own cursor
// and own stone drawn (against the same in a game without network), the corrections of the game run
// ahead (how many a minute, how many ticks back, the longest one's cost) and the longest wait of a tick
// beyond its 40 ms.
//   bench_net [--quick] [--runs N]   runs the machines at 1, 50 and 150 ms each way, then through slower
//                           and poorer links; N passes of it all (3, or 1 with --quick), of which it
//                           gives the medians
//   bench_net --only NAME   one of the links: "1 ms", "50 ms", "150 ms" (each way), "slow" (150 ± 30 ms each
//                           way), "poor" (100 ± 30 ms each way, 5 % of the datagrams lost each way) or
//                           "bursts" (50 ± 10 ms each way, 2 % of the time lost in bursts of 150 ms)
//   bench_net host SECONDS | join PORT ONE_WAY_MS JITTER_MS LOSS_PERCENT SECONDS [BURST_MS] | local SECONDS
//                           one machine (local: a game without network)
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
#include "program/CorrectedView.h"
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

// Each key of one seat until it shows on this machine's own screen: its cursor drawn where it moved to,
// or its stone drawn where it was placed. A command the match sees again (ticks run again after a
// correction) was seen before.
class TKeyWatch {
public:
    TKeyWatch(TFormMain& main, int seat, std::function<bool()> again) : main_(main), seat_(seat), again_(std::move(again)) {
        before_ = main.Match.BeforeCommand.Add([this](const TGameCommand& c) {
            if (Own(c)) cursor_ = main_.State->Player(seat_).Cursor, owner_ = main_.State->GetCell(cursor_.x, cursor_.y);
        });
        after_ = main.Match.AfterCommand.Add([this](const TGameCommand& c) {
            if (!Own(c) || typed_.empty()) return;
            const double ms = Ms(Clock::now() - typed_.front());
            typed_.pop_front();
            if (!measuring) return;
            const TPoint now = main_.State->Player(seat_).Cursor;
            if (c.value != cmdPlace && now != cursor_) cursorMs_.push_back(ms);
            if (c.value == cmdPlace && main_.State->GetCell(now.x, now.y) == seat_ && owner_ != seat_) stoneMs_.push_back(ms);
        });
    }
    void Typed() { typed_.push_back(Clock::now()); }
    // A player's next key: a stone where the cursor stands when it would capture there, otherwise a step
    // towards the nearest cell where it would (or anywhere, when there is none).
    int NextKey(std::mt19937& random) {
        const TPoint at = main_.State->Player(seat_).Cursor;
        auto captures = [this](int x, int y) { return main_.State->GetCell(x, y) == 0 && main_.FlipScan(x, y, seat_, true) > 0; };
        if (main_.PhaseNumber() != 3) return 1 + static_cast<int>(random() % 4);
        if (captures(at.x, at.y)) return cmdPlace;
        int best = 1 << 20, dx = 0, dy = 0;
        for (int y = 0; y < BoardSize; ++y)
            for (int x = 0; x < BoardSize; ++x)
                if (const int d = std::abs(x - at.x) + std::abs(y - at.y); d < best && captures(x, y)) best = d, dx = x - at.x, dy = y - at.y;
        if (dx != 0) return dx > 0 ? cmdRight : cmdLeft;
        if (dy != 0) return dy > 0 ? cmdDown : cmdUp;
        return 1 + static_cast<int>(random() % 4);
    }
    double CursorP95() const { return cursorMs_.empty() ? -1 : Percentile(cursorMs_, 95); }
    double StoneP95() const { return stoneMs_.empty() ? -1 : Percentile(stoneMs_, 95); }
    bool measuring = false;

private:
    bool Own(const TGameCommand& c) const { return c.kind == TEventKind::Seat && c.seat == seat_ && !again_(); }
    TFormMain& main_;
    int seat_;
    std::function<bool()> again_;
    std::deque<Clock::time_point> typed_;
    std::vector<double> cursorMs_, stoneMs_;
    TPoint cursor_{};
    int owner_ = 0;
    TObservers<const TGameCommand&>::TSubscription before_, after_;
};

// One machine's process: the real event loop with the windows offscreen, in the folder of the sounds.
class TOffscreenProgram {
public:
    TOffscreenProgram(int& argc, char** argv) : app_((Offscreen(), argc), argv), application_(app_) {
        InstallFontSubstitutes();
        application_.Initialize();
        std::filesystem::current_path(SUZUBOSHI_ASSETS_DIR);
    }

private:
    static void Offscreen() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        DropOffscreenRaiseWarnings();
    }
    QApplication app_;
    TApplication application_;
};

int Machine(int argc, char** argv) {
    const bool hosting = std::strcmp(argv[1], "host") == 0;
    const double seconds = std::atof(argv[hosting ? 2 : 6]);
    TOffscreenProgram program(argc, argv);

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

    // Ticks as the clock runs them, and each of this seat's keys until it shows.
    TKeyWatch watch(main, seat, [&net] { return net.Rerunning(); });
    std::vector<double> gaps;
    Clock::time_point lastTick{};
    bool measuring = false;
    std::function<void()> firstTick;   // the stretches count from the games' first tick
    auto watchTicks = main.OnTick.Add([&] {
        const auto now = Clock::now();
        if (measuring && lastTick != Clock::time_point{}) gaps.push_back(Ms(now - lastTick));
        if (lastTick == Clock::time_point{}) firstTick();
        lastTick = now;
    });
    // Three keys a second, as a player types; the host deals again whenever a game has ended.
    std::mt19937 random(static_cast<unsigned>(seat));
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        // Keys before the games begin go nowhere.
        if (ends.Lockstep()) watch.Typed();
        main.SeatCommand(1, watch.NextKey(random));
    });
    keys.start(333);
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
            watch.measuring = true;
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
            double longest = 0;
            for (double g : gaps) longest = std::max(longest, g);
            const TCorrectedView::TFigures c = net.CorrectedView() ? net.CorrectedView()->Figures() : TCorrectedView::TFigures{};
            std::vector<double> depths;
            for (std::size_t d = 0; d < c.byDepth.size(); ++d) depths.insert(depths.end(), c.byDepth[d], static_cast<double>(d));
            char line[320];
            std::snprintf(line, sizeof line,
                          "seat %d up %.0f down %.0f dgrams %.1f %.1f cpu %.2f cursor %.1f stone %.1f corrections %.1f depth %.0f %.0f cost %.3f waits %u longest %.1f ticks %zu speed %.2f",
                          seat, static_cast<double>(to.sentBytes - from.sentBytes) / wall,
                          static_cast<double>(to.receivedBytes - from.receivedBytes) / wall,
                          static_cast<double>(to.sentDatagrams - from.sentDatagrams) / wall,
                          static_cast<double>(to.receivedDatagrams - from.receivedDatagrams) / wall, cpu, watch.CursorP95(), watch.StoneP95(),
                          60.0 * static_cast<double>(depths.size()) / wall, Median(depths),
                          depths.empty() ? 0.0 : *std::max_element(depths.begin(), depths.end()), c.longestMs, net.BoundWaits(),
                          longest - 40, gaps.size(), static_cast<double>(gaps.size()) / wall);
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
    return 0;
}

// The same keys in a game without network, for the figures to be compared with: four people, keys at
// three a second, each drawn as it is typed.
int Local(int argc, char** argv) {
    const double seconds = std::atof(argv[2]);
    TOffscreenProgram program(argc, argv);
    THeadlessGame game(1);
    TFormMain& main = game.Main();
    for (int s = 1; s <= 4; ++s) game.SetSeat(s, 0);
    TKeyWatch watch(main, 1, [] { return false; });
    std::mt19937 random(1);
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        watch.Typed();
        main.SeatCommand(1, watch.NextKey(random));
    });
    keys.start(333);
    QTimer deal;
    QObject::connect(&deal, &QTimer::timeout, [&] {
        if (main.PhaseNumber() == 0) main.StartGame();
    });
    deal.start(100);
    watch.measuring = true;
    QTimer::singleShot(static_cast<int>(seconds * 1000), [] { QApplication::quit(); });
    Application->Run();
    std::printf("local cursor %.3f stone %.3f\n", watch.CursorP95(), watch.StoneP95());
    std::fflush(stdout);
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
    double up = 0, down = 0, upDatagrams = 0, downDatagrams = 0, cpu = 0, cursor = 0, stone = 0, longest = 0;
    double corrections = 0, depth = 0, worstDepth = 0, cost = 0;   // a minute; ticks back; ms
    unsigned waits = 0;   // waits at the bound of running ahead
    double speed = 0;     // ticks a second
};
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && (std::strcmp(argv[1], "host") == 0 || std::strcmp(argv[1], "join") == 0)) return Machine(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "local") == 0) return Local(argc, argv);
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
    std::vector<TLink> links = quick ? std::vector<TLink>{{"1 ms", 1, 0, 0}, {"150 ms", 150, 0, 0}}
                                     : std::vector<TLink>{{"1 ms", 1, 0, 0}, {"50 ms", 50, 0, 0}, {"150 ms", 150, 0, 0},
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
                if (std::sscanf(line.c_str(),
                                "seat %d up %lf down %lf dgrams %lf %lf cpu %lf cursor %lf stone %lf corrections %lf depth %lf %lf cost %lf waits %u longest %lf ticks %zu speed %lf",
                                &seat, &f.up, &f.down, &f.upDatagrams, &f.downDatagrams, &f.cpu, &f.cursor, &f.stone, &f.corrections, &f.depth,
                                &f.worstDepth, &f.cost, &f.waits, &f.longest, &ticks, &f.speed) != 16 ||
                    ticks == 0 || seat < 1 || seat > 4) {
                    std::fprintf(stderr, "bench_net: a machine gave no figures: \"%s\"\n", line.c_str());
                    ok = false;
                    continue;
                }
                passes[l][static_cast<std::size_t>(seat)].push_back(f);
            }
        }
    // The same keys without network: what "at once" is on this machine.
    FILE* local = popen((self + " local " + seconds).c_str(), "r");
    double localCursor = -1, localStone = -1;
    if (std::sscanf(Line(local).c_str(), "local cursor %lf stone %lf", &localCursor, &localStone) != 2) ok = false;
    pclose(local);

    // Per link and seat: the median of the passes, and the worst of any pass for waits and depths.
    std::printf("Four machines, %s s of play each, people on every seat typing three keys a second; median of %d pass%s, worst of all.\n",
                seconds.c_str(), runs, runs == 1 ? "" : "es");
    std::printf("Without network, key -> own cursor drawn p95 %.2f ms, key -> own stone drawn p95 %.2f ms.\n\n", localCursor, localStone);
    std::printf("%8s %-5s %8s %8s %7s %6s %9s %9s %9s %7s %6s %9s %6s %9s %7s\n", "each way", "seat", "up B/s", "down B/s", "up dg/s",
                "cpu %", "cursor95", "stone95", "corr/min", "depth", "worst", "cost ms", "waits", "longest", "ticks/s");
    double worstJoinerTraffic = 0, worstHostTraffic = 0, worstCpu = 0;
    double worstJoinerPayload = 0, worstHostPayload = 0;   // without the headers of UDP and IPv4
    double worstCursor = 0, worstStone = 0, worstCost = 0, worstDepth = 0;
    std::vector<std::string> verdicts;
    for (std::size_t l = 0; l < links.size(); ++l) {
        const TLink& shape = links[l];
        double linkCursor = 0, linkStone = 0;
        for (int seat = 1; seat <= 4; ++seat) {
            const auto& all = passes[l][static_cast<std::size_t>(seat)];
            if (all.empty()) continue;
            auto median = [&all](auto field) {
                std::vector<double> values;
                for (const TFigures& f : all) values.push_back(static_cast<double>(f.*field));
                return Median(values);
            };
            auto worst = [&all](auto field) {
                double w = 0;
                for (const TFigures& f : all) w = std::max(w, static_cast<double>(f.*field));
                return w;
            };
            const double up = median(&TFigures::up), down = median(&TFigures::down), cpu = median(&TFigures::cpu);
            const double cursor = median(&TFigures::cursor), stone = median(&TFigures::stone);
            std::printf("%8s %-5s %8.0f %8.0f %7.1f %6.2f %6.1f ms %6.1f ms %9.1f %7.0f %6.0f %9.3f %6.0f %6.0f ms %7.2f\n", shape.name,
                        seat == 1 ? "host" : std::to_string(seat).c_str(), up, down, median(&TFigures::upDatagrams), cpu, cursor, stone,
                        median(&TFigures::corrections), median(&TFigures::depth), worst(&TFigures::worstDepth), worst(&TFigures::cost),
                        worst(&TFigures::waits), worst(&TFigures::longest), median(&TFigures::speed));
            (seat == 1 ? worstHostTraffic : worstJoinerTraffic) = std::max({seat == 1 ? worstHostTraffic : worstJoinerTraffic, up, down});
            const double payload = std::max(up - UdpIp * median(&TFigures::upDatagrams), down - UdpIp * median(&TFigures::downDatagrams));
            (seat == 1 ? worstHostPayload : worstJoinerPayload) = std::max(seat == 1 ? worstHostPayload : worstJoinerPayload, payload);
            worstCpu = std::max(worstCpu, cpu);
            linkCursor = std::max(linkCursor, cursor);
            linkStone = std::max(linkStone, stone);
            worstCost = std::max(worstCost, worst(&TFigures::cost));
            worstDepth = std::max(worstDepth, worst(&TFigures::worstDepth));
        }
        worstCursor = std::max(worstCursor, linkCursor);
        worstStone = std::max(worstStone, linkStone);
        char text[200];
        std::snprintf(text, sizeof text, "%s each way: own cursor p95 %.1f ms, own stone p95 %.1f ms, target <= %.1f ms: %s", shape.name,
                      linkCursor, linkStone, std::max(localCursor, localStone) + 40,
                      std::max(linkCursor, linkStone) <= std::max(localCursor, localStone) + 40 ? "met" : "MISSED");
        verdicts.push_back(text);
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
    std::printf("the worst correction: %.0f ticks back, %.3f ms to put the game back and run it again\n", worstDepth, worstCost);
    // Within one tick of the game without network, on every link.
    const bool keysMet = worstCursor <= std::max(localCursor, localStone) + 40 && worstStone <= std::max(localCursor, localStone) + 40;
    for (const std::string& v : verdicts) std::printf("%s\n", v.c_str());
    if (!ok) return 2;
    return quick ? 0 : (worstCpu <= 3 && keysMet ? 0 : 1);
}
