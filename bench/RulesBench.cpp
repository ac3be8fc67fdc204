// SPDX-License-Identifier: GPL-3.0-or-later
// The rules alone, without windows: dealing a new game and the cell changes of the largest capture,
// each with the table kept up to date incrementally and with a full recomputation on every change.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "Bench.h"
#include "Boards.h"
#include "game/Random.h"
#include "match/Match.h"

namespace {
// True when every entry of the table equals a count made from the board right now.
bool TableIsFresh(const TSuzuboshi& s) {
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            for (int p = 1; p <= PlayerCount; ++p)
                if (s.Evaluation[x][y][p] != CountFlips(s, x, y, p)) return false;
    return true;
}

// Dealing a game: every cell emptied, the sixteen centre cells dealt, and any player dealt nothing
// given a cell. Each SetCell brings the table up to date.
void BM_NewGame(benchmark::State& state) {
    const bool incremental = state.range(0) != 0;
    TSuzuboshi game;
    game.IncrementalEvaluation = incremental;

    // Before timing: count the table updates of a deal and check the table a deal leaves behind.
    game.Rng.Seed(1);
    int changes = 0;
    game.OnCellChanged = [&](int, int) { ++changes; };
    int fewest = 1 << 30, total = 0;
    const int deals = 50;
    for (int i = 0; i < deals; ++i) {
        changes = 0;
        game.NewGame();
        if (!TableIsFresh(game)) {
            state.SkipWithError("the table after a deal differs from a full recomputation");
            return;
        }
        fewest = std::min(fewest, changes);
        total += changes;
    }
    game.OnCellChanged = nullptr;
    if (fewest < BoardSize * BoardSize + 16) {
        state.SkipWithError("a deal made fewer than 160 cell changes");
        return;
    }

    game.Rng.Seed(2);
    for (auto _ : state) {
        game.NewGame();
        benchmark::DoNotOptimize(game.Evaluation);
        benchmark::ClobberMemory();
    }
    state.counters["updates/deal"] = static_cast<double>(total) / deals;
    state.counters["min_updates"] = fewest;
}

// The cell changes of the largest capture: 35 stones turned along the eight rays, then the placed
// stone, 36 SetCell calls in all, as one placement makes them.
void BM_Capture36(benchmark::State& state) {
    const bool incremental = state.range(0) != 0;
    const auto rows = ThirtyFiveStoneRows();
    const TPoint at = ThirtyFiveStoneCell;
    TSuzuboshi game;
    LayBoard(game, rows);
    game.IncrementalEvaluation = incremental;

    // Puts back the cells that differ from the starting board, with the incremental update (which
    // leaves the same table as a full recomputation), so that the timed part starts from one state.
    auto restore = [&] {
        game.IncrementalEvaluation = true;
        for (int y = 0; y < BoardSize; ++y)
            for (int x = 0; x < BoardSize; ++x) {
                const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                const int owner = c == '.' ? 0 : c - '0';
                if (game.GetCell(x, y) != owner) game.SetCell(x, y, owner);
            }
        game.IncrementalEvaluation = incremental;
        game.FlipList().Clear();
    };

    // Before timing: the capture turns 35 stones with 36 cell changes and leaves a correct table.
    int changes = 0;
    game.OnCellChanged = [&](int, int) { ++changes; };
    const int expected = game.Evaluation[at.x][at.y][1];
    const int turned = FlipScan(game, at.x, at.y, 1, false);
    game.SetCell(at.x, at.y, 1);
    game.OnCellChanged = nullptr;
    if (expected != ThirtyFiveStoneTurned || turned != ThirtyFiveStoneTurned || changes != ThirtyFiveStoneTurned + 1 ||
        !TableIsFresh(game)) {
        state.SkipWithError("the 35-stone capture did not turn 35 stones with 36 cell changes");
        return;
    }

    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(FlipScan(game, at.x, at.y, 1, false));
        game.SetCell(at.x, at.y, 1);
        benchmark::DoNotOptimize(game.Evaluation);
        benchmark::ClobberMemory();
    }
    state.counters["set_cells"] = changes;
}
}  // namespace

void RegisterRulesBenchmarks(const TBenchPlan& plan) {
    RegisterTwoWays("BM_NewGame", BM_NewGame, "incremental", 1, 0, 0.1 * plan.minTimeScale, plan.repetitions);
    RegisterTwoWays("BM_Capture36", BM_Capture36, "incremental", 1, 0, 0.05 * plan.minTimeScale, plan.repetitions);
}

// A match in play, as a network game's rollback would keep it: the snapshot of one tick taken into a
// value made once, one put back, and one put back with the ticks since run again (arg: ticks).
namespace {
void MatchInPlay(TMatch& match) {
    for (int seat = 2; seat <= PlayerCount; ++seat) match.Apply(TGameCommand::SeatChange(seat, 3));
    match.Apply(TGameCommand::Start(5));
    for (int tick = 0; tick < 300; ++tick) match.Tick();
}

void BM_MatchSave(benchmark::State& state) {
    TMatch match;
    MatchInPlay(match);
    TMatchSnapshot snapshot;
    for (auto _ : state) {
        match.Save(snapshot);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(sizeof(TMatchSnapshot));
}
BENCHMARK(BM_MatchSave);

void BM_MatchRestoreAndRerun(benchmark::State& state) {
    const int ticks = static_cast<int>(state.range(0));
    TMatch match;
    MatchInPlay(match);
    const TMatchSnapshot snapshot = match.Snapshot();
    for (auto _ : state) {
        match.Restore(snapshot);
        for (int tick = 0; tick < ticks; ++tick) match.Tick();
        benchmark::DoNotOptimize(match.Hash());
    }
}
BENCHMARK(BM_MatchRestoreAndRerun)->Arg(0)->Arg(8)->Arg(30);
}  // namespace
