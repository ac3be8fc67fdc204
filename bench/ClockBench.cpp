// SPDX-License-Identifier: GPL-3.0-or-later
// The real event loop with the real windows, offscreen: the period of the game clock during play and
// the processor time the program takes in the idle phase, in play and in a truce. Wall-clock
// behaviour of the loop is the point, so this is a plain program, not a benchmark library loop.
#include <Artwork.h>
#include <sys/resource.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "forms/Help.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "main/Main.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/MediaPlayer.h"
#include "Measure.h"
#include "BenchProgram.h"

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct TWindow {
    const char* name;
    bool paused;            // the truce flag the window must see from start to end
    double limitPercent;    // processor use allowed, percent of one core
    double wall = 0, cpu = 0;
    int ticks = 0;
    int pauseChanges = 0;   // truce flag writes while measuring (activation events would show here)
    bool pausedAtEnd = false;
};

struct TRun {
    double seconds = 10;
    bool recording = false;   // tick times are kept
    int ticks = 0;            // ticks since the start of the current window
    int pauseChanges = 0;
    std::vector<Clock::time_point> tickTimes;
    std::vector<TWindow> windows;
    Clock::time_point wallStart;
    double cpuStart = 0;
    std::vector<std::string> errors;
};

void BeginWindow(TRun& run) {
    run.ticks = 0;
    run.pauseChanges = 0;
    run.wallStart = Clock::now();
    run.cpuStart = ProcessorSeconds();
}

void EndWindow(TRun& run, TWindow window) {
    window.cpu = ProcessorSeconds() - run.cpuStart;
    window.wall = Seconds(Clock::now() - run.wallStart);
    window.ticks = run.ticks;
    window.pauseChanges = run.pauseChanges;
    window.pausedAtEnd = FormMain->State->GetPaused();
    run.windows.push_back(window);
}

// Runs the steps one after the other on the event loop, each after its delay in milliseconds.
struct TStep {
    int delayMs;
    std::function<void()> action;
};
void RunSteps(std::shared_ptr<std::vector<TStep>> steps, size_t index = 0) {
    if (index >= steps->size()) return;
    QTimer::singleShot((*steps)[index].delayMs, Qt::PreciseTimer, [steps, index] {
        (*steps)[index].action();
        RunSteps(steps, index + 1);
    });
}
}  // namespace

int main(int argc, char** argv) {
    TRun run;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) run.seconds = std::atof(argv[i] + 10);
    if (!(run.seconds > 0)) {
        std::fprintf(stderr, "usage: bench_clock [--seconds=S]   (S seconds a phase, 10 by default)\n");
        return 2;
    }
    // Offscreen unless the caller chose a platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    TBenchProgram program(argc, argv, run.errors, TMediaPlayer::TOutput::Null);

    const auto countTicks = FormMain->OnTick.Add([&run] {
        ++run.ticks;
        if (run.recording) run.tickTimes.push_back(Clock::now());
    });
    auto sink = FormMain->State->CaptionSink;
    FormMain->State->CaptionSink = [&run, sink](const char* caption) {
        ++run.pauseChanges;
        if (sink) sink(caption);
    };

    const int windowMs = static_cast<int>(run.seconds * 1000);
    auto steps = std::make_shared<std::vector<TStep>>();
    // The options window shows at start; it goes, as after a click, and the main window is in use.
    // Whatever activation the platform delivers has a second to arrive before anything is measured.
    steps->push_back({0, [] {
                          if (FormOption->isVisible()) FormOption->Hide();
                          FormMain->FormActivate();
                      }});
    steps->push_back({1000, [&run] {
                          FormMain->State->SetPaused(false);
                          BeginWindow(run);
                      }});
    steps->push_back({windowMs, [&run] {
                          EndWindow(run, {"idle phase (no game, not paused)", false, 3.0});
                          FormMain->StartGame();   // four human seats, who press nothing
                          FormMain->State->SetPaused(false);
                      }});
    // The opening takes 17 ticks; play has begun a second later.
    steps->push_back({1000, [&run] {
                          BeginWindow(run);
                          run.recording = true;
                      }});
    steps->push_back({windowMs, [&run] {
                          run.recording = false;
                          EndWindow(run, {"play (four idle human seats)", false, 10.0});
                          FormMain->State->SetPaused(true);
                      }});
    steps->push_back({500, [&run] { BeginWindow(run); }});
    steps->push_back({windowMs, [&run] {
                          EndWindow(run, {"truce (paused in play)", true, 3.0});
                          Application->Terminate();
                      }});
    RunSteps(steps);
    Application->Run();

    // Tick periods during play.
    std::vector<double> periods;
    for (size_t i = 1; i < run.tickTimes.size(); ++i)
        periods.push_back(std::chrono::duration<double, std::milli>(run.tickTimes[i] - run.tickTimes[i - 1]).count());
    std::sort(periods.begin(), periods.end());

    bool valid = run.errors.empty(), met = true;
    std::printf("bench_clock: the real event loop and windows (%s), %.0f s a phase\n\n",
                qgetenv("QT_QPA_PLATFORM").constData(), run.seconds);
    std::printf("%-34s %7s %7s %7s %6s  %-12s %s\n", "processor use", "wall s", "cpu s", "cpu %", "ticks", "target",
                "verdict");
    for (const TWindow& w : run.windows) {
        const double percent = 100.0 * w.cpu / w.wall;
        const bool ok = percent <= w.limitPercent;
        met = met && ok;
        // The window measured what it claims only if the truce flag stayed as set and ticks ran (or
        // did not, in a truce).
        const bool sound = w.pausedAtEnd == w.paused && w.pauseChanges == 0 && (w.paused ? w.ticks == 0 : w.ticks > 0);
        valid = valid && sound;
        char target[32];
        std::snprintf(target, sizeof target, "<= %.0f%%", w.limitPercent);
        std::printf("%-34s %7.2f %7.3f %6.2f%% %6d  %-12s %s%s\n", w.name, w.wall, w.cpu, percent, w.ticks, target,
                    ok ? "met" : "MISSED", sound ? "" : "  (INVALID: the truce flag changed or the ticks are wrong)");
        if (!ok) std::printf("%-34s missed by %.2f points\n", "", percent - w.limitPercent);
    }

    std::printf("\n%-34s %7s %7s %7s %7s %7s  %s\n", "tick period in play (ms)", "n", "median", "p95", "min", "max",
                "target: median 40..41, p95 <= 44");
    if (periods.size() < 10) {
        valid = false;
        std::printf("too few ticks in play: %zu\n", periods.size());
    } else {
        const double median = Median(periods), p95 = Percentile(periods, 95);
        const bool ok = median >= 40.0 && median <= 41.0 && p95 <= 44.0;
        met = met && ok;
        std::printf("%-34s %7zu %7.2f %7.2f %7.2f %7.2f  %s\n", "", periods.size(), median, p95, periods.front(),
                    periods.back(), ok ? "met" : "MISSED");
        if (!ok)
            std::printf("%-34s median off by %.2f ms, p95 over by %.2f ms\n", "",
                        median < 40.0 ? median - 40.0 : std::max(0.0, median - 41.0), std::max(0.0, p95 - 44.0));
        const double meanHz = 1000.0 * static_cast<double>(periods.size()) /
                              std::chrono::duration<double, std::milli>(run.tickTimes.back() - run.tickTimes.front()).count();
        std::printf("%-34s %.2f ticks a second on average\n", "", meanHz);
    }
    for (const auto& e : run.errors) std::printf("reported error: %s\n", e.c_str());
    if (!valid) return 2;
    return met ? 0 : 1;
}
