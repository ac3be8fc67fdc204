// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms on the local network: the answer's bytes read strictly, and a room on the loopback address
// that answers a query with its name and the seats a machine may take, as they change.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <enet/enet.h>

#include "net/Discovery.h"
#include "Loopback.h"
#include "net/Transport.h"

namespace {
using Loopback::Code, Loopback::Version, Loopback::NowMs;

TEST(RoomAnswers, ReadBackAsWrittenAndAnythingElseIsRefused) {
    const TRoomAnswer answers[] = {
        {Net::ProtocolVersion, "", 0b1110, false},
        {Net::ProtocolVersion, "鈴星鉱の部屋", 0b0100, false},
        {Net::ProtocolVersion, std::string(Net::MaxRoomNameBytes, 'x'), 0, true},
        {1, "old", 0b1000, true},
    };
    for (const TRoomAnswer& a : answers) {
        const auto bytes = EncodeRoomAnswer(a);
        EXPECT_LE(bytes.size(), Net::RoomQueryBytes) << "an answer never outgrows its query";
        TRoomAnswer read;
        ASSERT_TRUE(DecodeRoomAnswer(bytes.data(), bytes.size(), read)) << a.name;
        EXPECT_EQ(read, a);
    }
    const auto good = EncodeRoomAnswer({Net::ProtocolVersion, "pc", 0b0110, false});
    const struct {
        const char* what;
        std::size_t at;       // the byte changed (beyond the end: one appended)
        std::uint8_t value;
    } faults[] = {
        {"another magic", 3, 'N'},
        {"the host's own seat as free", 6, 0b0111},
        {"a seat beyond the fourth", 6, 0b10010},
        {"in play neither 0 nor 1", 7, 2},
        {"a name longer than its bytes", 8, 3},
        {"a name shorter than its bytes", 8, 1},
        {"a control character in the name", 10, '\n'},
        {"a broken UTF-8 character in the name", 9, 0xe9},
        {"a byte more than the name", 11, 'x'},
    };
    for (const auto& f : faults) {
        std::vector<std::uint8_t> bytes = good;
        if (f.at < bytes.size()) bytes[f.at] = f.value;
        else bytes.push_back(f.value);
        TRoomAnswer read;
        EXPECT_FALSE(DecodeRoomAnswer(bytes.data(), bytes.size(), read)) << f.what;
    }
    TRoomAnswer read;
    EXPECT_FALSE(DecodeRoomAnswer(good.data(), 8, read)) << "cut short";
    const auto query = EncodeRoomQuery();
    EXPECT_TRUE(IsRoomQuery(query.data(), query.size()));
    EXPECT_FALSE(IsRoomQuery(query.data(), query.size() - 1)) << "a short query is never answered";
    EXPECT_FALSE(DecodeRoomAnswer(query.data(), query.size(), read));
}

TEST(RoomAnswers, NamesKeepWholePrintableCharactersOnly) {
    std::string longName;
    for (int i = 0; i < 20; ++i) longName += "鈴";   // 60 bytes: 16 whole characters fit
    const struct {
        std::string text, name;
    } cases[] = {
        {"shimizu-pc", "shimizu-pc"},
        {"a\tb\nc\x7f" "d", "abcd"},
        {"\xc2\x85" "x", "x"},                 // a C1 control
        {"\xe9\x88" "ok", "ok"},               // a character cut short
        {"\xc0\xaf" "ok", "ok"},               // an overlong encoding
        {longName, std::string(longName, 0, 48)},
    };
    for (const auto& c : cases) EXPECT_EQ(RoomName(c.text), c.name) << c.text;
}

// Services a room and a finder until `done` holds or two seconds pass, asking again every 200 ms.
template <typename Done>
bool Listen(std::vector<TNetEndpoint*> machines, TRoomFinder& finder, Done done) {
    const std::uint64_t until = NowMs() + 2000;
    for (std::uint64_t nextAsk = 0; NowMs() < until;) {
        if (NowMs() >= nextAsk) {
            finder.Ask();
            nextAsk = NowMs() + 200;
        }
        for (TNetEndpoint* m : machines) m->Poll(0, NowMs());
        finder.Poll(1, NowMs());
        if (done()) return true;
    }
    return false;
}

TEST(RoomFinder, ARoomTellsItsNameAndTheSeatsAMachineMayTakeAsTheyChange) {
    std::string error;
    auto host = TNetEndpoint::Host("127.0.0.1", 0, Code, Version, error);
    ASSERT_TRUE(host) << error;
    host->SetRoomName("鈴星鉱\nの部屋");
    auto finder = TRoomFinder::Open(host->Port(), error);
    ASSERT_TRUE(finder) << error;
    auto heard = [&](std::uint8_t free, bool inPlay) {
        return Listen({host.get()}, *finder, [&] {
            const auto rooms = finder->Rooms();
            return rooms.size() == 1 && rooms[0].answer.free == free && rooms[0].answer.inPlay == inPlay;
        });
    };
    ASSERT_TRUE(heard(0b1110, false));
    const TRoomFound room = finder->Rooms()[0];
    EXPECT_EQ(room.Where(), "127.0.0.1:" + std::to_string(host->Port()));
    EXPECT_EQ(room.answer.name, "鈴星鉱の部屋");
    EXPECT_EQ(room.Describe(), "鈴星鉱の部屋（" + room.Where() + "）: 空席 3（2, 3, 4）");

    // Queries on the room's port leave its connections as they were: a machine joins as ever.
    auto joiner = TNetEndpoint::Join("127.0.0.1", host->Port(), Code, Version, error);
    ASSERT_TRUE(joiner) << error;
    ASSERT_TRUE(Listen({host.get(), joiner.get()}, *finder, [&] { return joiner->Seat() == 2; }));
    ASSERT_TRUE(heard(0b1100, false));
    EXPECT_EQ(finder->Rooms()[0].Describe(), "鈴星鉱の部屋（" + room.Where() + "）: 空席 2（3, 4）");

    host->Begin(NowMs());
    ASSERT_TRUE(heard(0, true)) << "once the games have begun, no seat is free to a new machine";
    EXPECT_EQ(finder->Rooms()[0].Describe(), "鈴星鉱の部屋（" + room.Where() + "）: 対戦中");
    // A dropped seat is listed as its own machine's to take back.
    joiner.reset();
    ASSERT_TRUE(Listen({host.get()}, *finder, [&] {
        if (TLockstep* l = host->Lockstep()) l->Step(NowMs());
        host->Flush();
        const auto rooms = finder->Rooms();
        return rooms.size() == 1 && rooms[0].answer.free == 0b0010;
    }));
    EXPECT_EQ(finder->Rooms()[0].Describe(),
              "鈴星鉱の部屋（" + room.Where() + "）: 対戦中。席 2 は、そこで遊んでいたマシンに空いています");
}

TEST(RoomFinder, AQueryOfAnotherSizeIsNeverAnsweredAndNothingAnswersWhereNoRoomIs) {
    std::string error;
    auto host = TNetEndpoint::Host("127.0.0.1", 0, Code, Version, error);
    ASSERT_TRUE(host) << error;
    const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ASSERT_NE(socket, ENET_SOCKET_NULL);
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = host->Port();
    std::vector<std::uint8_t> query = EncodeRoomQuery();
    query.resize(8);   // the query's head alone: an answer would be larger than what was sent
    ENetBuffer buffer{query.data(), query.size()};
    ASSERT_GT(enet_socket_send(socket, &to, &buffer, 1), 0);
    int received = 0;
    for (const std::uint64_t until = NowMs() + 300; NowMs() < until;) {
        host->Poll(1, NowMs());
        std::uint8_t data[128];
        ENetBuffer in{data, sizeof data};
        ENetAddress from{};
        received += enet_socket_receive(socket, &from, &in, 1) > 0;
    }
    enet_socket_destroy(socket);
    EXPECT_EQ(received, 0);

    // The finder asks a port where no room is: it hears nothing and says where it asked.
    const std::uint16_t empty = host->Port();
    host.reset();
    auto finder = TRoomFinder::Open(empty, error);
    ASSERT_TRUE(finder) << error;
    finder->Ask();
    finder->Poll(300, NowMs());
    EXPECT_TRUE(finder->Rooms().empty());
    const auto& asked = finder->AskedAt();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "127.0.0.1:" + std::to_string(empty)), asked.end());
}
}  // namespace
