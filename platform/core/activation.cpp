// The active window and the keyboard focus.
#include "platform/backend/backend.h"
#include "platform/context/context.h"
#include "platform/core/core_internal.h"
#include "platform/core/display_scale.h"

namespace platform {
namespace {

// Moves the activation and the keyboard focus between windows and sends the messages that announce
// each move. ActivateWindow takes the activation from the old window and gives it to the new one,
// SetFocus calls it when the focus goes to a window whose top level is not active, and
// WindowGoingAway passes both on when a window leaves. The handles are shared per context and may
// outlive their windows, so the getters look up the record before they answer. Since a message
// handler can destroy windows or move the focus, records are looked up again after messages.
struct ActivationState {
    HWND active = 0;
    HWND focus = 0;
    bool appActive = false;
    HWND foreign = 0; // the record of another program's active window
};
ActivationState& A() {
    return ContextState<ActivationState>();
}

// A disabled window passes this test; WindowGoingAway asks for enabled() separately.
bool CanActivate(Window* w) {
    return w && !w->isChild() && w->visible() && !w->destroying && w->handle != DesktopHandle() &&
           !IsForeign(w);
}

// Another program's active window, as a record our windows can be owned by.
HWND ForeignActiveWindow() {
    DesktopServices* desktop = HasBackend() ? CurrentBackend().desktop() : nullptr;
    DesktopServices::ForeignWindow fw;
    if (!desktop || !desktop->activeForeignWindow(&fw) || fw.id == 0) return 0;
    Window* w = FindWindowRecord(A().foreign);
    // The same record serves for as long as the same foreign window is active; another id gets a
    // new record.
    if (!w || w->foreignId != fw.id) {
        auto record = std::make_unique<Window>();
        record->className = "#foreign";
        record->style = WS_POPUP | WS_VISIBLE;
        record->foreignId = fw.id;
        A().foreign = AllocateWindow(std::move(record));
        w = FindWindowRecord(A().foreign);
        if (!w) return 0;
    }
    w->rect = RECT{static_cast<INT16>(ToScaled(fw.x)), static_cast<INT16>(ToScaled(fw.y)),
                   static_cast<INT16>(ToScaled(fw.x + fw.width)),
                   static_cast<INT16>(ToScaled(fw.y + fw.height))};
    LayoutChanged();
    return A().foreign;
}

void SetAppActive(bool active, HWND window) {
    // WM_ACTIVATEAPP goes out when the state changes, not when the activation moves between two of
    // our own windows.
    if (A().appActive == active) return;
    A().appActive = active;
    if (window) SendMessage(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

} // namespace

bool ActivateWindow(HWND hwnd, WPARAM how) {
    Window* target = FindWindowRecord(hwnd);
    if (hwnd && !CanActivate(target)) return false;
    // The window is active already, so no activation messages are repeated; 0 while nothing is
    // active also counts as success.
    if (hwnd == A().active) {
        if (hwnd) SetAppActive(true, hwnd);
        return true;
    }
    HWND old = A().active;
    if (FindWindowRecord(old)) {
        // The window may refuse to look inactive, and so keep the activation.
        if (!SendMessage(old, WM_NCACTIVATE, FALSE, 0) && FindWindowRecord(old) &&
            !FindWindowRecord(old)->destroying)
            return false;
        if (Window* o = FindWindowRecord(old)) o->ncDirty = true;
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(hwnd));
        HWND focus = A().focus;
        Window* f = FindWindowRecord(focus);
        // The focus leaves only if it was inside the window losing the activation. It is cleared
        // before the message, so GetFocus already answers 0 in the handler.
        if (f && TopLevelOf(f) && TopLevelOf(f)->handle == old) {
            A().focus = 0;
            SendMessage(focus, WM_KILLFOCUS, 0, 0);
        }
    }
    // Set before the new window gets its messages: the default WM_ACTIVATE handling calls
    // SetFocus, which would otherwise start a second activation.
    A().active = hwnd;
    if (!hwnd) {
        SetAppActive(false, old);
        return true;
    }
    SetAppActive(true, hwnd);
    BringToTop(hwnd);
    if (Window* w = FindWindowRecord(hwnd)) {
        w->ncDirty = true;
        if (w->backendWindow && HasBackend()) CurrentBackend().raiseWindow(w->backendWindow);
    }
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, how, static_cast<LPARAM>(old));
    return true;
}

void WindowGoingAway(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    // A focused child counts too, since it goes away together with its parent.
    if (A().focus && (A().focus == hwnd || IsChild(hwnd, A().focus))) {
        HWND f = A().focus;
        A().focus = 0;
        SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
    if (GetCapture() == hwnd || IsChild(hwnd, GetCapture())) ReleaseCapture();
    if (A().active == hwnd) {
        // The owner takes the activation back, else the next window down.
        HWND next = 0;
        Window* owner = FindWindowRecord(w->owner);
        if (CanActivate(owner) && owner->enabled()) next = owner->handle;
        if (!next) {
            const auto& order = TopLevelOrder();
            // The order is walked from its end, where the topmost window stands.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                Window* o = FindWindowRecord(*it);
                if (*it != hwnd && CanActivate(o) && o->enabled()) {
                    next = *it;
                    break;
                }
            }
        }
        // Cleared first, so that ActivateWindow finds no old window to ask. The answer to
        // WM_NCACTIVATE is ignored here: a window that is going cannot keep the activation.
        A().active = 0;
        SendMessage(hwnd, WM_NCACTIVATE, FALSE, 0);
        SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(next));
        if (next)
            ActivateWindow(next, WA_ACTIVE);
        else
            SetAppActive(false, hwnd);
    }
}

HWND KeyTarget() {
    // Keys go to the focus window, or to the active window when no focus is set.
    if (FindWindowRecord(A().focus)) return A().focus;
    if (FindWindowRecord(A().active)) return A().active;
    return 0;
}

bool IsForeign(const Window* w) {
    return w && w->foreignId != 0;
}

HWND ActiveHandle() {
    return FindWindowRecord(A().active) ? A().active : 0;
}

} // namespace platform

using namespace platform;

// When no window of ours is active, the desktop's active window is another
// program's; the setup dialog started from a settings panel is owned by it.
HWND GetActiveWindow() {
    if (HWND h = ActiveHandle()) return h;
    return ForeignActiveWindow();
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = ActiveHandle();
    Window* w = FindWindowRecord(hwnd);
    // A child cannot be active itself, so its top-level window is activated.
    Window* top = TopLevelOf(w);
    if (!top) return 0;
    ActivateWindow(top->handle, WA_ACTIVE);
    return old;
}

HWND GetFocus() {
    return FindWindowRecord(A().focus) ? A().focus : 0;
}

HWND SetFocus(HWND hwnd) {
    HWND old = GetFocus();
    if (hwnd == 0) {
        if (old) {
            A().focus = 0;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = FindWindowRecord(hwnd);
    if (!w || w->destroying || hwnd == DesktopHandle()) return 0;
    Window* top = TopLevelOf(w);
    if (top && top->handle != A().active) {
        if (!ActivateWindow(top->handle, WA_ACTIVE)) return 0;
        // Activating may have moved the focus, so the previous holder is read again.
        old = GetFocus();
    }
    // The default WM_ACTIVATE handling may have focused this very window already; a second
    // WM_SETFOCUS would be a duplicate.
    if (old == hwnd) return old;
    A().focus = hwnd;
    if (old) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed this window, and then no
    // WM_SETFOCUS is due.
    if (A().focus == hwnd && FindWindowRecord(hwnd)) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}
