// SPDX-License-Identifier: GPL-3.0-or-later
// Games recorded on the command path and played again offscreen: every checkpoint and the end match.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <unistd.h>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <random>

#include "program/Recording.h"
#include "support/HeadlessGame.h"

namespace fs = std::filesystem;

namespace {
fs::path TestFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("suzuboshi-replays-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    return folder;
}

// One session of the program: games recorded into memory as they are saved.
struct TSession {
    explicit TSession(std::uint64_t seed, const fs::path& folder) : game(seed), recording(game.Main(), TReplayStore(folder)) {
        recording.OnSaved = [this](const std::string& path) {
            const TReadResult read = ReadReplayFile(path);
            if (read.ok)
                saved.push_back(read.replay);
            else
                unreadable.push_back(path + ": " + read.error);
            fs::remove(path);
        };
        recording.OnFailure = [this](const std::string& message) { failures.push_back(message); };
    }
    THeadlessGame game;
    TGameRecording recording;
    std::vector<TReplay> saved;
    std::vector<std::string> unreadable, failures;
};

TEST(Recording, AComputerGameIsSavedWhenItsResultsShowAndVerifies) {
    const fs::path folder = TestFolder("one");
    TReplay replay;
    std::string path;
    {
        THeadlessGame game(5);
        TGameRecording recording(game.Main(), TReplayStore(folder));
        recording.OnSaved = [&](const std::string& p) { path = p; };
        for (int seat = 1; seat <= 4; ++seat) game.SetSeat(seat, 3);
        game.Start();
        const int ticks = game.RunUntilIdle(20000);
        ASSERT_GT(ticks, 0);
        ASSERT_FALSE(path.empty()) << "saved once the result window shows";
        EXPECT_TRUE(FormResult->isVisible());
        const TReadResult read = ReadReplayFile(path);
        ASSERT_TRUE(read.ok) << read.error;
        replay = read.replay;
        EXPECT_EQ(replay.end.reason, TEndReason::Results);
        EXPECT_EQ(static_cast<int>(replay.end.tick), ticks);
        EXPECT_EQ(replay.header.seed, game.Main().GameSeed);
    }
    const TVerifyOutcome outcome = VerifyReplayFile(path);
    EXPECT_EQ(outcome.code, 0) << outcome.line;
    EXPECT_EQ(outcome.line.substr(0, 3 + std::to_string(replay.end.tick).size()), "ok " + std::to_string(replay.end.tick));
    fs::remove_all(folder);
}

TEST(Recording, ADifferenceIsNamedByItsFirstCheckpoint) {
    const fs::path folder = TestFolder("differs");
    TReplay replay;
    {
        TSession s(6, folder);
        for (int seat = 1; seat <= 4; ++seat) s.game.SetSeat(seat, 2);
        s.game.Start();
        ASSERT_GT(s.game.RunUntilIdle(20000), 0);
        ASSERT_EQ(s.saved.size(), 1u);
        replay = s.saved[0];
    }
    ASSERT_GE(replay.checkpoints.size(), 3u);
    replay.checkpoints[2].hash ^= 1;
    replay.checkpoints[3 % replay.checkpoints.size()].hash ^= 1;
    const TVerifyOutcome outcome = VerifyReplay(replay);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.line.rfind("200 ティックのチェックポイントで食い違います:", 0), 0u) << outcome.line;
    // Only a final figure differs: the line names it, not two equal hashes.
    replay.checkpoints[2].hash ^= 1;
    replay.checkpoints[3 % replay.checkpoints.size()].hash ^= 1;
    replay.end.seats[1].money += 1;
    const TVerifyOutcome figures = VerifyReplay(replay);
    EXPECT_EQ(figures.code, 1);
    const std::string want = "終わり（" + std::to_string(replay.end.tick) + " ティック）で食い違います: 席 2 の記録 " +
                             std::to_string(replay.end.seats[1].money) + "両、";
    EXPECT_EQ(figures.line.rfind(want, 0), 0u) << figures.line;
    fs::remove_all(folder);
}

// The peak of resident memory while `work` runs, in a child process of its own, in bytes beyond what
// the child had when it began.
std::int64_t PeakMemoryOf(const std::function<void()>& work) {
    int pipe[2];
    if (::pipe(pipe) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        auto kib = [](const char* field) {
            std::ifstream status("/proc/self/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
            return -1LL;
        };
        std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
        const long long before = kib("VmRSS:");
        work();
        const long long grown = (kib("VmHWM:") - before) * 1024;
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], &grown, sizeof grown);
        ::_exit(0);
    }
    ::close(pipe[1]);
    long long grown = -1;
    if (::read(pipe[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return grown;
}

// A hostile file is read in a bounded way: a file larger than a recording may be is refused by its
// size unread, and a damaged one at the limit costs little more than its own bytes.
TEST(Recording, HostileFilesAreReadWithinAFewTimesTheirSize) {
    const fs::path folder = TestFolder("hostile");
    fs::create_directories(folder);
    const fs::path huge = folder / "huge.szbreplay";
    { std::ofstream(huge) << "SZBREPLAY"; }
    fs::resize_file(huge, 1ull << 30);   // sparse: a gigabyte that takes no room
    const TReadResult read = ReadReplayFile(huge.string());
    EXPECT_EQ(read.error.rfind("記録にしては大きすぎます（1073741824 バイト", 0), 0u) << read.error;

    // 64 MiB of resumes, the densest command there is, behind a good header.
    TReplay sample;
    sample.header.programVersion = "1.0";
    sample.checkpoints.push_back({0, 1});
    std::vector<std::uint8_t> bytes = EncodeReplay(sample);
    const std::size_t plain = bytes.size();
    const std::size_t end = bytes.size() - 4 - (1 + 1 + 1 + 8 + 4 * 17);   // the end record and checksum
    std::vector<std::uint8_t> tail(bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end());
    bytes.resize(end);
    while (bytes.size() + tail.size() + 3 <= Replay::MaxFileBytes) bytes.insert(bytes.end(), {1, 0, 3});
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const std::uint32_t crc = Crc32(bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    const std::size_t size = bytes.size();
    auto write = [&](const char* name) {
        const fs::path path = folder / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    const fs::path valid = write("dense.szbreplay");
    bytes.back() ^= 0xff;
    const fs::path damaged = write("damaged.szbreplay");
    bytes = {};
    // Damaged, it costs little more than its bytes; whole, its 22 million commands are kept, a few
    // times the file's size.
    const struct {
        fs::path path;
        const char* error;
        std::size_t times;
    } cases[] = {{damaged, "壊れています: チェックサム", 2}, {valid, "", 4}};
    for (const auto& c : cases) {
        const std::int64_t peak = PeakMemoryOf([&] {
            const TReadResult r = ReadReplayFile(c.path.string());
            if (r.error.rfind(c.error, 0) != 0 || r.ok != r.error.empty()) std::_Exit(1);
            if (r.ok && r.replay.commands.size() != (size - plain) / 3) std::_Exit(1);
        });
        ASSERT_GT(peak, 0) << c.path << ": the child did not read it as expected";
        std::printf("%s: peak %lld MiB for a file of %zu MiB\n", c.path.filename().c_str(), static_cast<long long>(peak >> 20), size >> 20);
        EXPECT_LT(peak, static_cast<std::int64_t>(c.times * size))
            << c.path << ": peak " << peak / (1 << 20) << " MiB for a file of " << size / (1 << 20) << " MiB";
    }
    fs::remove_all(folder);
}

TEST(Recording, AMissingOrForeignFileIsRefusedByName) {
    const fs::path folder = TestFolder("bad");
    fs::create_directories(folder);
    const TVerifyOutcome missing = VerifyReplayFile((folder / "none.szbreplay").string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.line.find("none.szbreplay: 開けません"), std::string::npos) << missing.line;
    const TVerifyOutcome folderItself = VerifyReplayFile(folder.string());
    EXPECT_EQ(folderItself.code, 2);
    EXPECT_NE(folderItself.line.find("普通のファイルではありません"), std::string::npos) << folderItself.line;
    fs::remove_all(folder);
}

TEST(Recording, AFolderThatCannotBeWrittenIsToldOnceAndTheGameGoesOn) {
    const fs::path folder = TestFolder("blocked");
    fs::create_directories(folder.parent_path());
    { std::ofstream(folder) << "a file where the folder should be"; }
    TSession s(7, folder / "replays");
    for (int seat = 1; seat <= 4; ++seat) s.game.SetSeat(seat, 3);
    for (int game = 0; game < 2; ++game) {
        s.game.Start();
        EXPECT_EQ(s.failures.size(), 1u) << "told as the first game starts, not when it ends";
        ASSERT_GT(s.game.RunUntilIdle(20000), 0);
    }
    EXPECT_EQ(s.failures.size(), 1u);
    EXPECT_NE(s.failures[0].find("を作れません"), std::string::npos) << s.failures[0];
    EXPECT_TRUE(s.saved.empty());
    fs::remove(folder);
}

// Mixed sessions: any seats and levels, both modes, a person's random commands on all four seats, seat,
// level and mode changes and truces mid-game, and games ended by their results, by a new start or by
// 結果清算. Every recording must replay to the same checkpoints and end.
TEST(Recording, ManyMixedGamesReplayExactly) {
    // Some 15 s in an optimised build and 45 s under the sanitizers: short games keep it so.
    constexpr int Wanted = 1000;
    const fs::path folder = TestFolder("many");
    std::mt19937_64 dice(20261215);
    auto roll = [&](int n) { return static_cast<int>(dice() % static_cast<std::uint64_t>(n)); };
    int recorded = 0, verified = 0, byResults = 0, byStart = 0, turnGames = 0;
    std::vector<std::string> faults;
    for (int session = 0; recorded < Wanted; ++session) {
        std::vector<TReplay> games;
        {
            TSession s(static_cast<std::uint64_t>(session) + 1, folder);
            TFormMain& main = s.game.Main();
            for (int seat = 1; seat <= 4; ++seat) s.game.SetSeat(seat, roll(4));
            s.game.SetRealTime(roll(2) == 0);
            const int gamesHere = 1 + roll(3);
            for (int g = 0; g < gamesHere; ++g) {
                s.game.Start();
                // Short games: a few hundred ticks, then the results are asked for or a new start
                // abandons the game; a full board or a blocked turn game ends earlier by itself.
                const int length = 20 + roll(400);
                for (int t = 0; t < length && !s.game.InPhase(TPhase::Idle); ++t) {
                    const int r = roll(100);
                    if (r < 30) main.SeatCommand(1 + roll(4), roll(5));
                    else if (r < 31) s.game.SetSeat(1 + roll(4), roll(4));
                    else if (r < 32) s.game.SetRealTime(roll(2) == 0);
                    else if (r < 33) {
                        main.FormDeactivate();   // a truce: the ticks stop until a resume or a key
                        s.game.Tick();
                        if (roll(2)) main.ResumeGame();
                        else main.SeatCommand(1 + roll(4), roll(5));
                    }
                    s.game.Tick();
                }
                if (!s.game.InPhase(TPhase::Idle) && roll(2) == 0) {
                    main.Button_QuitClick();
                    s.game.RunUntilIdle(100);
                }
            }
            if (!s.game.InPhase(TPhase::Idle)) main.Button_ExitClick();
            faults.insert(faults.end(), s.unreadable.begin(), s.unreadable.end());
            faults.insert(faults.end(), s.failures.begin(), s.failures.end());
            games = s.saved;
        }
        for (const TReplay& replay : games) {
            ++recorded;
            byResults += replay.end.reason == TEndReason::Results;
            byStart += replay.end.reason == TEndReason::NewStart;
            turnGames += !replay.header.realTime;
            const TVerifyOutcome outcome = VerifyReplay(replay);
            if (outcome.code == 0)
                ++verified;
            else if (faults.size() < 5)
                faults.push_back("session " + std::to_string(session) + ": " + outcome.line);
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(verified, recorded);
    // The mix did happen.
    EXPECT_GT(byResults, recorded / 10);
    EXPECT_GT(byStart, recorded / 10);
    EXPECT_GT(turnGames, recorded / 10);
    fs::remove_all(folder);
}
}  // namespace

namespace {
// The program's command line, in English: its exit code and what it printed (both streams).
std::pair<int, std::string> RunProgram(const std::string& arguments, const std::string& settings = "") {
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANGUAGE=en " + settings + " " SUZUBOSHI_BINARY " " + arguments +
        " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot run the program"};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(VerifyCommand, PrintsOneLineAndTellsByItsExitCode) {
    const fs::path folder = TestFolder("command");
    std::string path;
    TReplay replay;
    {
        THeadlessGame game(12);
        TGameRecording recording(game.Main(), TReplayStore(folder));
        recording.OnSaved = [&](const std::string& p) { path = p; };
        for (int seat = 1; seat <= 4; ++seat) game.SetSeat(seat, 1 + seat % 3);
        game.SetRealTime(false);
        game.Start();
        ASSERT_GT(game.RunUntilIdle(50000), 0);
        replay = ReadReplayFile(path).replay;
    }
    const auto [ok, okLine] = RunProgram("--verify-replay " + path);
    EXPECT_EQ(ok, 0) << okLine;
    std::string scores;
    for (const TFinalSeat& s : replay.end.seats) scores += " " + std::to_string(s.money * s.stones * s.stones);
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(replay.end.hash));
    EXPECT_EQ(okLine, "ok " + std::to_string(replay.end.tick) + " " + hash + scores + "\n");

    TReplay changed = replay;
    changed.checkpoints[1].hash += 1;
    const std::string changedPath = (folder / "changed.szbreplay").string();
    {
        const auto bytes = EncodeReplay(changed);
        std::ofstream(changedPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    }
    const auto [differs, differsLine] = RunProgram("--verify-replay " + changedPath);
    EXPECT_EQ(differs, 1);
    EXPECT_EQ(differsLine.rfind(changedPath + ": differs at the checkpoint of tick 100:", 0), 0u) << differsLine;

    const auto [missing, missingLine] = RunProgram("--verify-replay " + (folder / "gone.szbreplay").string());
    EXPECT_EQ(missing, 2);
    EXPECT_NE(missingLine.find("gone.szbreplay: cannot open"), std::string::npos) << missingLine;
    const auto [bad, badLine] = RunProgram("--verify-replay " SUZUBOSHI_BINARY);
    EXPECT_EQ(bad, 2);
    EXPECT_NE(badLine.find("not a suzuboshi recording"), std::string::npos) << badLine;
    fs::remove_all(folder);
}
}  // namespace

// Recordings made by version 1.0 of the program, kept with the lines it printed for them: every later
// version verifies them to the same lines, each alone and all in one run (there every line is led by
// its file's name as given, and the exit code is the worst).
TEST(VerifyCommand, RecordingsOfVersion1_0VerifyToTheLinesItPrinted) {
    const fs::path folder = SUZUBOSHI_OLD_RECORDINGS;
    std::ifstream stored(folder / "lines.txt");
    std::vector<std::string> files, outcomes;   // "NAME: OUTCOME" a line
    for (std::string l; std::getline(stored, l);) {
        const std::size_t colon = l.find(": ");
        ASSERT_NE(colon, std::string::npos) << l;
        files.push_back((folder / l.substr(0, colon)).string());
        outcomes.push_back(l.substr(colon + 2));
    }
    ASSERT_GE(files.size(), 7u);
    std::string all, expected;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto [code, line] = RunProgram("--verify-replay " + files[i]);
        EXPECT_EQ(code, 0) << line;
        EXPECT_EQ(line, outcomes[i] + "\n") << files[i];
        all += " " + files[i];
        expected += files[i] + ": " + outcomes[i] + "\n";
    }
    // No window toolkit starts for it: a window platform that does not exist is never asked for.
    const auto [code, output] = RunProgram("--verify-replay" + all, "QT_QPA_PLATFORM=none-such");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, expected);

    // One that cannot be read, among them: its line in its place, and the worst code.
    const std::string gone = (folder / "gone.szbreplay").string();
    const auto [worst, mixed] = RunProgram("--verify-replay " + files[0] + " " + gone + " " + files[1]);
    EXPECT_EQ(worst, 2);
    EXPECT_EQ(mixed, files[0] + ": " + outcomes[0] + "\n" + gone + ": cannot open: No such file or directory\n" + files[1] +
                         ": " + outcomes[1] + "\n");
}

#include "program/Playback.h"

namespace {
// A recording played in the windows (offscreen here): the clock's ticks, faster with →, to the same end.
TEST(Playback, PlaysTheRecordedGameToItsResultWindowAtTheChosenSpeed) {
    const fs::path folder = TestFolder("playback");
    TReplay replay;
    {
        TSession s(14, folder);
        s.game.SetSeat(1, 2);
        s.game.SetSeat(3, 3);
        s.game.Start();
        for (int t = 0; t < 300; ++t) {
            if (t % 7 == 0) s.game.Main().SeatCommand(2 + (t / 7) % 2 * 2, t % 5);
            s.game.Tick();
        }
        s.game.Main().Button_QuitClick();
        ASSERT_GT(s.game.RunUntilIdle(100), 0);
        ASSERT_EQ(s.saved.size(), 1u);
        replay = s.saved[0];
    }
    THeadlessGame game(99);
    std::string diverged;
    TReplayPlayback playback(game.Main(), replay);
    playback.OnDiverged = [&](const std::string& message) { diverged = message; };
    playback.Start();
    EXPECT_FALSE(FormResult->isVisible());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(playback.Key(Qt::Key_Right));
    EXPECT_EQ(playback.Speed(), 8);
    EXPECT_TRUE(playback.Key(Qt::Key_Right));
    EXPECT_EQ(playback.Speed(), 8);
    EXPECT_TRUE(playback.Key(Qt::Key_Left));
    EXPECT_EQ(playback.Speed(), 4);
    EXPECT_FALSE(playback.Key(Qt::Key_W));
    // Paused, the clock brings no ticks.
    EXPECT_TRUE(playback.Key(Qt::Key_Space));
    const std::uint64_t before = game.Main().Match.Hash();
    for (int i = 0; i < 10; ++i) game.Tick();
    EXPECT_EQ(game.Main().Match.Hash(), before);
    EXPECT_TRUE(playback.Key(Qt::Key_Space));
    int periods = 0;
    while (!playback.Finished() && periods < 10000) {
        game.Tick();
        ++periods;
    }
    EXPECT_TRUE(playback.Finished());
    EXPECT_EQ(periods, static_cast<int>((replay.end.tick + 3) / 4));   // four ticks a period at 4×
    EXPECT_EQ(diverged, "");
    EXPECT_EQ(game.Main().Match.Hash(), replay.end.hash);
    EXPECT_EQ(FinalSeatsOf(game.Main().Match, true), replay.end.seats);
    EXPECT_TRUE(FormResult->isVisible());
    fs::remove_all(folder);
}
}  // namespace
