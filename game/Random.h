// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's pseudo-random generator, one to each game state: nothing else draws from it. The
// program seeds it from the clock when the main window is created; every new game then reseeds it
// with a seed drawn from it, which the game's recording keeps. Tests seed it with a fixed value to
// replay a game.
#include <cstdint>
#include <random>

class TRandom {
public:
    TRandom() = default;
    void Randomize();                    // seed from the clock
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // A fresh seed for a new game, drawn from the generator itself.
    std::uint64_t DrawSeed() { return engine_(); }
    std::int32_t Next(std::int32_t n);   // uniform integer 0..n-1 (n > 0)
    double Fraction();                   // uniform fraction in [0, 1)

private:
    std::mt19937_64 engine_{0x5eed5eedULL};
};
