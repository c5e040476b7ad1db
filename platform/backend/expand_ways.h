// The ways ExpandIndexed and ExpandChanged can take, each to be forced on its
// own so that tests check every way this processor can run, whichever the
// choice made at run time.
#pragma once

#include "platform/backend/expand_indexed.h"

#include <cstddef>

namespace platform {

enum class ExpandWay {
    Portable, // any processor (a loop built for x86-64-v3 and for any x86-64)
    Avx2,     // AVX2: the same look-ups, stored 32 bytes at a time
    Avx512,   // AVX-512F and BW: dword permutes of the whole table
    Vbmi,     // AVX-512 VBMI: byte permutes of each channel's 256 bytes
};
constexpr ExpandWay kExpandWays[] = {ExpandWay::Portable, ExpandWay::Avx2, ExpandWay::Avx512,
                                     ExpandWay::Vbmi};

// How a way that can write around the caches (Vbmi) stores its pixels: by
// the size of what it writes (streamed from kStreamBytes on), or forced.
enum class ExpandStores { BySize, Cached, Streamed };
constexpr std::size_t kStreamBytes = std::size_t{1} << 20;
// Whether the way can store either way (else it stores cached, whatever asked).
constexpr bool ExpandWayStreams(ExpandWay way) {
    return way == ExpandWay::Vbmi;
}

const char* ExpandWayName(ExpandWay way);
// Whether this processor (and this build) can take the way.
bool CanExpandBy(ExpandWay way);
// The way ExpandIndexed and ExpandChanged take here.
ExpandWay ChosenExpandWay();

// As ExpandIndexed and ExpandChanged (which store BySize), by the given
// way, which must be one that CanExpandBy answers true for.
void ExpandIndexedBy(ExpandWay way, ExpandStores stores, const std::uint8_t* src, int srcPitch,
                     int width, int height, const Pixel32* table, void* dst, int dstPitch);
void ExpandChangedBy(ExpandWay way, ExpandStores stores, const std::uint8_t* src, int srcPitch,
                     int width, int height, const FrameChanges& changes, const Pixel32* table,
                     void* dst, int dstPitch);

} // namespace platform
