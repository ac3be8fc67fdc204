// SPDX-License-Identifier: GPL-3.0-or-later
// A machine that runs ahead of the confirmed ticks and goes back when another seat's real inputs
// differ from what it predicted: every confirmed tick ends in the state of the game run tick by tick
// with every seat's inputs (the lockstep's game), whatever the lag, the mode or the truces.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "net/Rollback.h"
#include "support/Boards.h"

namespace {
// Both games start as one: the same settings and deal, the opening run.
void Deal(TMatch& match, bool realTime) {
    match.Apply(TGameCommand::Mode(realTime));
    for (int seat = 1; seat <= 4; ++seat) match.Apply(TGameCommand::SeatChange(seat, seat == 4 ? 2 : 0));
    match.Apply(TGameCommand::Start(99));
    for (int i = 0; i < 17; ++i) match.Tick();
}

struct TLagCase {
    const char* name;
    bool realTime;
    std::uint32_t maxLag;      // ticks between a tick run here and its confirmation, drawn 0..maxLag
    std::uint32_t maxAhead;
    int seed;
};

class Rollback : public ::testing::TestWithParam<TLagCase> {};

TEST_P(Rollback, EveryConfirmedTickEndsAsTheLockstepGameDid) {
    const TLagCase& c = GetParam();
    std::mt19937 dice(static_cast<std::uint32_t>(c.seed));
    auto roll = [&dice](int n) { return static_cast<int>(dice() % static_cast<std::uint32_t>(n)); };
    constexpr int Own = 2;
    TMatch here, lockstep;
    Deal(here, c.realTime);
    Deal(lockstep, c.realTime);
    TRollback rollback(here, Own, c.maxAhead);

    // Every seat's actions of each tick, in the lockstep's order: the room's own seat changes first,
    // then seat by seat. Three people and a computer; now and then a truce and its end, a seat dropped.
    std::map<std::uint32_t, std::vector<TAction>> script;
    auto actionsOf = [&](std::uint32_t tick) -> std::vector<TAction>& {
        auto [at, fresh] = script.try_emplace(tick);
        if (!fresh) return at->second;
        std::vector<TAction>& actions = at->second;
        if (tick == 700) actions.push_back({TGameCommand::SeatChange(3, 2), 0});
        for (int seat = 1; seat <= 3; ++seat) {
            if (roll(3) == 0) actions.push_back({TGameCommand::SeatCommand(seat, roll(5)), seat});
            if (roll(200) == 0) actions.push_back({TGameCommand::Truce(true), seat});
            if (roll(60) == 0) actions.push_back({TGameCommand::Resume(), seat});
        }
        return actions;
    };
    auto ownOf = [](const std::vector<TAction>& actions) {
        std::vector<TAction> own;
        for (const TAction& a : actions)
            if (a.seat == Own) own.push_back(a);
        return own;
    };

    std::map<std::uint32_t, std::uint32_t> arrives;   // tick → the tick run here when it is confirmed
    // Whatever goes back with the match (a view's look) finds it as it was kept.
    std::map<std::uint32_t, std::uint64_t> kept;
    rollback.OnKept = [&](std::uint32_t tick) { kept[tick] = here.Hash(); };
    rollback.OnPutBack = [&](std::uint32_t tick) { ASSERT_EQ(here.Hash(), kept.at(tick)) << c.name << ": tick " << tick; };
    int reruns = 0;
    rollback.OnRerunBegins = [&](std::uint32_t from) {
        ++reruns;
        EXPECT_EQ(from, rollback.ConfirmedTick());
    };
    auto confirmDue = [&](std::uint32_t now, bool all) {
        while (rollback.ConfirmedTick() < rollback.PredictedTick()) {
            const std::uint32_t next = rollback.ConfirmedTick() + 1;
            if (!all && arrives[next] > now) break;
            const std::vector<TAction>& actions = actionsOf(next);
            rollback.Confirm({next, actions});
            RunNetworkTick(lockstep, actions);
            ASSERT_EQ(rollback.ConfirmedHash(), lockstep.Hash()) << c.name << ": tick " << next;
        }
    };
    std::set<std::uint32_t> acted;
    // This machine's next tick: its own keys act as they are typed, before the tick runs (and only once
    // if it must wait at the bound).
    auto runNext = [&]() {
        const std::uint32_t tick = rollback.PredictedTick() + 1;
        const std::vector<TAction> own = ownOf(actionsOf(tick));
        if (acted.insert(tick).second)
            for (const TAction& a : own) rollback.Act(a);
        return rollback.Predict(own);
    };
    for (std::uint32_t now = 1; now <= 1500; ++now) {
        arrives[rollback.PredictedTick() + 1] = now + static_cast<std::uint32_t>(roll(static_cast<int>(c.maxLag) + 1));
        if (!runNext()) {
            // Too far ahead: this machine waits for the confirmations to come.
            EXPECT_EQ(rollback.PredictedTick() - rollback.ConfirmedTick(), c.maxAhead);
            arrives[rollback.ConfirmedTick() + 1] = now;
        }
        confirmDue(now, false);
    }
    // The last confirmations come, and the ticks that waited at the bound run as they do.
    confirmDue(1500, true);
    while (rollback.PredictedTick() < 1500) {
        ASSERT_TRUE(runNext());
        confirmDue(1500, true);
    }
    EXPECT_EQ(here.Hash(), lockstep.Hash());
    EXPECT_EQ(here.State().Player(Own).Money, lockstep.State().Player(Own).Money);
    EXPECT_EQ(static_cast<int>(rollback.Corrections()), reruns);
    EXPECT_LE(rollback.DeepestRerun(), c.maxAhead);
    if (c.maxLag > 0) {
        EXPECT_GT(rollback.Corrections(), 100u) << "the other seats' keys were predicted wrong";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, Rollback,
    ::testing::Values(TLagCase{"confirmed at once", true, 0, 8, 1}, TLagCase{"a few ticks behind", true, 4, 8, 2},
                      TLagCase{"far behind, waiting at the bound", true, 20, 8, 3},
                      TLagCase{"turn by turn", false, 6, 12, 4}, TLagCase{"turn by turn far behind", false, 30, 40, 5}),
    [](const auto& info) {
        std::string name;
        for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// Seat 1 places at once and earns its income on its own screen; seat 3's placement two ticks earlier,
// confirmed afterwards, took the stone that capture needed: the capture and its income are undone.
TEST(Rollback, ACorrectionUndoesACaptureAndItsIncome) {
    TMatch here, lockstep;
    for (TMatch* m : {&here, &lockstep}) {
        Deal(*m, true);
        m->Apply(TGameCommand::SeatChange(4, 0));
        SetBoard(m->State(), Rows({{0, "4..........."}, {5, "...2221....."}, {6, "......3....."}, {11, "...........1"}}));
        m->Com().Replan(m->State(), m->State().Rng);
        m->State().Player(1).Cursor = {2, 5};
        m->State().Player(3).Cursor = {6, 4};
    }
    TRollback rollback(here, 1, 8);
    const TAction place1{TGameCommand::SeatCommand(1, cmdPlace), 1};
    const TAction place3{TGameCommand::SeatCommand(3, cmdPlace), 3};
    ASSERT_TRUE(rollback.Predict({}));
    ASSERT_TRUE(rollback.Predict({}));
    ASSERT_TRUE(rollback.Predict({place1}));
    ASSERT_TRUE(rollback.Predict({}));
    EXPECT_EQ(here.State().Player(1).Money, 4) << "three stones turned, seen at once";
    EXPECT_EQ(here.State().GetCell(3, 5), 1);

    const std::vector<std::vector<TAction>> real = {{}, {place3}, {place1}, {}};
    for (std::uint32_t t = 1; t <= 4; ++t) {
        rollback.Confirm({t, real[t - 1]});
        RunNetworkTick(lockstep, real[t - 1]);
        EXPECT_EQ(rollback.ConfirmedHash(), lockstep.Hash()) << "tick " << t;
    }
    EXPECT_EQ(rollback.Corrections(), 1u);
    EXPECT_EQ(rollback.DeepestRerun(), 3u);
    EXPECT_EQ(here.State().GetCell(6, 5), 3) << "seat 3 took the stone";
    EXPECT_EQ(here.State().GetCell(3, 5), 2) << "nothing turned for seat 1";
    EXPECT_EQ(here.State().Player(1).Money, 0);
    EXPECT_EQ(lockstep.State().Player(1).Money, 0);
    EXPECT_EQ(here.Hash(), lockstep.Hash());
}

TEST(Rollback, NoMoreThanTheBoundRunsAheadAndRightPredictionsRunNothingAgain) {
    TMatch here;
    Deal(here, true);
    TRollback rollback(here, 2, 5);
    bool reran = false;
    rollback.OnRerunBegins = [&reran](std::uint32_t) { reran = true; };
    const TAction step{TGameCommand::SeatCommand(2, cmdRight), 2};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(rollback.Predict({step}));
    const std::uint64_t before = here.Hash();
    EXPECT_FALSE(rollback.Predict({step})) << "the sixth tick ahead waits";
    EXPECT_EQ(here.Hash(), before);
    EXPECT_EQ(rollback.PredictedTick(), 5u);
    rollback.Confirm({1, {step}});
    EXPECT_TRUE(rollback.Predict({}));
    for (std::uint32_t t = 2; t <= 5; ++t) rollback.Confirm({t, {step}});
    rollback.Confirm({6, {}});
    EXPECT_FALSE(reran);
    EXPECT_EQ(rollback.Corrections(), 0u);
    // A confirmed tick not yet run here simply runs.
    rollback.Confirm({7, {step}});
    EXPECT_EQ(rollback.PredictedTick(), 7u);
    EXPECT_EQ(rollback.ConfirmedHash(), here.Hash());
    EXPECT_THROW(rollback.Confirm({9, {}}), std::logic_error);
}
// A key acts on this machine's game as it is typed, before its tick runs; the tick then runs it once. A
// batch that took only some of the keys runs as sent, the rest acting on the tick after it. Settling
// undoes everything run ahead of the confirmed ticks.
TEST(Rollback, OwnKeysActAtOnceAndSettlingGoesBackToTheConfirmedGame) {
    TMatch here, lockstep;
    Deal(here, true);
    Deal(lockstep, true);
    TRollback rollback(here, 2, 8);
    const TAction right{TGameCommand::SeatCommand(2, cmdRight), 2};
    const TAction down{TGameCommand::SeatCommand(2, cmdDown), 2};
    const TPoint from = here.State().Player(2).Cursor;

    rollback.Act(right);
    EXPECT_EQ(here.State().Player(2).Cursor.x, (from.x + 1) % BoardSize) << "the cursor moves before the tick";
    EXPECT_EQ(rollback.PredictedTick(), 0u);
    const std::uint64_t beforeTick = rollback.ConfirmedHash();
    ASSERT_TRUE(rollback.Predict({right}));
    EXPECT_EQ(here.State().Player(2).Cursor.x, (from.x + 1) % BoardSize) << "and does not move again with it";
    EXPECT_NE(rollback.ConfirmedHash(), here.Hash());
    EXPECT_NE(beforeTick, 0u);

    rollback.Act(right);
    rollback.Act(down);
    ASSERT_TRUE(rollback.Predict({right}));   // the batch took one key: the other acts on the next tick
    EXPECT_EQ(here.State().Player(2).Cursor.x, (from.x + 2) % BoardSize);
    EXPECT_EQ(here.State().Player(2).Cursor.y, (from.y + 1) % BoardSize);
    ASSERT_TRUE(rollback.Predict({down}));

    const std::vector<std::vector<TAction>> real = {{right}, {right}, {down}};
    for (std::uint32_t t = 1; t <= 3; ++t) {
        rollback.Confirm({t, real[t - 1]});
        RunNetworkTick(lockstep, real[t - 1]);
    }
    EXPECT_EQ(here.Hash(), lockstep.Hash());
    EXPECT_EQ(rollback.Corrections(), 0u);

    rollback.Act(right);
    ASSERT_TRUE(rollback.Predict({right}));
    rollback.Act(down);
    EXPECT_NE(here.Hash(), lockstep.Hash());
    rollback.Settle();
    EXPECT_EQ(here.Hash(), lockstep.Hash()) << "the ticks run ahead and the key acted are undone";
    EXPECT_EQ(rollback.PredictedTick(), 3u);
    rollback.Confirm({4, {}});   // the room's last tick, confirmed after the settling, runs as it came
    RunNetworkTick(lockstep, {});
    EXPECT_EQ(here.Hash(), lockstep.Hash());
}
}  // namespace
