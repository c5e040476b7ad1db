// TextOut and DrawText on a device context: 8-bit text in the context's
// font, text colour and background mode.
#include "platform/gdi/objects.h"
#include "platform/text/font.h"
#include "platform/text/font_layout.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// A font handle that is 0, names a deleted object or names an object of another kind falls back to
// the dialog font at normal weight, so text can still be measured and drawn.
const FontFace& FontOf(const DeviceContext& dc) {
    if (const Font* f = FindGdiObjectAs<Font>(dc.font, GdiObject::Kind::Font))
        return GetFont(f->pixelHeight, f->bold);
    return GetFont(kDialogFontPixels, false);
}

// A negative length means the text ends at its NUL. Any other length is taken as given, without
// looking for a NUL, so the caller must supply that many bytes. The view borrows the caller's
// buffer and copies nothing.
std::string_view TextOf(LPCSTR text, INT16 length) {
    if (!text) return {};
    if (length < 0) return std::string_view(text, std::strlen(text));
    return std::string_view(text, static_cast<std::size_t>(length));
}

// Clip in surface coordinates, within the surface.
RECT SurfaceClip(const DeviceContext& dc) {
    RECT c = dc.clip;
    c.left = std::max<INT16>(c.left, 0);
    c.top = std::max<INT16>(c.top, 0);
    // RECT holds INT16 values, so the surface width and height must fit in 32767 for these bounds
    // to hold.
    c.right = std::min<INT16>(c.right, static_cast<INT16>(dc.surface->width));
    c.bottom = std::min<INT16>(c.bottom, static_cast<INT16>(dc.surface->height));
    return c;
}

// Right and bottom are exclusive: columns 5 to 12 under a clip of 8 to 10 write columns 8 and 9.
// An empty overlap writes nothing.
void FillOnSurface(Surface& s, const RECT& clip, int l, int t, int r, int b, std::uint8_t colour) {
    l = std::max<int>(l, clip.left);
    t = std::max<int>(t, clip.top);
    r = std::min<int>(r, clip.right);
    b = std::min<int>(b, clip.bottom);
    for (int y = t; y < b; ++y)
        if (r > l) std::memset(s.rowSpan(y, l, r) + l, colour, static_cast<std::size_t>(r - l));
}

} // namespace

BOOL TextOut(HDC hdc, INT16 x, INT16 y, LPCSTR text, INT16 length) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || !text) return FALSE;
    // A context that draws nowhere still reports success.
    if (!dc->surface) return TRUE;
    std::string_view run = TextOf(text, length);
    const FontFace& font = FontOf(*dc);
    RECT clip = SurfaceClip(*dc);
    int left = dc->originX + x, top = dc->originY + y;
    // The background goes down before the glyphs, which it would otherwise cover. In any other
    // mode the pixels behind the text stay as they are.
    if (dc->backMode == OPAQUE)
        FillOnSurface(*dc->surface, clip, left, top, left + TextWidth(font, run),
                      top + MetricsOf(font).height, ResolveColour(*dc, dc->backColour));
    DrawTextRun(*dc->surface, clip, font, left, top, run, ResolveColour(*dc, dc->textColour));
    TouchDeviceContext(*dc);
    return TRUE;
}

INT16 DrawText(HDC hdc, LPCSTR text, INT16 length, RECT* rect, UINT format) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || !text || !rect) return 0;
    std::string_view run = TextOf(text, length);
    const FontFace& font = FontOf(*dc);
    int width = rect->right - rect->left;
    std::vector<TextLine> lines = LayoutText(font, run, width, format);
    int height = MetricsOf(font).height * static_cast<int>(lines.size());
    // Measuring changes only the right and bottom of the caller's rectangle and draws nothing, so
    // it works on a context without a surface too.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& l : lines)
            widest = std::max(widest, l.width);
        // Wrapped text keeps the width it was given unless a line sticks out. With a width of 100
        // and a widest line of 80, the right edge stays under DT_WORDBREAK and moves to left + 80
        // without it; a line of 120 widens both.
        if (!(format & DT_WORDBREAK) || widest > width)
            rect->right = static_cast<INT16>(std::min(0x7FFF, rect->left + widest));
        // The sum is made in int and capped before narrowing: 32000 + 1000 gives 32767, not a
        // negative coordinate.
        rect->bottom = static_cast<INT16>(std::min(0x7FFF, rect->top + height));
        return static_cast<INT16>(std::min(height, 0x7FFF));
    }
    if (!dc->surface) return static_cast<INT16>(std::min(height, 0x7FFF));
    RECT clip = SurfaceClip(*dc);
    RECT box{static_cast<INT16>(rect->left + dc->originX),
             static_cast<INT16>(rect->top + dc->originY),
             static_cast<INT16>(rect->right + dc->originX),
             static_cast<INT16>(rect->bottom + dc->originY)};
    if (dc->backMode == OPAQUE) {
        // Only behind the lines themselves, as the platform does.
        int y = box.top;
        // This y places the background only, since DrawLaidOutText is handed the box and the
        // format instead. A 13-pixel line in a box 20 high starts 3 pixels down.
        if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
            y = box.top + (box.bottom - box.top - MetricsOf(font).height) / 2;
        // The background is held to the rectangle as well as to the clip. Where the two do not
        // meet, FillOnSurface finds nothing to write.
        RECT limit{std::max(clip.left, box.left), std::max(clip.top, box.top),
                   std::min(clip.right, box.right), std::min(clip.bottom, box.bottom)};
        for (const TextLine& l : lines) {
            int x = box.left;
            // DT_CENTER wins when both flags are set. A line of 60 in a box of 50 starts 5 pixels
            // left of it, and limit cuts off the overhang.
            if (format & DT_CENTER)
                x = box.left + (box.right - box.left - l.width) / 2;
            else if (format & DT_RIGHT)
                x = box.right - l.width;
            FillOnSurface(*dc->surface, limit, x, y, x + l.width, y + MetricsOf(font).height,
                          ResolveColour(*dc, dc->backColour));
            y += MetricsOf(font).height;
        }
    }
    DrawLaidOutText(*dc->surface, clip, font, box, lines, format,
                    ResolveColour(*dc, dc->textColour));
    TouchDeviceContext(*dc);
    return static_cast<INT16>(std::min(height, 0x7FFF));
}
