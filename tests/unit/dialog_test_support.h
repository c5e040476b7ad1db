// Running a dialog of the program headless with a script of steps: each
// step runs when the dialog's loop would wait, after the input that the
// step before queued has been handled.
#pragma once

#include "platform/backend/headless/headless.h"
#include "platform/platform.h"

#include <functional>
#include <vector>

namespace dialog_test {

inline HWND g_dialog = 0;
inline std::vector<MSG> g_commands; // WM_COMMAND and WM_HSCROLL seen by the procedure

inline BOOL RecordingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) g_dialog = dialog;
    if (msg == WM_COMMAND || msg == WM_HSCROLL || msg == WM_VSCROLL) {
        MSG m{};
        m.hwnd = dialog;
        m.message = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        g_commands.push_back(m);
    }
    return FALSE;
}

// An empty backend event: the loop looks at its queue again.
inline void Wake(platform::HeadlessBackend& hb) {
    hb.queue(platform::BackendEvent{});
}

// Runs the steps one per idle moment, then ends the dialog with endValue.
inline void Script(platform::HeadlessBackend& hb, std::vector<std::function<void()>> steps,
                   INT16 endValue = 77) {
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto index = std::make_shared<std::size_t>(0);
    hb.onIdle([&hb, shared, index, endValue] {
        if (*index < shared->size()) {
            (*shared)[(*index)++]();
            Wake(hb);
            return true;
        }
        HWND active = GetActiveWindow();
        EndDialog(active ? active : g_dialog, endValue);
        Wake(hb);
        return false;
    });
}

inline std::vector<WORD> CommandIds() {
    std::vector<WORD> ids;
    for (const MSG& m : g_commands)
        if (m.message == WM_COMMAND) ids.push_back(m.wParam);
    return ids;
}

} // namespace dialog_test
