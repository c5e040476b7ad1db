// System metrics, the desktop window and the system menu's Close item.
#include "platform/backend/backend.h"
#include "platform/core/core_internal.h"
#include "platform/core/display_scale.h"

#include <algorithm>
#include <vector>

using namespace platform;

// Answers questions about the screen, its monitors and the Close item of a window's system menu,
// with sizes and positions as 16-bit values. Monitor calls read the backend's outputs afresh each
// time and pass them through OutputRect, so their rectangles are in scaled units; without a
// backend there are no monitors. GetSystemMenu stores the menu handle in the window record, and
// EnableMenuItem refuses a handle that the record does not hold.
INT16 GetSystemMetrics(INT16 index) {
    switch (index) {
    case SM_CXSCREEN: return static_cast<INT16>(ScreenWidth());
    case SM_CYSCREEN: return static_cast<INT16>(ScreenHeight());
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYCAPTION: return 20;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

HWND GetDesktopWindow() {
    return DesktopHandle();
}

namespace platform {

RECT OutputRect(const BackendOutput& o) {
    // Both edges are scaled, not the width: outputs that touch share the same unscaled edge, so
    // rounding leaves no gap or overlap between them.
    return RECT{static_cast<INT16>(ToScaled(o.x)), static_cast<INT16>(ToScaled(o.y)),
                static_cast<INT16>(ToScaled(o.x + o.width)),
                static_cast<INT16>(ToScaled(o.y + o.height))};
}

RECT AllOutputsRect() {
    if (!HasBackend()) return RECT{};
    // The union starts from the unit square at the origin, so the result holds the origin and is
    // not empty even when the backend lists no outputs.
    RECT all{0, 0, 1, 1};
    for (const BackendOutput& o : CurrentBackend().outputs()) {
        RECT r = OutputRect(o);
        all = RECT{std::min(all.left, r.left), std::min(all.top, r.top),
                   std::max(all.right, r.right), std::max(all.bottom, r.bottom)};
    }
    return all;
}

} // namespace platform

namespace {

std::vector<BackendOutput> Outputs() {
    return HasBackend() ? CurrentBackend().outputs() : std::vector<BackendOutput>{};
}

} // namespace

INT16 GetMonitorCount() {
    // Capped so that the cast cannot turn negative.
    return static_cast<INT16>(std::min<std::size_t>(Outputs().size(), 0x7FFF));
}

BOOL GetMonitorRect(INT16 index, RECT* rect, BOOL* primary) {
    const std::vector<BackendOutput> outputs = Outputs();
    if (index < 0 || static_cast<std::size_t>(index) >= outputs.size()) return FALSE;
    const BackendOutput& o = outputs[static_cast<std::size_t>(index)];
    if (rect) *rect = OutputRect(o);
    if (primary) *primary = o.primary ? TRUE : FALSE;
    return TRUE;
}

INT16 MonitorFromPoint(POINT pt) {
    const std::vector<BackendOutput> outputs = Outputs();
    INT16 nearest = 0;
    // -1 until a monitor has been measured. On a tie the lower index stays, and with no outputs
    // the answer is 0.
    long best = -1;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const RECT r = OutputRect(outputs[i]);
        // The distance outside the rectangle along each axis; 0 inside.
        long dx = pt.x < r.left ? r.left - pt.x : (pt.x >= r.right ? pt.x - r.right + 1 : 0);
        // Right and bottom edges are exclusive, hence the + 1: with monitors meeting at x = 640, a
        // point at 640 is 1 outside the left one and 0 outside the right one.
        long dy = pt.y < r.top ? r.top - pt.y : (pt.y >= r.bottom ? pt.y - r.bottom + 1 : 0);
        long d = dx * dx + dy * dy;
        if (best < 0 || d < best) {
            best = d;
            nearest = static_cast<INT16>(i);
        }
    }
    return nearest;
}

// A window's system menu is named by the window's own handle with the top
// bit set; only its Close item has a state that anything depends on.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = FindWindowRecord(hwnd);
    // A handle that already has the top bit could not be told from its menu's handle.
    if (!w || w->isChild() || hwnd >= 0x8000) return 0;
    if (revert) {
        w->closeGrayed = false;
        w->ncDirty = true;
        return 0;
    }
    w->systemMenu = static_cast<HMENU>(hwnd | 0x8000);
    return w->systemMenu;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    if (!(menu & 0x8000)) return -1;
    Window* w = FindWindowRecord(static_cast<HWND>(menu & 0x7FFF));
    if (!w || w->systemMenu != menu) return -1;
    switch (id) {
    case SC_CLOSE: {
        BOOL previous =
            w->closeGrayed ? static_cast<BOOL>(MF_GRAYED) : static_cast<BOOL>(MF_ENABLED);
        // Disabled and greyed are kept as one state, so an item set with MF_DISABLED is later
        // reported as MF_GRAYED.
        w->closeGrayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
        w->ncDirty = true;
        MarkDirty(w);
        return previous;
    }
    case SC_MOVE:
    case SC_TASKLIST:
    case SC_SIZE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_RESTORE: return MF_ENABLED;
    default: return -1;
    }
}
