// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the wire messages and reading them back with every length, type, count and range checked.
#include "Protocol.h"

#include <algorithm>
#include <cstring>

#include "i18n/Text.h"
#include "match/Bytes.h"
#include "match/CommandCodec.h"

namespace {
using TOut = TByteWriter;
using TIn = TByteReader;

// A tick's inputs of a seat: their count, then each command. A host's command from a joiner, or a seat's
// command for another seat, is refused.
void EncodeEntries(TOut& out, const std::vector<TGameCommand>& entries) {
    // The count takes one byte; DecodeEntries accepts 0..Net::MaxEntriesPerTick, so an empty
    // batch, meaning "nothing this tick", is the single byte 0.
    out.U8(entries.size());
    for (const TGameCommand& e : entries) EncodeCommand(out, e);
}

// Reads the count, then one command at a time, and checks each against the sender's seat. At the
// first failure it stops and returns what it decoded so far, so callers must check the reader, not
// the vector.
std::vector<TGameCommand> DecodeEntries(TIn& in, int seat, std::uint32_t tick, const char* what) {
    std::vector<TGameCommand> entries;
    // Ranged marks the reader failed on a value outside 0..MaxEntriesPerTick, and the loop below
    // then runs no further than its condition allows.
    const std::uint64_t count = in.Ranged(in.U8(what), 0, Net::MaxEntriesPerTick, "number of inputs");
    // Built once and appended to every error, so a refusal names the tick it came with.
    const std::string at = " at tick " + std::to_string(tick);
    for (std::uint64_t i = 0; i < count && !in.Failed(); ++i) {
        // The kind is looked at before the command is decoded, so a host-only command is refused
        // by its kind alone.
        const int kind = in.Peek();
        // Seat 1 is the host and may send anything. The bounds check keeps the cast to TEventKind
        // within known kinds; for example, seat 3 sending Start fails here.
        if (seat != 1 && kind >= 1 && kind <= HighestEventKind && HostOnly(static_cast<TEventKind>(kind))) {
            in.Fail("a host's input (kind " + std::to_string(kind) + ") from seat " + std::to_string(seat) + at);
            break;
        }
        const TGameCommand e = DecodeCommand(in, at);
        if (in.Failed()) break;
        // A Seat command must name its own sender: seat 2 sending one for seat 3 is refused rather
        // than applied for the other seat.
        if (e.kind == TEventKind::Seat && e.seat != seat) {
            in.Fail("a command for seat " + std::to_string(e.seat) + " from seat " + std::to_string(seat) + at);
            break;
        }
        entries.push_back(e);
    }
    return entries;
}
// An action of the history: its seat (0..4), then its command (never the program's end).
void EncodeAction(TOut& out, const TAction& a) {
    // Seat 0 is the room's own seat changes, so one byte holds 0..4, the range DecodeAction
    // accepts.
    out.U8(static_cast<std::uint8_t>(a.seat));
    EncodeCommand(out, a.command);
}

TAction DecodeAction(TIn& in, const std::string& at) {
    TAction a;
    // On a bad seat the command is not read at all, and the caller drops the action.
    a.seat = static_cast<int>(in.Ranged(in.U8("an action"), 0, 4, "action seat" + at));
    if (in.Failed()) return a;
    // The allowed-kind mask leaves out Exit, so a history can never carry the program's end.
    a.command = DecodeCommand(in, at, EveryKind & ~KindBit(TEventKind::Exit));
    return a;
}
// Inputs of several seats and ticks: the earliest tick, the count, then each with its seat and its
// tick as an offset from the earliest.
std::vector<TInputs> DecodeBundle(TIn& in, const char* message, const char* items, const char* item) {
    std::vector<TInputs> inputs;
    // The earliest tick is 1..MaxTick, and the count is at least 1, so an empty bundle never
    // decodes.
    const auto first = static_cast<std::uint32_t>(in.Ranged(in.Le(4, message), 1, Net::MaxTick, "tick"));
    const std::uint64_t count = in.Ranged(in.U8(message), 1, Net::MaxCopiesPerMessage, std::string("number of ") + items);
    for (std::uint64_t c = 0; c < count && !in.Failed(); ++c) {
        TInputs i;
        i.seat = static_cast<std::uint8_t>(in.Ranged(in.U8(item), 1, 4, "seat"));
        // Each tick is the earliest plus a one-byte offset. For example, earliest 1000 and offset
        // 7 give tick 1007.
        i.tick = first + static_cast<std::uint32_t>(in.U8(item));
        // The sum cannot wrap (at most 2^30 + 255), but it can pass MaxTick, so it is checked
        // here.
        if (!in.Failed() && i.tick > Net::MaxTick) in.Fail("tick " + std::to_string(i.tick) + " out of range");
        i.entries = DecodeEntries(in, i.seat, i.tick, item);
        // A failed item is not kept. The loop ends there and the caller returns the reader's
        // error.
        if (!in.Failed()) inputs.push_back(std::move(i));
    }
    return inputs;
}

// Packs inputs greedily in their given order. It opens a new bundle when the current one holds
// MaxCopiesPerMessage inputs, when it would pass MaxMessageBytes, or when the input would stretch
// the tick span beyond MaxCopySpan. With ticks 10 then 300, the span of 290 starts a second
// bundle. Empty input gives no bundles.
template <typename TBundle>
std::vector<TBundle> Bundle(const std::vector<TInputs>& inputs) {
    std::vector<TBundle> bundles;
    std::size_t bytes = 0;
    std::uint32_t low = 0, high = 0;
    for (const TInputs& i : inputs) {
        // An input's size on the wire: its seat and tick offset, then the count and its entries.
        TOut entries;
        EncodeEntries(entries, i.entries);
        // Two bytes for the seat and tick offset, plus the entries with their count byte, as
        // EncodeMessage writes them.
        const std::size_t size = 2 + entries.bytes.size();
        // The first input always fails this test, since no bundle exists yet. A new bundle always
        // takes the input that opened it.
        const bool fits = !bundles.empty() && bundles.back().inputs.size() < Net::MaxCopiesPerMessage &&
                          bytes + size <= Net::MaxMessageBytes &&
                          std::max(high, i.tick) - std::min(low, i.tick) <= Net::MaxCopySpan;
        if (!fits) {
            bundles.emplace_back();
            // The six header bytes are counted once per bundle, before its first input's size is
            // added below.
            bytes = 1 + 4 + 1;   // type, earliest tick, count
            low = high = i.tick;
        }
        bundles.back().inputs.push_back(i);
        bytes += size;
        // Low and high track the bundle's tick range. This keeps every offset from the earliest
        // tick within one byte when EncodeMessage writes it.
        low = std::min(low, i.tick);
        high = std::max(high, i.tick);
    }
    return bundles;
}
}  // namespace

// Each TRefusal enumerator has its own sentence. A byte outside them falls through the switch to
// the general sentence after it.
std::string RefusalText(TRefusal reason) {
    switch (reason) {
        case TRefusal::ProtocolVersion: return Text("TRefusal", "ホストは、ネットワークのプロトコルの別の版を話しています。");
        case TRefusal::ProgramVersion: return Text("TRefusal", "ホストは別の版のゲームを動かしています。両方が同じ版である必要があります。");
        case TRefusal::RoomCode:
            return Text("TRefusal", "部屋番号がホストのものと違うか、いまこの部屋にはこのマシンの席がありません（対戦が始まった"
                                    "後は、その席で遊んでいたマシンだけが席を取り戻せます）。");
        case TRefusal::RoomFull: return Text("TRefusal", "いまこの部屋には、もうマシンが入れません。一度に入ろうとするマシンが多すぎます。");
        case TRefusal::Started: return Text("TRefusal", "この部屋の対戦は始まっています。入り直せるのは、外されたマシンだけです。");
    }
    return Text("TRefusal", "断られました。");
}

std::vector<std::uint8_t> EncodeMessage(const TMessage& message) {
    TOut out;
    // The static_assert in Protocol.h keeps MessageTypes as long as the variant, so every
    // alternative's index has a type byte.
    out.U8(static_cast<std::uint8_t>(MessageTypes[message.index()]));
    std::visit(
        [&out](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, THello>) {
                // The magic comes first so that DecodeMessage can turn away a foreign packet
                // before reading anything else.
                for (char c : Net::Magic) out.U8(static_cast<std::uint8_t>(c));
                out.Le(m.protocol, 2);
                out.Le(m.roomCode, 2);
                // Truncated to the length DecodeMessage allows. Its decoder accepts
                // 1..MaxVersionText characters of printable ASCII.
                const std::string version = m.programVersion.substr(0, Net::MaxVersionText);
                out.U8(version.size());
                for (char c : version) out.U8(static_cast<std::uint8_t>(c));
                for (std::uint8_t b : m.seatKey) out.U8(b);
            } else if constexpr (std::is_same_v<T, TWelcome>) {
                out.Le(m.protocol, 2);
                out.U8(m.seat);
                for (std::uint8_t b : m.seatKey) out.U8(b);
            } else if constexpr (std::is_same_v<T, TRefuse>) {
                out.U8(static_cast<std::uint8_t>(m.reason));
                out.Le(m.protocol, 2);
            } else if constexpr (std::is_same_v<T, TRoster>) {
                out.Le(m.tick, 4);
                out.U8(m.mask);
            } else if constexpr (std::is_same_v<T, TInputs>) {
                out.U8(m.seat);
                out.Le(m.tick, 4);
                EncodeEntries(out, m.entries);
            } else if constexpr (std::is_same_v<T, THash>) {
                out.U8(m.seat);
                out.Le(m.tick, 4);
                out.Le(m.hash, 8);
            } else if constexpr (std::is_same_v<T, TBye>) {
                out.U8(static_cast<std::uint8_t>(m.reason));
            } else if constexpr (std::is_same_v<T, THistory>) {
                out.Le(m.tick, 4);
                out.U8(m.actions.size());
                for (const TAction& a : m.actions) EncodeAction(out, a);
            } else if constexpr (std::is_same_v<T, TCaughtUp>) {
                out.Le(m.tick, 4);
                out.U8(m.mask);
            } else if constexpr (std::is_same_v<T, TPace>) {
                out.Le(m.pathMs, 2);
            } else if constexpr (std::is_same_v<T, TWant>) {
                out.Le(m.tick, 4);
            } else if constexpr (std::is_same_v<T, TCopies> || std::is_same_v<T, TRelay>) {
                // The earliest tick, then each copy with its tick as an offset from it.
                std::uint32_t first = m.inputs.empty() ? 1 : m.inputs.front().tick;
                for (const TInputs& i : m.inputs) first = std::min(first, i.tick);
                out.Le(first, 4);
                out.U8(m.inputs.size());
                for (const TInputs& i : m.inputs) {
                    out.U8(i.seat);
                    out.U8(i.tick - first);
                    EncodeEntries(out, i.entries);
                }
            }
        },
        message);
    return out.bytes;
}

// Reads the type byte and then that type's fields, each range-checked by the reader. Any failure
// or leftover byte gives ok false with the reader's error. The fail lambda returns a copy of the
// result, so the switch can return from anywhere.
TDecoded DecodeMessage(const std::uint8_t* data, std::size_t size) {
    TDecoded result;
    auto fail = [&](const std::string& what) {
        result.ok = false;
        result.error = what;
        return result;
    };
    // Checked before data[0] is read.
    if (size == 0) return fail("an empty message");
    if (size > Net::MaxMessageBytes)
        return fail("too large for a message (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(Net::MaxMessageBytes) + ")");
    // The reader covers only the bytes after the type byte.
    TIn in(data + 1, size - 1, "message");
    const std::uint8_t type = data[0];
    const std::string seatWhat = "seat";
    switch (static_cast<TMessageType>(type)) {
        case TMessageType::Hello: {
            THello m;
            char magic[4] = {};
            for (char& c : magic) c = static_cast<char>(in.U8("the hello"));
            if (in.Failed() || std::memcmp(magic, Net::Magic, sizeof magic) != 0)
                return fail("not a suzuboshi hello (unknown magic)");
            m.protocol = static_cast<std::uint16_t>(in.Le(2, "the hello"));
            if (in.Failed()) return fail(in.error);
            // The protocol number is read before anything else, so a joiner of any version can be
            // refused with ProtocolVersion.
            if (m.protocol != Net::ProtocolVersion) {
                // Another protocol lays out the rest its own way: only its number is read, so that the
                // host can refuse it by name.
                result.ok = true;
                result.message = m;
                return result;
            }
            m.roomCode = static_cast<std::uint16_t>(in.Ranged(in.Le(2, "the hello"), 0, Net::MaxRoomCode, "room code"));
            const std::uint64_t length = in.Ranged(in.U8("the hello"), 1, Net::MaxVersionText, "program version length");
            for (std::uint64_t i = 0; i < length && !in.Failed(); ++i)
                m.programVersion += static_cast<char>(in.U8("the program version"));
            if (!in.Failed() && !PrintableAscii(m.programVersion)) in.Fail("the program version is not plain text");
            for (std::uint8_t& b : m.seatKey) b = static_cast<std::uint8_t>(in.U8("the seat key"));
            result.message = m;
            break;
        }
        case TMessageType::Welcome: {
            TWelcome m;
            m.protocol = static_cast<std::uint16_t>(
                in.Ranged(in.Le(2, "the welcome"), Net::ProtocolVersion, Net::ProtocolVersion, "protocol version"));
            // Seats 2..4 only: the host plays seat 1.
            m.seat = static_cast<std::uint8_t>(in.Ranged(in.U8("the welcome"), 2, 4, "welcomed seat"));
            for (std::uint8_t& b : m.seatKey) b = static_cast<std::uint8_t>(in.U8("the seat key"));
            if (!in.Failed() && m.seatKey == TSeatKey{}) in.Fail("a welcome without a seat key");
            result.message = m;
            break;
        }
        case TMessageType::Refuse: {
            TRefuse m;
            // Reasons 1..5 cover every TRefusal enumerator. The protocol that follows is left
            // unchecked, so the joiner can show the host's version whatever it is.
            m.reason = static_cast<TRefusal>(in.Ranged(in.U8("the refusal"), 1, 5, "refusal reason"));
            m.protocol = static_cast<std::uint16_t>(in.Le(2, "the refusal"));
            result.message = m;
            break;
        }
        case TMessageType::Roster: {
            TRoster m;
            // Tick 0 is allowed here because it begins the session. The mask has one bit per seat;
            // for example, 5 is seats 1 and 3, while 6 fails for lacking bit 0.
            m.tick = static_cast<std::uint32_t>(in.Ranged(in.Le(4, "the seat table"), 0, Net::MaxTick, "tick"));
            m.mask = static_cast<std::uint8_t>(in.Ranged(in.U8("the seat table"), 1, 15, "seat mask"));
            if (!in.Failed() && !(m.mask & 1)) in.Fail("a seat table without the host's seat");
            result.message = m;
            break;
        }
        case TMessageType::Inputs: {
            TInputs m;
            m.seat = static_cast<std::uint8_t>(in.Ranged(in.U8("the inputs"), 1, 4, seatWhat));
            m.tick = static_cast<std::uint32_t>(in.Ranged(in.Le(4, "the inputs"), 1, Net::MaxTick, "tick"));
            m.entries = DecodeEntries(in, m.seat, m.tick, "the inputs");
            result.message = std::move(m);
            break;
        }
        case TMessageType::Hash: {
            THash m;
            m.seat = static_cast<std::uint8_t>(in.Ranged(in.U8("the hash"), 1, 4, seatWhat));
            // With HashEvery 25, ticks 25 and 50 pass, 60 fails the multiple check below, and
            // anything below 25 fails here.
            m.tick = static_cast<std::uint32_t>(in.Ranged(in.Le(4, "the hash"), Net::HashEvery, Net::MaxTick, "hash tick"));
            if (!in.Failed() && m.tick % Net::HashEvery != 0)
                in.Fail("a hash at tick " + std::to_string(m.tick) + ", not a multiple of " + std::to_string(Net::HashEvery));
            m.hash = in.Le(8, "the hash");
            result.message = m;
            break;
        }
        case TMessageType::Bye:
            result.message = TBye{static_cast<TByeReason>(in.Ranged(in.U8("the bye"), 1, 3, "bye reason"))};
            break;
        case TMessageType::History: {
            THistory m;
            m.tick = static_cast<std::uint32_t>(in.Ranged(in.Le(4, "the history"), 1, Net::MaxTick, "tick"));
            // At least one action: a tick without any actions sends no history message.
            const std::uint64_t count = in.Ranged(in.U8("the history"), 1, Net::MaxHistoryActions, "number of actions");
            const std::string at = " at tick " + std::to_string(m.tick);
            for (std::uint64_t i = 0; i < count && !in.Failed(); ++i) {
                const TAction a = DecodeAction(in, at);
                if (!in.Failed()) m.actions.push_back(a);
            }
            result.message = std::move(m);
            break;
        }
        case TMessageType::CaughtUp: {
            TCaughtUp m;
            m.tick = static_cast<std::uint32_t>(in.Ranged(in.Le(4, "the catching up"), 1, Net::MaxTick, "tick"));
            m.mask = static_cast<std::uint8_t>(in.Ranged(in.U8("the catching up"), 1, 15, "seat mask"));
            if (!in.Failed() && !(m.mask & 1)) in.Fail("a seat table without the host's seat");
            result.message = m;
            break;
        }
        // Copies and relays share one layout; the strings only name them in errors.
        case TMessageType::Copies: result.message = TCopies{DecodeBundle(in, "the copies", "copies", "a copy")}; break;
        case TMessageType::Relay: result.message = TRelay{DecodeBundle(in, "the relay", "inputs", "an input")}; break;
        case TMessageType::Want:
            result.message = TWant{static_cast<std::uint32_t>(in.Ranged(in.Le(4, "the want"), 1, Net::MaxTick, "tick"))};
            break;
        case TMessageType::Pace:
            result.message = TPace{static_cast<std::uint16_t>(in.Ranged(in.Le(2, "the pace"), 0, Net::MaxPathMs, "path"))};
            break;
        // Any other byte is refused, including the retired types 7 and 8.
        default: return fail("unknown message type " + std::to_string(type));
    }
    if (in.Failed()) return fail(in.error);
    // Leftover bytes are refused, so each valid message has exactly one length.
    if (!in.AtEnd()) return fail("bytes after the end of a message of type " + std::to_string(type));
    result.ok = true;
    return result;
}

// Both wrappers share Bundle, so copies and relays are packed under the same bounds.
std::vector<TCopies> BundleCopies(const std::vector<TInputs>& inputs) { return Bundle<TCopies>(inputs); }
std::vector<TRelay> BundleRelays(const std::vector<TInputs>& inputs) { return Bundle<TRelay>(inputs); }
