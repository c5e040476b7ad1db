// Drawing helpers that the controls and the dialog frames share: the
// three-dimensional grey look in the static colours, written straight into
// the top-level window's surface inside a device context's clip.
#pragma once

#include "platform/gdi/objects.h"
#include "platform/pixels/hardware_palette.h"
#include "platform/text/font.h"
#include "platform/text/font_layout.h"

#include <string_view>

namespace platform {

// The colours of the dialog look.
constexpr std::uint8_t kFaceColour = kLightGray;
constexpr std::uint8_t kShadowColour = kDarkGray;
constexpr std::uint8_t kHighlightColour = kWhite;
constexpr std::uint8_t kFrameColour = kBlack;
constexpr std::uint8_t kTextColour = kBlack;
constexpr std::uint8_t kGrayTextColour = kDarkGray;
constexpr std::uint8_t kWindowColour = kWhite;
constexpr std::uint8_t kSelectionColour = kDarkBlue;
constexpr std::uint8_t kSelectionTextColour = kWhite;
constexpr std::uint8_t kActiveCaptionColour = kDarkBlue;
constexpr std::uint8_t kInactiveCaptionColour = kWhite;

// A rectangle of int coordinates narrowed to RECT's 16 bits.
inline RECT MakeRect(int left, int top, int right, int bottom) {
    return RECT{static_cast<INT16>(left), static_cast<INT16>(top), static_cast<INT16>(right),
                static_cast<INT16>(bottom)};
}
// r with its edges moved inwards (outwards for negative amounts).
inline RECT Inset(const RECT& r, int left, int top, int right, int bottom) {
    return MakeRect(r.left + left, r.top + top, r.right - right, r.bottom - bottom);
}
inline RECT Inset(const RECT& r, int dx, int dy) {
    return Inset(r, dx, dy, dx, dy);
}
inline RECT Offset(const RECT& r, int dx, int dy) {
    return MakeRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// Client coordinates of one window mapped onto its surface.
class Painter {
  public:
    Painter() = default;
    // From a device context of the window (BeginPaint, GetDC).
    explicit Painter(HDC hdc);
    // The whole surface of a top-level window, for its frame.
    Painter(Surface* surface, int originX, int originY, RECT clip);

    bool valid() const { return surface_ != nullptr; }
    void fill(int left, int top, int right, int bottom, std::uint8_t colour);
    void fill(const RECT& r, std::uint8_t colour) {
        fill(r.left, r.top, r.right, r.bottom, colour);
    }
    void pixel(int x, int y, std::uint8_t colour);
    void hline(int x0, int x1, int y, std::uint8_t colour); // x0 <= x < x1
    void vline(int x, int y0, int y1, std::uint8_t colour); // y0 <= y < y1
    void frame(const RECT& r, std::uint8_t colour);
    // Raised (or pressed-in) 3D edge two pixels wide, inside r.
    void raisedEdge(const RECT& r);
    void sunkenEdge(const RECT& r);
    // The face of a small button (an arrow, a thumb): grey, with a raised
    // edge, or a plain shadow frame while pressed.
    void buttonFace(const RECT& r, bool pressed);
    void dottedFrame(const RECT& r, std::uint8_t colour);
    // Draws text laid out in box with DT_* flags; answers the text height.
    int text(const RECT& box, std::string_view s, UINT format, std::uint8_t colour,
             bool bold = false);
    // Grey text with a white shadow, as disabled controls show it.
    int grayText(const RECT& box, std::string_view s, UINT format, bool bold = false);
    // An 8-bit pixel map: rows of characters looked up in a key.
    void pixmap(int x, int y, const char* const* rows, int count, const char* keys,
                const std::uint8_t* colours);

    Surface* surface() const { return surface_; }
    int originX() const { return ox_; }
    int originY() const { return oy_; }
    RECT clip() const { return clip_; }

  private:
    Surface* surface_ = nullptr;
    int ox_ = 0, oy_ = 0;
    RECT clip_{};
};

// One WM_PAINT of a window: BeginPaint when made, EndPaint when it ends, and a
// painter on the paint DC in between.
class PaintScope {
  public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd), hdc_(BeginPaint(hwnd, &ps_)), painter_(hdc_) {}
    ~PaintScope() { EndPaint(hwnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    Painter& painter() { return painter_; }
    HDC hdc() const { return hdc_; }

  private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC hdc_;
    Painter painter_;
};

const FontFace& DialogFont(bool bold = false);

// A control's window text, its client size and state, in one look-up.
struct ControlInfo {
    RECT client{};
    std::string text;
    DWORD style = 0;
    bool enabled = true;
    bool focused = false;
};
ControlInfo InfoOf(HWND hwnd);

// Sends WM_COMMAND with the control's id and a notification to its parent.
void NotifyParent(HWND control, WORD code);

} // namespace platform
