// SPDX-License-Identifier: GPL-3.0-or-later
// The commands' one set of bytes and bounds: every kind read back as written, the bytes of what
// recordings hold unchanged, and a table of commands and bytes refused with their faults.
#include <gtest/gtest.h>

#include <vector>

#include "match/CommandCodec.h"

namespace {
// Encodes one command into a fresh writer and returns every byte it holds, so each case compares
// against a whole message.
std::vector<std::uint8_t> Bytes(const TGameCommand& c) {
    TByteWriter out;
    EncodeCommand(out, c);
    return out.bytes;
}

// Decodes a single command, with " at tick 3" as the suffix of any fault, and treats leftover
// bytes as a fault too, so a message must hold exactly one command. It returns whatever command
// was decoded even when reading failed, with the reason in *error. kinds defaults to EveryKind.
TGameCommand Read(const std::vector<std::uint8_t>& bytes, std::string* error, TKindSet kinds = EveryKind) {
    TByteReader in(bytes.data(), bytes.size(), "message");
    const TGameCommand c = DecodeCommand(in, " at tick 3", kinds);
    // The trailing-bytes check runs only after a successful decode, so a decoding fault is the one
    // the test sees.
    if (!in.Failed() && !in.AtEnd()) in.Fail("bytes after the command");
    *error = in.error;
    return c;
}

TEST(CommandCodec, EveryKindReadsBackAsWrittenInTheBytesRecordingsHold) {
    struct TCase {
        TGameCommand command;
        std::vector<std::uint8_t> bytes;
    };
    // The kind byte comes first, followed by a seat byte and a value byte only for the kinds that
    // have them. Start's 64-bit seed is written least significant byte first, so
    // 0x0102030405060708 becomes 8, 7, ..., 1. Resume, Results and Exit are a single byte.
    const std::vector<TCase> cases = {
        {TGameCommand::SeatCommand(3, cmdLeft), {1, 3, 3}},
        {TGameCommand::Start(0x0102030405060708ULL), {2, 8, 7, 6, 5, 4, 3, 2, 1}},
        {TGameCommand::Resume(), {3}},
        {TGameCommand::Results(), {4}},
        {TGameCommand::SeatChange(4, HighestLevel), {5, 4, 3}},
        {TGameCommand::Mode(false), {6, 0}},
        {TGameCommand::Exit(), {7}},
        {TGameCommand::Truce(true), {8, 1}},
        {TGameCommand::Truce(false), {8, 0}},
    };
    for (const TCase& c : cases) {
        EXPECT_TRUE(CommandValid(c.command));
        // The kind is streamed as a number so that a failing case names its command.
        EXPECT_EQ(Bytes(c.command), c.bytes) << static_cast<int>(c.command.kind);
        std::string error;
        EXPECT_EQ(Read(c.bytes, &error), c.command) << error;
        EXPECT_EQ(error, "");
    }
}

TEST(CommandCodec, CommandsOutOfBoundsAreRefusedWithTheirFault) {
    struct TCase {
        TGameCommand command;
        const char* fault;
    };
    // The bounds these faults pin are seat 1..4, seat command 0..4, seat choice 0..HighestLevel
    // (HighestLevel + 1 reports 4 against 0..3), and mode and truce 0..1. A nonzero seat or value
    // on a kind that has none is refused, and so are kinds 0 and 9.
    const std::vector<TCase> cases = {
        {TGameCommand::SeatCommand(0, cmdPlace), "seat at tick 3 out of range (0, allowed 1..4)"},
        {TGameCommand::SeatCommand(5, cmdPlace), "seat at tick 3 out of range (5, allowed 1..4)"},
        {TGameCommand::SeatCommand(1, 5), "seat command at tick 3 out of range (5, allowed 0..4)"},
        {TGameCommand::SeatChange(2, HighestLevel + 1), "seat choice at tick 3 out of range (4, allowed 0..3)"},
        {{TEventKind::Mode, 0, 2}, "mode at tick 3 out of range (2, allowed 0..1)"},
        {{TEventKind::Truce, 0, 7}, "truce at tick 3 out of range (7, allowed 0..1)"},
        {{TEventKind::Mode, 2, 1}, "a seat given to a command without one at tick 3"},
        {{TEventKind::Results, 0, 1}, "a value given to a command without one at tick 3"},
        {{static_cast<TEventKind>(0), 0, 0}, "unknown command kind 0 at tick 3"},
        {{static_cast<TEventKind>(9), 0, 0}, "unknown command kind 9 at tick 3"},
    };
    for (const TCase& c : cases) {
        // CommandFault and CommandValid must agree: every case here has a fault text and is
        // invalid.
        EXPECT_EQ(CommandFault(c.command, " at tick 3"), c.fault);
        EXPECT_FALSE(CommandValid(c.command));
    }
    // The same faults come from bytes, which hold every field but the ones a kind has none of.
    const std::vector<std::pair<std::vector<std::uint8_t>, const char*>> bytes = {
        {{1, 9, 0}, "seat at tick 3 out of range (9"},
        {{1, 2, 5}, "seat command at tick 3 out of range (5"},
        {{5, 1, 4}, "seat choice at tick 3 out of range (4"},
        {{6, 2}, "mode at tick 3 out of range (2"},
        {{8, 2}, "truce at tick 3 out of range (2"},
        {{0}, "unknown command kind 0 at tick 3"},
        {{200}, "unknown command kind 200 at tick 3"},
        {{2, 1, 2, 3}, "truncated: the message ends inside a command"},
        {{1, 2}, "truncated: the message ends inside a command"},
        {{}, "truncated: the message ends inside a command"},
    };
    // rfind(fault, 0) == 0 holds only when error starts with fault. This lets cases such as "(9"
    // pin the value without pinning the allowed range. {1, 2} lacks the value byte, {2, 1, 2, 3}
    // has too few of Start's eight seed bytes, and an empty message lacks even the kind byte.
    for (const auto& [b, fault] : bytes) {
        std::string error;
        Read(b, &error);
        EXPECT_EQ(error.rfind(fault, 0), 0u) << "got: " << error;
    }
}

TEST(CommandCodec, AReaderTakesOnlyTheKindsItHolds) {
    // The reader's set clears the Start and Truce bits. Those kinds are then reported as unknown,
    // exactly like a kind byte the codec never defined, while every other kind still decodes.
    const TKindSet recorded = EveryKind & ~KindBit(TEventKind::Start) & ~KindBit(TEventKind::Truce);
    std::string error;
    Read(Bytes(TGameCommand::Start(1)), &error, recorded);
    EXPECT_EQ(error, "unknown command kind 2 at tick 3");
    Read(Bytes(TGameCommand::Truce(true)), &error, recorded);
    EXPECT_EQ(error, "unknown command kind 8 at tick 3");
    // error is reused: Read overwrites it on each call, so the empty string checked next belongs
    // to this last read only.
    EXPECT_EQ(Read(Bytes(TGameCommand::SeatCommand(2, cmdUp)), &error, recorded), TGameCommand::SeatCommand(2, cmdUp));
    EXPECT_EQ(error, "");
}
}  // namespace
