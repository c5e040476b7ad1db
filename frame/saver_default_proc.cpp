#include "frame/saver_default_proc.h"

#include "frame/password_prompt.h"
#include "frame/saver_monitors.h"

#include <memory>

SaverDefaultStateRecord* SaverDefaultStateOf(HWND hwnd) {
    if (GetWindowData(hwnd) == nullptr)
        SetWindowData(hwnd, std::make_unique<SaverDefaultStateRecord>());
    return dynamic_cast<SaverDefaultStateRecord*>(GetWindowData(hwnd));
}

namespace {

// Sum of the horizontal and vertical distance, in 16-bit arithmetic.
INT16 Distance16(POINT a, POINT b) {
    INT16 dx = static_cast<INT16>(a.x - b.x);
    INT16 dy = static_cast<INT16>(a.y - b.y);
    if (dx < 0) dx = static_cast<INT16>(-dx);
    if (dy < 0) dy = static_cast<INT16>(-dy);
    return static_cast<INT16>(dx + dy);
}

LRESULT EndRequest(SaverDefaultStateRecord& state, HWND hwnd, UINT msg, WPARAM wParam,
                   LPARAM lParam) {
    // Input while the prompt is up, or after the end was granted, is
    // swallowed: no second prompt opens over the first, on any monitor.
    if (state.promptActive || AnySaverPromptActive()) return 0;
    state.promptActive = 1;
    // The prompt opens where the user looks: on the pointer's monitor.
    const HWND owner = SaverWindowAtPointer(hwnd);
    if (state.passwordCheck(owner)) {
        // The end is every monitor's: none of them asks again while it comes.
        EndGrantedForAllSaverWindows();
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    } else {
        state.promptActive = 0;
        SetFocus(hwnd);
        // A refused movement forgets the reference, so that the next movement
        // records a new one instead of prompting again at once.
        if (msg == WM_MOUSEMOVE) state.mouseReferenceSet = 0;
        // The other monitors' windows measure afresh from where the pointer
        // is now, not from where they saw it before the prompt.
        ForgetOtherPointerReferences(hwnd);
        // A monitor that went while the prompt was open loses its window now.
        if (SaverModeRuns() && AnySaverAwaitsRetirement())
            PostMessage(hwnd, WM_DISPLAYCHANGE, 0, 0);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The position is always read from the cursor, never from lParam.
LRESULT MouseTest(SaverDefaultStateRecord& state, HWND hwnd, UINT msg, WPARAM wParam,
                  LPARAM lParam) {
    // One pointer for all the monitors: a window that has seen none yet
    // measures from where another saver window saw it.
    if (!state.mouseReferenceSet && BorrowPointerReference(hwnd, &state.mouseReference))
        state.mouseReferenceSet = 1;
    else if (!state.mouseReferenceSet) {
        GetCursorPos(&state.mouseReference);
        state.mouseReferenceSet = 1;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    POINT now{};
    GetCursorPos(&now);
    if (Distance16(now, state.mouseReference) <= 3) {
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    return EndRequest(state, hwnd, msg, wParam, lParam);
}

void ButtonNudge() {
    POINT start{};
    GetCursorPos(&start);
    INT16 x1 = static_cast<INT16>(start.x + 1);
    INT16 y1 = static_cast<INT16>(start.y + 1);
    SetCursorPos(x1, y1);
    POINT back{};
    GetCursorPos(&back);
    // Clipped at the screen edge in both directions: step back the other way.
    bool clipped = back.x != x1 && back.y != y1;
    INT16 x2 = static_cast<INT16>(clipped ? start.x - 1 : start.x + 1);
    SetCursorPos(x2, static_cast<INT16>(start.y - 1));
}

} // namespace

LRESULT SaverDefaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SaverDefaultStateRecord* S = nullptr;
    switch (msg) {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        S = SaverDefaultStateOf(hwnd);
        // A window that holds other data has only the platform's behaviour,
        // and so has one going away with its monitor.
        if (!S || S->retiring) return DefWindowProc(hwnd, msg, wParam, lParam);
        break;
    default: break;
    }
    switch (msg) {
    case WM_DESTROY:
        if (!SaverWindowRetiring(hwnd)) PostQuitMessage(0);
        break;
    case WM_DISPLAYCHANGE:
        // Saver mode covers every monitor, as they are now.
        if (SaverModeRuns()) FitSaverWindowsToMonitors(hwnd);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if (wParam == 0) return MouseTest(*S, hwnd, msg, wParam, lParam);
        break;
    case WM_SETCURSOR: SetCursor(0); break;
    case WM_NCACTIVATE:
        // Refuse the deactivation unless the prompt needs to become active.
        if (wParam == 0 && !S->promptActive && !AnySaverPromptActive()) return 0;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return EndRequest(*S, hwnd, msg, wParam, lParam);
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
        break;
    case WM_MOUSEMOVE: return MouseTest(*S, hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: ButtonNudge(); return EndRequest(*S, hwnd, msg, wParam, lParam);
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
