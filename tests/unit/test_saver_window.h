// A stand-in for the saver's own window: what the frame's default procedure
// and the password prompt expect to run over.
#pragma once

#include "platform/platform.h"

#include <gtest/gtest.h>

namespace test_support {

// Registers `className` with `proc` and a black background, rests the pointer
// at (100, 100) and opens a visible topmost 640 x 480 popup there. Call under
// ASSERT_NO_FATAL_FAILURE so that a failed step ends the set-up.
inline void OpenTestSaver(const char* className, WNDPROC proc, HWND* window) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = 1;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = className;
    ASSERT_NE(RegisterClass(&wc), 0);
    SetCursorPos(100, 100);
    *window = CreateWindowEx(WS_EX_TOPMOST, className, "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0,
                             0, 1, nullptr);
    ASSERT_NE(*window, 0);
}

} // namespace test_support
