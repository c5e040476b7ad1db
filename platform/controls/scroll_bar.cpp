// Scroll bar control (SB_CTL): arrows and page areas that repeat while held,
// a thumb that can be dragged, the keyboard; it reports to its parent and
// moves only when its owner sets the position.
#include "platform/controls/controls.h"
#include "platform/controls/painter.h"
#include "platform/core/window.h"

#include <algorithm>

namespace platform {
namespace {

// A scroll bar window turns mouse, timer and keyboard input into WM_HSCROLL or WM_VSCROLL messages
// to its parent. Its state sits in a ScrollData attached to the window at WM_CREATE; painting, hit
// testing and dragging derive their geometry from it through LayoutOf. A press sets the held part,
// timer ticks or pointer moves act on it, and EndHold clears it. The position itself changes
// through SetScrollPos and SetScrollRange at the end, so the parent has to answer the messages by
// setting it.
constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

struct ScrollData : WindowExtension {
    INT16 min = 0, max = 0, pos = 0; // a control starts with an empty range
    Part held = Part::None;
    bool inside = false; // the pointer is over the held part
    // The position under the dragged thumb; pos keeps the owner's value meanwhile.
    INT16 trackPos = 0;
    int grab = 0; // pointer offset into the thumb while dragging
    POINT last{};
    // The scroll code of the last key pressed, or 0xFFFF when no key scroll is waiting for its end
    // message.
    WPARAM keyCode = 0xFFFF;
};

// Answers null before WM_CREATE has attached the data, or when the window's extension is of
// another type, so callers test the result.
ScrollData* DataOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? dynamic_cast<ScrollData*>(w->extension.get()) : nullptr;
}

bool Vertical(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w && (w->style & SBS_VERT);
}

struct Layout {
    int length = 0;             // along the bar
    int breadth = 0;            // across it
    int arrow = 0;              // length of each arrow
    int thumb = 0;              // length of the thumb
    int thumbAt = 0;            // start of the thumb along the bar
    int track0 = 0, track1 = 0; // the part of the bar the thumb moves in
    bool hasThumb = false;
};

// Example: a vertical bar 16 wide and 100 long has arrows of 16, a track from 16 to 84 and a thumb
// of 16, which leaves a span of 52. With range 0 to 100 and pos 50 the thumb starts at 16 + 50 *
// 52 / 100 = 42.
Layout LayoutOf(HWND hwnd, const ScrollData& d, INT16 pos) {
    RECT r;
    GetClientRect(hwnd, &r);
    bool v = Vertical(hwnd);
    Layout l;
    l.length = v ? r.bottom : r.right;
    l.breadth = v ? r.right : r.bottom;
    // Half the length is the limit, so on a short bar the two arrows shrink instead of
    // overlapping.
    l.arrow = std::min(l.breadth, l.length / 2);
    l.track0 = l.arrow;
    l.track1 = l.length - l.arrow;
    l.thumb = std::min(l.breadth, l.track1 - l.track0);
    Window* w = FindWindowRecord(hwnd);
    // There is no thumb while the bar is disabled, its range is empty, or the track leaves too
    // little room to move. HitTest then finds nothing between the arrows.
    l.hasThumb =
        w && w->enabled() && d.max > d.min && l.track1 - l.track0 > l.thumb + 1 && l.thumb >= 4;
    int span = l.track1 - l.track0 - l.thumb;
    int range = d.max - d.min;
    // The test on range avoids a division by zero for an empty range.
    l.thumbAt = l.track0 +
                (range > 0 ? static_cast<int>(static_cast<long>(pos - d.min) * span / range) : 0);
    return l;
}

// During a drag the thumb follows the pointer even if the owner hasn't set the position yet.
INT16 ShownPos(const ScrollData& d) {
    return d.held == Part::Thumb ? d.trackPos : d.pos;
}

Part HitTest(HWND hwnd, const ScrollData& d, POINT p) {
    Layout l = LayoutOf(hwnd, d, d.pos);
    int along = Vertical(hwnd) ? p.y : p.x;
    if (along < l.arrow) return Part::LineUp;
    if (along >= l.length - l.arrow) return Part::LineDown;
    if (!l.hasThumb) return Part::None;
    if (along < l.thumbAt) return Part::PageUp;
    if (along >= l.thumbAt + l.thumb) return Part::PageDown;
    return Part::Thumb;
}

// The position is the low word of lParam and the control the high word. A negative position passes
// through WORD, so -1 travels as 0xFFFF and the parent must read it back as signed.
void Notify(HWND hwnd, WPARAM code, INT16 pos) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !w->isChild()) return;
    UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(w->parent, msg, code, MAKELPARAM(static_cast<WORD>(pos), hwnd));
}

WPARAM CodeOf(Part p) {
    switch (p) {
    case Part::LineUp: return SB_LINEUP;
    case Part::LineDown: return SB_LINEDOWN;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    // Callers pass arrows and page areas; the thumb reports through its own codes.
    default: return SB_ENDSCROLL;
    }
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The inverse of the thumb placement in LayoutOf, rounded to the nearest position. In that example
// a thumb start of 43 gives (27 * 100 + 26) / 52 = 52. Pointers beyond the track are clamped to
// the range.
INT16 PosFromPointer(HWND hwnd, const ScrollData& d, POINT p) {
    Layout l = LayoutOf(hwnd, d, d.pos);
    // Taking off the grab offset keeps the thumb from jumping to the pointer when a drag begins.
    int along = (Vertical(hwnd) ? p.y : p.x) - d.grab;
    int span = l.track1 - l.track0 - l.thumb;
    if (span <= 0) return d.pos;
    long v = d.min + (static_cast<long>(along - l.track0) * (d.max - d.min) + span / 2) / span;
    return static_cast<INT16>(std::clamp<long>(v, d.min, d.max));
}

void DrawArrow(Painter& c, const RECT& r, bool vertical, bool down, bool pressed, bool enabled) {
    c.buttonFace(r, pressed);
    int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0);
    int cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    std::uint8_t ink = enabled ? kTextColour : kGrayTextColour;
    // Each line is two pixels longer than the one before, starting at the tip. In a 16 by 16 box
    // size is 4, giving lines of 1, 3, 5 and 7 pixels.
    for (int i = 0; i < size; ++i) {
        // A triangle pointing away from the bar's middle.
        int half = i;
        int at = down ? (size / 2 - i) : (i - size / 2);
        if (vertical)
            c.hline(cx - half, cx + half + 1, cy + at, ink);
        else
            c.vline(cx + at, cy - half, cy + half + 1, ink);
    }
}

void Paint(HWND hwnd) {
    // The scope comes before the checks so that BeginPaint and EndPaint stay paired on an early
    // return.
    PaintScope scope(hwnd);
    Painter& c = scope.painter();
    ScrollData* d = DataOf(hwnd);
    Window* w = FindWindowRecord(hwnd);
    if (!d || !w) return;
    bool v = Vertical(hwnd);
    Layout l = LayoutOf(hwnd, *d, ShownPos(*d));
    // Maps a stretch along the bar to a rectangle across its whole breadth, so the drawing below
    // serves both directions.
    auto rect = [&](int a0, int a1) {
        return v ? MakeRect(0, a0, l.breadth, a1) : MakeRect(a0, 0, a1, l.breadth);
    };
    // The track: a fine check of white and grey.
    RECT track = rect(l.track0, l.track1);
    for (int y = track.top; y < track.bottom; ++y)
        for (int x = track.left; x < track.right; ++x)
            c.pixel(x, y, ((x + y) & 1) ? kFaceColour : kHighlightColour);
    if (l.hasThumb && d->held == Part::PageUp && d->inside)
        c.fill(rect(l.track0, l.thumbAt), kShadowColour);
    if (l.hasThumb && d->held == Part::PageDown && d->inside)
        c.fill(rect(l.thumbAt + l.thumb, l.track1), kShadowColour);
    bool enabled = w->enabled() && d->max > d->min;
    DrawArrow(c, rect(0, l.arrow), v, false, d->held == Part::LineUp && d->inside, enabled);
    DrawArrow(c, rect(l.length - l.arrow, l.length), v, true,
              d->held == Part::LineDown && d->inside, enabled);
    if (l.hasThumb) {
        RECT t = rect(l.thumbAt, l.thumbAt + l.thumb);
        c.buttonFace(t, false);
        if (GetFocus() == hwnd) c.dottedFrame(Inset(t, 2, 2), kFrameColour);
    }
}

// One step of a held arrow or page area, if the pointer is still on it.
void Step(HWND hwnd, ScrollData& d) {
    // The hit test is repeated on each tick because the owner may have moved the thumb. When
    // paging brings the thumb under a resting pointer, the part is no longer the held one and the
    // scrolling pauses.
    Part now = HitTest(hwnd, d, d.last);
    d.inside = now == d.held;
    if (d.inside) Notify(hwnd, CodeOf(d.held), 0);
    Redraw(hwnd);
}

void EndHold(HWND hwnd, ScrollData& d) {
    // The held part is cleared before the capture is released and the parent is told, so messages
    // arriving in between find no hold to end again. The copy decides what to send: a thumb
    // reports its final position first, then the end of scrolling follows.
    Part was = d.held;
    d.held = Part::None;
    d.inside = false;
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    if (was == Part::Thumb) Notify(hwnd, SB_THUMBPOSITION, d.trackPos);
    if (was != Part::None) Notify(hwnd, SB_ENDSCROLL, 0);
    Redraw(hwnd);
}

POINT PointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    ScrollData* d = DataOf(hwnd);
    switch (msg) {
    case WM_CREATE: w->extension = std::make_unique<ScrollData>(); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    // Paint covers the whole client area with arrows and track, so there is nothing to erase.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // must scroll like the first.
    case WM_LBUTTONDBLCLK: {
        if (!d || d->held != Part::None) return 0;
        if (w->style & WS_TABSTOP) SetFocus(hwnd);
        POINT p = PointOf(lParam);
        Part part = HitTest(hwnd, *d, p);
        if (part == Part::None) return 0;
        d->held = part;
        d->inside = true;
        d->last = p;
        // The capture keeps moves and the release coming here when the pointer leaves the bar.
        SetCapture(hwnd);
        if (part == Part::Thumb) {
            Layout l = LayoutOf(hwnd, *d, d->pos);
            // A thumb press sends nothing yet and needs no timer; tracking messages start once a
            // move changes the position.
            d->grab = (Vertical(hwnd) ? p.y : p.x) - l.thumbAt;
            d->trackPos = d->pos;
            Redraw(hwnd);
            return 0;
        }
        Notify(hwnd, CodeOf(part), 0);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        Redraw(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (!d || d->held == Part::None) return 0;
        d->last = PointOf(lParam);
        if (d->held == Part::Thumb) {
            INT16 p = PosFromPointer(hwnd, *d, d->last);
            // Several pointer places can map to one position, so the parent hears of changes
            // alone.
            if (p != d->trackPos) {
                d->trackPos = p;
                Notify(hwnd, SB_THUMBTRACK, p);
                Redraw(hwnd);
            }
        } else {
            bool inside = HitTest(hwnd, *d, d->last) == d->held;
            if (inside != d->inside) {
                d->inside = inside;
                Redraw(hwnd);
            }
        }
        return 0;
    case WM_TIMER:
        if (d && wParam == kRepeatTimer && d->held != Part::None && d->held != Part::Thumb) {
            // Setting the same timer id again replaces the longer first delay of 400 ms with the
            // repeat interval of 50 ms.
            SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
            Step(hwnd, *d);
        }
        return 0;
    case WM_LBUTTONUP:
        if (d && d->held != Part::None) {
            if (d->held == Part::Thumb) {
                // The release may lie at a place no move reported, so the position is brought up
                // to date before EndHold sends it as final.
                d->last = PointOf(lParam);
                INT16 p = PosFromPointer(hwnd, *d, d->last);
                if (p != d->trackPos) {
                    d->trackPos = p;
                    Notify(hwnd, SB_THUMBTRACK, p);
                }
            }
            EndHold(hwnd, *d);
        }
        return 0;
    case WM_CANCELMODE:
    case WM_KILLFOCUS:
        if (d && d->held != Part::None) EndHold(hwnd, *d);
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        // Off the push buttons the default border goes back to the dialog's
        // default button, as for every control that takes the focus.
        ControlTookFocus(hwnd);
        Redraw(hwnd);
        return 0;
    // Both arrow pairs work whatever the bar's direction. Holding a key repeats WM_KEYDOWN, and
    // each one sends its code again.
    case WM_KEYDOWN: {
        if (!d) return 0;
        WPARAM code = 0xFFFF;
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = SB_LINEUP; break;
        case VK_RIGHT:
        case VK_DOWN: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
        }
        if (code != 0xFFFF) {
            d->keyCode = code;
            Notify(hwnd, code, 0);
        }
        return 0;
    }
    case WM_KEYUP:
        // One end message closes a run of key scrolls; releasing a key that didn't scroll sends
        // nothing.
        if (d && d->keyCode != 0xFFFF) {
            d->keyCode = 0xFFFF;
            Notify(hwnd, SB_ENDSCROLL, 0);
        }
        return 0;
    case WM_ENABLE:
        // A zero wParam means the bar is being disabled, which must end a hold and stop its timer.
        if (d && !wParam && d->held != Part::None) EndHold(hwnd, *d);
        Redraw(hwnd);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform

using namespace platform;

namespace {

// The functions below act on scroll bar controls alone: another bar value or window class gives
// null, and they then answer 0 or do nothing.
ScrollData* ControlData(HWND hwnd, INT16 bar) {
    if (bar != SB_CTL || !IsClass(hwnd, kScrollBarClass)) return nullptr;
    return DataOf(hwnd);
}

} // namespace

// Answers the previous position and sends the parent no message, so a parent can call it while
// handling a scroll. Before a range is set, min and max are both 0 and any pos becomes 0.
INT16 SetScrollPos(HWND hwnd, INT16 bar, INT16 pos, BOOL redraw) {
    ScrollData* d = ControlData(hwnd, bar);
    if (!d) return 0;
    INT16 old = d->pos;
    d->pos = std::clamp(pos, d->min, d->max);
    if (redraw) Redraw(hwnd);
    return old;
}

INT16 GetScrollPos(HWND hwnd, INT16 bar) {
    ScrollData* d = ControlData(hwnd, bar);
    return d ? d->pos : 0;
}

void SetScrollRange(HWND hwnd, INT16 bar, INT16 minPos, INT16 maxPos, BOOL redraw) {
    ScrollData* d = ControlData(hwnd, bar);
    if (!d) return;
    // Swapped limits are put in order, since std::clamp requires min not to exceed max here and in
    // later SetScrollPos calls.
    if (minPos > maxPos) std::swap(minPos, maxPos);
    d->min = minPos;
    d->max = maxPos;
    d->pos = std::clamp(d->pos, d->min, d->max);
    if (redraw) Redraw(hwnd);
}

// Either pointer may be null when the caller wants just one limit.
void GetScrollRange(HWND hwnd, INT16 bar, INT16* minPos, INT16* maxPos) {
    ScrollData* d = ControlData(hwnd, bar);
    if (minPos) *minPos = d ? d->min : 0;
    if (maxPos) *maxPos = d ? d->max : 0;
}
