// Window words, rectangles, visibility, enabling and text.
#include "platform/backend/backend.h"
#include "platform/core/core_internal.h"
#include "platform/core/display_scale.h"
#include "platform/text/cp1252.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// Negative indexes are refused before the cast, which would turn them into huge offsets. With 30
// extra bytes, index 28 is in range for a word (28 + 2 = 30) but not for a long (28 + 4 = 32).
bool ExtraRange(const Window* w, INT16 index, int size) {
    return index >= 0 && static_cast<std::size_t>(index) + size <= w->extra.size();
}

// Returns the deepest visible descendant under a point in screen coordinates, or null when no
// child is hit. A hidden child is skipped before the recursion, so its whole subtree is out of
// reach too.
Window* ChildAt(Window* w, POINT pt) {
    // Later children are on top.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = FindWindowRecord(*it);
        if (!c || !c->visible()) continue;
        // The client rectangle leaves out the frame; growing it by the insets makes a hit on a
        // child's border count as a hit on that child.
        RECT r = ClientRectOnScreen(c);
        r.left = static_cast<INT16>(r.left - c->ncLeft);
        r.top = static_cast<INT16>(r.top - c->ncTop);
        r.right = static_cast<INT16>(r.right + c->ncRight);
        r.bottom = static_cast<INT16>(r.bottom + c->ncBottom);
        // Right and bottom are exclusive, so two children that share an edge do not both claim the
        // points on it.
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) {
            // A control that lies over others only to frame them (a group
            // box) lets the pointer through to what is beneath it.
            if (SendMessage(c->handle, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTTRANSPARENT)
                continue;
            if (Window* deeper = ChildAt(c, pt)) return deeper;
            return c;
        }
    }
    return nullptr;
}

} // namespace

LONG GetWindowLong(HWND hwnd, INT16 index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_WNDPROC:
        return 0; // a procedure address does not fit; subclassing goes through the record
    default: break;
    }
    if (!ExtraRange(w, index, 4)) return 0;
    LONG v;
    // Copied bytewise, because index is a byte offset and need not be aligned for a LONG.
    std::memcpy(&v, w->extra.data() + index, 4);
    return v;
}

LONG SetWindowLong(HWND hwnd, INT16 index, LONG value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    // Read before anything is stored, since the previous value is the answer. An index outside the
    // extra bytes changes nothing and answers 0.
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        // Remembered because the assignment below replaces all the bits: a style without
        // WS_VISIBLE written to a shown window leaves it shown.
        bool wasVisible = w->visible();
        w->style = static_cast<DWORD>(value);
        LayoutChanged();
        // Visibility changes go through ShowWindow so the bit and the screen agree.
        if (wasVisible)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        w->ncDirty = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWL_WNDPROC: return 0;
    default: break;
    }
    if (!ExtraRange(w, index, 4)) return 0;
    std::memcpy(w->extra.data() + index, &value, 4);
    return old;
}

WORD GetWindowWord(HWND hwnd, INT16 index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE: return w->instance;
    // A child answers with its parent, any other window with its owner, the same choice as in
    // GetParent.
    case GWW_HWNDPARENT: return w->isChild() ? w->parent : w->owner;
    case GWW_ID: return w->id;
    default: break;
    }
    if (!ExtraRange(w, index, 2)) return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND hwnd, INT16 index, WORD value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_ID: w->id = value; return old;
    case GWW_HINSTANCE: w->instance = value; return old;
    // Refused without touching the links; the parent's list of children would have to change along
    // with them.
    case GWW_HWNDPARENT: return 0;
    default: break;
    }
    if (!ExtraRange(w, index, 2)) return 0;
    std::memcpy(w->extra.data() + index, &value, 2);
    return old;
}

HWND GetParent(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    return w->isChild() ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    // Only windows that are not children report an owner; a child answers 0 here even though
    // GetParent gives its parent.
    if (relation == GW_OWNER) return w->isChild() ? 0 : w->owner;
    // The desktop's children are the top-level windows, the top one first.
    if (relation == GW_CHILD && hwnd == DesktopHandle()) {
        for (auto it = TopLevelOrder().rbegin(); it != TopLevelOrder().rend(); ++it)
            if (*it != hwnd) return *it;
        return 0;
    }
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    // Siblings in template order: first child created first.
    std::vector<HWND> siblings;
    if (w->isChild()) {
        if (Window* p = FindWindowRecord(w->parent)) siblings = p->children;
    } else {
        const auto& order = TopLevelOrder();
        // Reversed so that "next" means further down the stack: an order of A, B, C from bottom to
        // top becomes C, B, A, and the window after C is B.
        siblings.assign(order.rbegin(), order.rend()); // top first
    }
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    // A window missing from its list has no neighbours to report, and the iterator could not be
    // dereferenced below.
    if (it == siblings.end()) return 0;
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? 0 : *(it - 1);
    default: return 0;
    }
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // Climbs through parents at any depth and ends at the first window that is not a child, so an
    // owned popup is not a child of its owner. A window is not its own child, and handle 0 gives
    // FALSE.
    while (w && w->isChild()) {
        if (w->parent == parent) return TRUE;
        w = FindWindowRecord(w->parent);
    }
    return FALSE;
}

void GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    // Only the size is taken from the surface position, so the result starts at 0,0 and counts the
    // window's own units, not screen coordinates.
    RECT r = ClientRectOnSurface(w);
    rect->right = static_cast<INT16>(r.right - r.left);
    rect->bottom = static_cast<INT16>(r.bottom - r.top);
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    if (!w->isChild()) {
        *rect = ScreenRectOf(w);
        return;
    }
    // A child's stored rect is relative to its parent's client area, so its place on the screen is
    // rebuilt from the client rectangle plus the frame insets.
    RECT c = ClientRectOnScreen(w);
    *rect =
        RECT{static_cast<INT16>(c.left - w->ncLeft), static_cast<INT16>(c.top - w->ncTop),
             static_cast<INT16>(c.right + w->ncRight), static_cast<INT16>(c.bottom + w->ncBottom)};
}

// Client coordinates count the top-level window's units; in a window drawn
// in the screen's own pixels they are finer than screen coordinates.
void ClientToScreen(HWND hwnd, POINT* pt) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !pt) return;
    Window* top = TopLevelOf(w);
    RECT r = ClientRectOnSurface(w);
    // The offsets are added in units and the sum is scaled once, so rounding happens only at the
    // end. At scale 2 in a screen-pixel window, x 7 with client left 4 and window left 10 makes 21
    // units, which is screen 10.
    pt->x = static_cast<INT16>(UnitsToScreen(top, pt->x + r.left + top->rect.left));
    pt->y = static_cast<INT16>(UnitsToScreen(top, pt->y + r.top + top->rect.top));
}

void ScreenToClient(HWND hwnd, POINT* pt) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !pt) return;
    Window* top = TopLevelOf(w);
    RECT r = ClientRectOnSurface(w);
    // Scales first and subtracts afterwards, the reverse of ClientToScreen. With the same numbers,
    // screen 10 becomes 20 units and then 20 - 4 - 10 = 6, not 7: a round trip may land on an
    // earlier unit of the same screen coordinate.
    pt->x = static_cast<INT16>(ScreenToUnits(top, pt->x) - r.left - top->rect.left);
    pt->y = static_cast<INT16>(ScreenToUnits(top, pt->y) - r.top - top->rect.top);
}

void MoveWindow(HWND hwnd, INT16 x, INT16 y, INT16 width, INT16 height, BOOL repaint) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || hwnd == DesktopHandle()) return;
    width = std::max<INT16>(width, 0);
    height = std::max<INT16>(height, 0);
    if (!w->isChild() && w->screenPixels) {
        // Screen coordinates in, the window's own screen pixels kept.
        x = static_cast<INT16>(ScreenToUnits(w, x));
        y = static_cast<INT16>(ScreenToUnits(w, y));
        width = static_cast<INT16>(ScreenToUnits(w, width));
        height = static_cast<INT16>(ScreenToUnits(w, height));
        // Still covering the screen: to its last pixel, as when made.
        const int sw = CurrentBackend().screenWidth(), sh = CurrentBackend().screenHeight();
        // Scaling whole screen coordinates can miss the last pixels of a screen whose size is no
        // multiple of the scale. On a 1367 pixel screen at scale 2, a width of 683 gives 1366,
        // which reaches the limit 1367 - 2 + 1, and the width is stretched to 1367.
        if (x <= 0 && y <= 0 && x + width >= sw - DisplayScale() + 1 &&
            y + height >= sh - DisplayScale() + 1) {
            width = static_cast<INT16>(std::max(x + width, sw) - x);
            height = static_cast<INT16>(std::max(y + height, sh) - y);
        }
    }
    // Both comparisons need the old rect, so they come before it is overwritten; they decide below
    // on the surface resize and the messages.
    bool sized = width != w->width() || height != w->height();
    bool moved = x != w->rect.left || y != w->rect.top;
    if (w->isChild() && w->visible())
        InvalidateRect(w->parent, nullptr, TRUE); // uncover what was beneath
    // Stored before any message goes out, so that handlers of WM_MOVE and WM_SIZE already see the
    // new geometry.
    w->rect = RECT{x, y, static_cast<INT16>(x + width), static_cast<INT16>(y + height)};
    LayoutChanged();
    if (!w->isChild()) {
        // The rect may have zero width or height, but the surface and the backend window are kept
        // at one unit or more each way.
        if (sized && w->surface)
            w->surface->resize(std::max<int>(width, 1), std::max<int>(height, 1));
        if (w->backendWindow && HasBackend()) {
            // The backend is given real pixels: at scale 2 a width of 100 becomes 200, unless the
            // window already counts screen pixels, where k is 1.
            const RECT p = PixelRectOf(w);
            const int k = PixelScaleOf(w);
            CurrentBackend().moveWindow(w->backendWindow, p.left, p.top,
                                        std::max<int>(width, 1) * k, std::max<int>(height, 1) * k);
        }
        w->ncDirty = true;
        if (w->displayHost) MarkDirty(FindWindowRecord(w->displayHost));
        MarkDirty(w);
    }
    if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if (sized) {
        // WM_SIZE carries the client size, which is smaller than the width and height passed in by
        // the frame insets.
        RECT c;
        GetClientRect(hwnd, &c);
        SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    }
    // A repaint of FALSE is honoured only for a child that moved without changing size.
    if (repaint || sized || !w->isChild()) InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL ShowWindow(HWND hwnd, INT16 command) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || hwnd == DesktopHandle()) return FALSE;
    BOOL wasVisible = w->visible() ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    // Nothing changes on the screen here and no WM_SHOWWINDOW is sent, but showing a visible
    // top-level window again still activates it, except with SW_SHOWNA.
    if (show == static_cast<bool>(wasVisible)) {
        if (show && !w->isChild() && command != SW_SHOWNA) SetActiveWindow(hwnd);
        return wasVisible;
    }
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The handler of WM_SHOWWINDOW may have destroyed the window, so the record is looked up again
    // before it is changed.
    w = FindWindowRecord(hwnd);
    if (!w) return wasVisible;
    if (show) {
        // Set ahead of the invalidation and the drawing, since VisibleClientOnSurface gives an
        // empty rectangle for a window without this bit.
        w->style |= WS_VISIBLE;
        LayoutChanged();
        w->everShown = true;
        InvalidateTree(w, true);
        if (!w->isChild()) {
            w->ncDirty = true;
            BringToTop(hwnd);
            if (w->backendWindow && HasBackend()) {
                CurrentBackend().showWindow(w->backendWindow, true);
                // A full-screen topmost window of ours takes the whole input.
                if (w->exStyle & WS_EX_TOPMOST) CurrentBackend().grabInput(w->backendWindow, true);
            }
            if (w->displayHost) MarkDirty(FindWindowRecord(w->displayHost));
            if (command != SW_SHOWNA) ActivateWindow(hwnd, WA_ACTIVE);
            // Activation may run code that destroys the window, so each later step starts from the
            // handle instead of w.
            if (Window* again = FindWindowRecord(hwnd)) EraseNow(again);
            if (FindWindowRecord(hwnd)) PointerWindowChanged();
        }
    } else {
        w->style &= ~WS_VISIBLE;
        LayoutChanged();
        // Called with the bit already cleared, so the window counts as hidden meanwhile. It may
        // also be gone afterwards, hence the new lookup.
        WindowGoingAway(hwnd);
        w = FindWindowRecord(hwnd);
        if (!w) return wasVisible;
        if (w->isChild()) {
            InvalidateRect(w->parent, nullptr, TRUE);
        } else {
            if (w->backendWindow && HasBackend())
                CurrentBackend().showWindow(w->backendWindow, false);
            if (w->displayHost) MarkDirty(FindWindowRecord(w->displayHost));
        }
    }
    return wasVisible;
}

// Returns whether the window was disabled before the call: enabling a disabled window gives TRUE,
// enabling it once more gives FALSE and sends no WM_ENABLE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = w->enabled() ? FALSE : TRUE;
    if (static_cast<bool>(enable) == w->enabled()) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        HWND focus = GetFocus();
        // Focus is dropped when it lies anywhere inside the window, as keys would otherwise still
        // reach a control of a disabled parent. Capture is released only if the window itself
        // holds it.
        if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(0);
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // Looks at the window's own bit only; a control in a disabled parent can still count as
    // enabled.
    return w && w->enabled() ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // Visible means that the window and its ancestors up to the top-level one all have the bit. A
    // break in the parent chain gives FALSE.
    while (w) {
        if (!w->visible()) return FALSE;
        if (!w->isChild()) return TRUE;
        w = FindWindowRecord(w->parent);
    }
    return FALSE;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    // Sent as a message, so that the window's own procedure decides how the text is kept; null is
    // passed on as an empty string.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

INT16 GetWindowText(HWND hwnd, LPSTR buffer, INT16 capacity) {
    if (!buffer || capacity <= 0) return 0;
    // Ended first, so the caller finds an empty string if the message leaves the buffer alone.
    buffer[0] = 0;
    return static_cast<INT16>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                          reinterpret_cast<LPARAM>(buffer)));
}

INT16 GetWindowTextLength(HWND hwnd) {
    return static_cast<INT16>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

INT16 GetClassName(HWND hwnd, LPSTR buffer, INT16 capacity) {
    if (!buffer || capacity <= 0) return 0;
    buffer[0] = 0;
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    // One byte is held back for the terminator: with capacity 4, "Button" is cut to "But" and the
    // result is 3.
    const std::size_t n = std::min<std::size_t>(w->className.size(), capacity - 1);
    w->className.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<INT16>(n);
}

// Searches from the top of the stack down, and the first visible top-level window containing the
// point settles the answer, even when none of its children is hit. The desktop is passed over in
// the search because it is the fallback.
HWND WindowFromPoint(POINT pt) {
    const auto& order = TopLevelOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Window* w = FindWindowRecord(*it);
        if (!w || !w->visible() || *it == DesktopHandle()) continue;
        RECT r = ScreenRectOf(w);
        if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) continue;
        Window* c = ChildAt(w, pt);
        return c ? c->handle : w->handle;
    }
    return DesktopHandle();
}
