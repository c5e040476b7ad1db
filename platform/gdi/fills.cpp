// Rectangle fills, single pixels and the text colours of a device context.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/pixels/hardware_palette.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Fills client coordinates [x0, x1) x [y0, y1), clipped, with one index.
void FillClient(DeviceContext& dc, long x0, long y0, long x1, long y1, std::uint8_t colour) {
    if (!dc.surface) return;
    // The clip was cached when FindDeviceContext refreshed the context, so callers must look the
    // context up first. It is already clamped to the surface, and intersecting with it keeps the
    // row writes below within the pixels.
    PixelClip c = ClipOf(dc);
    long left = std::max<long>(x0 + dc.originX, c.left);
    long top = std::max<long>(y0 + dc.originY, c.top);
    long right = std::min<long>(x1 + dc.originX, c.right);
    long bottom = std::min<long>(y1 + dc.originY, c.bottom);
    // An empty intersection leaves before the surface is marked dirty.
    if (left >= right || top >= bottom) return;
    for (long y = top; y < bottom; ++y)
        std::memset(dc.surface->rowSpan(static_cast<int>(y), static_cast<int>(left),
                                        static_cast<int>(right)) +
                        left,
                    colour, static_cast<std::size_t>(right - left));
    TouchDeviceContext(dc);
}

// Answers false for a missing or hollow brush and then leaves *colour unset, so callers may read
// it only after true.
bool BrushColour(const DeviceContext& dc, HBRUSH brush, std::uint8_t* colour) {
    const Brush* b = FindGdiObjectAs<Brush>(brush, GdiObject::Kind::Brush);
    if (!b || b->hollow) return false;
    *colour = ResolveColour(dc, b->colour);
    return true;
}

// The hardware table keeps red in bits 16 to 23 while a COLORREF keeps it in the low byte, so the
// channels change places: 0x00FF8000 becomes 0x000080FF. Without a table every slot reads as
// black.
COLORREF ColourOfSlot(std::uint8_t slot) {
    const std::uint32_t* colours = HardwareColours();
    std::uint32_t c = colours ? colours[slot] : 0;
    return RGB(static_cast<BYTE>((c >> 16) & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF),
               static_cast<BYTE>(c & 0xFF));
}

// RGB leaves the top byte zero, so no result of ColourOfSlot can equal this failure value.
constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

} // namespace
} // namespace platform

using namespace platform;

BOOL PatBlt(HDC hdc, INT16 x, INT16 y, INT16 width, INT16 height, DWORD rop) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    std::uint8_t colour = kBlack;
    switch (rop) {
    case BLACKNESS: colour = kBlack; break;
    case WHITENESS: colour = kWhite; break;
    case PATCOPY:
        if (!BrushColour(*dc, dc->brush, &colour)) return TRUE; // a hollow brush paints nothing
        break;
    default: return FALSE;
    }
    // A negative extent reaches left or up from the given corner.
    long x0 = x, x1 = static_cast<long>(x) + width;
    long y0 = y, y1 = static_cast<long>(y) + height;
    // The ranges are half open, so x = 10 with width -3 gives 10 and 7, swapped to [7, 10):
    // columns 7 to 9 are painted and column 10 is not.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    FillClient(*dc, x0, y0, x1, y1, colour);
    return TRUE;
}

// Paints with the brush passed in, not the selected one. Corners are not put in order as PatBlt
// does: an inverted rectangle paints nothing yet still answers 1.
INT16 FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || !rect) return 0;
    std::uint8_t colour;
    if (!BrushColour(*dc, brush, &colour)) return 0;
    FillClient(*dc, rect->left, rect->top, rect->right, rect->bottom, colour);
    return 1;
}

BOOL Rectangle(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    long l = std::min(left, right), r = std::max(left, right);
    long t = std::min(top, bottom), b = std::max(top, bottom);
    if (r - l < 1 || b - t < 1) return TRUE;
    // The frame lies inside the rectangle, as wide as the pen.
    const Pen* pen = FindGdiObjectAs<Pen>(dc->pen, GdiObject::Kind::Pen);
    // Zero means no frame, and the brush then fills the rectangle right up to its edges.
    long frame = 0;
    std::uint8_t penColour = kBlack;
    if (pen && pen->style != PS_NULL) {
        frame = std::max<long>(1, pen->width);
        penColour = ResolveColour(*dc, pen->colour);
    }
    std::uint8_t fill;
    // The full pen width is used here: if the frame meets in the middle, the inner range is empty
    // or inverted and FillClient drops it.
    if (BrushColour(*dc, dc->brush, &fill))
        FillClient(*dc, l + frame, t + frame, r - frame, b - frame, fill);
    if (frame > 0) {
        // Half the smaller side, rounded up, keeps a thick pen inside the rectangle and still
        // closes the middle: 5 columns by 20 rows with a pen of 4 gives 3, so the sides cover
        // columns 0 to 2 and 2 to 4.
        frame = std::min({frame, (r - l + 1) / 2, (b - t + 1) / 2});
        FillClient(*dc, l, t, r, t + frame, penColour);
        FillClient(*dc, l, b - frame, r, b, penColour);
        // The sides leave out the rows of the top and bottom strips, which already hold the
        // corners.
        FillClient(*dc, l, t + frame, l + frame, b - frame, penColour);
        FillClient(*dc, r - frame, t + frame, r, b - frame, penColour);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, INT16 x, INT16 y, COLORREF color) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || !dc->surface) return kInvalidColour;
    PixelClip c = ClipOf(*dc);
    long sx = static_cast<long>(x) + dc->originX, sy = static_cast<long>(y) + dc->originY;
    // Tested before the colour is resolved or any pixel is indexed; right and bottom are
    // exclusive.
    if (sx < c.left || sx >= c.right || sy < c.top || sy >= c.bottom) return kInvalidColour;
    std::uint8_t slot = ResolveColour(*dc, color);
    dc->surface->rowSpan(static_cast<int>(sy), static_cast<int>(sx), static_cast<int>(sx) + 1)[sx] =
        slot;
    TouchDeviceContext(*dc);
    // Answers the colour of the slot written, which may differ from the one asked for.
    return ColourOfSlot(slot);
}

COLORREF GetPixel(HDC hdc, INT16 x, INT16 y) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || !dc->surface) return kInvalidColour;
    PixelClip c = ClipOf(*dc);
    long sx = static_cast<long>(x) + dc->originX, sy = static_cast<long>(y) + dc->originY;
    if (sx < c.left || sx >= c.right || sy < c.top || sy >= c.bottom) return kInvalidColour;
    const Surface& s = *dc->surface;
    return ColourOfSlot(s.row(static_cast<int>(sy))[sx]);
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc) return kInvalidColour;
    COLORREF previous = dc->textColour;
    // Kept as given, without resolving it to a slot, so the previous value goes back to the caller
    // unchanged.
    dc->textColour = color;
    return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc) return kInvalidColour;
    COLORREF previous = dc->backColour;
    dc->backColour = color;
    return previous;
}

INT16 SetBkMode(HDC hdc, INT16 mode) {
    DeviceContext* dc = FindDeviceContext(hdc);
    // An unknown mode answers 0, like a bad context, and leaves the current mode in place.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    INT16 previous = dc->backMode;
    dc->backMode = mode;
    return previous;
}
