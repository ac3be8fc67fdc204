// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a recording's bytes and reading them back with every count and range checked.
#include <cstring>

#include "i18n/Text.h"
#include "match/Bytes.h"
#include "match/CommandCodec.h"
#include "Replay.h"
#include "../game/Facts.h"

namespace {
using TOut = TByteWriter;
using TIn = TByteReader;
// Each record of the body opens with one of these tag bytes; they are written into files, so
// changing a value makes existing recordings unreadable.
enum TTag : std::uint8_t { TagCommand = 1, TagCheckpoint = 2, TagEnd = 3 };
// A recording holds one deal, in its header, and no truces: a truce stops the clock, and ticks are
// counted as they run.
constexpr TKindSet RecordedKinds = EveryKind & ~KindBit(TEventKind::Start) & ~KindBit(TEventKind::Truce);

// Builds the 256-entry lookup table for Crc32, one entry per byte value, each from eight
// shift-and-xor steps.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Seats are named from 1 in error messages.
std::string SeatName(int seat) { return "seat " + std::to_string(seat); }
}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    // The static table is built once, on the first call.
    static const std::array<std::uint32_t, 256> table = MakeCrcTable();
    std::uint32_t c = 0xffffffffu;
    // One table lookup per byte; the register starts at all ones and is inverted at the end.
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The layout is magic, format version, program version, seed, mode and four seats, then the
// records, the end record and a trailing checksum. DecodeReplay reads it in the same order.
std::vector<std::uint8_t> EncodeReplay(const TReplay& r) {
    TOut out;
    for (char c : Replay::Magic) out.U8(static_cast<std::uint8_t>(c));
    out.Le(Replay::FormatVersion, 2);
    // Longer version text is cut to the most the reader accepts.
    const std::string version = r.header.programVersion.substr(0, Replay::MaxVersionText);
    out.U8(version.size());
    for (char c : version) out.U8(static_cast<std::uint8_t>(c));
    out.Le(r.header.seed, 8);
    out.U8(r.header.realTime ? 1 : 0);
    for (const TSeatSetup& seat : r.header.seats) {
        out.U8(seat.isCom ? 1 : 0);
        out.U8(seat.level);
        // The signed seat values go out as their unsigned bits; the reader range-checks them.
        out.Le(static_cast<std::uint32_t>(seat.totalPoints), 4);
        out.Le(static_cast<std::uint32_t>(seat.stepWait), 4);
        out.U8(seat.hasTarget ? 1 : 0);
        out.U8(seat.targetX);
        out.U8(seat.targetY);
    }
    // Commands and checkpoints merged by tick; at one tick the checkpoint comes before the commands.
    std::uint32_t last = 0;
    // c walks the commands and k the checkpoints, both kept in tick order by the recorder.
    std::size_t c = 0, k = 0;
    while (c < r.commands.size() || k < r.checkpoints.size()) {
        // The checkpoint wins a tie, so at one tick its hash is of the game before that tick's
        // commands. Example: a checkpoint and a command both at tick 100 go out checkpoint first.
        const bool checkpoint =
            k < r.checkpoints.size() && (c == r.commands.size() || r.checkpoints[k].tick <= r.commands[c].tick);
        if (checkpoint) {
            out.U8(TagCheckpoint);
            // Each record stores its tick as the distance from the previous record's tick.
            // Example: records at 100, 100 and 137 store 100, 0 and 37.
            out.Var(r.checkpoints[k].tick - last);
            last = r.checkpoints[k].tick;
            out.Le(r.checkpoints[k].hash, 8);
            ++k;
            continue;
        }
        const TTimedCommand& t = r.commands[c++];
        out.U8(TagCommand);
        out.Var(t.tick - last);
        last = t.tick;
        EncodeCommand(out, t.Command());
    }
    out.U8(TagEnd);
    out.Var(r.end.tick - last);
    out.U8(static_cast<std::uint8_t>(r.end.reason));
    out.Le(r.end.hash, 8);
    for (const TFinalSeat& seat : r.end.seats) {
        out.Le(static_cast<std::uint64_t>(seat.money), 8);
        out.Le(static_cast<std::uint32_t>(seat.stones), 4);
        out.U8(seat.rank);
        out.Le(static_cast<std::uint32_t>(seat.totalPoints), 4);
    }
    // The checksum covers every byte before it, magic included, and is appended last.
    out.Le(Crc32(out.bytes.data(), out.bytes.size()), 4);
    return out.bytes;
}

TReadResult DecodeReplay(const std::uint8_t* data, std::size_t size) {
    TReadResult result;
    TReplay& r = result.replay;
    // A refusal returns a fresh result, so a half-filled replay never leaves.
    auto fail = [&](const std::string& what) {
        // Nothing of a refused file is kept (nor copied on the way out).
        TReadResult refused;
        refused.error = what;
        return refused;
    };
    // The size bound comes before any parsing, so an oversized file is refused unread.
    if (size > Replay::MaxFileBytes)
        return fail(Text("TReplay", "記録にしては大きすぎます（%1 バイト、最大 %2）").Arg(std::uint64_t{size}).Arg(std::uint64_t{Replay::MaxFileBytes}));
    // The length is checked before memcmp, so a file shorter than the magic is never read past its
    // end.
    if (size < sizeof Replay::Magic || std::memcmp(data, Replay::Magic, sizeof Replay::Magic) != 0) {
        // A file cut short inside the magic is as foreign as any other.
        return fail(Text("TReplay", "suzuboshi の記録ではありません（知らない識別子）"));
    }
    // The reader starts after the magic; the version check below refuses versions newer than this
    // program's and version 0.
    TIn in(data + sizeof Replay::Magic, size - sizeof Replay::Magic, "file");
    const std::uint64_t version = in.Le(2, "the format version");
    if (in.Failed()) return fail(in.error);
    if (version > Replay::FormatVersion)
        return fail(Text("TReplay", "新しいプログラムが作った記録です（形式の版 %1、このプログラムが読むのは %2 まで）")
                        .Arg(version)
                        .Arg(std::uint64_t{Replay::FormatVersion}));
    if (version < 1) return fail(Text("TReplay", "知らない形式の版 0"));
    // Ranged refuses a length outside 1 to MaxVersionText, so an empty version text is refused
    // too.
    const std::uint64_t versionLength = in.Ranged(in.U8("the program version"), 1, Replay::MaxVersionText,
                                                  "program version length");
    std::string programVersion;
    for (std::uint64_t i = 0; i < versionLength && !in.Failed(); ++i)
        programVersion += static_cast<char>(in.U8("the program version"));
    if (!in.Failed() && !PrintableAscii(programVersion)) in.Fail("corrupted: the program version is not plain text");
    r.header.programVersion = programVersion;
    r.header.seed = in.Le(8, "the seed");
    r.header.realTime = in.Ranged(in.U8("the mode"), 0, 1, "mode") == 1;
    for (int s = 0; s < 4; ++s) {
        TSeatSetup& seat = r.header.seats[static_cast<size_t>(s)];
        const std::string name = SeatName(s + 1);
        seat.isCom = in.Ranged(in.U8("the seats"), 0, 1, name + " player kind") == 1;
        seat.level = static_cast<std::uint8_t>(in.Ranged(in.U8("the seats"), 1, HighestLevel, name + " level"));
        seat.totalPoints = static_cast<std::int32_t>(
            in.Ranged(in.Le(4, "the seats"), 0, static_cast<std::uint64_t>(Replay::MaxPoints), name + " points"));
        seat.stepWait = static_cast<std::int32_t>(
            in.Ranged(in.Le(4, "the seats"), 0, static_cast<std::uint64_t>(Replay::MaxStepWait), name + " step wait"));
        seat.hasTarget = in.Ranged(in.U8("the seats"), 0, 1, name + " target flag") == 1;
        seat.targetX = static_cast<std::uint8_t>(in.Ranged(in.U8("the seats"), 0, BoardSize - 1, name + " target column"));
        seat.targetY = static_cast<std::uint8_t>(in.Ranged(in.U8("the seats"), 0, BoardSize - 1, name + " target row"));
    }
    if (in.Failed()) return fail(in.error);

    // The commands, checkpoints and end, walked twice: first only checked and counted, so that a
    // damaged or hostile file costs no more memory than its bytes; then, once the checksum holds,
    // kept in vectors of exactly their size.
    const TIn start = in;
    std::size_t commandCount = 0, checkpointCount = 0;
    std::uint32_t lastCheckpoint = 0;
    // walk shares the counts and last checkpoint with the checks after it. It sets r.end whether
    // or not keep is set, so the first pass already knows the end tick.
    auto walk = [&](TIn& in, bool keep) {
        std::uint32_t tick = 0;
        bool ended = false;
        bool exited = false;
        // The counts restart so that the second pass counts afresh.
        commandCount = checkpointCount = 0;
        // Running out of bytes before an end record fails the next U8 read, with "no end record"
        // in the message.
        while (!in.Failed() && !ended) {
            const std::uint64_t tag = in.U8("the commands (no end record)");
            if (in.Failed()) break;
            const std::uint64_t delta = in.Var("a tick number");
            if (in.Failed()) break;
            // The check is written as a subtraction so tick plus delta cannot wrap. Example: at
            // tick 10, the largest delta allowed is MaxTick minus 10.
            if (delta > Replay::MaxTick - tick) {
                in.Fail("tick out of range (beyond " + std::to_string(Replay::MaxTick) + ")");
                break;
            }
            tick += static_cast<std::uint32_t>(delta);
            // Once an Exit command is read, only the end record may follow, not even a checkpoint.
            if (exited && tag != TagEnd) {
                in.Fail("a command after the exit at tick " + std::to_string(tick));
                break;
            }
            switch (tag) {
                case TagCommand: {
                    const TGameCommand command = DecodeCommand(in, " at tick " + std::to_string(tick), RecordedKinds);
                    if (command.kind == TEventKind::Exit) exited = true;
                    if (in.Failed()) break;
                    ++commandCount;
                    if (keep) r.commands.emplace_back(tick, command);
                    break;
                }
                case TagCheckpoint: {
                    const std::uint64_t hash = in.Le(8, "a checkpoint");
                    // The first checkpoint must sit at tick 0, and each later one exactly
                    // CheckpointEvery ticks after the one before. With 100, the checkpoints must
                    // fall at 0, 100, 200 and so on.
                    const std::uint32_t expected = checkpointCount == 0 ? 0 : lastCheckpoint + Replay::CheckpointEvery;
                    if (!in.Failed() && tick != expected)
                        in.Fail("checkpoint at tick " + std::to_string(tick) + " where tick " + std::to_string(expected) +
                                " was due");
                    if (in.Failed()) break;
                    ++checkpointCount;
                    lastCheckpoint = tick;
                    if (keep) r.checkpoints.push_back({tick, hash});
                    break;
                }
                case TagEnd: {
                    r.end.tick = tick;
                    // Only end reasons 1 to 3 are accepted.
                    r.end.reason = static_cast<TEndReason>(in.Ranged(in.U8("the end"), 1, 3, "end reason"));
                    r.end.hash = in.Le(8, "the end");
                    for (int s = 0; s < 4; ++s) {
                        TFinalSeat& seat = r.end.seats[static_cast<size_t>(s)];
                        const std::string name = "final " + SeatName(s + 1);
                        seat.money = static_cast<std::int64_t>(in.Le(8, "the end"));
                        if (!in.Failed() && seat.money < 0) in.Fail(name + " money is negative");
                        seat.stones = static_cast<std::int32_t>(in.Ranged(in.Le(4, "the end"), 0, 144, name + " stones"));
                        seat.rank = static_cast<std::uint8_t>(in.Ranged(in.U8("the end"), 0, 4, name + " rank"));
                        seat.totalPoints = static_cast<std::int32_t>(in.Ranged(
                            in.Le(4, "the end"), 0, static_cast<std::uint64_t>(Replay::MaxPoints), name + " points"));
                    }
                    ended = true;
                    break;
                }
                default: in.Fail("unknown record kind " + std::to_string(tag) + " at tick " + std::to_string(tick)); break;
            }
        }
    };
    // The first pass only checks and counts, keeping nothing.
    walk(in, false);
    if (in.Failed()) return fail(in.error);
    // After the end record only the checksum may follow.
    in.Le(4, "the checksum");
    if (in.Failed()) return fail(in.error);
    if (!in.AtEnd()) return fail(Text("TReplay", "ゲームの終わり（%1 ティック）の後にコマンドがあります").Arg(r.end.tick));
    std::uint32_t stored = 0;
    // The stored checksum is read back little-endian from the last four bytes and compared with
    // the CRC of all the bytes before them.
    for (int i = 0; i < 4; ++i) stored |= static_cast<std::uint32_t>(data[size - 4 + static_cast<std::size_t>(i)]) << (8 * i);
    if (Crc32(data, size - 4) != stored) return fail(Text("TReplay", "壊れています: チェックサムが中身と合いません"));
    // The end must fall in the same checkpoint period as the last checkpoint. With 100, a last
    // checkpoint at 300 allows an end from 300 to 399; an end at 400 is refused, since a
    // checkpoint at 400 would have been due.
    if (checkpointCount == 0 || r.end.tick / Replay::CheckpointEvery != lastCheckpoint / Replay::CheckpointEvery)
        return fail(Text("TReplay", "チェックポイントが欠けています（最後のものが、%1 ティックの前に来るはずのものではありません）").Arg(r.end.tick));
    // The vectors are sized from the first pass's counts, so the second pass does not grow them.
    r.commands.reserve(commandCount);
    r.checkpoints.reserve(checkpointCount);
    // The second pass starts from a copy of the reader taken after the header and reads the same
    // bytes the first pass accepted.
    TIn again = start;
    walk(again, true);
    result.ok = true;
    return result;
}
