// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The millisecond clock: unsigned 32-bit milliseconds that wrap after about 49.7 days.
#include <cstdint>
#include <functional>

std::uint32_t timeGetTime();

// Milliseconds from `since` to `now` on the wrapping clock. Unsigned subtraction stays right across
// the wrap as long as less than 49.7 days lie between the two readings.
inline std::uint32_t ElapsedMs(std::uint32_t now, std::uint32_t since) { return now - since; }

namespace Clock {
// Replaces the clock's source (tests use a fake clock); an empty function restores the real one.
void SetSource(std::function<std::uint32_t()> source);
}
