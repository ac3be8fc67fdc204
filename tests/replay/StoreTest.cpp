// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of recordings: where it is, complete files only, the newest hundred kept, failures told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "replay/Store.h"

namespace fs = std::filesystem;

namespace {
class Folder : public ::testing::Test {
protected:
    Folder() {
        root = fs::temp_directory_path() / ("suzuboshi-store-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    ~Folder() override { fs::remove_all(root); }
    fs::path root;
};

TEST(ReplayFolder, FollowsTheDataHomeOrTheHome) {
    EXPECT_EQ(TReplayStore::DefaultFolder("/x/data", "/home/a"), fs::path("/x/data/suzuboshi/replays"));
    EXPECT_EQ(TReplayStore::DefaultFolder(nullptr, "/home/a"), fs::path("/home/a/.local/share/suzuboshi/replays"));
    EXPECT_EQ(TReplayStore::DefaultFolder("relative", "/home/a"), fs::path("/home/a/.local/share/suzuboshi/replays"));
    EXPECT_EQ(TReplayStore::DefaultFolder(nullptr, nullptr), fs::path());
}

TEST(ReplayFolder, NamesFollowTheStartTime) {
    const std::string early = TReplayStore::NameFor({1000, 5'000'000});
    const std::string late = TReplayStore::NameFor({1000, 6'000'000});
    EXPECT_LT(early, late);
    EXPECT_EQ(early.substr(early.size() - 10), ".szbreplay");
}

TEST_F(Folder, ARecordingLandsCompleteUnderItsNameWithNoTemporaryLeft) {
    const TReplayStore store(root / "deep" / "replays");
    ASSERT_EQ(store.Save("a.szbreplay", {1, 2, 3}), "");
    ASSERT_EQ(store.Save("a.szbreplay", {4}), "");   // the same start time again
    ASSERT_EQ(store.List().size(), 2u);
    EXPECT_EQ(fs::file_size(root / "deep" / "replays" / "a.szbreplay"), 3u);
    EXPECT_EQ(fs::file_size(root / "deep" / "replays" / "a-2.szbreplay"), 1u);
    size_t all = 0;
    for (const auto& entry : fs::directory_iterator(root / "deep" / "replays")) all += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(all, 2u);
}

TEST_F(Folder, KeepsTheNewestHundred) {
    const TReplayStore store(root);
    for (int i = 0; i < 103; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "g%03d.szbreplay", i);
        ASSERT_EQ(store.Save(name, {1}), "");
    }
    fs::create_directories(root);
    std::ofstream(root / "notes.txt") << "not a recording";
    const auto files = store.List();
    ASSERT_EQ(files.size(), 100u);
    EXPECT_EQ(files.front().filename(), "g003.szbreplay");
    EXPECT_TRUE(fs::exists(root / "notes.txt"));
}

TEST_F(Folder, AFolderThatCannotBeMadeIsToldAndNothingIsWritten) {
    fs::create_directories(root);
    std::ofstream(root / "file") << "in the way";
    const TReplayStore store(root / "file" / "replays");
    const std::string error = store.Save("a.szbreplay", {1});
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_EQ(TReplayStore(fs::path()).Save("a.szbreplay", {1}).substr(0, 9), "no folder");
}

TEST_F(Folder, AFileThatCannotBeWrittenLeavesNothingUnderItsName) {
    fs::create_directories(root);
    // The temporary name is taken by a link (here to a device that is always full): the recording is
    // not written through it, and nothing appears under the recording's name.
    fs::create_symlink("/dev/full", root / ".b.szbreplay.part");
    const TReplayStore store(root);
    const std::string error = store.Save("b.szbreplay", std::vector<std::uint8_t>(100, 1));
    EXPECT_NE(error, "");
    EXPECT_FALSE(fs::exists(root / "b.szbreplay"));
}
}  // namespace
