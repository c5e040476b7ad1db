// ExpandIndexed, with AVX-512 byte permutes (VBMI) where the processor has
// them, else with AVX-512 dword permutes, else with AVX2 stores, else a loop
// built twice (for x86-64-v3 and for any x86-64); the choice is made once.
//
// Frames are mostly runs of one index (the black background, a wide pen's
// body): 32 source bytes that are all one index are written as one colour,
// at the speed of a fill; other bytes are looked up two at a time and stored
// as one 64-bit word. (A test for runs of eight too cost more in mispredicted
// branches on a frame of many curves than it saved.)
#include "platform/backend/expand_indexed.h"
#include "platform/backend/changed_runs.h"

#include "platform/backend/expand_ways.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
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

} // namespace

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

// With VBMI a byte permute looks up 64 indices in 128 bytes at once, so the
// table is held as four planes, one per byte of its entries (blue, green,
// red, top), each 256 bytes in four registers: two permutes and a blend on
// bit 7 give one byte of 64 pixels, and two rounds of unpacks weave the
// planes into pixels. The top plane is most often one value (0, or an opaque
// alpha), and then it is not looked up.
#define DUD_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

using PlaneSet = __m512i[4][4]; // [byte of the entry][64 entries]

DUD_VBMI __attribute__((always_inline)) inline void LoadPlanes(const Pixel32* table, PlaneSet& q) {
    alignas(64) std::uint8_t planes[4][256];
    for (int k = 0; k < 16; ++k) {
        const __m512i e = _mm512_loadu_si512(static_cast<const void*>(table + 16 * k));
        for (int p = 0; p < 4; ++p)
            _mm_store_si128(
                reinterpret_cast<__m128i*>(planes[p] + 16 * k),
                _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, e, 8 * p)));
    }
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 4; ++k)
            q[p][k] = _mm512_load_si512(static_cast<const void*>(planes[p] + 64 * k));
}

bool OneTopByte(const Pixel32* table) {
    for (int i = 1; i < 256; ++i)
        if ((table[i].bits ^ table[0].bits) >> 24) return false;
    return true;
}

DUD_VBMI __attribute__((always_inline)) inline __m512i Plane(const __m512i (&q)[4], __m512i idx,
                                                             __mmask64 high) {
    return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(q[0], idx, q[1]),
                                  _mm512_permutex2var_epi8(q[2], idx, q[3]));
}

// The 64 pixels of 64 indices, pixels 16k..16k+15 in px[k]; top is the top
// byte of every pixel when kOneTop.
template <bool kOneTop>
DUD_VBMI __attribute__((always_inline)) inline void SixtyFour(const PlaneSet& q, __m512i top,
                                                              __m512i bytes, __m512i (&px)[4]) {
    // The unpacks work within 16-byte lanes: lane L of unpack round k holds
    // source bytes 16L+4k..16L+4k+3, so the source's 4-byte groups are
    // transposed first to bring pixels 16k..16k+15 into output k.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m512i idx = _mm512_maskz_permutexvar_epi32(0xFFFF, order, bytes);
    const __mmask64 high = _mm512_movepi8_mask(idx);
    const __m512i b = Plane(q[0], idx, high), g = Plane(q[1], idx, high),
                  r = Plane(q[2], idx, high);
    const __m512i a = kOneTop ? top : Plane(q[3], idx, high);
    const __m512i bg0 = _mm512_unpacklo_epi8(b, g), bg1 = _mm512_unpackhi_epi8(b, g);
    const __m512i ra0 = _mm512_unpacklo_epi8(r, a), ra1 = _mm512_unpackhi_epi8(r, a);
    px[0] = _mm512_unpacklo_epi16(bg0, ra0);
    px[1] = _mm512_unpackhi_epi16(bg0, ra0);
    px[2] = _mm512_unpacklo_epi16(bg1, ra1);
    px[3] = _mm512_unpackhi_epi16(bg1, ra1);
}

// Up to 63 pixels (n): masked loads and stores touch nothing past them.
template <bool kOneTop>
DUD_VBMI __attribute__((always_inline)) inline void VbmiPart(const PlaneSet& q, __m512i top,
                                                             const std::uint8_t* in,
                                                             std::ptrdiff_t n, std::uint8_t* out) {
    __m512i px[4];
    const __mmask64 m = (1ull << n) - 1;
    SixtyFour<kOneTop>(q, top, _mm512_maskz_loadu_epi8(m, in), px);
    for (int k = 0; k < 4; ++k)
        _mm512_mask_storeu_epi32(static_cast<void*>(out + 64 * k),
                                 static_cast<__mmask16>(m >> (16 * k)), px[k]);
}

template <bool kStream>
DUD_VBMI __attribute__((always_inline)) inline void Put(std::uint8_t* out, __m512i v) {
    if constexpr (kStream)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out), v);
    else
        _mm512_storeu_si512(static_cast<void*>(out), v);
}

// One row of width pixels (or more rows, when they follow each other
// without padding in both source and destination). Streaming stores take
// whole 64-byte lines, so the row (4-byte aligned) is first brought to a
// line's start.
template <bool kOneTop, bool kStream>
DUD_VBMI __attribute__((always_inline)) inline void
VbmiRow(const PlaneSet& q, __m512i top, const std::uint8_t* in, std::ptrdiff_t width,
        const Pixel32* table, std::uint8_t* row) {
    std::ptrdiff_t x = 0;
    if constexpr (kStream) {
        x = std::min<std::ptrdiff_t>(width, ((0 - reinterpret_cast<std::uintptr_t>(row)) & 63) / 4);
        if (x) VbmiPart<kOneTop>(q, top, in, x, row);
    }
    __m512i px[4];
    for (; x + 64 <= width; x += 64) {
        std::uint8_t* o = row + x * 4;
        const __m512i bytes = _mm512_loadu_si512(static_cast<const void*>(in + x));
        // 64 bytes of one index (the background, a wide pen) are a fill.
        const __m512i first = _mm512_maskz_permutexvar_epi8(~0ull, _mm512_setzero_si512(), bytes);
        if (_mm512_cmpneq_epi8_mask(bytes, first) == 0) {
            const __m512i colour = _mm512_set1_epi32(static_cast<int>(table[in[x]].bits));
            for (int k = 0; k < 4; ++k)
                Put<kStream>(o + 64 * k, colour);
            continue;
        }
        SixtyFour<kOneTop>(q, top, bytes, px);
        for (int k = 0; k < 4; ++k)
            Put<kStream>(o + 64 * k, px[k]);
    }
    if (x < width) VbmiPart<kOneTop>(q, top, in + x, width - x, row + x * 4);
}

template <bool kOneTop, bool kStream>
DUD_VBMI void ExpandVbmiAs(const std::uint8_t* src, int srcPitch, int width, int height,
                           const Pixel32* table, void* dst, int dstPitch) {
    PlaneSet q;
    LoadPlanes(table, q);
    const __m512i top = _mm512_set1_epi8(static_cast<char>(table[0].bits >> 24));
    auto* out = static_cast<std::uint8_t*>(dst);
    if (srcPitch == width && dstPitch == width * 4)
        VbmiRow<kOneTop, kStream>(q, top, src, static_cast<std::ptrdiff_t>(width) * height, table,
                                  out);
    else
        for (int y = 0; y < height; ++y)
            VbmiRow<kOneTop, kStream>(q, top, src + static_cast<std::ptrdiff_t>(y) * srcPitch,
                                      width, table,
                                      out + static_cast<std::ptrdiff_t>(y) * dstPitch);
    if constexpr (kStream) _mm_sfence();
}

template <bool kOneTop, bool kStream>
DUD_VBMI void ExpandChangedVbmiAs(const std::uint8_t* src, int srcPitch, int width, int height,
                                  const FrameChanges& changes, const Pixel32* table, void* dst,
                                  int dstPitch) {
    PlaneSet q;
    LoadPlanes(table, q);
    const __m512i top = _mm512_set1_epi8(static_cast<char>(table[0].bits >> 24));
    auto* out = static_cast<std::uint8_t*>(dst);
    EachChangedRun(width, height, changes, [&](int y, int x0, int x1) DUD_VBMI {
        VbmiRow<kOneTop, kStream>(
            q, top, src + static_cast<std::ptrdiff_t>(y) * srcPitch + x0, x1 - x0, table,
            out + static_cast<std::ptrdiff_t>(y) * dstPitch + static_cast<std::ptrdiff_t>(x0) * 4);
    });
    if constexpr (kStream) _mm_sfence();
}

// Whether to write around the caches. A frame larger than this core's own
// cache does not stay there, and whoever reads it next (the display server,
// on another core) would first have to take the lines back from it: written
// straight to memory, the lines are neither read for ownership nor taken
// back. (On a saver frame in a running saver this takes a quarter to a third
// off the conversion; only a frame rewritten while it is still in cache, as
// a benchmark does, is slower.) Streaming stores need the destination's
// pixels aligned.
bool Streams(ExpandStores stores, const void* dst, int dstPitch, std::size_t bytes) {
    if ((reinterpret_cast<std::uintptr_t>(dst) | static_cast<unsigned>(dstPitch)) & 3) return false;
    switch (stores) {
    case ExpandStores::Cached: return false;
    case ExpandStores::Streamed: return true;
    case ExpandStores::BySize: break;
    }
    return bytes >= kStreamBytes;
}

// The bytes that converting the marked blocks writes (at most).
std::size_t ChangedBytes(int height, const FrameChanges& changes) {
    std::size_t blocks = 0;
    for (int y = 0; y < height; ++y)
        blocks += static_cast<std::size_t>(__builtin_popcountll(changes.rows[y]));
    return (blocks * 4) << changes.columnShift;
}

void ExpandVbmi(ExpandStores stores, const std::uint8_t* src, int srcPitch, int width, int height,
                const Pixel32* table, void* dst, int dstPitch) {
    const bool oneTop = OneTopByte(table);
    const bool stream = Streams(stores, dst, dstPitch, std::size_t{4} * width * height);
    if (oneTop && stream)
        ExpandVbmiAs<true, true>(src, srcPitch, width, height, table, dst, dstPitch);
    else if (oneTop)
        ExpandVbmiAs<true, false>(src, srcPitch, width, height, table, dst, dstPitch);
    else if (stream)
        ExpandVbmiAs<false, true>(src, srcPitch, width, height, table, dst, dstPitch);
    else
        ExpandVbmiAs<false, false>(src, srcPitch, width, height, table, dst, dstPitch);
}

void ExpandChangedVbmi(ExpandStores stores, const std::uint8_t* src, int srcPitch, int width,
                       int height, const FrameChanges& changes, const Pixel32* table, void* dst,
                       int dstPitch) {
    const bool oneTop = OneTopByte(table);
    const bool stream = Streams(stores, dst, dstPitch, ChangedBytes(height, changes));
    if (oneTop && stream)
        ExpandChangedVbmiAs<true, true>(src, srcPitch, width, height, changes, table, dst,
                                        dstPitch);
    else if (oneTop)
        ExpandChangedVbmiAs<true, false>(src, srcPitch, width, height, changes, table, dst,
                                         dstPitch);
    else if (stream)
        ExpandChangedVbmiAs<false, true>(src, srcPitch, width, height, changes, table, dst,
                                         dstPitch);
    else
        ExpandChangedVbmiAs<false, false>(src, srcPitch, width, height, changes, table, dst,
                                          dstPitch);
}

#undef DUD_VBMI

// With AVX2 but no AVX-512 the table does not fit in registers, so pixels
// are still looked up two at a time, four pairs to a 32-byte store; 32
// bytes of one index are found with one compare. (A gather of eight entries
// was slower than the eight loads, and streaming stores, unlike in the VBMI
// way, made the running saver's conversion slower, not faster.)
#define DUD_AVX2 __attribute__((target("avx2")))

// Eight pixels from the eight indices at in.
DUD_AVX2 __attribute__((always_inline)) inline __m256i Eight(const std::uint8_t* in,
                                                             const Pixel32* table) {
    const std::uint64_t s = Load8(in);
    const auto pair = [&](int k) {
        return static_cast<long long>(
            table[(s >> (8 * k)) & 0xFF].bits |
            static_cast<std::uint64_t>(table[(s >> (8 * k + 8)) & 0xFF].bits) << 32);
    };
    return _mm256_set_epi64x(pair(6), pair(4), pair(2), pair(0));
}

DUD_AVX2 __attribute__((always_inline)) inline void Put(std::uint8_t* out, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
}

// One row of width pixels (or more rows, as VbmiRow); a tail of under
// eight pixels is written a pixel at a time, reading nothing past the
// source.
DUD_AVX2 __attribute__((always_inline)) inline void
Avx2Row(const std::uint8_t* in, std::ptrdiff_t width, const Pixel32* table, std::uint8_t* row) {
    std::ptrdiff_t x = 0;
    for (; x + 32 <= width; x += 32) {
        std::uint8_t* o = row + x * 4;
        // 32 bytes of one index (the background, a wide pen) are a fill.
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i first = _mm256_broadcastb_epi8(_mm256_castsi256_si128(bytes));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, first)) == -1) {
            const __m256i colour = _mm256_set1_epi32(static_cast<int>(table[in[x]].bits));
            for (int k = 0; k < 4; ++k)
                Put(o + 32 * k, colour);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            Put(o + 32 * k, Eight(in + x + 8 * k, table));
    }
    for (; x + 8 <= width; x += 8)
        Put(row + x * 4, Eight(in + x, table));
    for (; x < width; ++x)
        std::memcpy(row + x * 4, &table[in[x]].bits, 4);
}

DUD_AVX2 void ExpandAvx2(const std::uint8_t* src, int srcPitch, int width, int height,
                         const Pixel32* table, void* dst, int dstPitch) {
    auto* out = static_cast<std::uint8_t*>(dst);
    if (srcPitch == width && dstPitch == width * 4)
        Avx2Row(src, static_cast<std::ptrdiff_t>(width) * height, table, out);
    else
        for (int y = 0; y < height; ++y)
            Avx2Row(src + static_cast<std::ptrdiff_t>(y) * srcPitch, width, table,
                    out + static_cast<std::ptrdiff_t>(y) * dstPitch);
}

DUD_AVX2 void ExpandChangedAvx2(const std::uint8_t* src, int srcPitch, int width, int height,
                                const FrameChanges& changes, const Pixel32* table, void* dst,
                                int dstPitch) {
    auto* out = static_cast<std::uint8_t*>(dst);
    EachChangedRun(width, height, changes, [&](int y, int x0, int x1) DUD_AVX2 {
        Avx2Row(src + static_cast<std::ptrdiff_t>(y) * srcPitch + x0, x1 - x0, table,
                out + static_cast<std::ptrdiff_t>(y) * dstPitch +
                    static_cast<std::ptrdiff_t>(x0) * 4);
    });
}

#undef DUD_AVX2

} // namespace

bool CanExpandBy(ExpandWay way) {
    __builtin_cpu_init();
    switch (way) {
    case ExpandWay::Portable: return true;
    case ExpandWay::Avx2: return __builtin_cpu_supports("avx2");
    case ExpandWay::Avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case ExpandWay::Vbmi:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
    }
    return false;
}

void ExpandIndexedBy(ExpandWay way, ExpandStores stores, const std::uint8_t* src, int srcPitch,
                     int width, int height, const Pixel32* table, void* dst, int dstPitch) {
    if (width < 1 || height < 1) return;
    switch (way) {
    case ExpandWay::Vbmi:
        ExpandVbmi(stores, src, srcPitch, width, height, table, dst, dstPitch);
        return;
    case ExpandWay::Avx512: ExpandWide(src, srcPitch, width, height, table, dst, dstPitch); return;
    case ExpandWay::Avx2: ExpandAvx2(src, srcPitch, width, height, table, dst, dstPitch); return;
    case ExpandWay::Portable: break;
    }
    ExpandIndexedPortable(src, srcPitch, width, height, table, dst, dstPitch);
}

void ExpandChangedBy(ExpandWay way, ExpandStores stores, const std::uint8_t* src, int srcPitch,
                     int width, int height, const FrameChanges& changes, const Pixel32* table,
                     void* dst, int dstPitch) {
    if (width < 1 || height < 1) return;
    switch (way) {
    case ExpandWay::Vbmi:
        ExpandChangedVbmi(stores, src, srcPitch, width, height, changes, table, dst, dstPitch);
        return;
    case ExpandWay::Avx512:
        ExpandChangedWide(src, srcPitch, width, height, changes, table, dst, dstPitch);
        return;
    case ExpandWay::Avx2:
        ExpandChangedAvx2(src, srcPitch, width, height, changes, table, dst, dstPitch);
        return;
    case ExpandWay::Portable: break;
    }
    ExpandChangedPortable(src, srcPitch, width, height, changes, table, dst, dstPitch);
}
#else
bool CanExpandBy(ExpandWay way) {
    return way == ExpandWay::Portable;
}

void ExpandIndexedBy(ExpandWay, ExpandStores, const std::uint8_t* src, int srcPitch, int width,
                     int height, const Pixel32* table, void* dst, int dstPitch) {
    ExpandIndexedPortable(src, srcPitch, width, height, table, dst, dstPitch);
}

void ExpandChangedBy(ExpandWay, ExpandStores, const std::uint8_t* src, int srcPitch, int width,
                     int height, const FrameChanges& changes, const Pixel32* table, void* dst,
                     int dstPitch) {
    ExpandChangedPortable(src, srcPitch, width, height, changes, table, dst, dstPitch);
}
#endif

const char* ExpandWayName(ExpandWay way) {
    switch (way) {
    case ExpandWay::Portable: return "portable";
    case ExpandWay::Avx2: return "avx2";
    case ExpandWay::Avx512: return "avx512";
    case ExpandWay::Vbmi: return "vbmi";
    }
    return "?";
}

ExpandWay ChosenExpandWay() {
    static const ExpandWay chosen = CanExpandBy(ExpandWay::Vbmi)     ? ExpandWay::Vbmi
                                    : CanExpandBy(ExpandWay::Avx512) ? ExpandWay::Avx512
                                    : CanExpandBy(ExpandWay::Avx2)   ? ExpandWay::Avx2
                                                                     : ExpandWay::Portable;
    return chosen;
}

void ExpandIndexed(const std::uint8_t* src, int srcPitch, int width, int height,
                   const Pixel32* table, void* dst, int dstPitch) {
    ExpandIndexedBy(ChosenExpandWay(), ExpandStores::BySize, src, srcPitch, width, height, table,
                    dst, dstPitch);
}

void ExpandChanged(const std::uint8_t* src, int srcPitch, int width, int height,
                   const FrameChanges& changes, const Pixel32* table, void* dst, int dstPitch) {
    ExpandChangedBy(ChosenExpandWay(), ExpandStores::BySize, src, srcPitch, width, height, changes,
                    table, dst, dstPitch);
}

} // namespace platform
