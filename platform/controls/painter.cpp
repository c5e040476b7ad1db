// Drawing helpers of the controls.
#include "platform/controls/painter.h"

#include "platform/core/window.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Client-coordinate drawing is turned into byte writes on a window's surface. Both constructors
// store a surface, an origin and a clip already cut to the surface. The shape methods reduce to
// fill, which adds the origin, applies the clip and writes rows, while text and grayText hand the
// same clip to the text layout code. A painter without a surface draws nothing. The free functions
// at the end give controls their font, a snapshot of their window state and a way to notify the
// parent.
Painter::Painter(HDC hdc) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || !dc->surface) return;
    surface_ = dc->surface;
    ox_ = dc->originX;
    oy_ = dc->originY;
    clip_ = RECT{std::max<INT16>(dc->clip.left, 0), std::max<INT16>(dc->clip.top, 0),
                 std::min<INT16>(dc->clip.right, static_cast<INT16>(surface_->width)),
                 std::min<INT16>(dc->clip.bottom, static_cast<INT16>(surface_->height))};
    TouchDeviceContext(*dc);
}

// The clip is in surface coordinates, like the one taken from a device context, so the origin
// isn't added to it. With no device context to touch, the surface is marked dirty here directly.
Painter::Painter(Surface* surface, int originX, int originY, RECT clip)
    : surface_(surface), ox_(originX), oy_(originY) {
    if (!surface_) return;
    surface_->dirty = true;
    clip_ = RECT{std::max<INT16>(clip.left, 0), std::max<INT16>(clip.top, 0),
                 std::min<INT16>(clip.right, static_cast<INT16>(surface_->width)),
                 std::min<INT16>(clip.bottom, static_cast<INT16>(surface_->height))};
}

// Edges are half-open. With ox_ 10 and a clip starting at 8, a left of -3 maps to 7 and is raised
// to 8.
void Painter::fill(int left, int top, int right, int bottom, std::uint8_t colour) {
    if (!surface_) return;
    int l = std::max<int>(left + ox_, clip_.left), t = std::max<int>(top + oy_, clip_.top);
    int r = std::min<int>(right + ox_, clip_.right), b = std::min<int>(bottom + oy_, clip_.bottom);
    // An empty width must stop here, because a negative r - l would become a huge memset length.
    // An empty height needs no test: the loop simply doesn't run.
    if (l >= r) return;
    for (int y = t; y < b; ++y)
        std::memset(surface_->rowSpan(y, l, r) + l, colour, static_cast<std::size_t>(r - l));
}

void Painter::pixel(int x, int y, std::uint8_t colour) {
    fill(x, y, x + 1, y + 1, colour);
}
void Painter::hline(int x0, int x1, int y, std::uint8_t colour) {
    fill(x0, y, x1, y + 1, colour);
}
void Painter::vline(int x, int y0, int y1, std::uint8_t colour) {
    fill(x, y0, x + 1, y1, colour);
}

// The right and bottom of r are exclusive, hence the - 1 for the last column and row.
void Painter::frame(const RECT& r, std::uint8_t colour) {
    hline(r.left, r.right, r.top, colour);
    hline(r.left, r.right, r.bottom - 1, colour);
    vline(r.left, r.top, r.bottom, colour);
    vline(r.right - 1, r.top, r.bottom, colour);
}

// For a 10 by 10 rectangle at 0,0 the highlight covers columns 0 to 8 of row 0 and rows 0 to 8 of
// column 0. The black line takes all of row 9 and column 9, with the shadow just inside it. The
// interior isn't filled, so the caller paints the face first.
void Painter::raisedEdge(const RECT& r) {
    hline(r.left, r.right - 1, r.top, kHighlightColour);
    vline(r.left, r.top, r.bottom - 1, kHighlightColour);
    hline(r.left, r.right, r.bottom - 1, kFrameColour);
    vline(r.right - 1, r.top, r.bottom, kFrameColour);
    hline(r.left + 1, r.right - 1, r.bottom - 2, kShadowColour);
    vline(r.right - 2, r.top + 1, r.bottom - 1, kShadowColour);
}

// The light is reversed from raisedEdge: dark lines at the top and left, highlight at the bottom
// and right. Here too the interior is left to the caller.
void Painter::sunkenEdge(const RECT& r) {
    hline(r.left, r.right - 1, r.top, kShadowColour);
    vline(r.left, r.top, r.bottom - 1, kShadowColour);
    hline(r.left + 1, r.right - 2, r.top + 1, kFrameColour);
    vline(r.left + 1, r.top + 1, r.bottom - 2, kFrameColour);
    hline(r.left, r.right, r.bottom - 1, kHighlightColour);
    vline(r.right - 1, r.top, r.bottom, kHighlightColour);
    hline(r.left + 1, r.right - 1, r.bottom - 2, kFaceColour);
    vline(r.right - 2, r.top + 1, r.bottom - 1, kFaceColour);
}

void Painter::buttonFace(const RECT& r, bool pressed) {
    fill(r, kFaceColour);
    if (pressed)
        frame(r, kShadowColour);
    else
        raisedEdge(r);
}

// Dots start at the left and top edges of r, so a side from 0 to 5 gets dots at 0, 2 and 4.
void Painter::dottedFrame(const RECT& r, std::uint8_t colour) {
    for (int x = r.left; x < r.right; x += 2) {
        pixel(x, r.top, colour);
        pixel(x, r.bottom - 1, colour);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        pixel(r.left, y, colour);
        pixel(r.right - 1, y, colour);
    }
}

int Painter::text(const RECT& box, std::string_view s, UINT format, std::uint8_t colour,
                  bool bold) {
    const FontFace& font = DialogFont(bold);
    auto lines = LayoutText(font, s, box.right - box.left, format);
    // Without a surface the call still measures: three lines of height 13 answer 39.
    if (!surface_) return MetricsOf(font).height * static_cast<int>(lines.size());
    RECT b = Offset(box, ox_, oy_);
    return DrawLaidOutText(*surface_, clip_, font, b, lines, format, colour);
}

int Painter::grayText(const RECT& box, std::string_view s, UINT format, bool bold) {
    // The highlight copy goes first, one pixel down and right, so that the grey text lands on top
    // of it.
    RECT shadow = Offset(box, 1, 1);
    text(shadow, s, format, kHighlightColour, bold);
    return text(box, s, format, kGrayTextColour, bold);
}

void Painter::pixmap(int x, int y, const char* const* rows, int count, const char* keys,
                     const std::uint8_t* colours) {
    for (int r = 0; r < count; ++r)
        for (int c = 0; rows[r][c]; ++c) {
            // The position in keys is the index into colours: with keys "ab", a 'b' draws
            // colours[1]. Blanks, dots and characters that aren't in keys leave the surface as it
            // is.
            const char* k = std::strchr(keys, rows[r][c]);
            if (k && rows[r][c] != ' ' && rows[r][c] != '.') pixel(x + c, y + r, colours[k - keys]);
        }
}

const FontFace& DialogFont(bool bold) {
    return GetFont(kDialogFontPixels, bold);
}

ControlInfo InfoOf(HWND hwnd) {
    ControlInfo info;
    Window* w = FindWindowRecord(hwnd);
    // An unknown handle yields the defaults, which include enabled set to true and an empty client
    // rectangle.
    if (!w) return info;
    GetClientRect(hwnd, &info.client);
    info.text = w->text;
    info.style = w->style;
    info.enabled = w->enabled();
    info.focused = GetFocus() == hwnd;
    return info;
}

void NotifyParent(HWND control, WORD code) {
    Window* w = FindWindowRecord(control);
    if (!w || !w->isChild()) return;
    // The id travels in wParam; lParam holds the control in its low word and the code in its high
    // word. SendMessage returns after the parent has handled it.
    SendMessage(w->parent, WM_COMMAND, w->id, MAKELPARAM(control, code));
}

} // namespace platform
