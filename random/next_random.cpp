/*
 * Steps one shared seed, so equal seeds repeat a sequence; draws take bits 16 to 30.
 */
#include "random/next_random.h"

namespace {
std::uint32_t seed = 0;
}

void SeedRandom(std::uint32_t s) {
    seed = s;
}

std::int16_t NextRandom() {
    seed = seed * 214013u + 2531011u;
    return static_cast<std::int16_t>((seed >> 16) & 0x7FFF);
}

std::uint32_t RandomSeed() {
    return seed;
}
