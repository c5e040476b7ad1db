// A frame of palette indices converted into the host window's picture, in
// the window's own pixel layout: the whole frame, or only the blocks that
// changed since the frame the picture already holds.
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/expand_indexed.h"

#include <cstdint>
#include <vector>

namespace platform {

// The picture's memory: rows pitch bytes apart of 4 or 2 bytes a pixel.
struct HostPixels {
    std::uint8_t* data = nullptr;
    int pitch = 0;
    int bytesPerPixel = 4;
};

// Writes width x height pixels: each index looked up in table (the window's
// layout, as 32 bits; a 2-byte pixel takes the low half). scratch holds a
// row on the way to 2-byte pixels.
void ConvertWhole(const std::uint8_t* src, int srcPitch, int width, int height,
                  const Pixel32* table, const HostPixels& out, std::vector<std::uint32_t>* scratch);
// The same for only the blocks changes marks; the rest of out keeps what it
// holds. After it, out is what ConvertWhole would have made of the frame
// when out held the previous frame converted.
void ConvertChanged(const std::uint8_t* src, int srcPitch, int width, int height,
                    const FrameChanges& changes, const Pixel32* table, const HostPixels& out,
                    std::vector<std::uint32_t>* scratch);

} // namespace platform
