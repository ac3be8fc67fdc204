// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target of the recording reader: any bytes give a recording or a message, never a fault.
#include <cstddef>
#include <cstdint>

#include "replay/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TReadResult result = DecodeReplay(data, size);
    if (result.ok) {
        // A recording that reads back is written again to bytes that read back the same.
        const std::vector<std::uint8_t> bytes = EncodeReplay(result.replay);
        const TReadResult again = DecodeReplay(bytes.data(), bytes.size());
        if (!again.ok || !(again.replay == result.replay)) __builtin_trap();
    } else if (result.error.empty()) {
        __builtin_trap();
    }
    return 0;
}
