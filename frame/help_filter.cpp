#include "frame/help_filter.h"

UINT HelpRequestMessage = 0;
HOOKPROC HelpFilterInstance = nullptr;
HOOKPROC HelpFilterPrevious = nullptr;

namespace {
// More parents than any dialog has: a broken chain must not loop forever.
constexpr int kMaxParentSteps = 256;
} // namespace

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(INT16 code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return DefHookProc(code, wParam, lParam, &HelpFilterPrevious);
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
        PostMessage(target, HelpRequestMessage, 0, 0);
        return 1;
    }
    return DefHookProc(code, wParam, lParam, &HelpFilterPrevious);
}
