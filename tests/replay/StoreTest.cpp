// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of recordings: where it is, complete files only, the newest hundred kept, failures told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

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
    TReplayStore store(root / "deep" / "replays");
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
    TReplayStore store(root);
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
    TReplayStore store(root / "file" / "replays");
    const std::string error = store.Save("a.szbreplay", {1});
    EXPECT_NE(error.find("を作れません"), std::string::npos) << error;
    EXPECT_EQ(TReplayStore(fs::path()).Save("a.szbreplay", {1}).rfind("記録のフォルダがありません", 0), 0u);
}

TEST_F(Folder, AFileThatCannotBeWrittenLeavesNothingUnderItsName) {
    fs::create_directories(root);
    // The temporary name is taken by a link (here to a device that is always full): the recording is
    // not written through it, and nothing appears under the recording's name.
    fs::create_symlink("/dev/full", root / ".b.szbreplay.part");
    TReplayStore store(root);
    const std::string error = store.Save("b.szbreplay", std::vector<std::uint8_t>(100, 1));
    EXPECT_NE(error.find((root / "b.szbreplay").string()), std::string::npos) << "names the recording: " << error;
    EXPECT_EQ(error.find(".part"), std::string::npos) << "not its hidden temporary file: " << error;
    EXPECT_FALSE(fs::exists(root / "b.szbreplay"));
}
// Files with given times of writing, as a folder holds them after earlier runs.
void Plant(const fs::path& folder, const std::string& name, std::time_t written) {
    fs::create_directories(folder);
    std::ofstream(folder / name) << "x";
    const timespec times[2] = {{written, 0}, {written, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0);
}

// The newest-hundred rule never removes the game just saved (a clock that ran ahead left later names
// and times), orders by the time of writing with a second game of one millisecond after the first,
// and removes no more than the store itself has saved.
TEST_F(Folder, TheGameJustSavedStaysAndOlderGamesGoOnlyOneForOne) {
    const std::time_t now = std::time(nullptr);
    // A hundred recordings from a clock a day ahead.
    for (int i = 0; i < 100; ++i) Plant(root, "2999-01-01_00-00-" + std::to_string(10 + i) + ".000.szbreplay", now + 86400);
    TReplayStore store(root);
    fs::path saved;
    ASSERT_EQ(store.Save("2026-12-16_10-00-00.000.szbreplay", {1}, &saved), "");
    EXPECT_TRUE(fs::exists(saved)) << "the game just saved is kept";
    EXPECT_EQ(store.List().size(), 101u);

    // A second game of the same millisecond sorts after the first where the file times are equal.
    TReplayStore fresh(root / "fresh");
    fs::path first;
    ASSERT_EQ(fresh.Save("2026-12-16_10-00-00.000.szbreplay", {1}, &first), "");
    ASSERT_EQ(fresh.Save("2026-12-16_10-00-00.000.szbreplay", {2}, &saved), "");
    EXPECT_EQ(saved.filename(), "2026-12-16_10-00-00.000-2.szbreplay");
    const timespec same[2] = {{now, 0}, {now, 0}};
    ::utimensat(AT_FDCWD, first.c_str(), same, 0);
    ::utimensat(AT_FDCWD, saved.c_str(), same, 0);
    const auto files = fresh.List();
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "2026-12-16_10-00-00.000.szbreplay");
    EXPECT_EQ(files[1].filename(), "2026-12-16_10-00-00.000-2.szbreplay");
}

TEST_F(Folder, AStoreRemovesNoMoreThanItSaved) {
    const std::time_t now = std::time(nullptr);
    // 150 recordings already there (another program's, or more than the rule keeps).
    for (int i = 0; i < 150; ++i) Plant(root, "old" + std::to_string(1000 + i) + ".szbreplay", now - 10000 + i);
    TReplayStore store(root);
    ASSERT_EQ(store.Save("new.szbreplay", {1}), "");
    const auto files = store.List();
    EXPECT_EQ(files.size(), 150u) << "one saved, one removed";
    EXPECT_FALSE(fs::exists(root / "old1000.szbreplay")) << "the oldest";
    EXPECT_TRUE(fs::exists(root / "old1001.szbreplay"));
    EXPECT_EQ(files.back().filename(), "new.szbreplay");
}
}  // namespace
