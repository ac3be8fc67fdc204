// SPDX-License-Identifier: GPL-3.0-or-later
// The recording file: written and read back whole, and every kind of bad file refused with its message.
#include <gtest/gtest.h>

#include <functional>

#include "replay/Replay.h"
#include "support/HeadlessGame.h"

namespace {
// A recording with every field set: seats with differing values, commands of several kinds,
// checkpoints at ticks 0, 100 and 200, and an end at tick 272. The byte offsets below assume its
// version text "1.0" takes three bytes.
TReplay Sample() {
    TReplay r;
    r.header.programVersion = "1.0";
    // Every byte of this seed differs from the others, so a round trip that reorders or drops
    // bytes would not reproduce it.
    r.header.seed = 0x0123456789abcdefULL;
    r.header.realTime = false;
    r.header.seats[0] = {false, 1, 10, 0, false, 0, 0};
    r.header.seats[1] = {true, 3, 6, 2, true, 11, 4};
    r.header.seats[2] = {true, 2, 0, 4, false, 0, 0};
    r.header.seats[3] = {false, 2, 3, 0, true, 0, 11};
    r.commands = {{0, TGameCommand::SeatCommand(1, 4)},   {0, TGameCommand::SeatCommand(4, 0)},
                  {17, TGameCommand::SeatChange(2, 0)},   {100, TGameCommand::Mode(true)},
                  {150, TGameCommand::Resume()},          {230, TGameCommand::Results()}};
    // Pairs of tick and hash, one every 100 ticks. The "checkpoint missing" cases depend on this
    // spacing: removing the one at 100 leaves 200 arriving where 100 was due.
    r.checkpoints = {{0, 11}, {100, 22}, {200, 33}};
    r.end.tick = 272;
    r.end.reason = TEndReason::Results;
    r.end.hash = 0xfeedULL;
    r.end.seats[0] = {128, 40, 1, 20};
    r.end.seats[1] = {64, 50, 2, 12};
    r.end.seats[2] = {0, 30, 4, 0};
    r.end.seats[3] = {4, 24, 3, 6};
    return r;
}

// Shorthand so the cases read as bytes of a TReplay.
std::vector<std::uint8_t> Bytes(const TReplay& r) { return EncodeReplay(r); }

// The checksum made right again after a change, so that the reader looks at the change itself.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> b) {
    // The CRC covers everything but the last four bytes, which hold the checksum itself.
    const std::uint32_t crc = Crc32(b.data(), b.size() - 4);
    // The checksum is written least significant byte first: byte i gets bits 8i to 8i+7, so
    // 0x11223344 becomes 44 33 22 11.
    for (int i = 0; i < 4; ++i) b[b.size() - 4 + static_cast<size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    return b;
}

// Offsets in the sample's bytes: magic 8, version 2, version text 1 + 3, seed 8, mode 1, then 4 seats of 13.
constexpr size_t VersionAt = 8, SeedAt = 14, ModeAt = 22, SeatsAt = 23, SeatBytes = 13, BodyAt = SeatsAt + 4 * SeatBytes;

// A full round trip: encoding then decoding must give a TReplay equal to the original in every
// field.
TEST(ReplayFormat, ARecordingReadsBackAsItWasWritten) {
    const auto bytes = Bytes(Sample());
    const TReadResult read = DecodeReplay(bytes.data(), bytes.size());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.replay, Sample());
}

// Two more tick-0 commands are inserted after the existing pair, making the tick-0 order seat 1,
// 4, 4, 1. Equality then shows the reader keeps file order and does not sort by seat.
TEST(ReplayFormat, TheCommandsOfOneTickKeepTheirOrder) {
    TReplay r = Sample();
    r.commands.insert(r.commands.begin() + 2, {{0, TGameCommand::SeatCommand(4, 2)}, {0, TGameCommand::SeatCommand(1, 1)}});
    const auto bytes = Bytes(r);
    const TReadResult read = DecodeReplay(bytes.data(), bytes.size());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.replay.commands, r.commands);
}

// 1500 ticks give 750 commands (every second tick) and 15 checkpoints (every 100 ticks). The bound
// allows 6 bytes a command, 10 a checkpoint and 200 for the rest: 4500 + 150 + 200 = 4850.
TEST(ReplayFormat, AFourPersonMinuteTakesAFewBytesACommand) {
    TReplay r = Sample();
    r.commands.clear();
    r.checkpoints.clear();
    for (std::uint32_t t = 0; t < 1500; ++t) {
        // Multiplying by 7919 gives each checkpoint a different hash.
        if (t % 100 == 0) r.checkpoints.push_back({t, t * 7919u});
        // (t / 2) % 4 cycles the command through seats 1 to 4.
        if (t % 2 == 0) r.commands.push_back({t, TGameCommand::SeatCommand(1 + static_cast<int>(t / 2) % 4, cmdUp)});
    }
    r.end.tick = 1499;
    EXPECT_LT(Bytes(r).size(), 750u * 6 + 15 * 10 + 200);
}

// One malformed file, with the name used for the test and the prefix its refusal must carry.
struct TBadCase {
    const char* name;
    // Built only when the case runs, each from a fresh copy of Sample.
    std::function<std::vector<std::uint8_t>()> bytes;
    const char* message;   // what the reader's message starts with
};

class BadFiles : public ::testing::TestWithParam<TBadCase> {};

// Every case must be refused (ok false) with an error that starts with the expected prefix.
TEST_P(BadFiles, AreRefusedWithTheirMessage) {
    const auto bytes = GetParam().bytes();
    const TReadResult read = DecodeReplay(bytes.data(), bytes.size());
    EXPECT_FALSE(read.ok);
    // Only the prefix is compared, so messages can go on with detail such as the bad value. If the
    // error is shorter than the prefix, substr returns all of it and the comparison fails.
    EXPECT_EQ(read.error.substr(0, std::string(GetParam().message).size()), GetParam().message) << read.error;
}

// Replaces one byte of the sample. By default the checksum is resealed so the reader gets past it
// to the altered field. The format-version and "one byte changed" cases pass false, so they leave
// the old checksum in place.
std::vector<std::uint8_t> With(size_t at, std::uint8_t value, bool reseal = true) {
    auto b = Bytes(Sample());
    b[at] = value;
    return reseal ? Resealed(b) : b;
}

// The change is made to the TReplay before encoding, so the encoder itself writes the bad value
// with a matching checksum.
TReplay SampleWith(const std::function<void(TReplay&)>& change) {
    TReplay r = Sample();
    change(r);
    return r;
}

// Each case's name is turned into the generated test name by CaseName.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFiles,
    ::testing::Values(
        TBadCase{"an empty file", [] { return std::vector<std::uint8_t>{}; }, "suzuboshi の記録ではありません"},
        TBadCase{"a picture", [] { return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}; },
                 "suzuboshi の記録ではありません"},
        TBadCase{"the magic alone", [] { auto b = Bytes(Sample()); b.resize(8); return b; },
                 "truncated: the file ends inside the format version"},
        TBadCase{"a future format", [] { return With(VersionAt, 2, false); }, "新しいプログラムが作った記録です（形式の版 2、"},
        TBadCase{"format version zero", [] { return With(VersionAt, 0, false); }, "知らない形式の版 0"},
        TBadCase{"cut inside the seats", [] { auto b = Bytes(Sample()); b.resize(SeatsAt + 20); return b; },
                 "truncated: the file ends inside the seats"},
        TBadCase{"cut inside the commands", [] { auto b = Bytes(Sample()); b.resize(BodyAt + 7); return b; },
                 "truncated"},
        TBadCase{"cut before the checksum", [] { auto b = Bytes(Sample()); b.resize(b.size() - 2); return b; },
                 "truncated: the file ends inside the checksum"},
        TBadCase{"one byte changed", [] { return With(SeedAt + 3, 0x5a, false); }, "壊れています: チェックサムが中身と合いません"},
        TBadCase{"a version text that is no text", [] { return With(VersionAt + 3, 0x07); },
                 "corrupted: the program version is not plain text"},
        TBadCase{"a version text of no length", [] { return With(VersionAt + 2, 0); }, "program version length out of range"},
        TBadCase{"a mode of 2", [] { return With(ModeAt, 2); }, "mode out of range"},
        TBadCase{"a seat level of 9", [] { return With(SeatsAt + SeatBytes + 1, 9); }, "seat 2 level out of range (9"},
        TBadCase{"a huge step wait", [] { return With(SeatsAt + 2 * SeatBytes + 9, 0x7f); }, "seat 3 step wait out of range"},
        TBadCase{"a target off the board", [] { return With(SeatsAt + 3 * SeatBytes + 11, 12); },
                 "seat 4 target column out of range"},
        TBadCase{"a command for seat 5",
                 [] { return Bytes(SampleWith([](TReplay& r) { r.commands[1].seat = 5; })); },
                 "seat at tick 0 out of range"},
        TBadCase{"an unknown command code",
                 [] { return Bytes(SampleWith([](TReplay& r) { r.commands[0].value = 9; })); },
                 "seat command at tick 0 out of range"},
        TBadCase{"an unknown kind of command",
                 [] { return Bytes(SampleWith([](TReplay& r) { r.commands[0].kind = TEventKind(42); })); },
                 "unknown command kind 42 at tick 0"},
        TBadCase{"a second start inside a game",
                 [] { return Bytes(SampleWith([](TReplay& r) { r.commands[2] = {r.commands[2].tick, TGameCommand::Start(5)}; })); },
                 "unknown command kind 2 at tick 17"},
        TBadCase{"an unknown record", [] { return With(BodyAt, 9); }, "unknown record kind 9"},
        TBadCase{"a checkpoint missing",
                 [] { return Bytes(SampleWith([](TReplay& r) { r.checkpoints.erase(r.checkpoints.begin() + 1); })); },
                 "checkpoint at tick 200 where tick 100 was due"},
        TBadCase{"the last checkpoint missing",
                 [] { return Bytes(SampleWith([](TReplay& r) { r.checkpoints.pop_back(); })); },
                 "チェックポイントが欠けています"},
        TBadCase{"a tick beyond any game",
                 [] {
                     // The last command, Results at tick 230, is moved past Replay::MaxTick.
                     return Bytes(SampleWith([](TReplay& r) {
                         // Moving the command past MaxTick keeps the file's order valid, since
                         // this command comes last.
                         r.commands[5].tick = Replay::MaxTick + 5;
                         // The end is moved with it, so the end does not come before the command
                         // and the range check is what fails.
                         r.end.tick = Replay::MaxTick + 5;
                     }));
                 },
                 "tick out of range"},
        TBadCase{"a command after the exit",
                 [] {
                     // The resume at tick 150 becomes an Exit. The checkpoint at 200 and Results
                     // at 230 still follow it, and the expected message names tick 200, the first
                     // of them.
                     return Bytes(SampleWith([](TReplay& r) { r.commands[4] = {r.commands[4].tick, TGameCommand::Exit()}; }));
                 },
                 "a command after the exit at tick 200"},
        TBadCase{"a command after the end",
                 [] {
                     // A correctly sealed sample into which an extra record is placed.
                     auto b = Bytes(Sample());
                     // Placing the bytes before the four checksum bytes puts them after the end
                     // record.
                     b.insert(b.end() - 4, {1, 0, 4});   // a resume after the end record
                     // Resealing makes the checksum match, so the refusal comes from the record's
                     // position rather than the CRC.
                     return Resealed(b);
                 },
                 "ゲームの終わり（"},
        TBadCase{"no end", [] {
                     // An unsealed sample, cut so that no end record remains.
                     auto b = Bytes(Sample());
                     // The end record takes 1 + 1 + 1 + 8 + 4 × 17 = 79 bytes before the 4
                     // checksum bytes. Cutting at this point leaves the file ending just after its
                     // last command or checkpoint.
                     const size_t end = b.size() - 4 - (1 + 1 + 1 + 8 + 4 * 17);
                     // The checksum goes too, so the reader runs out of bytes while looking for an
                     // end record.
                     b.resize(end);
                     return b;
                 },
                 "truncated: the file ends inside the commands (no end record)"},
        TBadCase{"a rank of 5",
                 [] { return Bytes(SampleWith([](TReplay& r) { r.end.seats[2].rank = 5; })); },
                 "final seat 3 rank out of range"},
        TBadCase{"negative money",
                 [] { return Bytes(SampleWith([](TReplay& r) { r.end.seats[0].money = -1; })); },
                 "final seat 1 money is negative"},
        TBadCase{"an over-long number",
                 [] {
                     // A correctly sealed sample into which a malformed number is placed.
                     auto b = Bytes(Sample());
                     // Five bytes with the high bit set are placed right after the first record's
                     // kind byte at BodyAt. Each byte says another follows, so the number runs
                     // longer than the reader allows.
                     b.insert(b.begin() + BodyAt + 1, {0x80, 0x80, 0x80, 0x80, 0x80});
                     // Resealed so that the length check, not the checksum, is what refuses the
                     // file.
                     return Resealed(b);
                 },
                 "corrupted: an over-long number"},
        TBadCase{"more than a recording may hold",
                 [] { return std::vector<std::uint8_t>(Replay::MaxFileBytes + 1, 0); }, "記録にしては大きすぎます"}),
    [](const ::testing::TestParamInfo<TBadCase>& info) { return CaseName(info.param.name); });
}  // namespace
