// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one pseudo-random generator. The program seeds it from the clock when the main window
// is created; every new game then reseeds it with a seed drawn from it, which the game's recording keeps.
// Tests seed it with a fixed value to replay a game.
#include <cstdint>

void Randomize();                 // seed from the clock
void RandSeed(std::uint64_t seed);
// A fresh seed for a new game, drawn from the generator itself.
std::uint64_t DrawSeed();
std::int32_t Random(std::int32_t n);   // uniform integer 0..n-1 (n > 0)
double RandomFraction();               // uniform fraction in [0, 1)
