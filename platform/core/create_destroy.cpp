// Creating and destroying windows.
#include "platform/backend/backend.h"
#include "platform/core/core_internal.h"
#include "platform/core/display_scale.h"
#include "platform/text/cp1252.h"

#include <algorithm>

namespace platform {
namespace {

// The output a window covers whole, the primary one first; false for none.
bool CoveredOutput(const Window& w, BackendOutput* covered) {
    if (!HasBackend()) return false;
    const RECT r = ScreenRectOf(&w);
    bool found = false;
    for (const BackendOutput& o : CurrentBackend().outputs()) {
        const RECT out = OutputRect(o);
        // Every edge must reach the output's edge; a window one pixel short on one side does not
        // cover it.
        if (r.left > out.left || r.top > out.top || r.right < out.right || r.bottom < out.bottom)
            continue;
        // The first covered output is kept unless a primary one turns up later in the list.
        if (!found || o.primary) *covered = o;
        found = true;
    }
    return found;
}

bool CoversAnOutput(const Window& w) {
    BackendOutput o;
    return CoveredOutput(w, &o);
}

INT16 Clamp16(long v) {
    // Scaled coordinates can leave the 16-bit range of a RECT: 20000 * 2 = 40000 becomes 32767
    // instead of wrapping to a negative number.
    return static_cast<INT16>(std::clamp<long>(v, -0x8000, 0x7FFF));
}

// A popup that covers a monitor is the saver's: its drawing keeps the
// screen's own pixels at any display scale, so its rect and surface count
// those, to the monitor's last pixel.
void KeepScreenPixels(Window& w) {
    const long k = DisplayScale();
    BackendOutput o;
    if (k == 1 || !(w.style & WS_POPUP) || !CoveredOutput(w, &o)) return;
    const RECT r = w.rect;
    // Multiplying alone can miss the last pixels, as scaled sizes are whole numbers. With k = 2
    // and a monitor 1921 pixels wide at x = 0, a right edge of 960 gives 1920, and the max with 0
    // + 1921 takes it to 1921.
    w.rect = RECT{Clamp16(std::min<long>(r.left * k, o.x)), Clamp16(std::min<long>(r.top * k, o.y)),
                  Clamp16(std::max<long>(r.right * k, o.x + o.width)),
                  Clamp16(std::max<long>(r.bottom * k, o.y + o.height))};
    w.screenPixels = true;
    LayoutChanged();
}

// A window over a full-screen topmost window of ours is drawn inside that
// window's backend window: a separate desktop window could not be relied on
// to stay in front of a full-screen one that holds the input grab.
HWND OverlayHostFor(const Window& w) {
    Window* owner = FindWindowRecord(w.owner);
    while (owner) {
        // An owner that is drawn inside a host passes on that same host, so hosts do not nest.
        if (owner->displayHost) return owner->displayHost;
        if ((owner->exStyle & WS_EX_TOPMOST) && CoversAnOutput(*owner)) return owner->handle;
        owner = FindWindowRecord(owner->owner);
    }
    return 0;
}

// A full-screen topmost window that went may have held the input: another
// one that is shown (the saver on another monitor) takes it.
void GrabForRemainingTopmost() {
    if (!HasBackend()) return;
    // Searched from the top of the order down, so the uppermost window that qualifies gets the
    // grab.
    const auto& order = TopLevelOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Window* o = FindWindowRecord(*it);
        if (o && !o->destroying && o->visible() && (o->exStyle & WS_EX_TOPMOST) &&
            o->backendWindow && !o->displayHost && CoversAnOutput(*o)) {
            CurrentBackend().grabInput(o->backendWindow, true);
            return;
        }
    }
}

// Tears down a window and its children: WM_DESTROY goes to the parent before its children,
// WM_NCDESTROY after them. The record is looked up again after each message, as the handler may
// have removed it.
void DestroyTree(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    w->destroying = true;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = FindWindowRecord(hwnd);
    if (!w) return;
    // A copy, because each child takes itself out of the parent's list as it goes.
    std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        DestroyTree(*it);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    w = FindWindowRecord(hwnd);
    if (!w) return;
    // Timers and queued messages go before the record does, so that none is left for a handle
    // without a window.
    KillTimersOf(hwnd);
    DropMessagesFor(hwnd);
    if (w->isChild()) {
        if (Window* p = FindWindowRecord(w->parent))
            p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd),
                              p->children.end());
    }
    // Read now, since the record is given up in ForgetWindow and the grab can move only after this
    // window is gone.
    const bool topmost = !w->isChild() && (w->exStyle & WS_EX_TOPMOST);
    if (w->backendWindow && HasBackend()) CurrentBackend().destroyWindow(w->backendWindow);
    w->backendWindow = 0;
    ForgetWindow(hwnd);
    if (topmost) GrabForRemainingTopmost();
}

} // namespace
} // namespace platform

using namespace platform;

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, INT16 x, INT16 y,
                    INT16 width, INT16 height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* createParams) {
    const WindowClass* cls = FindWindowClass(className, instance);
    if (!cls) return 0;
    // A parent handle that names no window fails the call, for a popup as well; only a child must
    // have a parent.
    Window* parentRecord = FindWindowRecord(parent);
    if ((style & WS_CHILD) && !parentRecord) return 0;
    if (parent && !parentRecord) return 0;
    width = std::max<INT16>(width, 0);
    height = std::max<INT16>(height, 0);

    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.className = cls->name;
    w.proc = cls->wc.lpfnWndProc;
    w.classStyle = cls->wc.style;
    w.background = cls->wc.hbrBackground;
    w.icon = cls->wc.hIcon;
    // The window starts hidden, whatever the style asks; ShowWindow at the end makes it visible
    // once WM_CREATE has succeeded.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    w.instance = instance;
    w.extra.assign(static_cast<std::size_t>(cls->wc.cbWndExtra), 0);
    w.rect = RECT{x, y, static_cast<INT16>(x + width), static_cast<INT16>(y + height)};
    if (style & WS_CHILD) {
        w.parent = parent;
        // For a child the menu argument carries its identifier.
        w.id = menuOrId;
    } else {
        Window* ownerTop = TopLevelOf(parentRecord);
        // The owner is the top-level window around the given parent, so a popup opened from a
        // button belongs to the button's dialog. The desktop counts as no owner.
        w.owner = ownerTop && ownerTop->handle != DesktopHandle() ? ownerTop->handle : 0;
        if (NonClient().insets)
            NonClient().insets(style, exStyle, &w.ncLeft, &w.ncTop, &w.ncRight, &w.ncBottom);
        // Must come before the surface is made, as it can enlarge the rect that gives the surface
        // its size.
        KeepScreenPixels(w);
        // At least 1 x 1, so a window of zero width or height still has a surface.
        w.surface =
            std::make_unique<Surface>(std::max<int>(w.width(), 1), std::max<int>(w.height(), 1));
    }
    HWND hwnd = AllocateWindow(std::move(record));
    if (!hwnd) return 0;
    Window* self = FindWindowRecord(hwnd);
    if (self->isChild()) {
        parentRecord = FindWindowRecord(parent);
        parentRecord->children.push_back(hwnd);
    } else {
        // A window with a display host gets no backend window of its own; it is drawn inside the
        // host's.
        self->displayHost = OverlayHostFor(*self);
        if (!self->displayHost && HasBackend()) {
            BackendWindowSpec spec;
            const RECT pixels = PixelRectOf(self);
            const int k = PixelScaleOf(self);
            spec.x = pixels.left;
            spec.y = pixels.top;
            // The backend counts screen pixels: a window of 300 x 200 with k = 2 asks for 600 x
            // 400.
            spec.width = std::max<int>(self->width(), 1) * k;
            spec.height = std::max<int>(self->height(), 1) * k;
            spec.title = Cp1252ToUtf8(title ? title : "");
            spec.topmost = (exStyle & WS_EX_TOPMOST) != 0;
            BackendOutput covered;
            spec.fullscreen = (style & WS_POPUP) && CoveredOutput(*self, &covered);
            if (spec.fullscreen) spec.output = covered.id;
            spec.decorated = false; // the frame is ours, drawn into the surface
            Window* owner = FindWindowRecord(self->owner);
            if (owner && !IsForeign(owner)) {
                // An owner drawn inside a host has no backend window, so the new window is made
                // modal for the host's.
                Window* host = owner->displayHost ? FindWindowRecord(owner->displayHost) : owner;
                spec.modalFor = host ? host->backendWindow : 0;
            }
            Backend& b = CurrentBackend();
            self->backendWindow = b.createWindow(spec);
            // Owned by another program's window: kept in front of it, as its dialog.
            if (owner && IsForeign(owner) && self->backendWindow && b.desktop())
                b.desktop()->stackOver(self->backendWindow, owner->foreignId);
        }
        BringToTop(hwnd);
    }

    // Handlers see the caller's arguments, with negative sizes raised to 0, and not the rect that
    // KeepScreenPixels may have changed.
    CREATESTRUCT cs{};
    cs.lpCreateParams = createParams;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A 0 from WM_NCCREATE or a -1 from WM_CREATE cancels the creation. By then the window is
    // fully linked in, so DestroyWindow undoes it.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return 0;
    }
    // The handler may have destroyed its own window and still reported success.
    if (!FindWindowRecord(hwnd)) return 0;
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!FindWindowRecord(hwnd)) return 0;
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, INT16 x, INT16 y, INT16 width,
                  INT16 height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                  void* createParams) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId,
                          instance, createParams);
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // The destroying flag stops a second call made from a handler while the first is still at
    // work.
    if (!w || w->destroying || hwnd == DesktopHandle()) return FALSE;
    w->destroying = true;
    // Windows it owns go first, as the owner's end takes them along.
    if (!w->isChild()) {
        // The handles are collected first, because destroying a window changes the order being
        // walked.
        std::vector<HWND> owned;
        for (HWND h : TopLevelOrder()) {
            Window* o = FindWindowRecord(h);
            if (o && o->owner == hwnd) owned.push_back(h);
        }
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            DestroyWindow(*it);
    }
    // The handlers of the owned windows have run in between, so the old pointer may no longer be
    // good.
    w = FindWindowRecord(hwnd);
    if (!w) return TRUE;
    Window* top = TopLevelOf(w);
    if (w->visible()) {
        // Hidden before the activation is passed on, so CanActivate turns this window down.
        w->style &= ~WS_VISIBLE;
        LayoutChanged();
        if (!w->isChild() && w->backendWindow && HasBackend())
            CurrentBackend().showWindow(w->backendWindow, false);
        // The area the window covered has to be drawn again: by the parent for a child, by the
        // host for a window drawn inside one.
        if (w->isChild())
            InvalidateRect(w->parent, nullptr, TRUE);
        else if (w->displayHost)
            MarkDirty(FindWindowRecord(w->displayHost));
    }
    (void)top;
    // Focus, capture and activation move on while the record still exists, so the window can still
    // receive its WM_KILLFOCUS and WM_ACTIVATE.
    WindowGoingAway(hwnd);
    DestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return FindWindowRecord(hwnd) != nullptr ? TRUE : FALSE;
}
