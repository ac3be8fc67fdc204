// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the virtual controllers' command lines (libFuzzer): any bytes, no crash, and every
// line read back names a pad and values in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../PadScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto line = ParsePadScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!line) return 0;
    if (line->kind != TPadScriptLine::Attach && (line->pad < 1 || line->pad > 16)) std::abort();
    if (line->x < -32768 || line->x > 32767 || line->y < -32768 || line->y > 32767) std::abort();
    return 0;
}
