// The platform's default handling of window messages.
#include "platform/core/core_internal.h"

#include <algorithm>
#include <cstring>

using namespace platform;

// Gives the default answer to messages that a window procedure passes on, and 0 to those it does
// not know. Several cases lead into one another by way of SendMessage, so a window procedure can
// step in at each stage: Alt+F4 becomes SC_CLOSE for the top-level window, that becomes WM_CLOSE,
// and that destroys the window. Title and text live in the record, which the text messages read
// and write.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The title is stored here and not in CreateWindowEx, so a procedure that keeps
        // WM_NCCREATE to itself starts with empty text.
        if (cs && cs->lpszName) w->text.assign(cs->lpszName, strnlen(cs->lpszName, 0x7FFF));
        return TRUE;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (!w->background) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(static_cast<HDC>(wParam), &r, w->background);
        return 1;
    }
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCSTR>(lParam);
        w->text = text ? std::string(text, strnlen(text, 0x7FFF)) : std::string();
        w->ncDirty = true;
        if (Window* top = TopLevelOf(w)) MarkDirty(top);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        if (!buffer || wParam == 0) return 0;
        // One byte is kept for the closing zero: with 10 characters of text and a buffer of 5, 4
        // are copied and 4 is returned.
        std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1u);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETCURSOR: {
        // A parent may choose the cursor for its children.
        if (w->isChild() && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        INT16 hit = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
        if (hit != HTCLIENT) {
            SetCursor(LoadCursor(0, IDC_ARROW));
            return FALSE;
        }
        const WindowClass* c = FindWindowClass(w->className.c_str(), w->instance);
        if (c && c->cursor) {
            SetCursor(c->cursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_NCACTIVATE:
        // The TRUE that follows lets the activation go; ActivateWindow takes 0 as a refusal.
        w->ncDirty = true;
        MarkDirty(TopLevelOf(w));
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && w->enabled()) SetFocus(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 asks the window's top level to close.
        if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & (1u << 29))) {
            Window* top = TopLevelOf(w);
            if (top) SendMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 is still SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (!w->closeGrayed) SendMessage(hwnd, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_MOUSEACTIVATE: return 1;
    default: return 0;
    }
}
