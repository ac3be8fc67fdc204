// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games of the real game (windows offscreen) on two to four machines, each its own process on the
// loopback address: computer seats and random person commands, the same final state on all.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {
struct TPeer {
    FILE* pipe = nullptr;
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

TPeer Start(const std::string& arguments) {
    return TPeer{popen((std::string(SUZUBOSHI_NET_PEER) + " " + arguments).c_str(), "r")};
}

class NetGames : public ::testing::TestWithParam<int> {};

TEST_P(NetGames, EndInTheSameStateOnEveryMachine) {
    const int joiners = GetParam();
    const std::string ticks = "2500";
    TPeer host = Start("host 2468 " + std::to_string(joiners) + " " + ticks + " 11");
    const std::string port = host.Line();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
    std::vector<TPeer> others;
    for (int i = 0; i < joiners; ++i)
        others.push_back(Start("join " + port.substr(5) + " 2468 " + ticks + " " + std::to_string(100 + i)));
    const std::string want = host.Line();
    EXPECT_EQ(host.Close(), 0);
    ASSERT_EQ(want.rfind("hash ", 0), 0u) << want;
    EXPECT_NE(want.substr(want.rfind(' ') + 1), "0") << "no game was played";
    for (TPeer& peer : others) {
        EXPECT_EQ(peer.Line(), want);
        EXPECT_EQ(peer.Close(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, NetGames, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return std::to_string(info.param + 1) + "Machines"; });
}  // namespace
