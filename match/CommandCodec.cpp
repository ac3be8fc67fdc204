// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandCodec.h"

#include "../game/Facts.h"

// The fault for the first field out of bounds, or an empty string. Seat kinds check the seat
// before the value, so a seat command with seat 9 and code 7 reports only the seat.
std::string CommandFault(const TGameCommand& c, const std::string& at) {
    const auto seatFault = [&]() -> std::string {
        if (c.seat < 1 || c.seat > PlayerCount)
            return OutOfRangeText("seat" + at, static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.seat)), 1, PlayerCount);
        return {};
    };
    const auto noSeat = [&]() -> std::string {
        if (c.seat != 0) return "a seat given to a command without one" + at;
        return {};
    };
    switch (c.kind) {
        case TEventKind::Seat:
            if (std::string f = seatFault(); !f.empty()) return f;
            if (c.value > 4) return OutOfRangeText("seat command" + at, c.value, 0, 4);
            return {};
        case TEventKind::SeatChange:
            if (std::string f = seatFault(); !f.empty()) return f;
            if (c.value > HighestLevel) return OutOfRangeText("seat choice" + at, c.value, 0, HighestLevel);
            return {};
        case TEventKind::Mode:
        case TEventKind::Truce:
            // The value is checked before the seat, so a mode of 2 with seat 3 reports the mode.
            if (c.value > 1) return OutOfRangeText((c.kind == TEventKind::Mode ? "mode" : "truce") + at, c.value, 0, 1);
            return noSeat();
        // The 64-bit seed may take any value; only the seat must be zero.
        case TEventKind::Start: return noSeat();
        case TEventKind::Resume:
        case TEventKind::Results:
        case TEventKind::Exit:
            if (c.value != 0) return "a value given to a command without one" + at;
            return noSeat();
    }
    // Reached only when the kind is a number outside every case of the switch.
    return "unknown command kind " + std::to_string(static_cast<int>(c.kind)) + at;
}

void EncodeCommand(TByteWriter& out, const TGameCommand& c) {
    // Nothing is checked here: bounds are enforced on reading, by DecodeCommand through
    // CommandFault. The layout of fields must stay the same as the reader's.
    out.U8(static_cast<std::uint8_t>(c.kind));
    switch (c.kind) {
        case TEventKind::Seat:
        case TEventKind::SeatChange:
            out.U8(static_cast<std::uint8_t>(c.seat));
            out.U8(c.value);
            break;
        case TEventKind::Start: out.Le(c.value, 8); break;
        case TEventKind::Mode:
        // Any nonzero value is written as 1.
        case TEventKind::Truce: out.U8(c.value ? 1 : 0); break;
        case TEventKind::Resume:
        case TEventKind::Results:
        case TEventKind::Exit: break;
    }
}

TGameCommand DecodeCommand(TByteReader& in, const std::string& at, TKindSet kinds) {
    TGameCommand c;
    const std::uint64_t kind = in.U8("a command");
    if (in.Failed()) return c;
    // The range test comes first and short-circuits, so the shift below never reaches a kind of 32
    // or more. EveryKind leaves out bit 0, so kind 0 is unknown unless a caller's set includes it.
    // For example, a reader given KindBit(TEventKind::Seat) | KindBit(TEventKind::Start) fails on
    // a mode byte.
    if (kind > HighestEventKind || !(kinds & (TKindSet{1} << kind))) {
        in.Fail("unknown command kind " + std::to_string(kind) + at);
        return c;
    }
    c.kind = static_cast<TEventKind>(kind);
    switch (c.kind) {
        case TEventKind::Seat:
        case TEventKind::SeatChange:
            c.seat = static_cast<std::int32_t>(in.U8("a command"));
            c.value = in.U8("a command");
            break;
        case TEventKind::Start: c.value = in.Le(8, "a command"); break;
        case TEventKind::Mode:
        case TEventKind::Truce: c.value = in.U8("a command"); break;
        case TEventKind::Resume:
        case TEventKind::Results:
        case TEventKind::Exit: break;
    }
    // On a truncated command, an empty command is returned rather than the fields read so far.
    if (in.Failed()) return {};
    if (const std::string fault = CommandFault(c, at); !fault.empty()) {
        // Failing the reader makes every later read return 0 and keeps this fault as the one
        // reported.
        in.Fail(fault);
        return {};
    }
    return c;
}
