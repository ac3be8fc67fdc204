// SPDX-License-Identifier: GPL-3.0-or-later
// Machines on the loopback address over ENet: joining and its refusals, and four locksteps running the
// same actions tick for tick (as fast as the lockstep allows), a joiner leaving mid-game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include <enet/enet.h>

#include "LinkConditioner.h"
#include "Loopback.h"
#include "net/Transport.h"

namespace {
using Loopback::Code, Loopback::Version, Loopback::NowMs;

// Services every endpoint until `done` holds or the time runs out; true when done.
template <typename Done>
bool PollUntil(const std::vector<TNetEndpoint*>& all, Done done, std::uint64_t timeoutMs = 5000) {
    const std::uint64_t until = NowMs() + timeoutMs;
    while (NowMs() < until) {
        for (TNetEndpoint* e : all) e->Poll(0, NowMs());
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::unique_ptr<TNetEndpoint> HostRoom() {
    std::string error;
    auto host = TNetEndpoint::Host("127.0.0.1", 0, Code, Version, error);
    EXPECT_TRUE(host) << error;
    return host;
}

std::unique_ptr<TNetEndpoint> Knock(TNetEndpoint& host, std::uint16_t code = Code, const std::string& version = Version) {
    std::string error;
    auto joiner = TNetEndpoint::Join("127.0.0.1", host.Port(), code, version, error);
    EXPECT_TRUE(joiner) << error;
    return joiner;
}

struct TAddressCase {
    const char* text;
    bool ok;
    const char* host;
    std::uint16_t port;
};
class Addresses : public ::testing::TestWithParam<TAddressCase> {};
TEST_P(Addresses, AreReadAsHostAndPort) {
    std::string host, error;
    std::uint16_t port = 0;
    EXPECT_EQ(ParseAddress(GetParam().text, host, port, error), GetParam().ok) << error;
    if (GetParam().ok) {
        EXPECT_EQ(host, GetParam().host);
        EXPECT_EQ(port, GetParam().port);
    } else {
        EXPECT_FALSE(error.empty());
    }
}
INSTANTIATE_TEST_SUITE_P(Table, Addresses,
                         ::testing::Values(TAddressCase{"127.0.0.1", true, "127.0.0.1", Net::DefaultPort},
                                           TAddressCase{"localhost:5000", true, "localhost", 5000},
                                           TAddressCase{"host:0", false, "", 0}, TAddressCase{"host:65536", false, "", 0},
                                           TAddressCase{"host:12a", false, "", 0}, TAddressCase{":41412", false, "", 0},
                                           TAddressCase{"host:", false, "", 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(NetTransport, ThreeMachinesJoinAndOthersAreRefusedWithTheirReasons) {
    auto host = HostRoom();
    ASSERT_TRUE(host);
    ASSERT_NE(host->Port(), 0);
    auto wrongCode = Knock(*host, 1111);
    auto wrongVersion = Knock(*host, Code, "0.9");
    ASSERT_TRUE(PollUntil({host.get(), wrongCode.get(), wrongVersion.get()},
                          [&] { return !wrongCode->Failure().empty() && !wrongVersion->Failure().empty(); }));
    EXPECT_EQ(wrongCode->Failure(), "ホストに断られました: " + RefusalText(TRefusal::RoomCode));
    EXPECT_EQ(wrongVersion->Failure(), "ホストに断られました: " + RefusalText(TRefusal::ProgramVersion));
    EXPECT_EQ(wrongCode->Seat(), 0);

    std::vector<std::unique_ptr<TNetEndpoint>> joiners;
    for (int i = 0; i < 3; ++i) {
        joiners.push_back(Knock(*host));
        ASSERT_TRUE(PollUntil({host.get(), joiners.back().get()}, [&] { return joiners.back()->Seat() != 0; }));
        EXPECT_EQ(joiners.back()->Seat(), 2 + i);
    }
    EXPECT_EQ(host->Mask(), 0b1111);
    auto fifth = Knock(*host);
    std::vector<TNetEndpoint*> all = {host.get(), fifth.get(), wrongCode.get(), wrongVersion.get()};
    for (auto& j : joiners) all.push_back(j.get());
    ASSERT_TRUE(PollUntil(all, [&] { return !fifth->Failure().empty(); }));
    // A full room answers as a wrong code does: the answer never tells that the code was right.
    EXPECT_EQ(fifth->Failure(), "ホストに断られました: " + RefusalText(TRefusal::RoomCode));
    const auto notes = host->TakeNotes();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const std::string& n) { return n.find("を断りました: ") != std::string::npos; }), 3);
}

TEST(NetTransport, NobodyAnsweringIsAFailure) {
    // A port where no room is open: ENet gives up connecting, and the joiner says so.
    std::string error;
    auto host = HostRoom();
    const std::uint16_t port = host->Port();
    host.reset();
    auto joiner = TNetEndpoint::Join("127.0.0.1", port, Code, Version, error);
    ASSERT_TRUE(joiner) << error;
    ASSERT_TRUE(PollUntil({joiner.get()}, [&] { return !joiner->Failure().empty(); }, 15000));
    EXPECT_EQ(joiner->Failure(), "ホストから答えがありません");
    EXPECT_TRUE(joiner->NoAnswer());
}

// Four machines in one room, their locksteps stepped as fast as they allow with random inputs; the
// game stands in as a running hash of the actions.
class TRoom {
public:
    // Joiners on the loopback address, or each behind a link of `oneWayMs` each way.
    explicit TRoom(int joiners, unsigned oneWayMs = 0) {
        host = HostRoom();
        for (int i = 0; i < joiners; ++i) {
            if (oneWayMs == 0) {
                machines.push_back(Knock(*host));
            } else {
                links.push_back(std::make_unique<TLinkConditioner>(host->Port(), TLinkConditioner::TShape{oneWayMs, 0, 0, 1}));
                std::string error;
                machines.push_back(TNetEndpoint::Join("127.0.0.1", links.back()->Port(), Code, Version, error));
                EXPECT_TRUE(machines.back()) << error;
            }
            EXPECT_TRUE(PollUntil(All(), [&] { return machines.back()->Seat() != 0; }));
        }
        machines.insert(machines.begin(), std::move(host));
        machines.front()->Begin(NowMs());
        EXPECT_TRUE(PollUntil(All(), [&] {
            for (auto& m : machines)
                if (!m->Lockstep()) return false;
            return true;
        }));
        ran.resize(machines.size());
        state.resize(machines.size());
    }
    std::vector<TNetEndpoint*> All() {
        std::vector<TNetEndpoint*> all;
        if (host) all.push_back(host.get());
        for (auto& m : machines)
            if (m) all.push_back(m.get());
        return all;
    }
    // Runs until every living machine has run `ticks` ticks.
    bool Play(std::uint32_t ticks, std::uint64_t timeoutMs = 20000) {
        const std::uint64_t until = NowMs() + timeoutMs;
        while (NowMs() < until) {
            Round();
            bool done = true;
            for (std::size_t i = 0; i < machines.size(); ++i)
                if (machines[i] && ran[i].size() < ticks) done = false;
            if (done) return true;
        }
        return false;
    }
    // Runs for a while at about a round a millisecond.
    void PlayFor(std::uint64_t ms) {
        for (const std::uint64_t until = NowMs() + ms; NowMs() < until;) {
            Round();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::uint64_t CopiesSent() {
        std::uint64_t copies = 0;
        for (auto& m : machines)
            if (m) copies += m->Traffic().sentCopies;
        return copies;
    }
    // Each living machine polls, may queue an input, runs a tick if it can, and sends.
    void Round() {
        for (std::size_t i = 0; i < machines.size(); ++i) {
            if (!machines[i]) continue;
            TNetEndpoint& m = *machines[i];
            m.Poll(0, NowMs());
            if (i == busy || !m.Lockstep()) continue;   // a returning machine plays once caught up
            TLockstep& l = *m.Lockstep();
            if (random() % 3 == 0) {
                const int pick = static_cast<int>(random() % 10);
                if (l.Host() && pick == 0) l.Queue(TGameCommand::Start(random()));
                else l.Queue(TGameCommand::SeatCommand(1, static_cast<int>(random() % 5)));
            }
            if (auto tick = l.Step(NowMs())) {
                std::uint64_t& h = state[i];
                for (const TAction& a : tick->actions)
                    h = h * 1099511628211ULL ^ (static_cast<std::uint64_t>(a.command.kind) * 100 +
                                                static_cast<std::uint64_t>(a.command.seat) * 10 + a.command.value);
                l.Hashed(tick->tick, h);
                ran[i].push_back(*tick);
            }
            m.Flush();
        }
    }
    // A machine whose game is held up (a long frame): its connection is still serviced, but it runs no
    // tick and sends no input.
    std::size_t busy = SIZE_MAX;
    std::vector<std::unique_ptr<TLinkConditioner>> links;   // outlive the machines that speak through them
    std::unique_ptr<TNetEndpoint> host;
    std::vector<std::unique_ptr<TNetEndpoint>> machines;
    std::vector<std::vector<TLockstepTick>> ran;
    std::vector<std::uint64_t> state;
    std::mt19937_64 random{99};
};

TEST(NetTransport, FourMachinesRunTheSameTicksOverTheLoopback) {
    TRoom room(3);
    ASSERT_EQ(room.machines.size(), 4u);
    ASSERT_TRUE(room.Play(400));
    for (std::size_t i = 1; i < 4; ++i) {
        const std::vector<TLockstepTick> a(room.ran[0].begin(), room.ran[0].begin() + 400);
        const std::vector<TLockstepTick> b(room.ran[i].begin(), room.ran[i].begin() + 400);
        EXPECT_EQ(a, b) << "machine " << i;
        EXPECT_EQ(room.machines[i]->Lockstep()->DesyncTick(), 0u);
        EXPECT_EQ(room.machines[i]->Lockstep()->Delay(), 1);
    }
}

// Play begins with copies of inputs on a slow link, since losses take a while to count; a link that
// then shows itself clean stops them within a few seconds.
TEST(NetTransport, CopiesGoAlongAtFirstAndStopOnceTheLinkShowsItselfClean) {
    // ENet's clock is the wall clock's milliseconds on 32 bits: half the time past 2^31, as here.
    enet_time_set(0x80000000u + 12345);
    TRoom room(1, 30);
    ASSERT_TRUE(room.Play(20));
    EXPECT_GT(room.machines[0]->Traffic().sentCopies, 0u) << "the host's first relays";
    EXPECT_GT(room.machines[1]->Traffic().sentCopies, 0u) << "the joiner's first batches";
    bool stopped = false;
    for (int second = 0; second < 12 && !stopped; ++second) {
        const std::uint64_t before = room.CopiesSent();
        room.PlayFor(1000);
        stopped = room.CopiesSent() == before;
    }
    EXPECT_TRUE(stopped) << "copies went on over a clean link";
}

// On a fast link (the loopback) ENet's own resend comes within a tick: no copies go at all.
TEST(NetTransport, NoCopiesGoWhereResendsComeWithinATick) {
    TRoom room(2);
    ASSERT_TRUE(room.Play(100));
    EXPECT_EQ(room.CopiesSent(), 0u);
}

// While one machine's game is held up, the others send nothing either: they wait for its inputs.
// The held-up joiner, whose connection still answers, is dropped once its inputs have stopped for the
// silence limit; the machines that only waited stay in the room (the connections' own keep-alives
// keep them heard), and the round trip is known on every link without messages of the game's own.
TEST(NetTransport, AHeldUpJoinerIsDroppedAndMachinesThatOnlyWaitStay) {
    TRoom room(2);
    ASSERT_TRUE(room.Play(50));
    room.busy = 2;
    room.PlayFor(Net::SilenceMs + 1500);
    const std::size_t during = room.ran[1].size();
    room.busy = SIZE_MAX;
    room.PlayFor(300);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(room.machines[i]->Lockstep()->Mask(), 0b0011) << "machine " << i;
        EXPECT_GE(room.machines[i]->Lockstep()->RoundTripMs(), 1u) << "machine " << i;
        EXPECT_LE(room.machines[i]->Lockstep()->RoundTripMs(), 100u) << "machine " << i;
        EXPECT_EQ(room.machines[i]->Lockstep()->Delay(), 1) << "machine " << i;
    }
    EXPECT_TRUE(room.machines[2]->Lockstep()->Alone()) << "the held-up machine was dropped";
    EXPECT_GT(during, 60u + Net::MaxDelay + 5) << "the others played on after the silence limit";
    const std::size_t n = std::min(room.ran[0].size(), room.ran[1].size());
    EXPECT_TRUE(std::equal(room.ran[0].begin(), room.ran[0].begin() + static_cast<std::ptrdiff_t>(n), room.ran[1].begin()));
}

TEST(NetTransport, AJoinerLeavingIsDroppedAtOneTickAndTheOthersGoOn) {
    TRoom room(2);
    ASSERT_TRUE(room.Play(100));
    room.machines[2].reset();   // seat 3 ends its program: a bye, then the connection closes
    ASSERT_TRUE(room.Play(300));
    EXPECT_EQ(room.machines[0]->Lockstep()->Mask(), 0b0011);
    EXPECT_EQ(room.machines[1]->Lockstep()->Mask(), 0b0011);
    const std::size_t n = std::min(room.ran[0].size(), room.ran[1].size());
    const std::vector<TLockstepTick> a(room.ran[0].begin(), room.ran[0].begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<TLockstepTick> b(room.ran[1].begin(), room.ran[1].begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(a, b);
    int drops = 0;
    for (const auto& t : a)
        for (const TAction& act : t.actions)
            if (act.command == TGameCommand::SeatChange(3, Net::DroppedLevel)) ++drops;
    EXPECT_EQ(drops, 1);
}
// A machine that comes back takes its own seat back, whichever machine comes back first; a machine
// that never had a seat there, or presents the key of a seat still played, is refused.
TEST(NetTransport, AReturningMachineTakesItsOwnSeatAndNoOtherMachineTakesADroppedOne) {
    TRoom room(3);
    ASSERT_TRUE(room.Play(50));
    ASSERT_EQ(room.machines[2]->Seat(), 3);
    ASSERT_EQ(room.machines[3]->Seat(), 4);
    const TSeatKey third = room.machines[2]->SeatKey(), fourth = room.machines[3]->SeatKey();
    EXPECT_NE(third, TSeatKey{});
    EXPECT_NE(third, fourth);
    room.machines[2].reset();
    room.machines[3].reset();
    ASSERT_TRUE(room.Play(150));
    ASSERT_EQ(room.machines[0]->Mask(), 0b0011);

    const std::string refused = "ホストに断られました: " + RefusalText(TRefusal::RoomCode);
    const struct {
        const char* who;
        TSeatKey key;
        std::size_t slot;   // where a machine let in plays on
        int seat;           // 0: refused
    } knocks[] = {
        {"a machine that never played there", {}, 0, 0},
        {"a machine with a made-up key", {1, 2, 3}, 0, 0},
        {"seat 4's machine, back first", fourth, 3, 4},
        {"seat 4's key again, its seat played", fourth, 0, 0},
        {"seat 3's machine", third, 2, 3},
    };
    for (const auto& k : knocks) {
        SCOPED_TRACE(k.who);
        std::string error;
        auto machine = TNetEndpoint::Join("127.0.0.1", room.machines[0]->Port(), Code, Version, error);
        ASSERT_TRUE(machine) << error;
        machine->PresentSeatKey(k.key);
        auto all = room.All();
        all.push_back(machine.get());
        ASSERT_TRUE(PollUntil(all, [&] { return machine->Seat() != 0 || !machine->Failure().empty(); }));
        if (k.seat == 0) {
            EXPECT_EQ(machine->Failure(), refused);
            continue;
        }
        EXPECT_EQ(machine->Seat(), k.seat);
        EXPECT_EQ(machine->SeatKey(), k.key) << "its key still takes its seat back";
        // It catches up and plays on, before the next knocks.
        room.machines[k.slot] = std::move(machine);
        const std::size_t before = room.ran[k.slot].size();
        const std::uint64_t until = NowMs() + 10000;
        while (room.ran[k.slot].size() < before + 20 && NowMs() < until) room.Round();
        ASSERT_GE(room.ran[k.slot].size(), before + 20) << "it plays on";
    }
    EXPECT_EQ(room.machines[0]->Mask(), 0b1111);
}

// A bare ENet client, as a stranger's program would be: it connects and sends what it likes, never a
// hello unless told to.
struct TStranger {
    explicit TStranger(std::uint16_t port) {
        client = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        peer = enet_host_connect(client, &address, 2, 0);
    }
    ~TStranger() { enet_host_destroy(client); }
    // Services the connection; true once it is up.
    bool Service() {
        ENetEvent event;
        while (enet_host_service(client, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) gone = true;
        }
        return peer->state == ENET_PEER_STATE_CONNECTED;
    }
    void Send(const std::vector<std::uint8_t>& bytes) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
    }
    ENetHost* client;
    ENetPeer* peer;
    std::vector<std::uint8_t> received;   // the last message
    bool gone = false;
};

// Whether a note begins with `start` and goes on to say `then`.
bool Said(const std::vector<std::string>& notes, const std::string& start, const std::string& then = "") {
    return std::any_of(notes.begin(), notes.end(),
                       [&](const std::string& n) { return n.rfind(start, 0) == 0 && n.find(then, start.size()) != std::string::npos; });
}

// The host's note tells a machine that left (it said so) from one that stopped answering.
TEST(NetTransport, TheHostTellsAMachineThatLeftFromOneThatStoppedAnswering) {
    auto host = HostRoom();
    ASSERT_TRUE(host);
    auto leaving = Knock(*host);
    ASSERT_TRUE(PollUntil({host.get(), leaving.get()}, [&] { return leaving->Seat() != 0; }));
    auto link = std::make_unique<TLinkConditioner>(host->Port(), TLinkConditioner::TShape{1, 0, 0, 1});
    std::string error;
    auto stopping = TNetEndpoint::Join("127.0.0.1", link->Port(), Code, Version, error);
    ASSERT_TRUE(stopping) << error;
    ASSERT_TRUE(PollUntil({host.get(), leaving.get(), stopping.get()}, [&] { return stopping->Seat() != 0; }));
    ASSERT_EQ(leaving->Seat(), 2);
    ASSERT_EQ(stopping->Seat(), 3);
    host->TakeNotes();
    std::vector<std::string> notes;
    leaving.reset();   // its program ends: a bye
    link.reset();      // the other's network goes: nothing more arrives from it
    ASSERT_TRUE(PollUntil({host.get(), stopping.get()}, [&] {
        for (std::string& n : host->TakeNotes()) notes.push_back(std::move(n));
        return std::count_if(notes.begin(), notes.end(), [](const std::string& n) { return n.starts_with("席 "); }) == 2;
    }, 10000)) << "both noted";
    EXPECT_TRUE(Said(notes, "席 2 が出ました"));
    EXPECT_TRUE(Said(notes, "席 3: 接続が切れました（そのマシンが答えなくなりました）"));
}

// Connections that never say hello hold no slot for long: while a few hold theirs, a new one is turned
// away and told so; half-open ones give way first; and each is dropped a few seconds after it came. An
// honest machine then joins.
TEST(NetTransport, ConnectionsWithoutAHelloAreDroppedAndNeverHoldEverySlot) {
    auto host = HostRoom();
    ASSERT_TRUE(host);
    std::vector<std::string> notes;
    std::vector<std::unique_ptr<TStranger>> strangers, forged;
    auto serve = [&] {
        host->Poll(0, NowMs());
        for (auto& s : strangers) s->Service();
        for (std::string& n : host->TakeNotes()) notes.push_back(std::move(n));
    };
    // Eight that connect and say nothing, four that knock once and never answer again (the oldest of
    // those go first when too many knock at once).
    for (int i = 0; i < 8; ++i) {
        strangers.push_back(std::make_unique<TStranger>(host->Port()));
        ASSERT_TRUE(PollUntil({host.get()}, [&] { serve(); return strangers.back()->Service(); }));
    }
    for (int i = 0; i < 4; ++i) {
        forged.push_back(std::make_unique<TStranger>(host->Port()));
        enet_host_flush(forged.back()->client);
    }
    const std::uint64_t knocked = NowMs();
    auto early = Knock(*host);
    ASSERT_TRUE(PollUntil({host.get(), early.get()}, [&] { serve(); return !early->Failure().empty() || early->Seat() != 0; }));
    EXPECT_EQ(early->Failure(), "ホストに断られました: " + RefusalText(TRefusal::RoomFull)) << "told why it is turned away";
    EXPECT_TRUE(Said(notes, "127.0.0.1:", " のマシンを断りました: 一度に訪ねてくるマシンが多すぎます"));

    std::unique_ptr<TNetEndpoint> honest;
    ASSERT_TRUE(PollUntil(
        {host.get()},
        [&] {
            serve();
            if (!honest || !honest->Failure().empty()) honest = Knock(*host);
            honest->Poll(0, NowMs());
            return honest->Seat() != 0;
        },
        8000))
        << "an honest machine gets its seat";
    EXPECT_LT(NowMs() - knocked, 5000u) << "within seconds";
    EXPECT_TRUE(Said(notes, "127.0.0.1:", " のマシンを外しました")) << "the silent ones went";
    // The first silent one to go may already have made room; the others follow within moments.
    EXPECT_TRUE(PollUntil({host.get(), honest.get()}, [&] {
        serve();
        return std::all_of(strangers.begin(), strangers.end(), [](auto& s) { return !s->Service(); });
    }, 1000)) << "every silent one";
    EXPECT_EQ(honest->Seat(), 2);
}

// A machine coming back knocks again and again while the room has no seat for it yet: each knock is
// refused for want of a seat, never turned away as one of too many, however quickly they follow (its
// refused connections close at once, and closing ones give way to a new knock).
TEST(NetTransport, KnockingAgainAfterRefusalsIsNeverTurnedAwayByTheEarlierKnocks) {
    auto host = HostRoom();
    ASSERT_TRUE(host);
    host->Begin(NowMs());   // the games have begun with nobody to come back
    const std::string refused = "ホストに断られました: " + RefusalText(TRefusal::RoomCode);
    for (int knock = 0; knock < 3 * 8; ++knock) {
        auto joiner = Knock(*host);
        ASSERT_TRUE(PollUntil({host.get(), joiner.get()}, [&] { return !joiner->Failure().empty() || joiner->Seat() != 0; }));
        EXPECT_EQ(joiner->Failure(), refused) << "knock " << knock;
    }
}

// Guessing the room code: a few wrong codes are free, then every attempt from that address waits
// (the host's clock here is made up); a right code during the wait, or in a room with no seat, hears
// the same refusal as a wrong one.
TEST(NetTransport, GuessingTheRoomCodeIsSlowedDownAndNeverToldTheRightOne) {
    auto host = HostRoom();
    ASSERT_TRUE(host);
    std::uint64_t clock = 1'000'000;
    auto attempt = [&](std::uint16_t code) {
        auto joiner = Knock(*host, code);
        const std::uint64_t until = NowMs() + 5000;
        while (NowMs() < until && joiner->Failure().empty() && joiner->Seat() == 0) {
            host->Poll(0, clock);
            joiner->Poll(0, NowMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::string said = joiner->Seat() != 0 ? "seat" : joiner->Failure();
        return std::make_pair(said, std::move(joiner));
    };
    const std::string refused = "ホストに断られました: " + RefusalText(TRefusal::RoomCode);
    for (std::uint16_t code : {1, 2, 3}) EXPECT_EQ(attempt(code).first, refused);
    EXPECT_EQ(attempt(Code).first, refused) << "the right code, while this address waits";
    clock += 1500;
    auto [said, joiner] = attempt(Code);
    EXPECT_EQ(said, "seat") << "after the wait";

    // Every code from one address takes longer than any game.
    std::uint64_t waited = 0;
    for (std::uint32_t wrong = 1; wrong <= 10000; ++wrong) waited += TNetEndpoint::WaitAfterWrong(wrong);
    EXPECT_GT(waited, 24ull * 3600 * 1000) << "more than a day";
}

// ENet itself refuses packets longer than any message, before reassembling them (the sender, stuck,
// is dropped like any machine without a hello); a malformed message from a machine without a seat is
// noted by its address.
TEST(NetTransport, OversizePacketsNeverReachTheRoomAndStrangersAreNamedByAddress) {
    auto host = HostRoom();
    ASSERT_TRUE(host);
    TStranger big(host->Port()), small(host->Port());
    ASSERT_TRUE(PollUntil({host.get()}, [&] { return big.Service() && small.Service(); }));
    auto portOf = [](TStranger& s) {
        ENetAddress own{};
        enet_socket_get_address(s.client->socket, &own);
        return "127.0.0.1:" + std::to_string(own.port) + " のマシン";
    };
    std::vector<std::string> notes;
    big.Send(std::vector<std::uint8_t>(64 * 1024, 0x5a));
    small.Send(std::vector<std::uint8_t>(100, 0x5a));
    PollUntil({host.get()}, [&] {
        big.Service();
        small.Service();
        for (std::string& n : host->TakeNotes()) notes.push_back(std::move(n));
        return Said(notes, portOf(big) + "を外しました");
    });
    EXPECT_TRUE(Said(notes, portOf(small) + "が壊れたメッセージを送りました")) << "named by its address";
    EXPECT_FALSE(Said(notes, portOf(big) + "が壊れたメッセージを送りました")) << "the long packet never reached the room";
    EXPECT_TRUE(Said(notes, portOf(big) + "を外しました: ", "秒以内に挨拶がありません")) << "its sender went";
}
}  // namespace
