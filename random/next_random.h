// The program's one pseudo-random generator: a linear congruential generator
// on a 32-bit seed; each draw answers 0..32767.
#pragma once

#include <cstdint>

void SeedRandom(std::uint32_t seed);
std::int16_t NextRandom();
// The seed as it stands, for tests that check the order of draws.
std::uint32_t RandomSeed();
