// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared between the benchmark sources and the benchmark program's main.
#include <benchmark/benchmark.h>

// How long the benchmarks run: the summary quotes the median over the repetitions, each of which
// runs for at least its minimum time multiplied by minTimeScale.
struct TBenchPlan {
    int repetitions = 11;
    double minTimeScale = 1.0;
    // The whole games are longer: fewer repetitions serve.
    int GameRepetitions() const { return repetitions < 7 ? repetitions : 7; }
};

// Registers a benchmark run with two values of one argument, reporting the aggregates of its
// repetitions in milliseconds.
inline void RegisterTwoWays(const char* name, void (*run)(benchmark::State&), const char* argName, int first,
                            int second, double minTime, int repetitions) {
    benchmark::RegisterBenchmark(name, run)
        ->ArgName(argName)
        ->Arg(first)
        ->Arg(second)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(minTime)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

// Registered from main, once the plan is known.
void RegisterRulesBenchmarks(const TBenchPlan& plan);
void RegisterGameBenchmarks(const TBenchPlan& plan);

// The one headless game of the program is created lazily and must go before the application object.
void ReleaseSharedGame();
