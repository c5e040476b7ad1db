// Invalidation, WM_PAINT and the background erase. The invalid area is kept
// per window as a whole: controls are small and the saver paints itself.
#include "platform/core/core_internal.h"

namespace platform {

// A hidden window is skipped with its whole subtree, so its children are not marked either.
void InvalidateTree(Window* w, bool erase) {
    if (!w || !w->visible()) return;
    w->needsPaint = true;
    // An erase still pending survives a later call that asks for none.
    w->needsErase = w->needsErase || erase;
    // A parent's erase paints over its children, so they paint again too.
    for (HWND c : w->children)
        InvalidateTree(FindWindowRecord(c), erase);
}

void EraseNow(Window* w) {
    if (!w || !w->needsErase) return;
    HWND hwnd = w->handle;
    // Cleared before the message goes out, so an invalidation made while erasing is kept.
    w->needsErase = false;
    HDC hdc = GetDC(hwnd);
    SendMessage(hwnd, WM_ERASEBKGND, hdc, 0);
    ReleaseDC(hwnd, hdc);
}

namespace {

// Depth first, a parent before its children, so its erase cannot wipe out what they have just
// painted.
HWND FirstToPaint(Window* w) {
    if (!w || !w->visible()) return 0;
    if (w->needsPaint) return w->handle;
    for (HWND c : w->children)
        if (HWND h = FirstToPaint(FindWindowRecord(c))) return h;
    return 0;
}

} // namespace

// The order runs from back to front, so walking it in reverse serves the frontmost window first.
HWND NextWindowToPaint() {
    const auto& order = TopLevelOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (HWND h = FirstToPaint(FindWindowRecord(*it))) return h;
    return 0;
}

} // namespace platform

using namespace platform;

// The rectangle is ignored: the whole window and its visible children become invalid.
void InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || hwnd == DesktopHandle()) return;
    InvalidateTree(w, erase != 0);
}

void UpdateWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    if (w->needsPaint && w->visible()) SendMessage(hwnd, WM_PAINT, 0, 0);
    // The paint procedure may have destroyed the window, so the record is looked up again.
    w = FindWindowRecord(hwnd);
    if (!w) return;
    // A copy, since painting a child can change the list.
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        UpdateWindow(c);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !ps) return 0;
    bool erase = w->needsErase;
    w->needsPaint = false;
    w->needsErase = false;
    HDC hdc = GetDC(hwnd);
    ps->hdc = hdc;
    ps->fErase = TRUE;
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    GetClientRect(hwnd, &ps->rcPaint);
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps) ReleaseDC(hwnd, ps->hdc);
}
