// Line rasterisation on 8-bit surfaces.
//
// Pixel rules (fixed, so that drawing is deterministic):
// - A line end point (x, y) is the centre of pixel (x, y).
// - Width 0 and 1: one pixel per step along the major axis, from the start
//   point up to but not including the end point. On the minor axis the pixel
//   is the exact position rounded half up: minor = m0 + floor((2 i d + D) / 2D)
//   for step i, minor distance d and major distance D. A line of length zero
//   draws nothing.
// - Wider pens cover every pixel whose centre lies within width / 2 of the
//   segment, end discs included; a line of length zero draws a disc.
// - Every pixel set depends only on the two end points, the width and the
//   clip, never on what was drawn before, so the same lines drawn again in
//   black remove them exactly.
// - Coordinates anywhere in the signed 16-bit range are safe: work is bounded
//   by the clip, never by the length of the line.
//
// Wide lines are batched: the lines of one pen on one surface are kept and
// their union is filled row by row when the pen changes, another drawing
// call reaches the surface, or the surface is shown or read (every accessor
// of its pixels writes the batch first).
#pragma once

#include "platform/gdi/objects.h"

#include <cstdint>

namespace platform {

// One-pixel line in surface coordinates, end point left out.
void DrawThinLine(Surface& s, const PixelClip& clip, int x0, int y0, int x1, int y1,
                  std::uint8_t colour, bool dotted = false);
// Adds a wide line to the surface's batch of this colour, width and clip
// (flushing another pending batch first).
void QueueWideLine(Surface& s, const PixelClip& clip, int x0, int y0, int x1, int y1,
                   std::uint8_t colour, int width);
// Fills the union of the wide lines at once, as a flush of a batch does.
struct WideSegment {
    int x0, y0, x1, y1;
};
// How a fill reaches its pixels: marked in a mask and each written once, or
// written span by span as the lines give them, a pixel again where lines
// cross. The pixels are the same either way; a fill chooses the cheaper for
// its pen and lines unless told (tests and benchmarks compare the two).
enum class WideFill { Chosen, Masked, Direct };
void FillWideLines(Surface& s, const PixelClip& clip, const WideSegment* segments, int count,
                   std::uint8_t colour, int width, WideFill way = WideFill::Chosen);

// Counters that tools and benchmarks read: pixels written by wide-line
// fills, and the number of fills.
struct LineStats {
    std::uint64_t pixelsWritten = 0;
    std::uint64_t fills = 0;
};
LineStats& WideLineStats();

} // namespace platform
