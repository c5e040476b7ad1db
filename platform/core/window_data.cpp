/*
 * Hands a window's record ownership of the caller's data and lends it back as a borrowed pointer.
 */
#include "platform/core/window.h"

using namespace platform;

void SetWindowData(HWND hwnd, std::unique_ptr<WindowData> data) {
    if (Window* w = FindWindowRecord(hwnd)) w->programData = std::move(data);
}

WindowData* GetWindowData(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? w->programData.get() : nullptr;
}
