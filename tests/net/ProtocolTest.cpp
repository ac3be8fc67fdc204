// SPDX-License-Identifier: GPL-3.0-or-later
// The wire messages: every kind written and read back whole, and a table of malformed packets refused
// with their messages.
#include <gtest/gtest.h>

#include <functional>

#include "net/Protocol.h"

namespace {
// One sample of every message kind, several at the edges of their ranges. The round-trip and
// truncation tests both loop over this list, so a kind added here is checked by both. A failure's
// label "type m.index() + 1" counts the sample's variant position from 1.
std::vector<TMessage> Samples() {
    // The host's batch holds each kind of command once, including the kinds that the table below
    // refuses from a joiner. The start seed has eight different bytes, so a swapped byte order
    // would not read back equal.
    TInputs host{1, 77, {TGameCommand::Start(0x0123456789abcdefULL), TGameCommand::SeatChange(3, 1),
                         TGameCommand::Mode(true), TGameCommand::SeatCommand(1, 4), TGameCommand::Results(),
                         TGameCommand::Truce(true), TGameCommand::Resume(), TGameCommand::Exit()}};
    // A joiner may send only seat commands for its own seat and truces. This sample also sits at
    // Net::MaxTick, the highest tick the reader accepts; the copy case below shows that MaxTick +
    // 1 is 1073741825.
    TInputs joiner{3, Net::MaxTick, {TGameCommand::SeatCommand(3, 0), TGameCommand::SeatCommand(3, 1),
                                     TGameCommand::SeatCommand(3, 2), TGameCommand::Truce(true), TGameCommand::Truce(false)}};
    // Two hellos cover the seat key left empty and a full key. An empty TInputs at tick 1 is the
    // lowest tick. The copies mix seats and reach 40 + Net::MaxCopySpan, the farthest tick from
    // the first that one message holds. Both seat masks set bit 0, the host's seat, which the
    // reader requires.
    return {THello{Net::ProtocolVersion, 1234, "1.0", {}},
            THello{Net::ProtocolVersion, 1234, "1.0", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255}},
            TWelcome{Net::ProtocolVersion, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
            TRefuse{TRefusal::RoomCode, Net::ProtocolVersion},
            TRoster{0, 0b1011},
            host,
            joiner,
            TInputs{2, 1, {}},
            THash{2, 50, 0xfeedfacecafebeefULL},
            TBye{TByeReason::OutOfStep},
            THistory{12, {{TGameCommand::Truce(true), 3}, {TGameCommand::SeatCommand(2, 4), 2}, {TGameCommand::Start(~0ULL), 1},
                          {TGameCommand::SeatChange(4, 3), 0}, {TGameCommand::Mode(false), 1},
                          {TGameCommand::Resume(), 4}, {TGameCommand::Results(), 1}}},
            TCaughtUp{Net::MaxTick, 0b0111},
            TCopies{{TInputs{2, 40, {}}, TInputs{3, 41, {TGameCommand::SeatCommand(3, 0)}},
                     TInputs{1, 40, {TGameCommand::Truce(true), TGameCommand::Mode(false)}}, TInputs{4, 40 + Net::MaxCopySpan, {}}}},
            TRelay{{TInputs{1, 7, {TGameCommand::SeatCommand(1, 2)}}, TInputs{3, 7, {}}, TInputs{4, 7, {TGameCommand::Resume()}},
                    TInputs{1, 8, {}}}},
            TPace{Net::MaxPathMs},
            TWant{Net::MaxTick}};
}

// Each message struct converts implicitly to TMessage, so this accepts any single kind as well as
// the variant.
std::vector<std::uint8_t> Bytes(const TMessage& m) { return EncodeMessage(m); }

// Equality after decoding is compared on the whole variant, so a wrong kind fails even when the
// fields look alike.
TEST(NetProtocol, EveryMessageReadsBackAsItWasWritten) {
    for (const TMessage& m : Samples()) {
        const auto bytes = Bytes(m);
        const TDecoded read = DecodeMessage(bytes.data(), bytes.size());
        // ASSERT ends the test at the first kind that fails to decode, rather than comparing a
        // message that was never read.
        ASSERT_TRUE(read.ok) << "type " << m.index() + 1 << ": " << read.error;
        EXPECT_EQ(read.message, m) << "type " << m.index() + 1;
    }
}

// These type numbers are fixed on the wire. The first byte must stay the same however the message
// types are arranged in code.
TEST(NetProtocol, TheTypeByteIsTheWires) {
    EXPECT_EQ(Bytes(THello{})[0], 1);
    EXPECT_EQ(Bytes(TInputs{})[0], 5);
    EXPECT_EQ(Bytes(TBye{})[0], 9);
    EXPECT_EQ(Bytes(TPace{})[0], 14);
}

// This is the worst case for one tick: the most entries a tick may hold, each a start with an
// all-ones seed, at the highest tick. It must still fit within Net::MaxMessageBytes.
TEST(NetProtocol, AFullBatchFitsInOneMessage) {
    TInputs full{1, Net::MaxTick, std::vector<TGameCommand>(Net::MaxEntriesPerTick, TGameCommand::Start(~0ULL))};
    const auto bytes = Bytes(full);
    EXPECT_LE(bytes.size(), Net::MaxMessageBytes);
    const TDecoded read = DecodeMessage(bytes.data(), bytes.size());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.message, TMessage(full));
}

// Every message of bundled inputs stays within the bounds, reads back as it was written, and together
// they hold the inputs in order.
template <typename TBundle>
void ExpectBundledWithinTheBounds(const std::vector<TBundle>& bundles, const std::vector<TInputs>& inputs) {
    // The inputs are collected in bundle order and compared with the given list, which proves that
    // none were dropped, duplicated or reordered.
    std::vector<TInputs> again;
    for (const TBundle& bundle : bundles) {
        const auto bytes = Bytes(bundle);
        EXPECT_LE(bytes.size(), Net::MaxMessageBytes);
        const TDecoded read = DecodeMessage(bytes.data(), bytes.size());
        // Inside this void helper, ASSERT returns from the helper only. A failure among the copies
        // still lets the caller go on to check the relays.
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.message, TMessage(bundle));
        again.insert(again.end(), bundle.inputs.begin(), bundle.inputs.end());
    }
    EXPECT_EQ(again, inputs);
    // 300 small inputs 64 to a message, a new one for tick 1000 (too far from tick 100), and the
    // largest inputs three to a message.
    EXPECT_EQ(bundles.size(), 8u);
}

// However many copies (or relayed inputs) are due, and however large, they go in messages within the
// bounds, in order.
TEST(NetProtocol, CopiesAndRelaysAreBundledWithinTheBounds) {
    // There are 300 empty inputs, seats 1 to 3 for each tick from 1 to 100. Small inputs like
    // these fill a bundle by count rather than by size.
    std::vector<TInputs> inputs;
    for (std::uint32_t tick = 1; tick <= 100; ++tick)
        for (std::uint8_t seat = 1; seat <= 3; ++seat) inputs.push_back({seat, tick, {}});
    // A lone input far past tick 100 forces a new bundle, because the tick offset of each copy is
    // kept relative to the bundle's first tick.
    inputs.push_back({2, 1000, {}});
    // These are eight full batches for one seat at one tick. The same seat and tick repeat, so the
    // bundlers must keep duplicates rather than merging them, and only their size limits how many
    // share a message.
    for (int i = 0; i < 8; ++i)
        inputs.push_back({1, 1001, std::vector<TGameCommand>(Net::MaxEntriesPerTick, TGameCommand::Start(~0ULL))});
    // Both bundlers get the same inputs and must come to the same eight messages.
    ExpectBundledWithinTheBounds(BundleCopies(inputs), inputs);
    ExpectBundledWithinTheBounds(BundleRelays(inputs), inputs);
    // Nothing due gives no messages at all. A copies or relay message with zero entries would
    // itself be refused, as the table shows.
    EXPECT_TRUE(BundleCopies({}).empty());
    EXPECT_TRUE(BundleRelays({}).empty());
}

// The bytes are a type byte, the magic, a protocol number of 9 (low byte first), then bytes that
// are not a valid hello. The read still succeeds, so the reader stops at a protocol number it does
// not know. A hello of this protocol with trailing bytes is refused by the table.
TEST(NetProtocol, AHelloOfAnotherProtocolIsReadForItsNumberAlone) {
    // The host refuses it by name; the rest is laid out in a way this program does not know.
    std::vector<std::uint8_t> bytes = {1, 'S', 'Z', 'B', 'N', 9, 0, 0xff, 0xff, 0xff};
    const TDecoded read = DecodeMessage(bytes.data(), bytes.size());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(std::get<THello>(read.message).protocol, 9);
}

// The reasons run from 1 to 5; the table refuses 0 and 6. Each must have a text longer than ten
// characters to show a person.
TEST(NetProtocol, EveryRefusalHasASentence) {
    for (int r = 1; r <= 5; ++r) EXPECT_GT(RefusalText(static_cast<TRefusal>(r)).size(), 10u);
}

// Each row names one way a packet goes wrong, and each runs as its own test.
struct TBadCase {
    const char* name;
    // The bytes are built when the test runs, not while the table is being initialized. An offset
    // past the end therefore throws inside that row's test and fails only that row.
    std::function<std::vector<std::uint8_t>()> bytes;
    // This is matched as a prefix, so the bound or detail that follows the number in the error
    // text may change without breaking the row.
    const char* message;   // what the reader's message starts with
};

// A sample's bytes with one byte changed.
std::function<std::vector<std::uint8_t>()> Changed(TMessage m, std::size_t at, std::uint8_t value) {
    // The message is captured by value, so each row encodes its own copy.
    return [m, at, value] {
        auto b = EncodeMessage(m);
        // at() throws when the offset lies beyond the encoding, so a wrong offset fails loudly
        // instead of writing past the buffer.
        b.at(at) = value;
        return b;
    };
}
// Keeps only the first keep bytes of the encoding. Every row passes a keep smaller than the full
// size.
std::function<std::vector<std::uint8_t>()> Cut(TMessage m, std::size_t keep) {
    return [m, keep] {
        auto b = EncodeMessage(m);
        b.resize(keep);
        return b;
    };
}
// For bytes that the encoder never writes, such as unknown types, retired types and values out of
// range.
std::function<std::vector<std::uint8_t>()> Raw(std::vector<std::uint8_t> b) {
    return [b] { return b; };
}

// The hello is laid out as type 0, magic 1 to 4, protocol 5 and 6, room code 7 and 8 (low byte
// first), program version length 9, and text from 10. For example, room code 1234 is 0x04D2;
// setting byte 8 to 0x27 gives 0x27D2, which is 10194, over 9999. Cutting to 12 bytes ends inside
// the three-byte version "1.0".
const THello Hello{Net::ProtocolVersion, 1234, "1.0"};
// The joiner's inputs are seat 3 at tick 9 with one command for its own seat, so the errors read
// "from seat 3 at tick 9". The tick is kept low byte first in bytes 2 to 5. Setting byte 5 to 0x40
// makes the tick 0x40000009, just beyond MaxTick.
const TInputs JoinerInputs{3, 9, {TGameCommand::SeatCommand(3, 2)}};
// Offsets: type 0; inputs: seat 1, tick 2..5, count 6, the first command's kind 7, then its fields: a
// seat's command's seat 8 and code 9.
const std::vector<TBadCase> BadCases = {
    {"empty", Raw({}), "an empty message"},
    {"too large", Raw(std::vector<std::uint8_t>(Net::MaxMessageBytes + 1, 5)), "too large for a message"},
    {"unknown type zero", Raw({0}), "unknown message type 0"},
    {"unknown type sixteen", Raw({16, 0, 0}), "unknown message type 16"},
    {"a want of tick 0", Raw({15, 0, 0, 0, 0}), "tick out of range (0"},
    {"a pace over its bound", Raw({14, 0x11, 0x27}), "path out of range (10001"},
    // The ping and its answer of earlier versions: retired numbers, never read as anything else.
    {"the retired type seven", Raw({7, 1, 2, 3, 4}), "unknown message type 7"},
    {"the retired type eight", Raw({8, 1, 2, 3, 4}), "unknown message type 8"},
    {"hello with a wrong magic", Changed(Hello, 1, 'X'), "not a suzuboshi hello"},
    {"hello cut inside the magic", Cut(Hello, 3), "not a suzuboshi hello"},
    {"hello cut inside the version", Cut(Hello, 6), "truncated: the message ends inside the hello"},
    {"hello with a room code over 9999", Changed(Hello, 8, 0x27), "room code out of range (10194"},
    {"hello without a program version", Changed(Hello, 9, 0), "program version length out of range (0"},
    {"hello with a long program version", Changed(Hello, 9, 33), "program version length out of range (33"},
    {"hello with a program version cut short", Cut(Hello, 12), "truncated: the message ends inside the program version"},
    {"hello with a control character", Changed(Hello, 10, '\n'), "the program version is not plain text"},
    {"hello cut inside the seat key", [] { auto b = EncodeMessage(Hello); b.pop_back(); return b; },
     "truncated: the message ends inside the seat key"},
    {"welcome without a seat key", [] { return EncodeMessage(TWelcome{}); }, "a welcome without a seat key"},
    {"hello with bytes after it", [] { auto b = EncodeMessage(Hello); b.push_back(0); return b; }, "bytes after the end"},
    {"welcome to the host's seat", Changed(TWelcome{}, 3, 1), "welcomed seat out of range (1"},
    {"welcome to a fifth seat", Changed(TWelcome{}, 3, 5), "welcomed seat out of range (5"},
    {"welcome in another protocol", Changed(TWelcome{}, 1, 9), "protocol version out of range (9"},
    {"refusal for no reason", Changed(TRefuse{}, 1, 0), "refusal reason out of range (0"},
    {"refusal for an unknown reason", Changed(TRefuse{}, 1, 6), "refusal reason out of range (6"},
    {"seat table without seats", Changed(TRoster{}, 5, 0), "seat mask out of range (0"},
    {"seat table of five seats", Changed(TRoster{}, 5, 16), "seat mask out of range (16"},
    {"seat table without the host", Changed(TRoster{}, 5, 6), "a seat table without the host's seat"},
    {"seat table beyond the last tick", Changed(TRoster{}, 4, 0x80), "tick out of range"},
    {"inputs of seat 0", Changed(JoinerInputs, 1, 0), "seat out of range (0"},
    {"inputs of seat 5", Changed(JoinerInputs, 1, 5), "seat out of range (5"},
    {"inputs at tick 0", [] { return EncodeMessage(TInputs{3, 0, {}}); }, "tick out of range (0"},
    {"inputs beyond the last tick", Changed(JoinerInputs, 5, 0x40), "tick out of range"},
    {"seventeen inputs in a tick", Changed(JoinerInputs, 6, 17), "number of inputs out of range (17"},
    {"more inputs counted than sent", Changed(JoinerInputs, 6, 2), "truncated: the message ends inside a command"},
    {"fewer inputs counted than sent", Changed(JoinerInputs, 6, 0), "bytes after the end"},
    {"an unknown input kind", Changed(JoinerInputs, 7, 9), "unknown command kind 9 at tick 9"},
    {"an input kind zero", Changed(JoinerInputs, 7, 0), "unknown command kind 0"},
    {"a joiner's exit", Changed(JoinerInputs, 7, 7), "a host's input (kind 7) from seat 3"},
    {"a start from a joiner", Changed(JoinerInputs, 7, 2), "a host's input (kind 2) from seat 3 at tick 9"},
    {"results from a joiner", Changed(JoinerInputs, 7, 4), "a host's input (kind 4) from seat 3"},
    {"a seat change from a joiner", Changed(JoinerInputs, 7, 5), "a host's input (kind 5) from seat 3"},
    {"a mode from a joiner", Changed(JoinerInputs, 7, 6), "a host's input (kind 6) from seat 3"},
    {"a command for another seat", Changed(JoinerInputs, 8, 2), "a command for seat 2 from seat 3 at tick 9"},
    {"a command of seat 0", Changed(JoinerInputs, 8, 0), "seat at tick 9 out of range (0"},
    {"a command code 5", Changed(JoinerInputs, 9, 5), "seat command at tick 9 out of range (5"},
    {"a command cut short", Cut(JoinerInputs, 9), "truncated: the message ends inside a command"},
    {"a truce 2", Changed(TInputs{3, 9, {TGameCommand::Truce(true)}}, 8, 2), "truce at tick 9 out of range (2"},
    {"a start cut short", Cut(TInputs{1, 5, {TGameCommand::Start(1)}}, 12), "truncated: the message ends inside a command"},
    {"a seat change of seat 0", Changed(TInputs{1, 5, {TGameCommand::SeatChange(2, 1)}}, 8, 0), "seat at tick 5 out of range (0"},
    {"a seat change to choice 4", Changed(TInputs{1, 5, {TGameCommand::SeatChange(2, 1)}}, 9, 4), "seat choice at tick 5 out of range (4"},
    {"a mode 2", Changed(TInputs{1, 5, {TGameCommand::Mode(true)}}, 8, 2), "mode at tick 5 out of range (2"},
    {"a hash at tick 0", [] { return EncodeMessage(THash{1, 0, 1}); }, "hash tick out of range (0"},
    {"a hash off the checkpoints", [] { return EncodeMessage(THash{1, 26, 1}); }, "a hash at tick 26, not a multiple of 25"},
    {"a hash of seat 7", Changed(THash{}, 1, 7), "seat out of range (7"},
    {"a hash cut short", Cut(THash{}, 10), "truncated: the message ends inside the hash"},
    {"a bye too long", [] { auto b = EncodeMessage(TBye{}); b.push_back(1); return b; }, "bytes after the end"},
    {"a bye for no reason", Changed(TBye{}, 1, 0), "bye reason out of range (0"},
    {"a bye for an unknown reason", Changed(TBye{}, 1, 4), "bye reason out of range (4"},
    {"a bye cut short", Cut(TBye{}, 1), "truncated: the message ends inside the bye"},
    // History: type 0, tick 1..4, count 5, first action's seat 6, kind 7, its fields from 8.
    {"a history without actions", [] { return EncodeMessage(THistory{5, {}}); }, "number of actions out of range (0"},
    {"a history of 41 actions",
     [] { return EncodeMessage(THistory{5, std::vector<TAction>(41, TAction{TGameCommand::Truce(true), 1})}); },
     "number of actions out of range (41"},
    {"a history at tick 0", [] { return EncodeMessage(THistory{0, {TAction{TGameCommand::Truce(true), 1}}}); }, "tick out of range (0"},
    {"a history action of seat 5", Changed(THistory{5, {TAction{TGameCommand::Truce(true), 1}}}, 6, 5),
     "action seat at tick 5 out of range (5"},
    {"a history action that ends the program", Changed(THistory{5, {TAction{TGameCommand::Truce(true), 1}}}, 7, 7),
     "unknown command kind 7 at tick 5"},
    {"a history command of seat 0", Changed(THistory{5, {{TGameCommand::SeatCommand(2, 1), 2}}}, 8, 0),
     "seat at tick 5 out of range (0"},
    {"a history seat change to choice 4", Changed(THistory{5, {{TGameCommand::SeatChange(2, 1), 1}}}, 9, 4),
     "seat choice at tick 5 out of range (4"},
    {"a history cut inside a start", Cut(THistory{5, {{TGameCommand::Start(9), 1}}}, 12), "truncated: the message ends inside a command"},
    {"a catching up without the host", Changed(TCaughtUp{}, 5, 2), "a seat table without the host's seat"},
    {"a catching up at tick 0", [] { return EncodeMessage(TCaughtUp{0, 1}); }, "tick out of range (0"},
    // Copies: type 0, first tick 1..4, count 5, the first copy's seat 6, tick offset 7, count 8, entries from 9.
    {"no copies", [] { return EncodeMessage(TCopies{}); }, "number of copies out of range (0"},
    {"65 copies", [] { return EncodeMessage(TCopies{std::vector<TInputs>(65, TInputs{2, 40, {}})}); },
     "number of copies out of range (65"},
    {"copies from tick 0", [] { return EncodeMessage(TCopies{{TInputs{2, 0, {}}}}); }, "tick out of range (0"},
    {"a copy of seat 5", Changed(TCopies{{TInputs{2, 40, {}}}}, 6, 5), "seat out of range (5"},
    {"a copy beyond the last tick", Changed(TCopies{{TInputs{2, Net::MaxTick, {}}}}, 7, 1), "tick 1073741825 out of range"},
    {"a copy of seventeen inputs", Changed(TCopies{{TInputs{2, 40, {}}}}, 8, 17), "number of inputs out of range (17"},
    {"a start copied from a joiner", Changed(TCopies{{TInputs{3, 40, {TGameCommand::SeatCommand(3, 1)}}}}, 9, 2),
     "a host's input (kind 2) from seat 3 at tick 40"},
    {"a relay of nothing", [] { return EncodeMessage(TRelay{}); }, "number of inputs out of range (0"},
    {"a relayed input of seat 0", Changed(TRelay{{TInputs{2, 40, {}}}}, 6, 0), "seat out of range (0"},
    {"a relay counted more than sent", Changed(TRelay{{TInputs{3, 40, {}}}}, 5, 2), "truncated: the message ends inside an input"},
    {"copies counted more than sent", Changed(TCopies{{TInputs{3, 40, {}}}}, 5, 2), "truncated: the message ends inside a copy"},
};

// The fixture adds nothing; TestWithParam only gives each table row its own test.
class BadMessages : public ::testing::TestWithParam<TBadCase> {};

// The bytes are built and decoded fresh for each row, with nothing shared between rows.
TEST_P(BadMessages, AreRefusedWithTheirMessage) {
    const auto bytes = GetParam().bytes();
    const TDecoded read = DecodeMessage(bytes.data(), bytes.size());
    EXPECT_FALSE(read.ok);
    // rfind from position 0 can match only at the start of the error, so this is a starts-with
    // check.
    EXPECT_EQ(read.error.rfind(GetParam().message, 0), 0u) << "got: " << read.error;
}

// This turns a row's name into a test name in camel case. For example, "hello with a wrong magic"
// becomes "HelloWithAWrongMagic" and "65 copies" becomes "65Copies". Googletest refuses duplicate
// parameter names, so two rows whose names differ only in punctuation or spacing would clash.
std::string Name(const ::testing::TestParamInfo<TBadCase>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.name; *c; ++c) {
        // The cast to unsigned char keeps isalnum and toupper defined for bytes above 127.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            // Any character that is not a letter or digit is dropped, and it makes the next letter
            // a capital.
            upper = true;
        }
    }
    return name;
}

// Every row of BadCases becomes one test named by Name.
INSTANTIATE_TEST_SUITE_P(Table, BadMessages, ::testing::ValuesIn(BadCases), Name);

// Every prefix shorter than the whole encoding must be refused, from the empty one up to the last
// byte missing. This means no kind has a point where a shorter message is already complete.
TEST(NetProtocol, EveryTruncationOfEverySampleIsRefused) {
    for (const TMessage& m : Samples()) {
        const auto bytes = Bytes(m);
        for (std::size_t keep = 0; keep < bytes.size(); ++keep) {
            const TDecoded read = DecodeMessage(bytes.data(), keep);
            EXPECT_FALSE(read.ok) << "type " << m.index() + 1 << " cut to " << keep;
            // A refusal must always say why; an empty error would leave the log without a reason.
            EXPECT_FALSE(read.error.empty());
        }
    }
}
}  // namespace
