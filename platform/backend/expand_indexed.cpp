// ExpandIndexed, with AVX-512 where the processor has it, else
// a loop built twice (for x86-64-v3 and for any x86-64); the choice is made
// once.
//
// Frames are mostly runs of one index (the black background, a wide pen's
// body): 32 source bytes that are all one index are written as one colour,
// at the speed of a fill; other bytes are looked up two at a time and stored
// as one 64-bit word. (A test for runs of eight too cost more in mispredicted
// branches on a frame of many curves than it saved.)
#include "platform/backend/expand_indexed.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// Calls row(y, x0, x1) for every run of marked blocks of every row, rows
// whose marks are the same (the rows of one band of a curve) one after the
// other.
template <class RowFn>
__attribute__((always_inline)) inline void
EachChangedRun(int width, int height, const FrameChanges& changes, RowFn&& row) {
    const int shift = changes.columnShift;
    for (int y = 0; y < height; ++y) {
        std::uint64_t left = changes.rows[y];
        while (left) {
            const int first = __builtin_ctzll(left);
            const std::uint64_t run = left | ((1ull << first) - 1);
            const int last = run == ~0ull ? 64 : __builtin_ctzll(~run);
            left = last == 64 ? 0 : left & (~0ull << last);
            const int x0 = first << shift;
            const int x1 = std::min(width, last << shift);
            if (x1 <= x0) break;
            row(y, x0, x1);
        }
    }
}

// One row of width pixels.
__attribute__((always_inline)) inline void PortableRow(const std::uint8_t* in, int width,
                                                       const Pixel32* table, std::uint8_t* row) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 32 <= width; x += 32) {
            const std::uint64_t s0 = Load8(in + x), s1 = Load8(in + x + 8), s2 = Load8(in + x + 16),
                                s3 = Load8(in + x + 24);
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

} // namespace

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void ExpandIndexedPortable(const std::uint8_t* src, int srcPitch, int width, int height,
                           const Pixel32* table, void* dst, int dstPitch) {
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int y = 0; y < height; ++y)
        PortableRow(src + static_cast<std::ptrdiff_t>(y) * srcPitch, width, table,
                    out + static_cast<std::ptrdiff_t>(y) * dstPitch);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void ExpandChangedPortable(const std::uint8_t* src, int srcPitch, int width, int height,
                           const FrameChanges& changes, const Pixel32* table, void* dst,
                           int dstPitch) {
    auto* out = static_cast<std::uint8_t*>(dst);
    EachChangedRun(width, height, changes, [&](int y, int x0, int x1) {
        PortableRow(src + static_cast<std::ptrdiff_t>(y) * srcPitch + x0, x1 - x0, table,
                    out + static_cast<std::ptrdiff_t>(y) * dstPitch +
                        static_cast<std::ptrdiff_t>(x0) * 4);
    });
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// With AVX-512 the whole table (1 KiB) sits in sixteen registers: eight
// two-register permutes look up 16 indices in each 32-entry part, and bits
// 5 to 7 of the index pick the part. No loads but the source's; 64 bytes of
// one index are written as a fill.
// Sixteen pixels from sixteen indices, the table in t[0..15].
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void
Sixteen(const __m512i* t, const std::uint8_t* in, std::uint8_t* out) {
    const __m512i idx =
        _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    __m512i part[8];
    for (int k = 0; k < 8; ++k)
        part[k] = _mm512_permutex2var_epi32(t[2 * k], idx, t[2 * k + 1]);
    const __mmask16 m5 = _mm512_test_epi32_mask(idx, _mm512_set1_epi32(32));
    const __mmask16 m6 = _mm512_test_epi32_mask(idx, _mm512_set1_epi32(64));
    const __mmask16 m7 = _mm512_test_epi32_mask(idx, _mm512_set1_epi32(128));
    const __m512i a = _mm512_mask_blend_epi32(m5, part[0], part[1]);
    const __m512i b = _mm512_mask_blend_epi32(m5, part[2], part[3]);
    const __m512i c = _mm512_mask_blend_epi32(m5, part[4], part[5]);
    const __m512i d = _mm512_mask_blend_epi32(m5, part[6], part[7]);
    const __m512i v = _mm512_mask_blend_epi32(m7, _mm512_mask_blend_epi32(m6, a, b),
                                              _mm512_mask_blend_epi32(m6, c, d));
    _mm512_storeu_si512(static_cast<void*>(out), v);
}

// One row of width pixels, the table in t.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void
WideRow(const __m512i* t, const std::uint8_t* in, int width, const Pixel32* table,
        std::uint8_t* row) {
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        // 64 bytes of one index (the background, a wide pen) are a fill.
        const __m512i bytes = _mm512_loadu_si512(static_cast<const void*>(in + x));
        if (_mm512_cmpneq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(in[x]))) == 0) {
            const __m512i colour = _mm512_set1_epi32(static_cast<int>(table[in[x]].bits));
            for (int k = 0; k < 4; ++k)
                _mm512_storeu_si512(
                    static_cast<void*>(row + static_cast<std::ptrdiff_t>(x + 16 * k) * 4), colour);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            Sixteen(t, in + x + 16 * k, row + static_cast<std::ptrdiff_t>(x + 16 * k) * 4);
    }
    for (; x + 16 <= width; x += 16)
        Sixteen(t, in + x, row + static_cast<std::ptrdiff_t>(x) * 4);
    for (; x < width; ++x)
        std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &table[in[x]].bits, 4);
}

__attribute__((target("avx512f,avx512bw"))) void ExpandWide(const std::uint8_t* src, int srcPitch,
                                                            int width, int height,
                                                            const Pixel32* table, void* dst,
                                                            int dstPitch) {
    __m512i t[16];
    for (int k = 0; k < 16; ++k)
        t[k] = _mm512_loadu_si512(static_cast<const void*>(table + 16 * k));
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int y = 0; y < height; ++y)
        WideRow(t, src + static_cast<std::ptrdiff_t>(y) * srcPitch, width, table,
                out + static_cast<std::ptrdiff_t>(y) * dstPitch);
}

__attribute__((target("avx512f,avx512bw"))) void
ExpandChangedWide(const std::uint8_t* src, int srcPitch, int width, int height,
                  const FrameChanges& changes, const Pixel32* table, void* dst, int dstPitch) {
    __m512i t[16];
    for (int k = 0; k < 16; ++k)
        t[k] = _mm512_loadu_si512(static_cast<const void*>(table + 16 * k));
    auto* out = static_cast<std::uint8_t*>(dst);
    EachChangedRun(
        width, height,
        changes, [&](int y, int x0, int x1) __attribute__((target("avx512f,avx512bw"))) {
            WideRow(t, src + static_cast<std::ptrdiff_t>(y) * srcPitch + x0, x1 - x0, table,
                    out + static_cast<std::ptrdiff_t>(y) * dstPitch +
                        static_cast<std::ptrdiff_t>(x0) * 4);
        });
}

bool HasWide() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

} // namespace

void ExpandIndexed(const std::uint8_t* src, int srcPitch, int width, int height,
                   const Pixel32* table, void* dst, int dstPitch) {
    static const bool wide = HasWide();
    if (wide)
        ExpandWide(src, srcPitch, width, height, table, dst, dstPitch);
    else
        ExpandIndexedPortable(src, srcPitch, width, height, table, dst, dstPitch);
}

void ExpandChanged(const std::uint8_t* src, int srcPitch, int width, int height,
                   const FrameChanges& changes, const Pixel32* table, void* dst, int dstPitch) {
    static const bool wide = HasWide();
    if (wide)
        ExpandChangedWide(src, srcPitch, width, height, changes, table, dst, dstPitch);
    else
        ExpandChangedPortable(src, srcPitch, width, height, changes, table, dst, dstPitch);
}
#else
void ExpandIndexed(const std::uint8_t* src, int srcPitch, int width, int height,
                   const Pixel32* table, void* dst, int dstPitch) {
    ExpandIndexedPortable(src, srcPitch, width, height, table, dst, dstPitch);
}

void ExpandChanged(const std::uint8_t* src, int srcPitch, int width, int height,
                   const FrameChanges& changes, const Pixel32* table, void* dst, int dstPitch) {
    ExpandChangedPortable(src, srcPitch, width, height, changes, table, dst, dstPitch);
}
#endif

} // namespace platform
