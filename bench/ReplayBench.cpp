// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings: how fast --verify-replay plays four-computer games again, what recording costs a game in
// play, and how many bytes a minute of four people's real-time play takes (bench_replay).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "game/Random.h"
#include "program/Recording.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "support/HeadlessGame.h"

namespace fs = std::filesystem;

namespace {
fs::path Folder() { return fs::temp_directory_path() / ("suzuboshi-bench-replay-" + std::to_string(::getpid())); }

// One whole game of four level-3 computer seats in real time, recorded or not.
TReplay PlayComputerGame(std::uint64_t seed, bool recorded, int* ticks = nullptr, bool keep = false) {
    TReplay saved;
    THeadlessGame game(seed);
    std::unique_ptr<TGameRecording> recording;
    if (recorded) {
        recording = std::make_unique<TGameRecording>(game.Main(), TReplayStore(Folder()));
        recording->OnSaved = [&](const std::string& path) {
            if (keep) saved = ReadReplayFile(path).replay;
            fs::remove(path);
        };
    }
    for (int seat = 1; seat <= 4; ++seat) game.SetSeat(seat, 3);
    game.Start();
    int run = game.RunUntilIdle(20000);
    if (run < 0) {
        game.Main().Button_QuitClick();
        run = game.RunUntilIdle(100);
    }
    if (ticks) *ticks = run;
    return saved;
}

// The peak resident memory of the program's own --verify-replay for one of the games, in kB (0 when
// it could not be measured).
long VerifyPeakKb();

std::vector<TReplay>& Games() {
    static std::vector<TReplay> games;
    if (games.empty())
        for (std::uint64_t seed = 1; seed <= 8; ++seed) games.push_back(PlayComputerGame(seed, true, nullptr, true));
    return games;
}

// The match that a replay is played on, made and released, with no game.
void BM_VerifyEmpty(benchmark::State& state) {
    TReplay empty = Games().front();
    empty.commands.clear();
    empty.checkpoints.resize(1);
    empty.end.tick = 0;
    for (auto _ : state) benchmark::DoNotOptimize(VerifyReplay(empty).code);
}

// --verify-replay's work without the program's start: a recording played again to its end.
void BM_VerifyGame(benchmark::State& state) {
    const auto& games = Games();
    size_t i = 0;
    bool ok = true;
    for (auto _ : state) ok = VerifyReplay(games[i++ % games.size()]).code == 0 && ok;
    if (!ok) state.SkipWithError("a recording did not verify");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

long VerifyPeakKb() {
    const fs::path file = Folder() / "peak.szbreplay";
    fs::create_directories(Folder());
    {
        const auto bytes = EncodeReplay(Games().front());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // The same recording many times over, so that the run lasts long enough to be watched: each file
    // is read, played and let go before the next, so the peak is that of one. The high-water mark
    // of the program's own memory (VmHWM, after it took the spawned process's place) is read while
    // it runs.
    std::vector<std::string> words = {SUZUBOSHI_BINARY, "--verify-replay"};
    for (int i = 0; i < 300; ++i) words.push_back(file.string());
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, SUZUBOSHI_BINARY, &actions, nullptr, args.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (child < 0) return 0;
    long peak = 0;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        std::ifstream info("/proc/" + std::to_string(child) + "/status");
        std::string line;
        // Until the spawned process has become the program, VmHWM is this one's: it is read only once
        // the name is the program's.
        bool program = false;
        while (std::getline(info, line)) {
            if (line.rfind("Name:", 0) == 0) program = line.find("suzuboshi") != std::string::npos;
            if (program && line.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::stol(line.substr(6)));
        }
        ::usleep(2000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : 0;
}

// A whole computer game in play, with and without its recording (the file written at its end).
void BM_PlayGame(benchmark::State& state) {
    const bool recorded = state.range(0) != 0;
    std::uint64_t seed = 1;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        int run = 0;
        PlayComputerGame(seed++ % 8 + 1, recorded, &run);
        ticks += run;
    }
    state.counters["ticks/game"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}

// A minute of real time (1,500 ticks) with four people pressing keys about three times a second each.
void BM_PersonMinuteBytes(benchmark::State& state) {
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::uint8_t> file;
        {
            THeadlessGame game(3);
            TGameRecording recording(game.Main(), TReplayStore(Folder()));
            recording.OnSaved = [&](const std::string& path) {
                const TReadResult read = ReadReplayFile(path);
                file = EncodeReplay(read.replay);
                fs::remove(path);
            };
            game.Start();
            std::mt19937 dice(7);
            for (int t = 0; t < 1500; ++t) {
                for (int seat = 1; seat <= 4; ++seat)
                    if (dice() % 8 == 0) game.Main().SeatCommand(seat, static_cast<std::int32_t>(dice() % 5));
                game.Tick();
            }
            game.Main().Button_QuitClick();
            game.RunUntilIdle(100);
        }
        bytes = static_cast<double>(file.size());
        state.ResumeTiming();
    }
    state.counters["bytes/minute"] = bytes;
}

struct TMedian {
    double realMs = 0, cpuMs = 0;
    std::map<std::string, double> counters;
};

// Keeps the medians and prints a summary with the targets.
class TReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) failed = true;
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            TMedian m;
            m.realMs = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m.cpuMs = run.GetAdjustedCPUTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) m.counters[name] = counter.value;
            const std::string& args = run.run_name.args;
            medians[run.run_name.function_name + (args.empty() ? "" : "/" + args)] = m;
        }
    }
    std::map<std::string, TMedian> medians;
    bool failed = false;
};
}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    const int repetitions = quick ? 3 : 9;
    const double minTime = quick ? 0.01 : 1.0;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_VerifyGame", BM_VerifyGame)->Unit(benchmark::kMillisecond)->MinTime(minTime)
        ->Repetitions(repetitions)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_VerifyEmpty", BM_VerifyEmpty)->Unit(benchmark::kMillisecond)->MinTime(minTime)
        ->Repetitions(repetitions)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_PlayGame", BM_PlayGame)->ArgName("recorded")->Arg(0)->Arg(1)
        ->Unit(benchmark::kMillisecond)->MinTime(minTime)->Repetitions(repetitions)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_PersonMinuteBytes", BM_PersonMinuteBytes)->Unit(benchmark::kMillisecond)
        ->Iterations(1)->Repetitions(quick ? 1 : 3)->ReportAggregatesOnly(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        InstallFontSubstitutes();
        QApplication::setFont(UiFont(12));
        TApplication application(app);
        application.Initialize();
        TMediaPlayer::Output = TMediaPlayer::TOutput::Null;
        std::filesystem::current_path(SUZUBOSHI_ASSETS_DIR);
        TReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto& m = reporter.medians;
        std::printf("\nSummary (medians over %d repetitions)\n", repetitions);
        bool met = true;
        if (m.count("BM_VerifyGame")) {
            const double perSecond = 1000.0 / m.at("BM_VerifyGame").cpuMs;
            met = perSecond >= 1000.0;
            std::printf("  verify, four level-3 computers in real time: %.1f games/s per processor second "
                        "(%.3f ms a game); target >= 1000 (1.0: 241): %s\n",
                        perSecond, m.at("BM_VerifyGame").cpuMs, met ? "met" : "MISSED");
        }
        if (m.count("BM_VerifyEmpty"))
            std::printf("  of which making and releasing the match: %.3f ms\n", m.at("BM_VerifyEmpty").cpuMs);
        // The command itself, as a person runs it: its peak memory for one recording.
        const long peakKb = quick ? 0 : VerifyPeakKb();
        if (peakKb > 0) {
            const bool small = peakKb * 1024.0 <= 0.5 * 34.6e6;
            met = met && small;
            std::printf("  peak memory of suzuboshi --verify-replay, one recording: %.1f MB; target <= 17.3 "
                        "(half of 1.0's 34.6): %s\n",
                        peakKb * 1024.0 / 1e6, small ? "met" : "MISSED");
        }
        if (m.count("BM_PlayGame/recorded:0") && m.count("BM_PlayGame/recorded:1")) {
            const TMedian& plain = m.at("BM_PlayGame/recorded:0");
            const TMedian& rec = m.at("BM_PlayGame/recorded:1");
            // In play a tick comes every 40 ms: the share of one processor that the ticks' work takes.
            auto share = [](const TMedian& g) { return 100.0 * g.cpuMs / (g.counters.at("ticks/game") * 40.0); };
            std::printf("  a computer game's ticks: %.3f ms unrecorded, %.3f ms recorded (file written at its "
                        "end); recorded / unrecorded %.3f\n",
                        plain.cpuMs, rec.cpuMs, rec.cpuMs / plain.cpuMs);
            std::printf("  processor use of the ticks in play at 25 ticks/s: %.3f %% unrecorded, %.3f %% recorded\n",
                        share(plain), share(rec));
        }
        if (m.count("BM_PersonMinuteBytes"))
            std::printf("  a minute of four people in real time: %.0f bytes\n",
                        m.at("BM_PersonMinuteBytes").counters.at("bytes/minute"));
        if (quick) std::printf("(--quick: timings from short runs, for a check only)\n");
        result = reporter.failed || (!quick && !met) ? 1 : 0;
    }
    fs::remove_all(Folder());
    benchmark::Shutdown();
    return result;
}
