// Input from the backend, turned into the messages of the window that should
// get them: keys to the focus, the pointer to the window under it (or to the
// capture), and activation as the desktop gives and takes the focus.
#include "platform/backend/backend.h"
#include "platform/context/context.h"
#include "platform/core/core_internal.h"
#include "platform/core/display_scale.h"
#include "platform/core/window_lost.h"
#include "platform/text/cp1252.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace platform {
namespace {

struct LastClick {
    HWND hwnd = 0;
    int button = -1;
    DWORD time = 0;
    int x = 0, y = 0;
};
struct InputState {
    std::array<bool, 256> keys{};
    HWND capture = 0;
    HWND lastKeyTarget = 0;
    HCURSOR cursor = 1; // the arrow
    int showCount = 0;
    HWND ncTracking = 0;
    bool buttons[3] = {};
    LastClick lastClick;
};
InputState& In() {
    return ContextState<InputState>();
}
constexpr DWORD kDoubleClickMs = 500;

void ApplyCursor() {
    if (HasBackend()) CurrentBackend().showCursor(In().cursor != 0 && In().showCount >= 0);
}

Window* TopLevelByBackend(int id) {
    for (HWND h : TopLevelOrder()) {
        Window* w = FindWindowRecord(h);
        if (w && w->backendWindow == id) return w;
    }
    return nullptr;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = pt;
    PostToQueue(m);
}

WPARAM MouseKeys() {
    WPARAM k = 0;
    if (In().buttons[0]) k |= MK_LBUTTON;
    if (In().buttons[1]) k |= MK_RBUTTON;
    if (In().buttons[2]) k |= MK_MBUTTON;
    if (In().keys[VK_SHIFT]) k |= MK_SHIFT;
    if (In().keys[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

void KeyEvent(const BackendEvent& e, bool down) {
    std::uint16_t vk = e.vk & 0xFF;
    In().keys[vk] = down;
    HWND target = KeyTarget();
    if (!target) return;
    bool alt = In().keys[VK_MENU];
    bool sys = alt || vk == VK_MENU || vk == VK_F10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    std::uint32_t lp = 1;
    if (alt) lp |= 1u << 29;
    if (down && e.repeat) lp |= 1u << 30;
    if (!down) lp |= (1u << 30) | (1u << 31);
    if (down) In().lastKeyTarget = target;
    POINT pt{};
    GetCursorPos(&pt);
    Post(target, message, vk, static_cast<LPARAM>(lp), pt);
}

void TextEvent(const BackendEvent& e) {
    // Typed characters go where their key press went, so a key that makes a
    // window appear is not also typed into it.
    HWND target = FindWindowRecord(In().lastKeyTarget) ? In().lastKeyTarget : KeyTarget();
    if (!target || In().keys[VK_MENU]) return;
    std::string chars = Utf8ToCp1252(e.text);
    POINT pt{};
    GetCursorPos(&pt);
    for (char c : chars)
        Post(target, WM_CHAR, static_cast<BYTE>(c), 1, pt);
}

HWND MouseTarget(POINT pt, Window** topOut) {
    *topOut = nullptr;
    if (FindWindowRecord(In().capture)) return In().capture;
    HWND h = WindowFromPoint(pt);
    Window* w = FindWindowRecord(h);
    if (!w || h == DesktopHandle()) return 0;
    // Disabled controls get no pointer input; their dialog does.
    while (w->isChild() && !w->enabled()) {
        Window* p = FindWindowRecord(w->parent);
        if (!p) break;
        w = p;
    }
    *topOut = TopLevelOf(w);
    return w->handle;
}

void SendSetCursor(HWND target, UINT mouseMessage) {
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(HTCLIENT, mouseMessage));
}

LPARAM ClientPoint(HWND hwnd, POINT screen) {
    POINT p = screen;
    ScreenToClient(hwnd, &p);
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

bool InNonClient(Window* top, POINT pt) {
    RECT c = ClientRectOnScreen(top);
    return pt.x < c.left || pt.x >= c.right || pt.y < c.top || pt.y >= c.bottom;
}

void MouseMove(POINT pt) {
    if (Window* nc = FindWindowRecord(In().ncTracking)) {
        if (NonClient().mouseMove) NonClient().mouseMove(nc, pt);
        return;
    }
    Window* top = nullptr;
    HWND target = MouseTarget(pt, &top);
    if (!target) return;
    if (top && !top->enabled() && In().capture != target) return;
    SendSetCursor(target, WM_MOUSEMOVE);
    Post(target, WM_MOUSEMOVE, MouseKeys(), ClientPoint(target, pt), pt);
}

void ButtonEvent(int button, bool down, POINT pt) {
    if (button < 0 || button > 2) return;
    In().buttons[button] = down;
    if (!down && FindWindowRecord(In().ncTracking)) {
        Window* nc = FindWindowRecord(In().ncTracking);
        In().ncTracking = 0;
        if (NonClient().mouseUp) NonClient().mouseUp(nc, pt);
        return;
    }
    Window* top = nullptr;
    HWND target = MouseTarget(pt, &top);
    if (!target) return;
    if (top && In().capture != target) {
        if (!top->enabled()) {
            // A window under a modal dialog: the dialog comes forward instead.
            // Only the front one of its pop-ups: activating changes the order.
            if (down) {
                HWND front = 0;
                for (HWND h : TopLevelOrder()) {
                    Window* o = FindWindowRecord(h);
                    if (o && o->owner == top->handle && o->visible() && o->enabled()) front = h;
                }
                if (front) SetActiveWindow(front);
            }
            return;
        }
        if (down && top->handle != ActiveHandle()) ActivateWindow(top->handle, WA_CLICKACTIVE);
        if (!FindWindowRecord(target)) return;
        if (down && target == top->handle && InNonClient(top, pt)) {
            if (NonClient().mouseDown && NonClient().mouseDown(top, pt))
                In().ncTracking = top->handle;
            return;
        }
    }
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT doubles[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    UINT message = down ? downs[button] : ups[button];
    if (down) {
        Window* w = FindWindowRecord(target);
        DWORD now = GetTickCount();
        bool isDouble =
            w && (w->classStyle & CS_DBLCLKS) && In().lastClick.hwnd == target &&
            In().lastClick.button == button && now - In().lastClick.time <= kDoubleClickMs &&
            std::abs(In().lastClick.x - pt.x) <= 4 && std::abs(In().lastClick.y - pt.y) <= 4;
        if (isDouble) {
            message = doubles[button];
            In().lastClick = LastClick{};
        } else {
            In().lastClick = LastClick{target, button, now, pt.x, pt.y};
        }
        SendSetCursor(target, message);
    }
    Post(target, message, MouseKeys(), ClientPoint(target, pt), pt);
}

void RaiseHost(Window* w) {
    Window* host = w->displayHost ? FindWindowRecord(w->displayHost) : w;
    if (host && host->backendWindow && HasBackend()) {
        CurrentBackend().raiseWindow(host->backendWindow);
        if (host->exStyle & WS_EX_TOPMOST) CurrentBackend().grabInput(host->backendWindow, true);
    }
}

void FocusLost() {
    HWND active = ActiveHandle();
    if (!active) return;
    Window* w = TopLevelOf(FindWindowRecord(active));
    if (!w) return;
    // A dialog drawn over the saver keeps the activation: the saver holds
    // the input, and a prompt that lost its keyboard could not be answered.
    if (w->displayHost) {
        RaiseHost(w);
        return;
    }
    // The desktop took the focus. A window that refuses to be deactivated
    // (the saver) comes straight back to the front and keeps the input.
    if (!ActivateWindow(0, WA_INACTIVE)) {
        SendMessage(active, WM_ACTIVATEAPP, FALSE, 0);
        if (Window* again = TopLevelOf(FindWindowRecord(active))) RaiseHost(again);
    }
}

void FocusGained(int backendWindow) {
    Window* w = TopLevelByBackend(backendWindow);
    if (!w || ActiveHandle()) return;
    // The topmost enabled window shown in that backend window.
    HWND pick = w->enabled() ? w->handle : 0;
    for (HWND h : TopLevelOrder()) {
        Window* o = FindWindowRecord(h);
        if (o && o->displayHost == w->handle && o->visible() && o->enabled()) pick = h;
    }
    if (pick) ActivateWindow(pick, WA_ACTIVE);
}

void CloseRequest(int backendWindow) {
    Window* w = TopLevelByBackend(backendWindow);
    if (w) PostMessage(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Each top-level window of ours hears of it; the full-screen ones decide
// for themselves what to cover now.
void OutputsChanged() {
    const LPARAM size = MAKELPARAM(ScreenWidth(), ScreenHeight());
    const std::vector<HWND> order = TopLevelOrder();
    for (HWND h : order) {
        Window* w = FindWindowRecord(h);
        if (h != DesktopHandle() && w && !IsForeign(w)) PostMessage(h, WM_DISPLAYCHANGE, 0, size);
    }
}

void QuitRequest() {
    // A termination signal: every window goes, owned ones first, so the
    // procedures tear down as on a normal end and post the quit message.
    for (;;) {
        const auto& order = TopLevelOrder();
        HWND victim = 0;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (*it != DesktopHandle()) {
                victim = *it;
                break;
            }
        }
        if (!victim) break;
        if (!DestroyWindow(victim)) ForgetWindow(victim);
    }
    PostQuitMessage(0);
}

} // namespace

void PointerWindowChanged() {
    // A window appeared under the pointer: it sets its cursor and sees where
    // the pointer is, as if the pointer had moved onto it.
    POINT pt{};
    GetCursorPos(&pt);
    MouseMove(pt);
}

void PumpBackendEvents() {
    if (!HasBackend()) return;
    Backend& b = CurrentBackend();
    BackendEvent e;
    // One event at a time, when the queue is empty: where input goes is
    // decided when the program takes it, after what came before has been
    // handled (a Tab that moved the focus sends the next key elsewhere).
    // Bounded, so a flood of events that make no message cannot starve the
    // loop's other work.
    for (int n = 0; n < 256 && QueueIsEmpty() && b.pollEvent(&e); ++n) {
        // The backend counts screen pixels; a scaled pixel takes every
        // screen pixel it covers, so a click lands where it looks.
        POINT pt{static_cast<INT16>(ToScaled(e.x)), static_cast<INT16>(ToScaled(e.y))};
        switch (e.type) {
        case BackendEvent::Type::KeyDown: KeyEvent(e, true); break;
        case BackendEvent::Type::KeyUp: KeyEvent(e, false); break;
        case BackendEvent::Type::Text: TextEvent(e); break;
        case BackendEvent::Type::MouseMove: MouseMove(pt); break;
        case BackendEvent::Type::ButtonDown: ButtonEvent(e.button, true, pt); break;
        case BackendEvent::Type::ButtonUp: ButtonEvent(e.button, false, pt); break;
        case BackendEvent::Type::FocusGained: FocusGained(e.window); break;
        case BackendEvent::Type::FocusLost: FocusLost(); break;
        case BackendEvent::Type::CloseRequest: CloseRequest(e.window); break;
        case BackendEvent::Type::Exposed:
            if (Window* w = TopLevelByBackend(e.window)) MarkDirty(w);
            break;
        case BackendEvent::Type::WindowLost:
            if (Window* w = TopLevelByBackend(e.window)) {
                MarkDirty(w);
                NotifyWindowLost(w->handle);
            }
            break;
        case BackendEvent::Type::OutputsChanged: OutputsChanged(); break;
        case BackendEvent::Type::Quit: QuitRequest(); break;
        case BackendEvent::Type::None: break;
        }
    }
}

} // namespace platform

using namespace platform;

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    int x = 0, y = 0;
    if (HasBackend()) CurrentBackend().getCursorPos(&x, &y);
    // The monitors' last pixels, where a size is no multiple of the scale,
    // belong to the last scaled pixel. A backend with no pointer on its
    // monitors tells so by a position far to the left and above.
    const RECT all = AllOutputsRect();
    pt->x = static_cast<INT16>(std::max(-0x8000, std::min<int>(ToScaled(x), all.right - 1)));
    pt->y = static_cast<INT16>(std::max(-0x8000, std::min<int>(ToScaled(y), all.bottom - 1)));
    return TRUE;
}

void SetCursorPos(INT16 x, INT16 y) {
    if (!HasBackend()) return;
    Backend& b = CurrentBackend();
    const RECT all = AllOutputsRect();
    int cx = std::clamp<int>(x, all.left, all.right - 1);
    int cy = std::clamp<int>(y, all.top, all.bottom - 1);
    // The middle of the scaled pixel, which reads back as the same one (the
    // backend keeps it on the monitors).
    const int half = DisplayScale() / 2;
    b.setCursorPos(ToScreenPixels(cx) + half, ToScreenPixels(cy) + half);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = In().cursor;
    In().cursor = cursor;
    ApplyCursor();
    return old;
}

INT16 ShowCursor(BOOL show) {
    In().showCount += show ? 1 : -1;
    ApplyCursor();
    return static_cast<INT16>(In().showCount);
}

HCURSOR LoadCursor(HINSTANCE instance, UINT id) {
    if (instance != 0) return 0;
    switch (id) {
    case IDC_ARROW: return 1;
    case IDC_IBEAM: return 2;
    case IDC_WAIT: return 3;
    default: return 0;
    }
}

HWND SetCapture(HWND hwnd) {
    HWND old = FindWindowRecord(In().capture) ? In().capture : 0;
    if (FindWindowRecord(hwnd)) In().capture = hwnd;
    return old;
}

void ReleaseCapture() {
    In().capture = 0;
}

HWND GetCapture() {
    return FindWindowRecord(In().capture) ? In().capture : 0;
}

INT16 GetKeyState(INT16 vk) {
    if (vk < 0 || vk > 255) return 0;
    if (vk >= 1 && vk <= 2) return static_cast<INT16>(In().buttons[vk - 1] ? 0x8000 : 0);
    return static_cast<INT16>(In().keys[static_cast<std::size_t>(vk)] ? 0x8000 : 0);
}
