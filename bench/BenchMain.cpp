// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark program: windows offscreen with the program's fonts, an application object, the
// assets folder as the current folder and sounds going nowhere. After the usual report it prints a
// summary of the medians against the targets.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "Bench.h"
#include "QuietPlatform.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/MediaPlayer.h"

namespace {
// The median aggregate of one benchmark, with both times already in milliseconds and each user
// counter's value under the counter's own name.
struct TMedian {
    double realMs = 0;
    double cpuMs = 0;
    std::map<std::string, double> counters;
};

// Converts from the unit the run reports in, so 2,500,000 ns becomes 2.5 ms; any other unit is
// returned unchanged.
double ToMs(double value, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond: return value / 1e6;
        case benchmark::kMicrosecond: return value / 1e3;
        case benchmark::kMillisecond: return value;
        case benchmark::kSecond: return value * 1e3;
    }
    return value;
}

// The console report, and the medians kept for the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    TSummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    // Keys each run as function name, slash, arguments, for example "BM_NewGame/incremental:1",
    // which is the form PrintSummary looks up. A failed run records only its error message. Every
    // run, kept or not, still goes to the console report afterwards.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.error_occurred) {
                errors_[name] = run.error_message;
                continue;
            }
            // Single repetitions and the other aggregates, such as mean and standard deviation,
            // are skipped, so only the median is kept.
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            TMedian m;
            m.realMs = ToMs(run.GetAdjustedRealTime(), run.time_unit);
            m.cpuMs = ToMs(run.GetAdjustedCPUTime(), run.time_unit);
            for (const auto& [key, counter] : run.counters) m.counters[key] = counter.value;
            medians_[name] = m;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints the summary; returns false when a target was missed or a benchmark failed.
    bool PrintSummary() {
        // A benchmark that ended in error fails the summary before any target is checked.
        bool ok = errors_.empty();
        std::printf("\nSummary: medians of the repetitions, wall clock (processor time of the thread in brackets)\n");
        // A target of 0 means the row is informational. A benchmark that did not report, for
        // example because a filter excluded it, prints nothing and cannot miss its target. For
        // example, 0.42 ms against 1 ms prints "met, 42.0% of it".
        auto row = [&](const char* label, const std::string& name, double targetMs) {
            const auto m = Find(name);
            if (!m) return;
            std::printf("  %-52s %9.4f ms  (cpu %9.4f ms)", label, m->realMs, m->cpuMs);
            if (targetMs > 0) {
                const bool met = m->realMs < targetMs;
                ok = ok && met;
                if (met)
                    std::printf("   target < %g ms: met, %.1f%% of it\n", targetMs, 100.0 * m->realMs / targetMs);
                else
                    std::printf("   target < %g ms: MISSED by %.4f ms\n", targetMs, m->realMs - targetMs);
            } else {
                std::printf("\n");
            }
        };
        // Prints how many times slower the first benchmark is, for example 3.0 ms over 0.5 ms
        // gives 6.0x. It is skipped when either benchmark is absent or the faster time is not
        // positive.
        auto ratio = [&](const char* label, const std::string& slow, const std::string& fast) {
            const auto a = Find(slow), b = Find(fast);
            if (!a || !b || b->realMs <= 0) return;
            std::printf("  %-52s %9.1fx  (cpu %.1fx)\n", label, a->realMs / b->realMs, a->cpuMs / b->cpuMs);
        };
        // Prints one counter of a benchmark with the caller's printf format, or nothing if the
        // benchmark or counter did not report.
        auto counter = [&](const char* label, const std::string& name, const char* key, const char* format) {
            const auto m = Find(name);
            if (!m || !m->counters.count(key)) return;
            std::printf("  %-52s ", label);
            std::printf(format, m->counters.at(key));
            std::printf("\n");
        };

        std::printf("A1 NewGame\n");
        row("incremental table (default)", "BM_NewGame/incremental:1", 1.0);
        row("full recomputation on every cell change", "BM_NewGame/incremental:0", 0);
        ratio("full / incremental", "BM_NewGame/incremental:0", "BM_NewGame/incremental:1");
        counter("table updates per deal (mean of 50 deals)", "BM_NewGame/incremental:1", "updates/deal", "%9.1f");
        counter("table updates per deal (fewest)", "BM_NewGame/incremental:1", "min_updates", "%9.0f");

        std::printf("A2 36 SetCell calls of the 35-stone capture\n");
        row("incremental table (default)", "BM_Capture36/incremental:1", 1.0);
        row("full recomputation on every cell change", "BM_Capture36/incremental:0", 0);
        ratio("full / incremental", "BM_Capture36/incremental:0", "BM_Capture36/incremental:1");

        std::printf("A3 TFormMain::PlaceStone, 35-stone capture (headless windows)\n");
        row("incremental table (default)", "BM_PlaceStone35/incremental:1", 1.0);
        row("full recomputation on every cell change", "BM_PlaceStone35/incremental:0", 0);
        ratio("full / incremental", "BM_PlaceStone35/incremental:0", "BM_PlaceStone35/incremental:1");

        std::printf("A4 whole games, four level-3 seats in real time (headless driver, one thread)\n");
        for (const char* name : {"BM_WholeGame/shown:0", "BM_WholeGame/shown:1"}) {
            const auto m = Find(name);
            if (!m) continue;
            // The name ending in '0' is the run with the main window hidden, "shown:0".
            const bool main = std::string(name).back() == '0';
            // Games per second follow from the median time of one game: 4 ms a game gives 250
            // games per second.
            const double perCpuSecond = 1000.0 / m->cpuMs, perWallSecond = 1000.0 / m->realMs;
            std::printf("  %-52s %9.1f games/s per processor second (wall clock %.1f/s), %.3f ms a game\n",
                        main ? "main window hidden (as THeadlessGame)" : "main window shown offscreen (painted)",
                        perCpuSecond, perWallSecond, m->realMs);
            if (m->counters.count("ticks/game"))
                std::printf("  %-52s %9.0f ticks a game, %.0f%% full boards, %.0f stalled\n", "", m->counters.at("ticks/game"),
                            100.0 * m->counters.at("full_boards"), m->counters.at("stalled"));
            if (main) {
                // Only the hidden-window run is held to the target, measured on processor time;
                // the shown run is printed for comparison.
                const bool met = perCpuSecond >= 50.0;
                ok = ok && met;
                std::printf("  %-52s target >= 50 games/s: %s\n", "", met ? "met" : "MISSED");
            }
        }
        for (const auto& [name, message] : errors_) std::printf("ERROR %s: %s\n", name.c_str(), message.c_str());
        return ok;
    }

    // A benchmark ended with an error, or one that was asked for did not report.
    bool Failed() const { return !errors_.empty() || medians_.empty(); }

private:
    // Returns nullopt when no median was recorded under that name.
    std::optional<TMedian> Find(const std::string& name) const {
        const auto it = medians_.find(name);
        if (it == medians_.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, TMedian> medians_;
    std::map<std::string, std::string> errors_;
};
}  // namespace

int main(int argc, char** argv) {
    // --quick: three short repetitions, to check that every benchmark runs and finds its board as
    // expected; the timings are printed but decide nothing.
    TBenchPlan plan;
    // Removes --quick and closes up argv, so that the library's argument check does not reject it;
    // argv is then terminated again with a null pointer.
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
    // A quick run uses 3 repetitions at one hundredth of each minimum time.
    if (quick) {
        plan.repetitions = 3;
        plan.minTimeScale = 0.01;
    }

    // This must be set before QApplication is constructed so that the offscreen platform is used;
    // it overrides any platform already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    // Any argument the library did not consume ends the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Registration comes after Initialize and needs the plan, which --quick may have changed.
    RegisterRulesBenchmarks(plan);
    RegisterGameBenchmarks(plan);
    int result = 0;
    {
        QApplication app(argc, argv);
        DropOffscreenRaiseWarnings();
        InstallFontSubstitutes();
        QApplication::setFont(UiFont(12));
        TApplication application(app);
        application.Initialize();
        application.SetTitle(QStringLiteral("鈴星鉱"));
        TMediaPlayer::Output = TMediaPlayer::TOutput::Null;
        // The cues are opened by bare name from the current folder, as in the game.
        std::filesystem::current_path(SUZUBOSHI_ASSETS_DIR);

        TSummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const bool targetsMet = reporter.PrintSummary();
        if (quick) std::printf("(--quick: timings from short runs, for a check only)\n");
        // An error or an empty report always fails the run; a missed target fails it only outside
        // --quick.
        result = reporter.Failed() || (!quick && !targetsMet) ? 1 : 0;
        // The shared game is released here, while the application objects inside this scope still
        // exist.
        ReleaseSharedGame();
    }
    benchmark::Shutdown();
    return result;
}
