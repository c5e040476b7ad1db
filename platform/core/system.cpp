// System metrics, the desktop window and the system menu's Close item.
#include "platform/backend/backend.h"
#include "platform/core/core_internal.h"
#include "platform/core/display_scale.h"

using namespace platform;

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

// A window's system menu is named by the window's own handle with the top
// bit set; only its Close item has a state that anything depends on.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = FindWindowRecord(hwnd);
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
