// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clock.h"

#include <chrono>

namespace {
// The source lives in a function-local static, built on first use, so a call from another file's
// static initialiser still finds it ready.
std::function<std::uint32_t()>& Source() {
    static std::function<std::uint32_t()> source;
    return source;
}
}  // namespace

std::uint32_t timeGetTime() {
    if (auto& source = Source()) return source();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // The count is narrowed through 64 bits to 32, which keeps its low 32 bits, so the reading
    // wraps as ElapsedMs expects.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

void Clock::SetSource(std::function<std::uint32_t()> source) { Source() = std::move(source); }
