// SPDX-License-Identifier: GPL-3.0-or-later
// The wire messages of network play (lockstep over one host and up to three joiners): each message is
// one packet, encoded here and decoded strictly (layout and limits: net/PROTOCOL.md). Plain C++, no Qt.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "game/Commands.h"
#include "game/Facts.h"

namespace Net {
inline constexpr char Magic[4] = {'S', 'Z', 'B', 'N'};
inline constexpr std::uint16_t ProtocolVersion = 6;
inline constexpr std::uint16_t DefaultPort = 41412;
// Bounds of what a message may hold; anything beyond is refused.
inline constexpr std::size_t MaxMessageBytes = 512;
inline constexpr std::size_t MaxVersionText = 32;
inline constexpr std::uint16_t MaxRoomCode = 9999;
inline constexpr std::uint32_t MaxTick = 1u << 30;
inline constexpr std::size_t MaxEntriesPerTick = 16;
inline constexpr std::uint32_t HashEvery = 25;
inline constexpr int Seats = 4;
inline constexpr std::size_t MaxHistoryActions = 40;   // actions in one history message
inline constexpr std::size_t MaxCopiesPerMessage = 64;  // inputs in one message of copies
inline constexpr std::uint32_t MaxCopySpan = 255;       // ticks between the first and the last copy of one
inline constexpr std::uint16_t MaxPathMs = 10000;       // the longest path a pace may name
}  // namespace Net

// What a joiner is refused for. The numbers are the wire's: never renumber them.
enum class TRefusal : std::uint8_t {
    ProtocolVersion = 1,   // the joiner speaks another protocol version
    ProgramVersion = 2,    // another version of the game, whose games would differ
    RoomCode = 3,          // the room code does not match, the address waits after wrong codes, or no seat is free
    RoomFull = 4,          // too many machines are joining at once (sent before any code is read)
    Started = 5,           // no longer sent: a late machine hears RoomCode, which does not tell a right code
};
// A sentence for a person, in English (the program shows it as it is).
std::string RefusalText(TRefusal reason);

// Why a machine leaves. The numbers are the wire's.
enum class TByeReason : std::uint8_t {
    Leaving = 1,    // the person ended the program
    OutOfStep = 2,  // the state hashes differ (desync)
    Closing = 3,    // the host closes the room
};

// A seat's inputs are game commands, in the game's one vocabulary and its bytes (match/CommandCodec.h).
// The host's own (seat 1 alone): a deal, the seats' choices and the mode, results, and the room's end.
// A seat's command acts only for the seat of its sender.
constexpr bool HostOnly(TEventKind kind) {
    return kind == TEventKind::Start || kind == TEventKind::SeatChange || kind == TEventKind::Mode ||
           kind == TEventKind::Results || kind == TEventKind::Exit;
}

// The secret a host gives a joiner with its seat: presented again, it takes that seat back after the
// machine was dropped, and nobody else can. All zero: none.
using TSeatKey = std::array<std::uint8_t, 16>;

// Joiner to host: who knocks.
struct THello {
    std::uint16_t protocol = Net::ProtocolVersion;
    std::uint16_t roomCode = 0;       // 0..9999
    std::string programVersion;       // 1..32 characters of printable ASCII
    TSeatKey seatKey{};               // the key of the seat this machine had in the room, if any
    friend bool operator==(const THello&, const THello&) = default;
};
// Host to joiner: let in, with the seat it plays and the key that takes it back.
struct TWelcome {
    std::uint16_t protocol = Net::ProtocolVersion;
    std::uint8_t seat = 2;            // 2..4: the host plays seat 1
    TSeatKey seatKey{};               // never all zero
    friend bool operator==(const TWelcome&, const TWelcome&) = default;
};
// Host to joiner: not let in, and why.
struct TRefuse {
    TRefusal reason = TRefusal::RoomFull;
    std::uint16_t protocol = Net::ProtocolVersion;   // the host's
    friend bool operator==(const TRefuse&, const TRefuse&) = default;
};
// Host to all: from tick `tick` on, the seats with a machine (bit s-1 for seat s; seat 1 always). Tick 0
// begins the session; a seat missing from a later one was dropped and plays as the computer from then.
struct TRoster {
    std::uint32_t tick = 0;
    std::uint8_t mask = 1;
    friend bool operator==(const TRoster&, const TRoster&) = default;
};
// A seat's inputs for one tick (1..MaxTick), in the order they happened; an empty batch says "nothing".
struct TInputs {
    std::uint8_t seat = 1;
    std::uint32_t tick = 1;
    std::vector<TGameCommand> entries;   // at most MaxEntriesPerTick
    friend bool operator==(const TInputs&, const TInputs&) = default;
};
// A seat's state hash after tick `tick` (a multiple of HashEvery).
struct THash {
    std::uint8_t seat = 1;
    std::uint32_t tick = Net::HashEvery;
    std::uint64_t hash = 0;
    friend bool operator==(const THash&, const THash&) = default;
};
struct TBye {
    TByeReason reason = TByeReason::Leaving;
    friend bool operator==(const TBye&, const TBye&) = default;
};

// What a machine does before a tick, in order: apply a command (a truce among them).
struct TAction {
    TGameCommand command;
    int seat = 0;   // whose input it came from (0: the room's own seat changes, as a machine leaves or comes back)
    bool Truce() const { return command.kind == TEventKind::Truce && command.value != 0; }
    friend bool operator==(const TAction&, const TAction&) = default;
};

// Host to a machine that joins again while the games go on: the actions of a tick that ran before it
// came (a tick with many may take several messages; a tick without any takes none).
struct THistory {
    std::uint32_t tick = 1;
    std::vector<TAction> actions;     // 1..MaxHistoryActions; no program exit
    friend bool operator==(const THistory&, const THistory&) = default;
};
// Host to that machine: the history is complete; from tick `tick` on it plays, with the seats of `mask`.
struct TCaughtUp {
    std::uint32_t tick = 1;
    std::uint8_t mask = 1;
    friend bool operator==(const TCaughtUp&, const TCaughtUp&) = default;
};

// Copies of inputs already sent, repeated unreliably beside them on a lossy link, several in one
// message: 1..MaxCopiesPerMessage, their ticks within MaxCopySpan of the earliest.
struct TCopies {
    std::vector<TInputs> inputs;
    friend bool operator==(const TCopies&, const TCopies&) = default;
};
// Host to a joiner: the other seats' inputs for the ticks it may now run, in one message (laid out as
// copies are, and bounded alike), so that a tick's three batches share one tick number and one
// packet.
struct TRelay {
    std::vector<TInputs> inputs;
    friend bool operator==(const TRelay&, const TRelay&) = default;
};

// Host to a joiner: the worst time an input of that joiner takes to reach another machine of the
// room (through the host to the slowest other joiner), so that its input delay covers it. Sent when
// the delay it asks for changes.
struct TPace {
    std::uint16_t pathMs = 0;         // 0..Net::MaxPathMs
    friend bool operator==(const TPace&, const TPace&) = default;
};

// A machine whose next tick has waited a tick's time for another machine's inputs, to that machine:
// send again, as copies, what you sent me for tick `tick` on. It goes unreliably beside the copies
// (it must not wait behind the lost packets it asks about), once a tick while the wait lasts.
struct TWant {
    std::uint32_t tick = 1;
    friend bool operator==(const TWant&, const TWant&) = default;
};

// The wire's type byte of each message. The numbers are the wire's: never renumber them. 7 and 8 were
// a ping and its answer, before the round trip came from ENet's acknowledgements; they are not used again.
enum class TMessageType : std::uint8_t {
    Hello = 1, Welcome = 2, Refuse = 3, Roster = 4, Inputs = 5, Hash = 6, Bye = 9, History = 10, CaughtUp = 11,
    Copies = 12, Relay = 13, Pace = 14, Want = 15,
};
using TMessage =
    std::variant<THello, TWelcome, TRefuse, TRoster, TInputs, THash, TBye, THistory, TCaughtUp, TCopies, TRelay, TPace, TWant>;
// The type byte of each of the variant's alternatives, in its order.
inline constexpr TMessageType MessageTypes[] = {
    TMessageType::Hello, TMessageType::Welcome,  TMessageType::Refuse, TMessageType::Roster,
    TMessageType::Inputs, TMessageType::Hash,    TMessageType::Bye,    TMessageType::History,
    TMessageType::CaughtUp, TMessageType::Copies, TMessageType::Relay,  TMessageType::Pace,
    TMessageType::Want,
};
static_assert(std::size(MessageTypes) == std::variant_size_v<TMessage>);

std::vector<std::uint8_t> EncodeMessage(const TMessage& message);
// Inputs in as few messages of copies (or relays) as the bounds allow (count, span of ticks, bytes).
std::vector<TCopies> BundleCopies(const std::vector<TInputs>& inputs);
std::vector<TRelay> BundleRelays(const std::vector<TInputs>& inputs);

// A packet's bytes read back, or what is wrong with them.
struct TDecoded {
    bool ok = false;
    TMessage message;
    std::string error;   // when not ok: what is wrong
};
TDecoded DecodeMessage(const std::uint8_t* data, std::size_t size);
