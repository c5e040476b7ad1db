// A program's own record kept with one of its windows, the way the controls
// keep theirs: the window owns it and deletes it when it is destroyed, after
// WM_NCDESTROY, so two windows of one class never share their data.
#pragma once

#include "platform/api/types.h"

#include <memory>

struct WindowData {
    virtual ~WindowData() = default;
};

// Hands data to the window, replacing (and deleting) what it held; nothing
// happens for a handle that is no window.
void SetWindowData(HWND hwnd, std::unique_ptr<WindowData> data);
// What the window holds, or null.
WindowData* GetWindowData(HWND hwnd);
