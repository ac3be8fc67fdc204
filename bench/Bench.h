#pragma once
// Shared between the benchmark sources and the benchmark program's main.

// How long the benchmarks run: the summary quotes the median over the repetitions, each of which
// runs for at least its minimum time multiplied by minTimeScale.
struct TBenchPlan {
    int repetitions = 11;
    double minTimeScale = 1.0;
    // The whole games are longer: fewer repetitions serve.
    int GameRepetitions() const { return repetitions < 7 ? repetitions : 7; }
};

// Registered from main, once the plan is known.
void RegisterRulesBenchmarks(const TBenchPlan& plan);
void RegisterGameBenchmarks(const TBenchPlan& plan);

// The one headless game of the program is created lazily and must go before the application object.
void ReleaseSharedGame();
