// SPDX-License-Identifier: GPL-3.0-or-later
#include "Random.h"

#include <chrono>

void TRandom::Randomize() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    engine_.seed(static_cast<std::uint64_t>(now) ^ 0x9e3779b97f4a7c15ULL);
}

std::int32_t TRandom::Next(std::int32_t n) {
    std::uniform_int_distribution<std::int32_t> pick(0, n - 1);
    return pick(engine_);
}

double TRandom::Fraction() {
    // 53 random bits give every double in [0, 1) on an even grid; 1.0 itself never comes out.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}
