#include "frame/help_filter.h"

#include "frame/frame_run.h"

namespace {
// More parents than any dialog has: a broken chain must not loop forever.
constexpr int kMaxParentSteps = 256;
} // namespace

bool InstallHelpFilter() {
    FrameRun& run = CurrentRun();
    run.helpRequestMessage = RegisterWindowMessage(run.strings.saverSection);
    if (run.helpRequestMessage == 0) return false;
    run.helpFilterInstance = MakeProcInstance(HELPMESSAGEFILTERHOOKFUNCTION, run.instance);
    if (run.helpFilterInstance == nullptr) return false;
    run.helpFilterPrevious = SetWindowsHook(WH_MSGFILTER, run.helpFilterInstance);
    return true;
}

void RemoveHelpFilter() {
    FrameRun& run = CurrentRun();
    if (run.helpFilterInstance == nullptr) return;
    UnhookWindowsHook(WH_MSGFILTER, run.helpFilterInstance);
    FreeProcInstance(run.helpFilterInstance);
    run.helpFilterInstance = nullptr;
    run.helpFilterPrevious = nullptr;
}

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(INT16 code, WPARAM wParam, LPARAM lParam) {
    FrameRun& run = CurrentRun();
    if (code < 0) return DefHookProc(code, wParam, lParam, &run.helpFilterPrevious);
    // Menus, scroll bars and other modal loops are none of the filter's
    // business, and are not passed on either.
    if (code > 0) return 0;
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 &&
        IsWindow(msg->hwnd)) {
        // From the control with the focus up to the dialog box itself.
        HWND target = msg->hwnd;
        for (int step = 0; step < kMaxParentSteps; ++step) {
            if ((static_cast<DWORD>(GetWindowLong(target, GWL_STYLE)) & WS_CHILD) == 0) break;
            HWND parent = GetWindowWord(target, GWW_HWNDPARENT);
            if (parent == 0) break;
            target = parent;
        }
        PostMessage(target, run.helpRequestMessage, 0, 0);
        return 1;
    }
    return DefHookProc(code, wParam, lParam, &run.helpFilterPrevious);
}
