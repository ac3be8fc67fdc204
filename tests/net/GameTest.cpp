// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games of the real game (windows offscreen) on two to four machines, each its own process on the
// loopback address, driven through the program's network link: computer seats, random person commands
// and truces; the same final state and the same recordings on all, and each machine's recordings
// played again by the program to the same line.
#include <gtest/gtest.h>

#include <tuple>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct TPeer {
    FILE* pipe = nullptr;
    fs::path folder;
    std::string Line() {
        char buffer[256] = {};
        if (!pipe || !std::fgets(buffer, sizeof buffer, pipe)) return {};
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    int Close() {
        const int status = pipe ? pclose(pipe) : -1;
        pipe = nullptr;
        return status;
    }
};

class NetGamesBase : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("suzuboshi-net-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A machine named `name`; `machine` names the one it runs on when that is another's (a machine whose
    // program starts again keeps its state folder, and with it the keys of its seats).
    TPeer Start(const std::string& name, const std::string& arguments, const std::string& machine = "") {
        TPeer peer;
        peer.folder = root_ / name;
        fs::create_directories(peer.folder);
        const fs::path state = root_ / ((machine.empty() ? name : machine) + "-state");
        const std::string command =
            "XDG_STATE_HOME='" + state.string() + "' " + std::string(SUZUBOSHI_NET_PEER) + " " + arguments;
        peer.pipe = popen(Replace(command, "RECDIR", peer.folder.string()).c_str(), "r");
        return peer;
    }
    static std::string Replace(std::string text, const std::string& what, const std::string& with) {
        text.replace(text.find(what), what.size(), with);
        return text;
    }
    // The program's own check of a recording: its one line.
    static std::string Verify(const fs::path& file) {
        FILE* p = popen((std::string(SUZUBOSHI_PROGRAM) + " --verify-replay '" + file.string() + "' 2>&1").c_str(), "r");
        char buffer[512] = {};
        std::string line = p && std::fgets(buffer, sizeof buffer, p) ? buffer : "";
        if (p) pclose(p);
        return line;
    }
    static fs::path Newest(const fs::path& folder) {
        fs::path newest;
        for (const auto& entry : fs::directory_iterator(folder))
            if (newest.empty() || entry.path().filename() > newest.filename()) newest = entry.path();
        return newest;
    }

    // "longest wait MS delay TICKS": through a link whose worst one-way delay is given, no tick may
    // wait longer than the input delay plus the worst path of an input, joiner to host to joiner.
    static void ExpectWaitWithinBound(const std::string& line, int worstOneWayMs) {
        unsigned long long waited = 0;
        int delay = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "longest wait %llu delay %d", &waited, &delay), 2) << line;
        if (worstOneWayMs == 0) return;   // on the bare loopback the waits are the machine's scheduling
        EXPECT_LE(waited, 40ull * static_cast<unsigned>(delay) + 2ull * static_cast<unsigned>(worstOneWayMs)) << line;
    }

    // A host and `joiners` joiners play `games` games; every machine must end alike.
    void PlayAndCompare(int joiners, int games, const std::string& link, int worstOneWayMs) {
        const std::string count = std::to_string(games);
        TPeer host = Start("host", "host 2468 " + std::to_string(joiners) + " " + count + " 11 RECDIR");
        const std::string port = host.Line();
        ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
        std::vector<TPeer> others;
        for (int i = 0; i < joiners; ++i)
            others.push_back(Start("join" + std::to_string(i), "join " + port.substr(5) + " 2468 " + count + " " +
                                                                    std::to_string(100 + i) + " RECDIR" + link));
        const std::string want = host.Line();
        const std::string hostWait = host.Line();
        EXPECT_EQ(host.Close(), 0);
        // "state HASH GAMES RECORDINGS DIGEST": every game recorded, on every machine the same bytes.
        std::istringstream fields(want);
        std::string word, hash;
        int played = 0, recorded = 0;
        fields >> word >> hash >> played >> recorded;
        ASSERT_EQ(word, "state") << want;
        EXPECT_EQ(played, games);
        EXPECT_EQ(recorded, games);
        const std::string line = Verify(Newest(host.folder));
        EXPECT_EQ(line.rfind("ok ", 0), 0u) << line;
        std::printf("host: %s\n", hostWait.c_str());
        ExpectWaitWithinBound(hostWait, worstOneWayMs);
        for (TPeer& peer : others) {
            EXPECT_EQ(peer.Line(), want);
            const std::string wait = peer.Line();
            std::printf("joiner: %s\n", wait.c_str());
            ExpectWaitWithinBound(wait, worstOneWayMs);
            EXPECT_EQ(peer.Close(), 0);
            EXPECT_EQ(Verify(Newest(peer.folder)), line) << "the recordings of the last game differ";
        }
    }

    fs::path root_;
};

struct TCase {
    const char* name;
    int joiners;
    int games;
    const char* link;   // empty: the plain loopback
    int worstOneWayMs;  // the link's delay at its longest, with a burst of loss on top where it has them
};

class NetGames : public NetGamesBase, public ::testing::WithParamInterface<TCase> {};

TEST_P(NetGames, EndInTheSameStateWithTheSameRecordingsOnEveryMachine) {
    PlayAndCompare(GetParam().joiners, GetParam().games, GetParam().link, GetParam().worstOneWayMs);
}

// A link that delays each datagram by 100 ± 30 ms each way (so that some overtake others) and loses 5 %;
// one of 50 ± 10 ms that loses everything for 150 ms now and then (2 % of the time, each way).
INSTANTIATE_TEST_SUITE_P(Machines, NetGames,
                         ::testing::Values(TCase{"TwoMachines", 1, 20, "", 0}, TCase{"ThreeMachines", 2, 20, "", 0},
                                           TCase{"FourMachines200Games", 3, 200, "", 0},
                                           TCase{"FourMachinesOnAPoorLink", 3, 3, " '100 30 5'", 130},
                                           TCase{"FourMachinesThroughBurstsOfLoss", 3, 3, " '50 10 2 150'", 60 + 150}),
                         [](const auto& info) { return std::string(info.param.name); });

class NetGamesFault : public NetGamesBase {};

// The host leaves with 争奪終了 in the middle of a game, on a link that delays and loses: every machine
// stops after the same tick (the exit goes to all as an input), and its recording of that game
// verifies to the host's line.
TEST_F(NetGamesFault, TheHostLeavingMidGameOnALossyLinkEndsEveryMachineAtOneTick) {
    TPeer host = Start("host", "host 1357 3 2 31 RECDIR exit");
    const std::string port = host.Line();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
    std::vector<TPeer> joiners;
    for (int i = 0; i < 3; ++i)
        joiners.push_back(Start("join" + std::to_string(i), "join " + port.substr(5) + " 1357 2 " + std::to_string(301 + i) +
                                                                " RECDIR '80 0 5'"));
    const std::string want = host.Line();
    EXPECT_EQ(want.rfind("state ", 0), 0u) << want;
    host.Line();
    EXPECT_EQ(host.Close(), 0);
    const std::string line = Verify(Newest(host.folder));
    EXPECT_EQ(line.rfind("ok ", 0), 0u) << line;
    for (TPeer& joiner : joiners) {
        EXPECT_EQ(joiner.Line(), want) << "the same state and the same recordings";
        joiner.Line();
        EXPECT_EQ(joiner.Close(), 0);
        EXPECT_EQ(Verify(Newest(joiner.folder)), line);
    }
}

TEST_F(NetGamesFault, AJoinerThatDiesIsPlayedByTheComputerThenComesBackAndCatchesUp) {
    TPeer host = Start("host", "host 1357 3 30 21 RECDIR");
    const std::string port = host.Line();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
    TPeer first = Start("join0", "join " + port.substr(5) + " 1357 30 201 RECDIR");
    TPeer dying = Start("join1", "join " + port.substr(5) + " 1357 30 202 RECDIR 'vanish 3'");
    TPeer last = Start("join2", "join " + port.substr(5) + " 1357 30 203 RECDIR");
    EXPECT_EQ(dying.Line(), "") << "it printed an end although it died in its third game";
    dying.Close();
    // Its machine starts again and joins with the same code: the host lets it in once it has dropped
    // the old one, it runs the history and plays on; everyone ends alike. The returning machine records
    // the games it played from its return, not the host's history: fewer games, the last one the same.
    TPeer back = Start("join1again", "join " + port.substr(5) + " 1357 30 204 RECDIR", "join1");
    const std::string want = host.Line();
    EXPECT_EQ(want.rfind("state ", 0), 0u) << want;
    host.Line();
    EXPECT_EQ(host.Close(), 0);
    for (TPeer* peer : {&first, &last}) {
        EXPECT_EQ(peer->Line(), want);
        peer->Line();
        EXPECT_EQ(peer->Close(), 0);
    }
    // "state HASH GAMES RECORDINGS DIGEST"
    auto fields = [](const std::string& line) {
        std::istringstream in(line);
        std::string word, hash;
        int games = 0, recorded = 0;
        in >> word >> hash >> games >> recorded;
        return std::make_tuple(word + " " + hash, games, recorded);
    };
    const auto [state, games, recorded] = fields(want);
    const auto [backState, backGames, backRecorded] = fields(back.Line());
    back.Line();
    EXPECT_EQ(back.Close(), 0);
    EXPECT_EQ(backState, state);
    EXPECT_EQ(backGames, games);
    EXPECT_GE(backRecorded, 1);
    EXPECT_LT(backRecorded, recorded) << "the games before its return are the host's history";
    EXPECT_EQ(Verify(Newest(back.folder)), Verify(Newest(host.folder)));
}
}  // namespace
