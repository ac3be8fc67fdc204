// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of a joiner's seats, kept across a restart of its program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "net/SeatKeys.h"

namespace {
namespace fs = std::filesystem;

TSeatKey KeyOf(std::uint8_t first) {
    TSeatKey key{};
    key[0] = first;
    key[15] = 0xee;
    return key;
}

class SeatKeys : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("suzuboshi-keys-" + std::to_string(::getpid())) / "state" / "suzuboshi";
        fs::remove_all(folder_.parent_path().parent_path());
    }
    void TearDown() override { fs::remove_all(folder_.parent_path().parent_path()); }
    fs::path folder_;
};

TEST(SeatKeysFolder, FollowsXdgStateHomeThenHome) {
    EXPECT_EQ(TSeatKeys::DefaultFolder("/s", "/h"), "/s/suzuboshi");
    EXPECT_EQ(TSeatKeys::DefaultFolder("relative", "/h"), "/h/.local/state/suzuboshi") << "a relative one is ignored";
    EXPECT_EQ(TSeatKeys::DefaultFolder(nullptr, "/h"), "/h/.local/state/suzuboshi");
    EXPECT_EQ(TSeatKeys::DefaultFolder(nullptr, nullptr), "");
}

// Kept for its room alone, replaced by the next key for that room, in a file only its user can read
// that names no address; the oldest rooms go beyond the bound.
TEST_F(SeatKeys, AKeyIsKeptForItsRoomInAPrivateFile) {
    const TSeatKeys keys(folder_.string());
    std::string error;
    EXPECT_EQ(keys.Find("192.0.2.7:41412 1234"), TSeatKey{}) << "nothing kept yet";
    ASSERT_TRUE(keys.Keep("192.0.2.7:41412 1234", KeyOf(1), error)) << error;
    ASSERT_TRUE(keys.Keep("192.0.2.7:41412 1235", KeyOf(2), error)) << error;
    EXPECT_EQ(TSeatKeys(folder_.string()).Find("192.0.2.7:41412 1234"), KeyOf(1)) << "read again after a restart";
    EXPECT_EQ(keys.Find("192.0.2.7:41412 1235"), KeyOf(2));
    EXPECT_EQ(keys.Find("192.0.2.8:41412 1234"), TSeatKey{}) << "another room";
    ASSERT_TRUE(keys.Keep("192.0.2.7:41412 1234", KeyOf(3), error));
    EXPECT_EQ(keys.Find("192.0.2.7:41412 1234"), KeyOf(3));

    const fs::path file = folder_ / TSeatKeys::FileName;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("192.0.2.7"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;

    for (int room = 0; room < 40; ++room)
        ASSERT_TRUE(keys.Keep("192.0.2.9:" + std::to_string(room) + " 1", KeyOf(static_cast<std::uint8_t>(room + 10)), error));
    EXPECT_EQ(keys.Find("192.0.2.7:41412 1234"), TSeatKey{}) << "the oldest went";
    EXPECT_EQ(keys.Find("192.0.2.9:7 1"), TSeatKey{});
    EXPECT_EQ(keys.Find("192.0.2.9:8 1"), KeyOf(18)) << "the newest 32 stay";
    EXPECT_EQ(keys.Find("192.0.2.9:39 1"), KeyOf(49));
    std::ifstream again(file);
    const std::string bounded((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(bounded.begin(), bounded.end(), '\n'), static_cast<long>(TSeatKeys::MaxRooms));
}

// A damaged or foreign file reads as no key for its bad lines, and the next key is still kept; a
// folder that cannot be made is a failure that names it.
TEST_F(SeatKeys, ADamagedFileOrAnUnwritableFolderIsNoKeyNeverAWrongOne) {
    const TSeatKeys keys(folder_.string());
    std::string error;
    ASSERT_TRUE(keys.Keep("room", KeyOf(5), error)) << error;
    {
        std::ofstream out(folder_ / TSeatKeys::FileName, std::ios::app);
        out << "not a line\n" << std::string(16, 'z') << " " << std::string(32, '1') << "\n"
            << std::string(4096, 'x') << "\n\n";
    }
    EXPECT_EQ(keys.Find("room"), KeyOf(5));
    ASSERT_TRUE(keys.Keep("another", KeyOf(6), error)) << error;
    EXPECT_EQ(keys.Find("room"), KeyOf(5));
    EXPECT_EQ(keys.Find("another"), KeyOf(6));

    const fs::path blocked = folder_.parent_path() / "file";
    { std::ofstream(blocked) << "a file where a folder would go"; }
    std::string why;
    EXPECT_FALSE(TSeatKeys((blocked / "suzuboshi").string()).Keep("room", KeyOf(7), why));
    EXPECT_NE(why.find((blocked / "suzuboshi").string()), std::string::npos) << why;
    EXPECT_FALSE(TSeatKeys("").Keep("room", KeyOf(7), why));
    EXPECT_EQ(TSeatKeys("").Find("room"), TSeatKey{});
}
}  // namespace
