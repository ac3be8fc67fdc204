// SPDX-License-Identifier: GPL-3.0-or-later
// The lockstep of up to four machines on a simulated star network with a fake clock: the same actions
// before the same ticks everywhere, the input delay, silent machines dropped, hashes compared, bounds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "net/Lockstep.h"
#include "net/Rollback.h"

namespace {
// The inputs an outgoing message repeats as copies (none for any other).
std::vector<TInputs> CopiesIn(const TOutgoing& out) {
    const auto* copies = std::get_if<TCopies>(&out.message);
    return out.copy && copies ? copies->inputs : std::vector<TInputs>{};
}

// Machines joined through the host; every message goes through the wire's bytes and arrives after the
// link's one-way delay, in order.
class TSimulation {
public:
    TSimulation(std::uint8_t mask, std::uint32_t oneWayMs) : TSimulation(mask, {oneWayMs, oneWayMs, oneWayMs, oneWayMs, oneWayMs}) {}
    // Each joiner's own link to the host (by seat; the host's entry is not used).
    TSimulation(std::uint8_t mask, std::array<std::uint32_t, 5> oneWayMs) : mask_(mask), oneWayMs_(oneWayMs) {
        for (int s = 1; s <= 4; ++s)
            if (mask & (1u << (s - 1))) machines_[static_cast<size_t>(s)] = std::make_unique<TLockstep>(s, mask, 0);
    }
    TLockstep& At(int seat) { return *machines_[static_cast<size_t>(seat)]; }
    bool Alive(int seat) const { return machines_[static_cast<size_t>(seat)] && !dead_[static_cast<size_t>(seat)]; }
    void Kill(int seat) { dead_[static_cast<size_t>(seat)] = true; }
    // This seat's game is held up (a modal box): its connection lives on, but it runs no tick and sends
    // no input.
    void Hold(int seat, bool held = true) { held_[static_cast<size_t>(seat)] = held; }
    // This seat's hashes go wrong from this tick on.
    void Corrupt(int seat, std::uint32_t fromTick) { corruptFrom_[static_cast<size_t>(seat)] = fromTick; }
    // Each living machine queues a random input with this chance before each of its ticks.
    double inputChance = 0.3;
    std::array<std::vector<TLockstepTick>, 5> ran{};
    std::array<std::uint32_t, 5> longestWaitMs{};

    // Each machine keeps a beat of 40 ms (seat s at s × 3 ms into it); a tick that must wait runs as
    // soon as its inputs are in, and the ones after it follow at once until the machine is back on its
    // beat, as the program's loop does (after a wait of more than four ticks the beat starts again).
    void Run(std::uint64_t untilMs) {
        for (; now_ < untilMs; ++now_) {
            Deliver();
            for (int s = 1; s <= 4; ++s) {
                const auto i = static_cast<size_t>(s);
                if (!Alive(s)) continue;
                if (due_[i] == 0) due_[i] = static_cast<std::uint64_t>(s * 3);
                if (now_ < due_[i] && !runAhead) continue;
                TLockstep& m = At(s);
                Connections(s);
                if (held_[i]) continue;
                if (runAhead) {
                    RunAheadStep(s);
                    Route(s);
                    continue;
                }
                if (!queued_[i] && chance_(random_) < inputChance) m.Queue(RandomEntry(s));
                queued_[i] = true;
                auto tick = m.Step(now_);
                auto& lastRan = lastRan_[i];
                if (tick) {
                    if (lastRan) longestWaitMs[i] = std::max<std::uint32_t>(longestWaitMs[i], static_cast<std::uint32_t>(now_ - lastRan));
                    lastRan = now_;
                    Game(s, *tick);
                    ran[i].push_back(*tick);
                    due_[i] = now_ - due_[i] > 4 * Net::TickMs ? now_ + Net::TickMs : due_[i] + Net::TickMs;
                    queued_[i] = false;
                }
                Route(s);
            }
        }
    }

    // Running ahead (rollback): each machine runs a real match ahead of its confirmed ticks, its own
    // inputs at once and nobody else's, and goes back when a confirmed tick differs.
    bool runAhead = false;
    std::uint32_t aheadBound = 30;
    std::array<std::uint32_t, 5> ownCorrected{};   // confirmed ticks whose own actions differ from those run
    TRollback& Rollback(int seat) {
        const auto i = static_cast<size_t>(seat);
        if (!rollbacks_[i]) {
            At(seat).RunAhead();
            rollbacks_[i] = std::make_unique<TRollback>(matches_[i], seat, aheadBound);
        }
        return *rollbacks_[i];
    }

    // The actions of ticks 1..n of a seat, flattened with their ticks.
    std::vector<TLockstepTick> First(int seat, std::size_t n) const {
        const auto& r = ran[static_cast<size_t>(seat)];
        return {r.begin(), r.begin() + static_cast<std::ptrdiff_t>(std::min(n, r.size()))};
    }

private:
    TGameCommand RandomEntry(int seat) {
        const int pick = static_cast<int>(random_() % 20);
        if (seat == 1 && pick == 0) return TGameCommand::SeatChange(1 + static_cast<int>(random_() % 4), static_cast<int>(random_() % 4));
        if (seat == 1 && pick == 1) return TGameCommand::Start(random_());
        if (seat == 1 && pick == 4) return TGameCommand::Mode(random_() % 2 == 0);
        if (pick == 2) return TGameCommand::Truce(true);
        if (pick == 3) return TGameCommand::Resume();
        return TGameCommand::SeatCommand(seat, static_cast<int>(random_() % 5));
    }
    // The game stands in as a running hash of the actions it was given.
    void Game(int seat, const TLockstepTick& tick) {
        std::uint64_t& h = state_[static_cast<size_t>(seat)];
        for (const TAction& a : tick.actions)
            h = h * 1099511628211ULL ^ (static_cast<std::uint64_t>(a.command.kind) * 1000 +
                                                         static_cast<std::uint64_t>(a.command.seat) * 10 + a.command.value);
        h = h * 31 + tick.tick;
        const std::uint32_t from = corruptFrom_[static_cast<size_t>(seat)];
        At(seat).Hashed(tick.tick, from && tick.tick >= from ? h + 1 : h);
    }
    // A machine that runs ahead: every ms its confirmed ticks are taken in; on its beat it runs the next
    // tick with its own inputs, unless it is as far ahead as the bound lets it.
    void RunAheadStep(int s) {
        const auto i = static_cast<size_t>(s);
        TLockstep& m = At(s);
        TRollback& rollback = Rollback(s);
        if (now_ >= due_[i]) {
            if (!queued_[i] && chance_(random_) < inputChance) m.Queue(RandomEntry(s));
            queued_[i] = true;
            const std::uint32_t next = rollback.PredictedTick() + 1;
            if (rollback.PredictedTick() - rollback.ConfirmedTick() < aheadBound) {
                if (const auto own = m.SendThrough(next)) {
                    std::vector<TAction> actions;
                    for (const TGameCommand& c : *own) actions.push_back({c, s});
                    EXPECT_TRUE(rollback.Predict(actions));
                    predictedOwn_[i][next] = actions;
                    due_[i] += Net::TickMs;
                    queued_[i] = false;
                }
            }
        }
        while (auto tick = m.Step(now_)) {
            rollback.Confirm(*tick);
            std::vector<TAction> own;
            for (const TAction& a : tick->actions)
                if (a.seat == s) own.push_back(a);
            if (own != predictedOwn_[i][tick->tick]) ++ownCorrected[i];
            predictedOwn_[i].erase(tick->tick);
            ran[i].push_back(*tick);
            m.Hashed(tick->tick, rollback.ConfirmedHash());
        }
    }
    // What the connections below the messages give a machine: the round trip of the link, and the
    // other end heard while it lives (the transport's own keep-alives), to the host or from it.
    void Connections(int seat) {
        for (int p = 1; p <= 4; ++p) {
            if (p == seat || !Alive(p) || (seat != 1 && p != 1)) continue;
            At(seat).RoundTrip(p, 2 * oneWayMs_[static_cast<size_t>(seat == 1 ? p : seat)]);
            At(seat).Heard(p, now_);
        }
    }
    void Route(int from) {
        for (const TOutgoing& out : At(from).TakeOutbox()) {
            std::vector<int> to;
            if (from != 1) {
                to.push_back(1);
            } else if (out.toSeat != 0) {
                to.push_back(out.toSeat);
            } else {
                for (int s = 2; s <= 4; ++s)
                    if (machines_[static_cast<size_t>(s)] && s != out.exceptSeat) to.push_back(s);
            }
            for (int t : to)
                flight_.push_back({now_ + oneWayMs_[static_cast<size_t>(from == 1 ? t : from)], from, t, EncodeMessage(out.message), out.copy});
        }
    }
    void Deliver() {
        while (!flight_.empty() && flight_.front().at <= now_) {
            const TFlight f = flight_.front();
            flight_.erase(flight_.begin());
            if (!Alive(f.to) || !Alive(f.from)) continue;
            const TDecoded read = DecodeMessage(f.bytes.data(), f.bytes.size());
            ASSERT_TRUE(read.ok) << read.error;
            if (f.copy && std::holds_alternative<TCopies>(read.message)) {
                for (const TInputs& copy : std::get<TCopies>(read.message).inputs) At(f.to).ReceiveCopy(f.from, copy, now_);
            } else {
                At(f.to).Receive(f.from, read.message, now_);
            }
            Route(f.to);
        }
    }
    struct TFlight {
        std::uint64_t at;
        int from, to;
        std::vector<std::uint8_t> bytes;
        bool copy;
    };
    std::uint8_t mask_;
    std::array<std::uint32_t, 5> oneWayMs_;
    std::uint64_t now_ = 0;
    std::array<std::unique_ptr<TLockstep>, 5> machines_{};
    std::array<bool, 5> dead_{};
    std::array<bool, 5> held_{};
    std::array<std::uint32_t, 5> corruptFrom_{};
    std::array<std::uint64_t, 5> state_{};
    std::array<std::uint64_t, 5> lastRan_{};
    std::array<std::uint64_t, 5> due_{};     // when each machine's next tick is due
    std::array<bool, 5> queued_{};           // its input for that tick was drawn
    std::vector<TFlight> flight_;
    std::array<TMatch, 5> matches_;
    std::array<std::unique_ptr<TRollback>, 5> rollbacks_{};
    std::array<std::map<std::uint32_t, std::vector<TAction>>, 5> predictedOwn_{};
    std::mt19937_64 random_{12345};
    std::uniform_real_distribution<double> chance_{0.0, 1.0};
};

TEST(Lockstep, FourMachinesRunTheSameActionsBeforeTheSameTicks) {
    TSimulation sim(0b1111, 1);
    sim.Run(20'000);   // 500 ticks of time
    const auto& host = sim.ran[1];
    ASSERT_GE(host.size(), 480u);
    std::size_t actions = 0;
    for (const auto& t : host) actions += t.actions.size();
    EXPECT_GT(actions, 400u);
    for (int s = 2; s <= 4; ++s) {
        const std::size_t n = std::min(host.size(), sim.ran[static_cast<size_t>(s)].size());
        EXPECT_GE(n, 480u);
        EXPECT_EQ(sim.First(s, n), sim.First(1, n)) << "seat " << s;
        EXPECT_EQ(sim.At(s).DesyncTick(), 0u);
    }
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(sim.At(s).Delay(), 1) << "on a fast link the delay is one tick";
        EXPECT_LE(sim.At(s).Held(1) + sim.At(s).Held(2) + sim.At(s).Held(3) + sim.At(s).Held(4), 4u * (Net::MaxDelay + 2));
    }
}

TEST(Lockstep, InputsOfOneTickRunInSeatOrderAndTheirOwnOrder) {
    TLockstep host(1, 0b0101, 0);
    host.Queue(TGameCommand::SeatCommand(1, 1));
    host.Queue(TGameCommand::SeatCommand(4, 0));   // any keys of the host's machine play its seat
    ASSERT_FALSE(host.Step(0));   // seat 3's inputs for tick 1 are not in yet
    EXPECT_EQ(host.Waiting(), std::vector<int>{3});
    host.Receive(3, TInputs{3, 1, {TGameCommand::SeatCommand(3, 4), TGameCommand::Truce(true)}}, 1);
    const auto tick = host.Step(40);
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->tick, 1u);
    // Each action names the seat it came from (a truce's note says who paused).
    const std::vector<TAction> want = {{TGameCommand::SeatCommand(1, 1), 1},
                                       {TGameCommand::SeatCommand(1, 0), 1},
                                       {TGameCommand::SeatCommand(3, 4), 3},
                                       {TGameCommand::Truce(true), 3}};
    EXPECT_EQ(tick->actions, want);
}

// The host passes a tick's inputs on to a joiner once it holds every other seat's for that tick, all
// of them at once in one message, and none of the joiner's own.
TEST(Lockstep, TheHostSendsEachJoinerATicksInputsTogetherWhenTheOthersAreIn) {
    TLockstep host(1, 0b1111, 0);
    // Which seats' inputs for tick 1 went to each joiner, by its seat.
    auto sent = [&host] {
        std::map<int, std::vector<int>> to;
        for (const TOutgoing& out : host.TakeOutbox()) {
            if (out.copy) continue;
            EXPECT_FALSE(std::holds_alternative<TInputs>(out.message)) << "the host relays inputs, never one seat's alone";
            const auto* relay = std::get_if<TRelay>(&out.message);
            if (!relay) continue;
            EXPECT_NE(out.toSeat, 0) << "inputs go to one joiner at a time";
            EXPECT_FALSE(to.count(out.toSeat)) << "one message to each joiner";
            for (const TInputs& inputs : relay->inputs)
                if (inputs.tick == 1) to[out.toSeat].push_back(inputs.seat);
        }
        return to;
    };
    ASSERT_FALSE(host.Step(0));
    EXPECT_TRUE(sent().empty()) << "the host's own batch waits for the others'";
    host.Receive(2, TInputs{2, 1, {TGameCommand::SeatCommand(2, 1)}}, 1);
    EXPECT_TRUE(sent().empty());
    host.Receive(3, TInputs{3, 1, {}}, 2);
    EXPECT_EQ(sent(), (std::map<int, std::vector<int>>{{4, {1, 2, 3}}})) << "seat 4 has all it needs but its own";
    host.Receive(4, TInputs{4, 1, {}}, 3);
    EXPECT_EQ(sent(), (std::map<int, std::vector<int>>{{2, {1, 3, 4}}, {3, {1, 2, 4}}}));
    EXPECT_TRUE(host.Step(40));
    EXPECT_TRUE(sent().empty()) << "nothing twice";
}

// On a lossy link the next datagrams repeat each input unreliably: a lost datagram's inputs come with
// the next one. A copy counts in its seat's turn, held until then if it comes early; the reliable
// message that follows it is then passed over, and nothing breaks the order.
TEST(Lockstep, CopiesOfInputsStandInForALostDatagramAndCountOnce) {
    TLockstep host(1, 0b0011, 0), joiner(2, 0b0011, 0);
    ASSERT_FALSE(host.Step(0));
    ASSERT_FALSE(joiner.Step(0));   // the joiner's batches of ticks 1 and 2
    std::vector<TInputs> copies, reliable;
    for (const TOutgoing& out : joiner.TakeOutbox()) {
        if (const auto* inputs = std::get_if<TInputs>(&out.message); inputs && !out.copy) reliable.push_back(*inputs);
        for (const TInputs& copy : CopiesIn(out)) copies.push_back(copy);
    }
    ASSERT_EQ(reliable.size(), 2u);
    EXPECT_EQ(copies, reliable) << "the copies repeat the batches just sent";

    // The reliable datagram is lost; the copies come, one of them ahead of its turn and one twice.
    host.ReceiveCopy(2, copies[1], 10);
    EXPECT_EQ(host.LastInput(2), 0u) << "tick 2 before tick 1 waits for its turn";
    host.ReceiveCopy(2, copies[0], 11);
    EXPECT_EQ(host.LastInput(2), 2u) << "tick 2 was held until tick 1 came";
    host.ReceiveCopy(2, copies[0], 12);
    host.ReceiveCopy(2, copies[1], 13);
    EXPECT_EQ(host.LastInput(2), 2u);
    // The reliable channel delivers them later all the same.
    for (const TInputs& m : reliable) host.Receive(2, m, 30);
    EXPECT_EQ(host.Mask(), 0b0011) << "no breach of the order";
    EXPECT_TRUE(host.TakeNotes().empty());
    ASSERT_TRUE(host.Step(40));
    ASSERT_TRUE(host.Step(80));
    EXPECT_FALSE(host.Step(120)) << "tick 3 waits for the joiner: each batch counted once";

    // The host's copies to the joiner: the last two ticks it sent on (its own batches, up to tick 4).
    std::vector<std::uint32_t> copied;
    for (const TOutgoing& out : host.TakeOutbox())
        for (const TInputs& copy : CopiesIn(out)) {
            EXPECT_EQ(out.toSeat, 2);
            copied.push_back(copy.tick);
        }
    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(std::vector<std::uint32_t>(copied.end() - 2, copied.end()), (std::vector<std::uint32_t>{3, 4}));
}

// Each input is repeated in the next few datagrams, however many ticks go out together, and a machine
// that waits (and so sends nothing new) still repeats them once a tick: a burst's first datagram lost
// would otherwise leave its oldest ticks to the reliable channel's slow resend.
TEST(Lockstep, EveryInputIsCopiedInSeveralDatagramsThroughBurstsAndWaits) {
    TLockstep joiner(2, 0b0011, 0);
    std::map<std::uint32_t, std::uint32_t> copies;   // by tick
    auto step = [&](std::uint64_t now) {
        EXPECT_FALSE(joiner.Step(now)) << "no inputs come from the host";
        int sent = 0;
        for (const TOutgoing& out : joiner.TakeOutbox())
            for (const TInputs& copy : CopiesIn(out)) ++copies[copy.tick], ++sent;
        return sent;
    };
    EXPECT_EQ(step(0), 2) << "ticks 1 and 2, as sent";
    EXPECT_EQ(step(10), 0) << "not again within the tick";
    // A round trip of 200 ms lengthens the delay to 5 ticks: ticks 3 to 6 go out in one burst.
    joiner.RoundTrip(1, 200);
    EXPECT_EQ(step(200), 6);
    // Waiting, it repeats them once a tick, until each has gone out in as many datagrams as the others.
    std::uint64_t now = 200;
    while (step(now += Net::TickMs) > 0) ASSERT_LT(now, 2000u);
    EXPECT_EQ(now, 200 + Net::TickMs * Net::Copies) << "one datagram a tick";
    std::map<std::uint32_t, std::uint32_t> want;
    for (std::uint32_t tick = 1; tick <= 6; ++tick) want[tick] = Net::Copies;
    EXPECT_EQ(copies, want);
}

// A joiner that leaves is dropped at once, while its last inputs may still wait at the host for a
// slower seat's: they reach the others after the seat table and still count.
// A burst of loss can take an input's datagram and every copy of it: the machine that waits for it asks
// again after a tick's time (once a tick while the wait lasts, on a clean link too), and the other
// sends what it sent from that tick on, as copies.
TEST(Lockstep, AMachineThatWaitsATickAsksForTheInputsAgain) {
    TLockstep host(1, 0b0011, 0), joiner(2, 0b0011, 0);
    ASSERT_FALSE(joiner.Step(0));
    joiner.TakeOutbox();   // its inputs for ticks 1 and 2, and their copies: all lost
    EXPECT_FALSE(host.Step(0));
    EXPECT_FALSE(host.Step(30));
    auto asks = [](const std::vector<TOutgoing>& out) {
        std::vector<TOutgoing> wants;
        for (const TOutgoing& o : out)
            if (std::holds_alternative<TWant>(o.message)) wants.push_back(o);
        return wants;
    };
    EXPECT_TRUE(asks(host.TakeOutbox()).empty()) << "not before a tick's time";
    EXPECT_FALSE(host.Step(45));
    const auto wants = asks(host.TakeOutbox());
    ASSERT_EQ(wants.size(), 1u);
    EXPECT_EQ(wants[0].toSeat, 2);
    EXPECT_EQ(std::get<TWant>(wants[0].message), TWant{1});
    EXPECT_TRUE(wants[0].copy && wants[0].asked) << "unreliable, and on a clean link too";
    EXPECT_FALSE(host.Step(60));
    EXPECT_TRUE(asks(host.TakeOutbox()).empty()) << "once a tick";

    joiner.Receive(1, wants[0].message, 50);
    std::vector<TInputs> again;
    for (const TOutgoing& o : joiner.TakeOutbox())
        if (const auto* copies = std::get_if<TCopies>(&o.message); copies && o.asked)
            again.insert(again.end(), copies->inputs.begin(), copies->inputs.end());
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().tick, 1u);
    for (const TInputs& i : again) host.ReceiveCopy(2, i, 60);
    EXPECT_TRUE(host.Step(70)) << "tick 1 runs";
}

TEST(Lockstep, ALeavingJoinersLastInputsCountWhenTheyComeAfterTheSeatTable) {
    TLockstep host(1, 0b1111, 0), third(3, 0b1111, 0);
    auto toThird = [&](std::uint64_t now) {
        for (const TOutgoing& out : host.TakeOutbox())
            if (!out.copy && (out.toSeat == 3 || (out.toSeat == 0 && out.exceptSeat != 3))) third.Receive(1, out.message, now);
    };
    ASSERT_FALSE(host.Step(0));
    ASSERT_FALSE(third.Step(0));
    third.TakeOutbox();
    host.Receive(2, TInputs{2, 1, {TGameCommand::SeatCommand(2, 3)}}, 1);
    host.Receive(2, TBye{}, 2);
    toThird(2);   // the seat table: seat 2 is the computer's from tick 2
    host.Receive(4, TInputs{4, 1, {}}, 3);
    toThird(3);   // tick 1's inputs, seat 2's among them
    const auto tick = third.Step(40);
    ASSERT_TRUE(tick) << "seat 3 waits for nothing at tick 1";
    EXPECT_EQ(tick->actions, (std::vector<TAction>{{TGameCommand::SeatCommand(2, 3), 2}}));
}

TEST(Lockstep, ACommandEntersTheTickAfterTheDelay) {
    TLockstep alone(1, 0b0001, 0);
    ASSERT_TRUE(alone.Step(0));   // tick 1; the batches of ticks 1 and 2 are out
    alone.Queue(TGameCommand::SeatCommand(1, 2));
    const auto second = alone.Step(40);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->actions.empty()) << "tick 2 was sent before the command came";
    const auto third = alone.Step(80);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->actions, (std::vector<TAction>{{TGameCommand::SeatCommand(1, 2), 1}}));
}

// Four machines that run ahead of their confirmed ticks on a slow link: each runs its own inputs on
// the tick it gives them, those are the ticks every machine confirms them for, and the real games'
// hashes agree on every machine.
TEST(Lockstep, MachinesRunningAheadConfirmTheSameGameWithTheirOwnInputsWhereTheyRanThem) {
    TSimulation sim(0b1111, 60);
    sim.runAhead = true;
    sim.inputChance = 0.5;
    sim.Run(20'000);
    const auto& host = sim.ran[1];
    ASSERT_GE(host.size(), 400u);
    std::uint32_t corrections = 0;
    for (int s = 1; s <= 4; ++s) {
        const std::size_t n = std::min(host.size(), sim.ran[static_cast<size_t>(s)].size());
        EXPECT_GE(n, 400u) << "seat " << s;
        EXPECT_EQ(sim.First(s, n), sim.First(1, n)) << "seat " << s;
        EXPECT_EQ(sim.At(s).DesyncTick(), 0u) << "seat " << s;
        EXPECT_EQ(sim.ownCorrected[static_cast<size_t>(s)], 0u) << "seat " << s << "'s own inputs moved to another tick";
        corrections += sim.Rollback(s).Corrections();
        EXPECT_LE(sim.Rollback(s).DeepestRerun(), sim.aheadBound);
    }
    EXPECT_GT(corrections, 100u) << "the other seats' inputs came late and were run again";
}

TEST(Lockstep, AJoinerGivesNoHostsSettings) {
    TLockstep joiner(2, 0b0011, 0);
    for (const TGameCommand& c : {TGameCommand::Start(1), TGameCommand::Results(), TGameCommand::SeatChange(2, 1),
                                  TGameCommand::Mode(true), TGameCommand::Exit()})
        EXPECT_FALSE(joiner.Queue(c)) << static_cast<int>(c.kind);
    EXPECT_FALSE(joiner.Queue(TGameCommand::SeatCommand(2, 7))) << "a command outside its bounds";
    EXPECT_TRUE(joiner.Queue(TGameCommand::Resume()));
    EXPECT_TRUE(joiner.Queue(TGameCommand::Truce(true)));
}

struct TDelayCase {
    std::uint32_t oneWayMs;
    int delay;
};
class DelayFromRoundTrip : public ::testing::TestWithParam<TDelayCase> {};

TEST_P(DelayFromRoundTrip, FollowsTheMeasuredRoundTrip) {
    TSimulation sim(0b0011, GetParam().oneWayMs);
    sim.Run(10'000);
    EXPECT_EQ(sim.At(1).Delay(), GetParam().delay);
    EXPECT_EQ(sim.At(2).Delay(), GetParam().delay);
    const std::size_t n = std::min(sim.ran[1].size(), sim.ran[2].size());
    EXPECT_GT(n, 100u);
    EXPECT_EQ(sim.First(1, n), sim.First(2, n));
}

INSTANTIATE_TEST_SUITE_P(Table, DelayFromRoundTrip,
                         ::testing::Values(TDelayCase{1, 1}, TDelayCase{25, 2}, TDelayCase{60, 3}, TDelayCase{75, 4},
                                           TDelayCase{150, 8}, TDelayCase{300, Net::MaxDelay}),
                         [](const auto& info) { return "OneWay" + std::to_string(info.param.oneWayMs) + "ms"; });

// A joiner's inputs reach the other joiners through the host: its delay covers that path (the host
// says how long it is), so the room keeps 25 ticks a second on slow links and uneven ones alike.
struct TPaceCase {
    const char* name;
    std::array<std::uint32_t, 5> oneWayMs;   // each joiner's link to the host
    std::array<int, 5> delay;                // the delay each machine settles on
};
class RoomPace : public ::testing::TestWithParam<TPaceCase> {};

TEST_P(RoomPace, KeepsTwentyFiveTicksASecondWhereTheDelayAllows) {
    TSimulation sim(0b1111, GetParam().oneWayMs);
    sim.inputChance = 0.1;
    sim.Run(5'000);   // the delays settle
    std::array<std::size_t, 5> before{};
    for (int s = 1; s <= 4; ++s) before[static_cast<size_t>(s)] = sim.ran[static_cast<size_t>(s)].size();
    sim.Run(25'000);   // 20 s: 500 ticks
    for (int s = 1; s <= 4; ++s) {
        const std::size_t ran = sim.ran[static_cast<size_t>(s)].size() - before[static_cast<size_t>(s)];
        EXPECT_GE(ran, 495u) << "seat " << s << " ran " << ran / 20.0 << " ticks a second";
        EXPECT_EQ(sim.At(s).Delay(), GetParam().delay[static_cast<size_t>(s)]) << "seat " << s;
    }
    const std::size_t n = std::min({sim.ran[1].size(), sim.ran[2].size(), sim.ran[3].size(), sim.ran[4].size()});
    for (int s = 2; s <= 4; ++s) EXPECT_EQ(sim.First(s, n), sim.First(1, n)) << "seat " << s;
}

INSTANTIATE_TEST_SUITE_P(Table, RoomPace,
                         ::testing::Values(
                             // 300 ms from joiner to joiner: beyond the host's round trip to any one of them.
                             TPaceCase{"Slow", {0, 0, 150, 150, 150}, {0, 8, 8, 8, 8}},
                             // A joiner next to the host still waits for the far ones' inputs, and they for its.
                             TPaceCase{"Uneven", {0, 0, 10, 150, 150}, {0, 8, 5, 8, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lockstep, ASilentMachineIsDroppedAtTheSameTickEverywhere) {
    TSimulation sim(0b1011, 1);
    sim.Run(4'000);
    sim.Kill(4);
    sim.Run(6'000);
    EXPECT_FALSE(sim.At(1).Waiting().empty()) << "the others wait for the silent machine";
    sim.Run(12'000);
    for (int s : {1, 2}) {
        EXPECT_EQ(sim.At(s).Mask(), 0b0011) << "seat " << s;
        EXPECT_TRUE(sim.At(s).Waiting().empty());
        EXPECT_GE(sim.longestWaitMs[static_cast<size_t>(s)], Net::SilenceMs - 100);
        EXPECT_LT(sim.longestWaitMs[static_cast<size_t>(s)], Net::SilenceMs + 200);
    }
    const std::size_t n = std::min(sim.ran[1].size(), sim.ran[2].size());
    EXPECT_EQ(sim.First(1, n), sim.First(2, n));
    // The seat goes to the computer at level 2, once, on both.
    int drops = 0;
    for (const auto& t : sim.First(1, n))
        for (const TAction& a : t.actions)
            if (a.command == TGameCommand::SeatChange(4, Net::DroppedLevel)) ++drops;
    EXPECT_EQ(drops, 1);
    EXPECT_GT(sim.ran[1].size(), 200u) << "the game went on";
}

// A joiner whose connection lives on but whose inputs stop (its game held up, or a peer that only
// keeps its connection) is dropped after the silence limit, as a silent one is; a joiner that only
// waits for it stays.
TEST(Lockstep, AJoinerWhoseInputsStopIsDroppedWhateverElseItSends) {
    TSimulation sim(0b0111, 1);
    sim.Run(2'000);
    sim.Hold(3);
    sim.Run(9'000);
    for (int s : {1, 2}) {
        EXPECT_EQ(sim.At(s).Mask(), 0b0011) << "seat " << s;
        EXPECT_LT(sim.longestWaitMs[static_cast<size_t>(s)], Net::SilenceMs + 200) << "seat " << s;
    }
    const auto notes = sim.At(1).TakeNotes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "席 3: 3 秒間入力がありません"), notes.end());
    const std::size_t n = std::min(sim.ran[1].size(), sim.ran[2].size());
    EXPECT_EQ(sim.First(1, n), sim.First(2, n));
    EXPECT_GT(sim.ran[2].size(), 120u) << "the machine that only waited plays on";
}

TEST(Lockstep, TheJoinersGoOnAloneWhenTheHostFallsSilent) {
    TSimulation sim(0b0111, 1);
    sim.Run(2'000);
    sim.Kill(1);
    sim.Run(8'000);
    for (int s : {2, 3}) {
        EXPECT_TRUE(sim.At(s).Alone());
        EXPECT_TRUE(sim.At(s).Waiting().empty());
    }
}

TEST(Lockstep, DifferingHashesAreFoundAtTheirTick) {
    TSimulation sim(0b0111, 1);
    sim.Corrupt(3, 60);
    sim.Run(6'000);
    EXPECT_EQ(sim.At(1).DesyncTick(), 75u);
    EXPECT_EQ(sim.At(1).DesyncSeat(), 3);
    EXPECT_EQ(sim.At(2).DesyncTick(), 75u);
    EXPECT_EQ(sim.At(3).DesyncTick(), 75u);
}

TEST(Lockstep, AJoinerBreakingTheProtocolIsDroppedAndHoldsLittle) {
    TLockstep host(1, 0b0111, 0);
    for (std::uint32_t t = 1; t <= Net::MaxAhead + 1; ++t) host.Receive(2, TInputs{2, t, {TGameCommand::SeatCommand(2, 1)}}, 0);
    EXPECT_LE(host.Held(2), Net::MaxAhead + 1);
    host.Receive(2, TInputs{2, Net::MaxAhead + 2, {}}, 0);
    EXPECT_EQ(host.Mask(), 0b0101) << "inputs too far ahead drop their sender";
    EXPECT_LE(host.Held(2), Net::MaxAhead + 1);
    host.Receive(3, TInputs{3, 5, {}}, 0);
    EXPECT_EQ(host.Mask(), 0b0001) << "inputs out of order drop their sender";
    const auto notes = host.TakeNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "席 2: 66 ティックで先に進みすぎた入力");
    EXPECT_EQ(notes[1], "席 3: 5 ティックで順番の狂った入力");
    // Every machine learns of the drops from the tick they take effect.
    int tables = 0;
    for (const TOutgoing& out : host.TakeOutbox())
        if (std::holds_alternative<TRoster>(out.message)) ++tables;
    EXPECT_EQ(tables, 2);
}

TEST(Lockstep, AJoinerCannotSpeakForAnotherSeat) {
    TLockstep host(1, 0b0111, 0);
    host.Receive(2, TInputs{3, 1, {}}, 0);
    EXPECT_EQ(host.Mask(), 0b0101);
    EXPECT_EQ(host.TakeNotes(), std::vector<std::string>{"席 2: ほかの席の入力"});
    // Nor pass inputs on as the host does, even its own.
    host.Receive(3, TRelay{{TInputs{3, 1, {}}}}, 0);
    EXPECT_EQ(host.Mask(), 0b0001);
    EXPECT_EQ(host.TakeNotes(), std::vector<std::string>{"席 3: 参加者からの中継"});
}

// A message that belongs to the joining drops its sender once play has begun; the note gives its
// type as the wire numbers it.
TEST(Lockstep, AMessageOfTheJoiningInPlayIsNamedByItsWireType) {
    TLockstep host(1, 0b0011, 0);
    host.Receive(2, TCaughtUp{5, 0b0011}, 0);
    EXPECT_EQ(host.Mask(), 0b0001);
    EXPECT_EQ(host.TakeNotes(), std::vector<std::string>{"席 2: 対戦中に届いた参加の手続きのメッセージ（種類 11）"});
}

// A relay that breaks the order midway is refused from there: what came before it in the message
// counts, and the host is no longer followed.
TEST(Lockstep, AHostsRelayIsCheckedInputByInput) {
    TLockstep joiner(2, 0b0111, 0);
    joiner.Receive(1, TRelay{{TInputs{1, 1, {TGameCommand::SeatCommand(1, 0)}}, TInputs{3, 1, {}}, TInputs{1, 3, {}}}}, 0);
    EXPECT_TRUE(joiner.Alone());
    EXPECT_EQ(joiner.TakeNotes().front(), "ホスト: 3 ティックで順番の狂った入力");
    EXPECT_EQ(joiner.LastInput(1), 1u) << "tick 1 of seat 1 came before the fault";
    EXPECT_EQ(joiner.LastInput(3), 1u);
}

// What a lost connection is called, from the host's side and from a joiner's: the joiner's note names
// the host once ("the host: the connection to the host was lost" said it twice).
TEST(Lockstep, ALostConnectionIsNotedOnceByWhoWasLost) {
    TLockstep joiner(2, 0b0111, 0);
    joiner.Lost(1, "the connection to the host was lost");
    EXPECT_TRUE(joiner.Alone());
    EXPECT_EQ(joiner.TakeNotes().front(), "the connection to the host was lost");
    TLockstep host(1, 0b0111, 0);
    host.Lost(3, "the connection was lost");
    EXPECT_EQ(host.Mask(), 0b0011);
    EXPECT_EQ(host.TakeNotes(), std::vector<std::string>{"席 3: the connection was lost"});
}
}  // namespace
