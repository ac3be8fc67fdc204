// SPDX-License-Identifier: GPL-3.0-or-later
#include "Random.h"

#include <chrono>
#include <random>

namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 engine{0x5eed5eedULL};
    return engine;
}
}  // namespace

void Randomize() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Engine().seed(static_cast<std::uint64_t>(now) ^ 0x9e3779b97f4a7c15ULL);
}

void RandSeed(std::uint64_t seed) { Engine().seed(seed); }

std::uint64_t DrawSeed() { return Engine()(); }

std::int32_t Random(std::int32_t n) {
    std::uniform_int_distribution<std::int32_t> pick(0, n - 1);
    return pick(Engine());
}

double RandomFraction() {
    // 53 random bits give every double in [0, 1) on an even grid; 1.0 itself never comes out.
    return static_cast<double>(Engine()() >> 11) * 0x1.0p-53;
}
