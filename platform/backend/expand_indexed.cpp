// Implements: ExpandIndexed, built twice (for x86-64-v3 and for any x86-64)
// with the choice made once at load time.
//
// Frames are mostly runs of one index (the black background, a wide pen's
// body): 32 source bytes that are all one index are written as one colour,
// at the speed of a fill; other bytes are looked up two at a time and stored
// as one 64-bit word. (A test for runs of eight too cost more in mispredicted
// branches on a frame of many curves than it saved.)
#include "platform/backend/expand_indexed.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

inline std::uint64_t Load8(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Eight pixels of one colour, `times` times over.
inline void FillEight(Pixel32 colour, std::uint8_t* out, int times) {
    const std::uint64_t pair = colour.bits * 0x100000001ull;
    for (int k = 0; k < 4 * times; ++k)
        std::memcpy(out + 8 * k, &pair, 8);
}

// Eight pixels from the eight indices in s (lowest byte first).
inline void ExpandEight(std::uint64_t s, const Pixel32* table, std::uint8_t* out) {
    for (int k = 0; k < 8; k += 2) {
        const std::uint64_t pair = table[(s >> (8 * k)) & 0xFF].bits |
                                   static_cast<std::uint64_t>(table[(s >> (8 * k + 8)) & 0xFF].bits)
                                       << 32;
        std::memcpy(out + 4 * k, &pair, 8);
    }
}

} // namespace

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void ExpandIndexed(const std::uint8_t* src, int srcPitch, int width, int height,
                   const Pixel32* table, void* dst, int dstPitch) {
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * dstPitch;
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; x + 32 <= width; x += 32) {
                const std::uint64_t s0 = Load8(in + x), s1 = Load8(in + x + 8),
                                    s2 = Load8(in + x + 16), s3 = Load8(in + x + 24);
                std::uint8_t* o = row + static_cast<std::ptrdiff_t>(x) * 4;
                const std::uint64_t same = (s0 & 0xFF) * kEveryByte;
                if (((s0 ^ same) | (s1 ^ same) | (s2 ^ same) | (s3 ^ same)) == 0) {
                    FillEight(table[s0 & 0xFF], o, 4);
                    continue;
                }
                ExpandEight(s0, table, o);
                ExpandEight(s1, table, o + 32);
                ExpandEight(s2, table, o + 64);
                ExpandEight(s3, table, o + 96);
            }
            for (; x + 8 <= width; x += 8)
                ExpandEight(Load8(in + x), table, row + static_cast<std::ptrdiff_t>(x) * 4);
        }
        for (; x < width; ++x)
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &table[in[x]].bits, 4);
    }
}

} // namespace platform
