// Palette indices to 32-bit pixels, for every present path.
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

// The look-up table of a present: its 256 colours (0x00RRGGBB) as pixels of
// a destination that stores 0x00RRGGBB, with extraBits (an opaque alpha,
// say) set in each.
inline void FillPixelTable(Pixel32 (&table)[256], const std::uint32_t* colours,
                           std::uint32_t extraBits = 0) {
    for (int i = 0; i < 256; ++i)
        table[i].bits = (colours[i] & 0x00FFFFFFu) | extraBits;
}
// The same for a destination of its own channel order: toPixel answers the
// pixel of a red, green and blue.
template <class ToPixel>
void FillPixelTable(Pixel32 (&table)[256], const std::uint32_t* colours, ToPixel toPixel) {
    for (int i = 0; i < 256; ++i)
        table[i].bits = toPixel(static_cast<std::uint8_t>(colours[i] >> 16),
                                static_cast<std::uint8_t>(colours[i] >> 8),
                                static_cast<std::uint8_t>(colours[i]));
}

// Writes width x height pixels: each source byte (rows srcPitch bytes apart)
// looked up in table (256 entries), to destination rows dstPitch bytes apart.
// The destination need not be aligned for Pixel32. A size that is not
// positive writes nothing.
void ExpandIndexed(const std::uint8_t* src, int srcPitch, int width, int height,
                   const Pixel32* table, void* dst, int dstPitch);
// Writes again only the blocks that changes marks, the rest of dst holding
// the previous frame converted (width x height, as for ExpandIndexed).
void ExpandChanged(const std::uint8_t* src, int srcPitch, int width, int height,
                   const FrameChanges& changes, const Pixel32* table, void* dst, int dstPitch);

} // namespace platform
