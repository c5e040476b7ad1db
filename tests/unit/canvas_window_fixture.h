// A plain visible window that the curve code draws on as the saver's
// canvas, with its pixels read back from the headless surface.
#pragma once

#include "curves/saver_state.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/pixels/surface.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace test_support {

inline LRESULT PlainCanvasProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

class CanvasWindowTest : public ::testing::Test {
  protected:
    // Registers `className`, opens a width x height popup at the origin and
    // points the test's saver state at it with a fresh DC. Call under
    // ASSERT_NO_FATAL_FAILURE so that a failed step ends the set-up.
    void OpenCanvas(const char* className, INT16 width, INT16 height) {
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainCanvasProc;
        wc.hInstance = 1;
        wc.lpszClassName = className;
        ASSERT_NE(RegisterClass(&wc), 0);
        hwnd = CreateWindowEx(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 1,
                              nullptr);
        ASSERT_NE(hwnd, 0);
        saver.SaverCanvas.window = hwnd;
        saver.SaverCanvas.dc = GetDC(hwnd);
        saver.SaverCanvas.screenWidth = width;
        saver.SaverCanvas.screenHeight = height;
    }
    platform::Surface& Pixels() {
        platform::Surface& s = *platform::FindWindowRecord(hwnd)->surface;
        s.flushPending();
        return s;
    }
    int Coloured() {
        int n = 0;
        for (auto p : Pixels().pixels())
            n += p != 0;
        return n;
    }

    HWND hwnd = 0;
    // The drawing state, the test's own rather than the window's: the curve
    // code is driven step by step without the saver window's procedure.
    SaverState saver;
};

} // namespace test_support
