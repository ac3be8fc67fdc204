// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tasks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "i18n/Text.h"
#include "net/Discovery.h"
#include "replay/Verify.h"

// Exit codes are 3 when the finder cannot open, 1 when no room answered, and 0 when at least one
// room is listed.
int ListRooms(std::uint16_t port) {
    std::string error;
    auto finder = TRoomFinder::Open(port, error);
    if (!finder) {
        std::fprintf(stderr, "suzuboshi: %s\n", error.c_str());
        return 3;
    }
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    // Asks go out at 0, 500 and 1000 ms, three in all, and the loop ends at 1500 ms.
    for (std::uint64_t nextAsk = 0; elapsed() < 1500;) {
        if (elapsed() >= nextAsk) {
            finder->Ask();
            nextAsk += 500;
        }
        const std::uint64_t now = elapsed(), until = std::min<std::uint64_t>(nextAsk, 1500);
        // Polls until the next ask or the end, whichever is sooner. The wait is at least 1 ms, so
        // it is never zero. At start: ask, nextAsk becomes 500, poll for 500.
        finder->Poll(static_cast<std::uint32_t>(until > now ? until - now : 1), now);
    }
    const auto rooms = finder->Rooms();
    for (const TRoomFound& room : rooms) std::printf("%s\n", room.Describe().c_str());
    if (rooms.empty()) {
        std::string asked;
        // The addresses asked, joined with ", ", tell the player where nobody answered.
        for (const std::string& at : finder->AskedAt()) asked += (asked.empty() ? "" : ", ") + at;
        std::fprintf(stderr, "suzuboshi: %s\n",
                     Text("ListRooms", "ローカルネットワークで答えた部屋はありません（問い合わせ先: %1）").Arg(asked).c_str());
        return 1;
    }
    return 0;
}

// A file alone prints its line as it is (an unreadable one on standard error); several print every line
// led by its file's name, in the order given, on the stream a file alone would use, and exit with the
// worst code (0 all agree, 1 one differs, 2 one cannot be read).
int VerifyFiles(const std::vector<std::string>& files) {
    int worst = 0;
    for (const std::string& file : files) {
        const TReadResult read = ReadReplayFile(file);
        if (!read.ok) {
            // Standard output is flushed first, so when both streams share a terminal the lines
            // keep the files' order.
            std::fflush(stdout);
            std::fprintf(stderr, "%s: %s\n", file.c_str(), read.error.c_str());
            worst = 2;
            continue;
        }
        const TVerifyOutcome outcome = VerifyReplay(read.replay);
        // The file's name is left off only for a single file whose check succeeded.
        if (files.size() > 1 || outcome.code != 0)
            std::printf("%s: %s\n", file.c_str(), outcome.line.c_str());
        else
            std::printf("%s\n", outcome.line.c_str());
        std::fflush(stdout);
        // A read failure has already set 2, and the larger code wins.
        worst = std::max(worst, outcome.code);
    }
    return worst;
}

std::optional<int> AnswerWithoutWindows(int argc, char** argv, TCommandLine& line) {
    std::string error;
    // argv[0], the program's name, is skipped.
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line, error)) {
        std::fprintf(stderr, "suzuboshi: %s\n%s", error.c_str(), UsageText("suzuboshi").c_str());
        return 2;
    }
    switch (line.task) {
        case TCommandLine::TTask::Help: std::fputs(UsageText("suzuboshi").c_str(), stdout); return 0;
        case TCommandLine::TTask::Version: std::fputs(VersionText().c_str(), stdout); return 0;
        case TCommandLine::TTask::ListRooms: return ListRooms(line.network.port);
        case TCommandLine::TTask::Verify: return VerifyFiles(line.files);
        // Play, Replay, ReplayLast, Host and Join are left to the windowed program.
        default: return std::nullopt;
    }
}
