// The peer of the conversion: the plainest look-up loop, in a file of its
// own that CMake builds with -O3 -march=x86-64-v3, as a program built for
// that level would have it (the compiler vectorises it with gathers).
#include "plain_lookup.h"

void PlainLookup(const std::uint8_t* src, std::size_t n, const std::uint32_t* table,
                 std::uint32_t* dst) {
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = table[src[i]];
}
