// Palette indices to 32-bit pixels: the one loop every present path uses.
#pragma once

#include "platform/backend/backend.h"

#include <cstdint>

namespace platform {

// One pixel as a 32-bit destination stores it, in that destination's own
// channel order (the window surface's format, or 0x00RRGGBB). Named apart from
// plain integers so that it is not mixed unseen with a COLORREF (0x00BBGGRR).
struct Pixel32 {
    std::uint32_t bits = 0;
};
static_assert(sizeof(Pixel32) == 4);

// Writes width x height pixels: each source byte (rows srcPitch bytes apart)
// looked up in table (256 entries), to destination rows dstPitch bytes apart.
// The destination need not be aligned for Pixel32.
void ExpandIndexed(const std::uint8_t* src, int srcPitch, int width, int height,
                   const Pixel32* table, void* dst, int dstPitch);
// Writes again only the blocks that changes marks, the rest of dst holding
// the previous frame converted (width x height, as for ExpandIndexed).
void ExpandChanged(const std::uint8_t* src, int srcPitch, int width, int height,
                   const FrameChanges& changes, const Pixel32* table, void* dst, int dstPitch);
// The same without AVX-512, which ExpandIndexed uses on processors that lack
// it; named so that tests check both on any machine.
void ExpandIndexedPortable(const std::uint8_t* src, int srcPitch, int width, int height,
                           const Pixel32* table, void* dst, int dstPitch);
void ExpandChangedPortable(const std::uint8_t* src, int srcPitch, int width, int height,
                           const FrameChanges& changes, const Pixel32* table, void* dst,
                           int dstPitch);

} // namespace platform
