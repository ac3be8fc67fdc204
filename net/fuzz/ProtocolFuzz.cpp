// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target of the network message reader: any bytes give a message or a fault, never a crash;
// a message that reads back is written again to bytes that read back the same, and holds only values
// in range. The same bytes are read as a room's answer to a query for rooms: one that reads back is
// written again to the very same bytes.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "net/Discovery.h"
#include "match/CommandCodec.h"
#include "net/Protocol.h"

namespace {
bool InRange(const TInputs& inputs) {
    if (inputs.seat < 1 || inputs.seat > 4 || inputs.tick < 1 || inputs.tick > Net::MaxTick) return false;
    if (inputs.entries.size() > Net::MaxEntriesPerTick) return false;
    for (const TGameCommand& e : inputs.entries) {
        if (!CommandValid(e)) return false;
        if (HostOnly(e.kind) && inputs.seat != 1) return false;
        if (e.kind == TEventKind::Seat && e.seat != inputs.seat) return false;
    }
    return true;
}

bool InRange(const TMessage& message) {
    if (const auto* inputs = std::get_if<TInputs>(&message))
        if (!InRange(*inputs)) return false;
    if (const auto* copies = std::get_if<TCopies>(&message)) {
        if (copies->inputs.empty() || copies->inputs.size() > Net::MaxCopiesPerMessage) return false;
        for (const TInputs& inputs : copies->inputs)
            if (!InRange(inputs)) return false;
    }
    if (const auto* hash = std::get_if<THash>(&message))
        if (hash->tick % Net::HashEvery != 0 || hash->tick == 0) return false;
    if (const auto* table = std::get_if<TRoster>(&message))
        if (!(table->mask & 1) || table->mask > 15) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TDecoded result = DecodeMessage(data, size);
    if (result.ok) {
        if (!InRange(result.message)) __builtin_trap();
        const std::vector<std::uint8_t> bytes = EncodeMessage(result.message);
        const TDecoded again = DecodeMessage(bytes.data(), bytes.size());
        if (!again.ok || !(again.message == result.message)) __builtin_trap();
    } else if (result.error.empty()) {
        __builtin_trap();
    }
    TRoomAnswer answer;
    if (DecodeRoomAnswer(data, size, answer)) {
        if (answer.free & 1 || answer.name.size() > Net::MaxRoomNameBytes) __builtin_trap();
        const std::vector<std::uint8_t> bytes = EncodeRoomAnswer(answer);
        if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) __builtin_trap();
    }
    return 0;
}
