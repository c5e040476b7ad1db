#include "frame/saver_monitors.h"

#include "frame/frame_run.h"
#include "frame/saver_default_proc.h"

#include <cstdlib>

namespace {

// The record of a saver window, never made here.
SaverDefaultStateRecord* RecordOf(HWND hwnd) {
    return dynamic_cast<SaverDefaultStateRecord*>(GetWindowData(hwnd));
}

std::vector<RECT> Monitors() {
    std::vector<RECT> out;
    const INT16 n = GetMonitorCount();
    for (INT16 i = 0; i < n; ++i) {
        RECT r{};
        if (GetMonitorRect(i, &r, nullptr)) out.push_back(r);
    }
    return out;
}

// A saver window fits a monitor when its edges are the monitor's, to the one
// scaled pixel that rounding a monitor's odd pixel can make.
bool Fits(const RECT& window, const RECT& monitor) {
    return std::abs(window.left - monitor.left) <= 1 && std::abs(window.top - monitor.top) <= 1 &&
           std::abs(window.right - monitor.right) <= 1 &&
           std::abs(window.bottom - monitor.bottom) <= 1;
}

// The top-level windows that another window owns, directly or through others.
bool OwnedBy(HWND hwnd, HWND owner) {
    for (HWND o = GetWindow(hwnd, GW_OWNER); o != 0; o = GetWindow(o, GW_OWNER))
        if (o == owner) return true;
    return false;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    HWND desktop = GetDesktopWindow();
    for (HWND h = GetWindow(desktop, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT))
        if (h != desktop) out.push_back(h);
    return out;
}

// Asks every window that the saver window owns (the prompt, its notice) to
// close as Cancel would; answers whether there was any.
bool CancelOwnedWindows(HWND saver) {
    bool any = false;
    for (HWND h : TopLevelWindows()) {
        if (!OwnedBy(h, saver)) continue;
        PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        any = true;
    }
    return any;
}

} // namespace

bool SaverModeRuns() {
    return FrameRunUnderWay() && CurrentRun().saverWindow != 0;
}

std::vector<HWND> SaverWindows() {
    std::vector<HWND> out;
    for (HWND h : TopLevelWindows())
        if (RecordOf(h) && !SaverWindowRetiring(h)) out.push_back(h);
    return out;
}

bool SaverWindowRetiring(HWND hwnd) {
    const SaverDefaultStateRecord* record = RecordOf(hwnd);
    return record && record->retiring;
}

bool AnySaverPromptActive() {
    for (HWND h : SaverWindows())
        if (RecordOf(h)->promptActive) return true;
    return false;
}

void EndGrantedForAllSaverWindows() {
    for (HWND h : SaverWindows())
        RecordOf(h)->promptActive = 1;
}

bool BorrowPointerReference(HWND hwnd, POINT* reference) {
    for (HWND h : SaverWindows()) {
        const SaverDefaultStateRecord* record = RecordOf(h);
        if (h == hwnd || !record->mouseReferenceSet) continue;
        *reference = record->mouseReference;
        return true;
    }
    return false;
}

void ForgetOtherPointerReferences(HWND except) {
    for (HWND h : SaverWindows())
        if (h != except) RecordOf(h)->mouseReferenceSet = 0;
}

bool AnySaverAwaitsRetirement() {
    for (HWND h : SaverWindows())
        if (RecordOf(h)->awaitsRetirement) return true;
    return false;
}

HWND SaverWindowAtPointer(HWND fallback) {
    POINT pt{};
    GetCursorPos(&pt);
    RECT monitor{};
    if (!GetMonitorRect(MonitorFromPoint(pt), &monitor, nullptr)) return fallback;
    RECT own{};
    GetWindowRect(fallback, &own);
    if (Fits(own, monitor)) return fallback;
    for (HWND h : SaverWindows()) {
        RECT r{};
        GetWindowRect(h, &r);
        if (Fits(r, monitor)) return h;
    }
    return fallback;
}

void FitSaverWindowsToMonitors(HWND model) {
    char className[64] = {};
    if (!IsWindow(model) || !GetClassName(model, className, sizeof className)) return;
    const HINSTANCE instance = GetWindowWord(model, GWW_HINSTANCE);
    const DWORD style = static_cast<DWORD>(GetWindowLong(model, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLong(model, GWL_EXSTYLE));
    const std::vector<RECT> monitors = Monitors();
    std::vector<HWND> savers = SaverWindows();

    // New windows first, so that no monitor is ever left uncovered. While a
    // prompt is open it keeps the activation.
    const bool prompt = AnySaverPromptActive();
    bool madeAny = false;
    for (const RECT& m : monitors) {
        bool covered = false;
        for (HWND h : savers) {
            RECT r{};
            GetWindowRect(h, &r);
            covered = covered || Fits(r, m);
        }
        if (covered) continue;
        HWND made = CreateWindowEx(exStyle, className, "", style & ~WS_VISIBLE, m.left, m.top,
                                   static_cast<INT16>(m.right - m.left),
                                   static_cast<INT16>(m.bottom - m.top), 0, 0, instance, nullptr);
        if (made) ShowWindow(made, prompt ? SW_SHOWNA : SW_SHOWNORMAL);
        madeAny = madeAny || made != 0;
    }

    // Then the windows of monitors that went or changed.
    bool retired = false;
    for (HWND h : savers) {
        RECT r{};
        GetWindowRect(h, &r);
        bool fits = false;
        for (const RECT& m : monitors)
            fits = fits || Fits(r, m);
        if (fits) continue;
        // A prompt over it closes first, and an end request it decides
        // ends; the window looks again once it has. An end that was
        // granted is under way: the window ends with it.
        SaverDefaultStateRecord* record = RecordOf(h);
        if (CancelOwnedWindows(h) || record->promptActive) {
            record->awaitsRetirement = 1;
            continue;
        }
        record->retiring = 1;
        DestroyWindow(h);
        retired = true;
    }
    // Where the screen's coordinates moved, the pointer seemed to move: it is
    // measured afresh.
    if ((retired || madeAny) && !prompt) ForgetOtherPointerReferences(0);
    // The keyboard stays with a saver window when the one that had it went.
    if (retired) {
        const std::vector<HWND> left = SaverWindows();
        if (left.empty()) return;
        if (!FrameRunUnderWay()) return;
        HWND& first = CurrentRun().saverWindow;
        if (!IsWindow(first) || SaverWindowRetiring(first)) first = left.front();
        if (!prompt) {
            SetActiveWindow(first);
            SetFocus(first);
        }
    }
}
