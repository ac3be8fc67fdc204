// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder on the main window's command path, and recordings played again offscreen.
#include "Recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "../forms/Help.h"
#include "../forms/Option.h"
#include "../forms/Result.h"
#include "../game/Score.h"
#include "../replay/StateHash.h"
#include "GameWindows.h"
#include "Main.h"

#ifndef SUZUBOSHI_VERSION
// A build that does not define the version records "0".
#define SUZUBOSHI_VERSION "0"
#endif

namespace {
// The level whose parameters a seat has; every seat has one, chosen or from the start.
std::uint8_t LevelOf(const TCom& com, int seat) {
    // Returns the first level whose think base and step interval both equal the seat's. A seat
    // matching no level is recorded as level 1.
    for (int level = 1; level <= HighestLevel; ++level)
        if (com.ThinkBase[seat] == LevelThinkBase[level] && com.StepInterval[seat] == LevelStepInterval[level])
            return static_cast<std::uint8_t>(level);
    return 1;
}
// Bytes held for one game before it goes unrecorded: days of constant key presses.
constexpr std::size_t MaxRecordingBytes = 32u << 20;
// The recording of the running program, while it lives.
TGameRecording* Live = nullptr;
}  // namespace

// Runs from the before-command observer of a start command, so it captures the seats and
// carried-over points as they stand before the deal. State and ComPlanner must be set. Target
// coordinates are narrowed to one byte each.
TReplayHeader HeaderOf(const TFormMain& form, std::uint64_t seed) {
    TReplayHeader header;
    header.programVersion = SUZUBOSHI_VERSION;
    header.seed = seed;
    header.realTime = form.State->RealTime;
    for (int seat = 1; seat <= PlayerCount; ++seat) {
        const TPlayer& player = form.State->Player(seat);
        const TCom& com = *form.ComPlanner;
        TSeatSetup& s = header.seats[static_cast<size_t>(seat - 1)];
        s.isCom = player.IsCom;
        s.level = LevelOf(com, seat);
        s.totalPoints = player.TotalPoints;
        s.stepWait = com.StepWait[seat];
        s.hasTarget = com.HasTarget[seat];
        s.targetX = static_cast<std::uint8_t>(com.Target[seat].x);
        s.targetY = static_cast<std::uint8_t>(com.Target[seat].y);
    }
    return header;
}

// Combines the game state, the planner, the phase number and the counter, so the same game at the
// same tick hashes the same. The recorder takes it at the start, at checkpoints and at the end,
// and VerifyReplay compares against it.
std::uint64_t HashOf(const TFormMain& form) {
    return StateHash(*form.State, *form.ComPlanner, form.PhaseNumber(), form.Counter[0]);
}

// Slot 0 of scores is left 0 because players count from 1. Ranks are written only for a game that
// reached its results; any other ending records rank 0.
std::array<TFinalSeat, 4> FinalSeatsOf(const TFormMain& form, bool ranked) {
    std::array<TFinalSeat, 4> seats{};
    std::array<std::int64_t, 5> scores{};
    for (int p = 1; p <= PlayerCount; ++p)
        scores[static_cast<size_t>(p)] = FinalScore(form.State->Player(p).Money, form.State->Player(p).Stones);
    const std::array<int, 5> ranks = Ranks(scores);
    for (int p = 1; p <= PlayerCount; ++p) {
        const TPlayer& player = form.State->Player(p);
        TFinalSeat& s = seats[static_cast<size_t>(p - 1)];
        s.money = player.Money;
        s.stones = player.Stones;
        s.rank = ranked ? static_cast<std::uint8_t>(ranks[static_cast<size_t>(p)]) : 0;
        s.totalPoints = player.TotalPoints;
    }
    return seats;
}

// The exit handler is registered once per process through the static local, while Live always
// points at the newest recording.
TGameRecording::TGameRecording(TFormMain& form, TReplayStore store) : form_(form), store_(std::move(store)) {
    static const bool atExit = std::atexit(&TGameRecording::KeepAtExit) == 0;
    (void)atExit;
    Live = this;
    // Before a start command, a running recording is finished as ended by a new start. The store
    // is checked once, until a failure has been told. The header and wall-clock start are then
    // taken before the deal. An exit command is recorded here, before finishing, because the
    // after-command observer skips exits.
    before_ = form_.BeforeCommand.Add([this](const TGameCommand& c) {
        if (c.kind == TEventKind::Start) {
            if (recorder_.Recording()) Finish(TEndReason::NewStart);
            // A folder that cannot take the recording is told as the game starts, not when it ends.
            if (!failureTold_) {
                const std::string error = store_.Writable();
                if (!error.empty()) Fail(error);
            }
            pending_ = HeaderOf(form_, c.value);
            clock_gettime(CLOCK_REALTIME, &started_);
        } else if (c.kind == TEventKind::Exit && recorder_.Recording()) {
            recorder_.Command(c);
            Finish(TEndReason::Exit);
        }
    });
    // After a start, the recorder begins with the hash of the freshly dealt game. Any other
    // command except an exit is recorded after it has been applied. A game whose recording passes
    // 32 MiB (33554432 bytes) is dropped.
    after_ = form_.AfterCommand.Add([this](const TGameCommand& c) {
        if (c.kind == TEventKind::Start) {
            recorder_.Begin(pending_, HashOf(form_));
        } else if (c.kind != TEventKind::Exit && recorder_.Recording()) {
            recorder_.Command(c);
            if (recorder_.Size() > MaxRecordingBytes) recorder_.Drop();
        }
    });
    // After each tick the recorder is given a way to hash the game. Reaching IdlePhase means the
    // results have run, so the game is finished as ended by its results.
    ticked_ = form_.AfterTick.Add([this] {
        if (!recorder_.Recording()) return;
        recorder_.Ticked([this] { return HashOf(form_); });
        // The results body has run: the result window shows, and the recording is complete.
        if (recorder_.Recording() && form_.Phase == &TFormMain::IdlePhase) Finish(TEndReason::Results);
    });
    // The window's own close box ends the program as the exit buttons do.
    chainedClose_ = form_.OnClose;
    // The previous close handler still runs, after the recording has been finished.
    form_.OnClose = [this] {
        if (recorder_.Recording()) Finish(TEndReason::Exit);
        if (chainedClose_) chainedClose_();
    };
}

// Live is cleared only if it still names this object, so an older recording's destruction leaves a
// newer one registered. The earlier close handler is put back.
TGameRecording::~TGameRecording() {
    if (Live == this) Live = nullptr;
    if (recorder_.Recording() && form_.State) Finish(TEndReason::Exit);
    form_.OnClose = chainedClose_;
}

// Ranks are kept only for a results ending. Without keepFinished_, the finished replay is
// discarded unsaved. The file is named from the game's start time, and a save failure goes through
// Fail instead of OnSaved.
void TGameRecording::Finish(TEndReason reason) {
    const TReplay replay = recorder_.Finish(reason, HashOf(form_), FinalSeatsOf(form_, reason == TEndReason::Results));
    if (!keepFinished_) return;
    const std::string name = TReplayStore::NameFor(started_);
    std::filesystem::path saved;
    const std::string error = store_.Save(name, EncodeReplay(replay), &saved);
    if (!error.empty()) {
        Fail(error);
        return;
    }
    if (OnSaved) OnSaved(saved.string());
}

// Live is cleared first, so a second call does nothing. A live recording is finished only while it
// is recording and the window's state still exists.
void TGameRecording::KeepAtExit() {
    TGameRecording* live = Live;
    Live = nullptr;
    if (!live || !live->recorder_.Recording() || !live->form_.State) return;
    // Nobody is left to tell of a failure.
    live->OnFailure = nullptr;
    live->Finish(TEndReason::Exit);
}

// Only the first failure is told: failureTold_ stays set even when no OnFailure was there to hear
// it.
void TGameRecording::Fail(const std::string& error) {
    if (!failureTold_ && OnFailure) OnFailure("The game could not be recorded: " + error);
    failureTold_ = true;
}

// O_NONBLOCK keeps opening a FIFO from waiting for a writer, so fstat can refuse it. O_CLOEXEC
// keeps the descriptor out of child processes.
TReadResult ReadReplayFile(const std::string& path) {
    TReadResult result;
    // Only a regular file, and no more of it than a recording may hold.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.error = std::string("cannot open: ") + std::strerror(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.error = "not a regular file";
        return result;
    }
    // A file larger than a recording may be is refused by its size, unread.
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (fileSize > Replay::MaxFileBytes) {
        ::close(fd);
        result.error = "too large for a recording (" + std::to_string(fileSize) + " bytes, at most " +
                       std::to_string(Replay::MaxFileBytes) + ")";
        return result;
    }
    // Read into a buffer of the file's size (one byte more tells a file that grew meanwhile).
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize) + 1);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = std::string("cannot read: ") + std::strerror(errno);
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Only the bytes actually read are decoded.
    return DecodeReplay(bytes.data(), done);
}

namespace {
// Always 16 lower-case hex digits, zero-padded; 20 bytes hold them and the terminating NUL.
std::string Hex(std::uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

}  // namespace

// The game is rebuilt in fresh windows with the board picture off. A seat not recorded as a
// computer gets a second change to 0 after its level. Points and planner fields are written
// directly as the header recorded them, then the mode is set and the recorded seed dealt.
TVerifyOutcome VerifyReplay(const TReplay& r) {
    const TOwnedGameWindows windows;
    TFormMain& main = *FormMain;
    main.BoardPicture = false;   // nobody sees it
    // The seats, levels, mode and what carries over from the game before, as they were at the deal.
    for (int seat = 1; seat <= PlayerCount; ++seat) {
        const TSeatSetup& s = r.header.seats[static_cast<size_t>(seat - 1)];
        main.Apply(TGameCommand::SeatChange(seat, s.level));
        if (!s.isCom) main.Apply(TGameCommand::SeatChange(seat, 0));
        main.State->Player(seat).TotalPoints = s.totalPoints;
        main.ComPlanner->StepWait[seat] = s.stepWait;
        main.ComPlanner->HasTarget[seat] = s.hasTarget;
        main.ComPlanner->Target[seat] = TPoint{s.targetX, s.targetY};
    }
    main.Apply(TGameCommand::Mode(r.header.realTime));
    main.Apply(TGameCommand::Start(r.header.seed));

    auto differs = [](std::uint32_t tick, std::uint64_t want, std::uint64_t got) {
        return TVerifyOutcome{1, "differs at the checkpoint of tick " + std::to_string(tick) + ": recorded " +
                                     Hex(want) + ", replayed " + Hex(got)};
    };
    // c and k walk the commands and checkpoints in tick order. Each tick compares its checkpoint
    // first, then applies that tick's commands, then ticks. Exits are skipped because Apply would
    // close the window. At the end tick no further Tick runs; with end tick 0, only tick 0's
    // checkpoint and commands are handled.
    std::size_t c = 0, k = 0;
    for (std::uint32_t tick = 0;; ++tick) {
        if (k < r.checkpoints.size() && r.checkpoints[k].tick == tick) {
            const std::uint64_t got = HashOf(main);
            if (got != r.checkpoints[k].hash) return differs(tick, r.checkpoints[k].hash, got);
            ++k;
        }
        for (; c < r.commands.size() && r.commands[c].tick == tick; ++c)
            if (r.commands[c].kind != TEventKind::Exit) main.Apply(r.commands[c].Command());
        if (tick >= r.end.tick) break;
        main.Tick();
    }
    // The final hash is compared before the seats' figures, and ranks count only when the game
    // ended by its results.
    const std::uint64_t finalHash = HashOf(main);
    const auto seats = FinalSeatsOf(main, r.end.reason == TEndReason::Results);
    if (finalHash != r.end.hash)
        return TVerifyOutcome{1, "differs at the end (tick " + std::to_string(r.end.tick) + "): recorded " +
                                     Hex(r.end.hash) + ", replayed " + Hex(finalHash)};
    // The same state with other final figures: the figures are named.
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const TFinalSeat& want = r.end.seats[i];
        const TFinalSeat& got = seats[i];
        if (want == got) continue;
        auto figures = [](const TFinalSeat& s) {
            return std::to_string(s.money) + " ryo, " + std::to_string(s.stones) + " stones, rank " + std::to_string(s.rank) +
                   ", " + std::to_string(s.totalPoints) + " pts";
        };
        return TVerifyOutcome{1, "differs at the end (tick " + std::to_string(r.end.tick) + "): seat " + std::to_string(i + 1) +
                                     " recorded " + figures(want) + ", replayed " + figures(got)};
    }
    // The success line reads "ok", the end tick, the final hash, then each seat's final score.
    // Code 0 means success and 1 a difference.
    std::string line = "ok " + std::to_string(r.end.tick) + " " + Hex(finalHash);
    for (const TFinalSeat& s : seats) line += " " + std::to_string(FinalScore(s.money, s.stones));
    return TVerifyOutcome{0, line};
}

// Code 2 means the file could not be read. The path is added to the line for codes 1 and 2, but
// not to a success line.
TVerifyOutcome VerifyReplayFile(const std::string& path) {
    const TReadResult read = ReadReplayFile(path);
    if (!read.ok) return TVerifyOutcome{2, path + ": " + read.error};
    TVerifyOutcome outcome = VerifyReplay(read.replay);
    if (outcome.code == 1) outcome.line = path + ": " + outcome.line;
    return outcome;
}
