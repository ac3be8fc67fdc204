// SPDX-License-Identifier: GPL-3.0-or-later
// A recording read from its file and played again on a match of its own, without any window.
#include "Verify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "i18n/Text.h"
#include "game/Score.h"

#ifndef SUZUBOSHI_VERSION
// A build that defines no version records "0" as the header's programVersion.
#define SUZUBOSHI_VERSION "0"
#endif


// Seats run 1..PlayerCount in the match but 0-based in the header, hence seat − 1. A level is
// recorded for every seat, a person's included. Target coordinates are cut to a byte each.
TReplayHeader MatchHeader(const TMatch& match, std::uint64_t seed) {
    TReplayHeader header;
    header.programVersion = SUZUBOSHI_VERSION;
    header.seed = seed;
    header.realTime = match.State().RealTime;
    for (int seat = 1; seat <= PlayerCount; ++seat) {
        const TPlayer& player = match.State().Player(seat);
        const TCom& com = match.Com();
        TSeatSetup& s = header.seats[static_cast<size_t>(seat - 1)];
        s.isCom = player.IsCom;
        s.level = static_cast<std::uint8_t>(com.Level(seat));
        s.totalPoints = player.TotalPoints;
        s.stepWait = com.StepWait[seat];
        s.hasTarget = com.HasTarget[seat];
        s.targetX = static_cast<std::uint8_t>(com.Target[seat].x);
        s.targetY = static_cast<std::uint8_t>(com.Target[seat].y);
    }
    return header;
}

// scores and ranks are indexed 1..4, with slot 0 unused, to match Ranks. rank stays 0 unless
// ranked is set.
std::array<TFinalSeat, 4> FinalSeatsOf(const TMatch& match, bool ranked) {
    std::array<TFinalSeat, 4> seats{};
    std::array<std::int64_t, 5> scores{};
    for (int p = 1; p <= PlayerCount; ++p)
        scores[static_cast<size_t>(p)] = FinalScore(match.State().Player(p).Money, match.State().Player(p).Stones);
    const std::array<int, 5> ranks = Ranks(scores);
    for (int p = 1; p <= PlayerCount; ++p) {
        const TPlayer& player = match.State().Player(p);
        TFinalSeat& s = seats[static_cast<size_t>(p - 1)];
        s.money = player.Money;
        s.stones = player.Stones;
        s.rank = ranked ? static_cast<std::uint8_t>(ranks[static_cast<size_t>(p)]) : 0;
        s.totalPoints = player.TotalPoints;
    }
    return seats;
}

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat rejects it as not a
// regular file.
TReadResult ReadReplayFile(const std::string& path) {
    TReadResult result;
    // Only a regular file, and no more of it than a recording may hold.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.error = Text("TReplay", "開けません: %1").Arg(std::strerror(errno));
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.error = Text("TReplay", "普通のファイルではありません");
        return result;
    }
    // A file larger than a recording may be is refused by its size, unread.
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    // st_size is cast to unsigned, so the check against MaxFileBytes uses one type.
    if (fileSize > Replay::MaxFileBytes) {
        ::close(fd);
        result.error = Text("TReplay", "記録にしては大きすぎます（%1 バイト、最大 %2）").Arg(fileSize).Arg(std::uint64_t{Replay::MaxFileBytes});
        return result;
    }
    // Read into a buffer of the file's size (one byte more tells a file that grew meanwhile).
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize) + 1);
    std::size_t done = 0;
    // The read loop ends when the buffer of size + 1 is full or at end of file. A file that grew
    // after fstat yields that extra byte, and one that shrank yields fewer. DecodeReplay gets
    // exactly the count read.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = Text("TReplay", "読めません: %1").Arg(std::strerror(errno));
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return DecodeReplay(bytes.data(), done);
}

namespace {
// Sixteen hex digits and the terminator fit in twenty bytes.
std::string Hex(std::uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

}  // namespace

TVerifyOutcome VerifyReplay(const TReplay& r) {
    // The match alone: nobody sees or hears it.
    TMatch match;
    // The seats, levels, mode and what carries over from the game before, as they were at the deal.
    for (int seat = 1; seat <= PlayerCount; ++seat) {
        const TSeatSetup& s = r.header.seats[static_cast<size_t>(seat - 1)];
        // The recorded level is applied to every seat first. A person's seat then gets the change
        // with value 0, mirroring MatchHeader, which records a level even for a person's seat.
        match.Apply(TGameCommand::SeatChange(seat, s.level));
        if (!s.isCom) match.Apply(TGameCommand::SeatChange(seat, 0));
        // The carried-over values are written directly, after the seat changes and before Start,
        // as they stood when MatchHeader read them at the deal.
        match.State().Player(seat).TotalPoints = s.totalPoints;
        match.Com().StepWait[seat] = s.stepWait;
        match.Com().HasTarget[seat] = s.hasTarget;
        match.Com().Target[seat] = TPoint{s.targetX, s.targetY};
    }
    match.Apply(TGameCommand::Mode(r.header.realTime));
    // Start comes last, after the seats and the mode are set.
    match.Apply(TGameCommand::Start(r.header.seed));

    auto differs = [](std::uint32_t tick, std::uint64_t want, std::uint64_t got) {
        return TVerifyOutcome{1, Text("TVerify", "%1 ティックのチェックポイントで食い違います: 記録 %2、再生 %3").Arg(tick).Arg(Hex(want)).Arg(Hex(got))};
    };
    std::size_t c = 0, k = 0;
    // The checkpoint is checked before that tick's commands, then the commands run in file order.
    // The loop breaks before Tick at end.tick, so the match has run exactly end.tick ticks. With
    // end.tick 0, only tick-0 checkpoints and commands apply and Tick never runs.
    for (std::uint32_t tick = 0;; ++tick) {
        if (k < r.checkpoints.size() && r.checkpoints[k].tick == tick) {
            const std::uint64_t got = match.Hash();
            if (got != r.checkpoints[k].hash) return differs(tick, r.checkpoints[k].hash, got);
            ++k;
        }
        for (; c < r.commands.size() && r.commands[c].tick == tick; ++c)
            if (r.commands[c].kind != TEventKind::Exit) match.Apply(r.commands[c].Command());
        if (tick >= r.end.tick) break;
        match.Tick();
    }
    const std::uint64_t finalHash = match.Hash();
    // Ranks are filled only for a game that reached its results, as the recording stores rank 0
    // otherwise.
    const auto seats = FinalSeatsOf(match, r.end.reason == TEndReason::Results);
    // The hash is compared first. The per-seat figures are checked only when the state agrees, to
    // name the seat that differs.
    if (finalHash != r.end.hash)
        return TVerifyOutcome{1, Text("TVerify", "終わり（%1 ティック）で食い違います: 記録 %2、再生 %3").Arg(r.end.tick).Arg(Hex(r.end.hash)).Arg(Hex(finalHash))};
    // The same state with other final figures: the figures are named.
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const TFinalSeat& want = r.end.seats[i];
        const TFinalSeat& got = seats[i];
        if (want == got) continue;
        auto figures = [](const TFinalSeat& s) {
            return Text("TVerify", "%1両、%2坪、%3位、%4pts").Arg(std::int64_t{s.money}).Arg(s.stones).Arg(unsigned{s.rank}).Arg(s.totalPoints).Str();
        };
        return TVerifyOutcome{1, Text("TVerify", "終わり（%1 ティック）で食い違います: 席 %2 の記録 %3、再生 %4")
                                     .Arg(r.end.tick).Arg(std::uint64_t{i + 1}).Arg(figures(want)).Arg(figures(got))};
    }
    // On success the line holds the end tick, the final hash and each seat's FinalScore.
    std::string line = "ok " + std::to_string(r.end.tick) + " " + Hex(finalHash);
    for (const TFinalSeat& s : seats) line += " " + std::to_string(FinalScore(s.money, s.stones));
    return TVerifyOutcome{0, line};
}

// Code 2 already carries the path from the read. Code 1 gets it added here. The ok line stays
// without it.
TVerifyOutcome VerifyReplayFile(const std::string& path) {
    const TReadResult read = ReadReplayFile(path);
    if (!read.ok) return TVerifyOutcome{2, path + ": " + read.error};
    TVerifyOutcome outcome = VerifyReplay(read.replay);
    if (outcome.code == 1) outcome.line = path + ": " + outcome.line;
    return outcome;
}
