// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' side of the game through the headless driver: one placement of the largest capture,
// and whole games played by four level-3 computer seats in real time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "Bench.h"
#include "Boards.h"
#include "game/Random.h"
#include "support/HeadlessGame.h"

namespace {
std::unique_ptr<THeadlessGame>& Shared() {
    static std::unique_ptr<THeadlessGame> game;
    return game;
}

THeadlessGame& SharedGame() {
    auto& game = Shared();
    if (!game) game = std::make_unique<THeadlessGame>(1);
    return *game;
}

// Ends the benchmark with an error when the game reported one to the application.
bool ReportedErrors(benchmark::State& state) {
    const auto errors = TakeReportedErrors();
    if (errors.empty()) return false;
    state.SkipWithError(("the game reported: " + errors.front()).c_str());
    return true;
}

// TFormMain::PlaceStone for the 35-stone capture: counting, turning and listing the stones, the
// placed stone, drawing the cell, the income of 2^34 ryo with its pop-up, the panels and the
// planner's new targets. The board is laid out again before every placement, outside the timing.
void BM_PlaceStone35(benchmark::State& state) {
    const bool incremental = state.range(0) != 0;
    THeadlessGame& game = SharedGame();
    TFormMain& main = game.Main();
    TSuzuboshi& s = game.State();
    for (int seat = 1; seat <= PlayerCount; ++seat) game.SetSeat(seat, 0);
    game.SetRealTime(true);
    game.Start();
    game.RunOpening();
    if (!game.InPhase(TPhase::Play)) {
        state.SkipWithError("the game did not reach the play phase");
        return;
    }
    const auto rows = ThirtyFiveStoneRows();

    auto prepare = [&] {
        s.IncrementalEvaluation = true;   // laying out, the table is the same either way
        SetBoard(s, rows);
        s.IncrementalEvaluation = incremental;
        s.FlipList().Clear();
        for (int p = 1; p <= PlayerCount; ++p) s.Player(p).Money = 0;
        main.ComPlanner->Replan(s, s.Rng);
        s.Player(1).Cursor = ThirtyFiveStoneCell;
    };

    bool wrong = false;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const bool placed = main.PlaceStone(1);
        state.PauseTiming();
        wrong = wrong || !placed || s.FlipList().Count != ThirtyFiveStoneTurned ||
                s.Player(1).Money != (std::int64_t{1} << (ThirtyFiveStoneTurned - 1));
        state.ResumeTiming();
    }
    s.IncrementalEvaluation = true;
    main.Button_QuitClick();
    game.RunUntilIdle(100);
    if (ReportedErrors(state)) return;
    if (wrong) state.SkipWithError("the placement did not turn 35 stones for 2^34 ryo");
}

// Whole games, start button to results, with four level-3 computer seats in real time: every tick
// as the clock would bring it, drawing into the board's retained picture, the panels and the
// results window. With `shown` the main window is shown offscreen, so that every drawn cell is
// also painted onto the window's backing store.
void BM_WholeGame(benchmark::State& state) {
    const bool shown = state.range(0) != 0;
    THeadlessGame& game = SharedGame();
    TFormMain& main = game.Main();
    TSuzuboshi& s = game.State();
    for (int seat = 1; seat <= PlayerCount; ++seat) game.SetSeat(seat, 3);
    game.SetRealTime(true);
    if (shown) main.show();
    QCoreApplication::processEvents();

    // A real-time game in which nobody can move goes on until somebody asks for the results: after
    // 3000 quiet ticks (two minutes of play) the benchmark asks, as a player would.
    int quiet = 0;
    std::int64_t last = -1;
    game.AfterTick = [&] {
        std::int64_t signature = 0;
        for (int p = 1; p <= PlayerCount; ++p) signature = signature * 1000 + s.Player(p).Stones;
        quiet = signature == last ? quiet + 1 : 0;
        last = signature;
        if (quiet > 3000) main.Button_QuitClick();
    };

    main.State->Rng.Seed(5);
    std::int64_t ticks = 0, games = 0, fullBoards = 0, stalled = 0;
    bool unfinished = false;
    for (auto _ : state) {
        quiet = 0;
        last = -1;
        game.Start();
        const int n = game.RunUntilIdle(200000);
        state.PauseTiming();
        if (n < 0) unfinished = true;
        ticks += n;
        ++games;
        if (s.TotalStones() == BoardSize * BoardSize) ++fullBoards;
        if (quiet > 3000) ++stalled;
        QCoreApplication::processEvents();   // what the event loop would have done meanwhile
        state.ResumeTiming();
    }
    game.AfterTick = nullptr;
    if (shown) main.hide();
    for (int seat = 1; seat <= PlayerCount; ++seat) game.SetSeat(seat, 0);
    if (ReportedErrors(state)) return;
    if (unfinished) {
        state.SkipWithError("a game never came back to the idle phase");
        return;
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["ticks/game"] = benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(games));
    state.counters["full_boards"] = benchmark::Counter(static_cast<double>(fullBoards) / static_cast<double>(games));
    state.counters["stalled"] = benchmark::Counter(static_cast<double>(stalled));
}
}  // namespace

void RegisterGameBenchmarks(const TBenchPlan& plan) {
    RegisterTwoWays("BM_PlaceStone35", BM_PlaceStone35, "incremental", 1, 0, 0.05 * plan.minTimeScale,
                    plan.repetitions);
    RegisterTwoWays("BM_WholeGame", BM_WholeGame, "shown", 0, 1, 0.3 * plan.minTimeScale, plan.GameRepetitions());
}

void ReleaseSharedGame() { Shared().reset(); }
