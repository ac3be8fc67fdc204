// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms on a local network of the test's own (network namespaces joined by a bridge): the real program
// hosts rooms on two machines and lists them from a third; a machine on another network hears none.
// Skipped with the reason where namespaces cannot be made.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "support/LocalNetwork.h"

namespace {
namespace fs = std::filesystem;

// A program running on a machine, read line by line; stopped as a person's signal would stop it.
struct TMachineRun {
    FILE* pipe = nullptr;
    pid_t pid = 0;
    std::string Line() {
        char buffer[512] = {};
        if (!pipe || !std::fgets(buffer, sizeof buffer, pipe)) return {};
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    void Stop() {
        if (pid > 0) ::kill(pid, SIGTERM);
        if (pipe) pclose(pipe);
        pipe = nullptr;
        pid = 0;
    }
};

class LocalNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("suzuboshi-lan-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        std::string why;
        if (!lan_.Make(why)) GTEST_SKIP() << "network namespaces cannot be made here (needs root, unshare and iproute2): " << why;
        // Three machines on one network, a fourth on another.
        ASSERT_TRUE(lan_.Network("lan", why) && lan_.Network("far", why)) << why;
        ASSERT_TRUE(lan_.Machine("a", "lan", "10.213.0.1/24", "10.213.0.255", why)) << why;
        ASSERT_TRUE(lan_.Machine("b", "lan", "10.213.0.2/24", "10.213.0.255", why)) << why;
        ASSERT_TRUE(lan_.Machine("c", "lan", "10.213.0.3/24", "10.213.0.255", why)) << why;
        ASSERT_TRUE(lan_.Machine("d", "far", "10.214.0.4/24", "10.214.0.255", why)) << why;
    }
    void TearDown() override {
        for (TMachineRun& r : runs_) r.Stop();
        fs::remove_all(root_);
    }

    // The program on machine `name`, windows offscreen, its files in a folder of its own.
    std::string Program(const std::string& name, const std::string& arguments) {
        const fs::path home = root_ / name;
        fs::create_directories(home);
        return lan_.OnText(name) + "env LANGUAGE=ja QT_QPA_PLATFORM=offscreen HOME='" + home.string() + "' XDG_DATA_HOME='" +
               home.string() + "/data' XDG_STATE_HOME='" + home.string() + "/state' XDG_RUNTIME_DIR='" +
               home.string() + "' " + SUZUBOSHI_PROGRAM + " " + arguments;
    }
    TMachineRun& Start(const std::string& name, const std::string& arguments) {
        TMachineRun run;
        // The shell tells its number, then becomes the program (ip netns exec runs it in its place).
        run.pipe = popen(("echo $$; exec " + Program(name, arguments) + " 2>/dev/null").c_str(), "r");
        run.pid = static_cast<pid_t>(std::stol("0" + run.Line()));
        runs_.push_back(run);
        return runs_.back();
    }
    // The rooms that machine `name` lists, and how the listing ended.
    std::string List(const std::string& name, int& status) {
        return TLocalNetwork::Sh(Program(name, "--list-rooms"), &status);
    }

    TLocalNetwork lan_;
    fs::path root_;
    std::list<TMachineRun> runs_;   // a run's place never moves: tests hold it
};

TEST_F(LocalNetwork, AMachineListsTheRoomsOnItsNetworkAndNoneBeyondIt) {
    TMachineRun& first = Start("a", "--host --code 1111");
    EXPECT_EQ(first.Line(), "suzuboshi: ポート 41412 で部屋を開きました。部屋番号は 1111 です");
    TMachineRun& second = Start("b", "--host --code 2222");
    EXPECT_EQ(second.Line(), "suzuboshi: ポート 41412 で部屋を開きました。部屋番号は 2222 です");
    TMachineRun& far = Start("d", "--host --code 3333");
    EXPECT_EQ(far.Line(), "suzuboshi: ポート 41412 で部屋を開きました。部屋番号は 3333 です");

    const std::string name = TLocalNetwork::Sh("hostname | tr -d '\\n'");
    int status = -1;
    std::string rooms = List("c", status);
    EXPECT_EQ(status, 0) << rooms;
    const std::string lineA = name + "（10.213.0.1:41412）: 空席 3（2, 3, 4）\n";
    const std::string lineB = name + "（10.213.0.2:41412）: 空席 3（2, 3, 4）\n";
    EXPECT_TRUE(rooms == lineA + lineB || rooms == lineB + lineA) << rooms;
    EXPECT_EQ(rooms.find("10.214."), std::string::npos) << "a room on another network is not listed";
    EXPECT_EQ(rooms.find("1111"), std::string::npos) << "a room never tells its code";

    // A room found is joined by the address listed; the list then shows the seat taken.
    TMachineRun& joiner = Start("c", "--join 10.213.0.1:41412 --code 1111");
    EXPECT_EQ(joiner.Line(), "suzuboshi: 10.213.0.1 のポート 41412 に接続しています");
    const std::string taken = name + "（10.213.0.1:41412）: 空席 2（3, 4）";
    for (int i = 0; i < 20 && rooms.find(taken) == std::string::npos; ++i) rooms = List("b", status);
    EXPECT_NE(rooms.find(taken), std::string::npos) << rooms;
    // Machine b hosts a room of its own: it lists it too, at its address on the network.
    EXPECT_NE(rooms.find(lineB), std::string::npos) << rooms;

    // The machine on the other network hears only its own room.
    rooms = List("d", status);
    EXPECT_EQ(rooms, name + "（10.214.0.4:41412）: 空席 3（2, 3, 4）\n");
    first.Stop();
    second.Stop();
    rooms = List("c", status);
    EXPECT_EQ(status, 1) << rooms;
    EXPECT_NE(rooms.find("ローカルネットワークで答えた部屋はありません（問い合わせ先: "), std::string::npos) << rooms;
    EXPECT_NE(rooms.find("10.213.0.255:41412"), std::string::npos) << rooms;
}
}  // namespace
