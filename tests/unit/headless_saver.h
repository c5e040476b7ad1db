// The real saver window on the headless backend, made and past its first
// erase, so that each WM_TIMER draws one tick.
#pragma once

#include "curves/saver_state.h"
#include "curves/saver_window.h"
#include "frame/frame_run.h"
#include "platform/core/window.h"
#include "platform/platform.h"
#include "program/entry.h"
#include "resources/resource_table.h"

#include <gtest/gtest.h>

namespace test_support {

struct HeadlessSaver {
    HWND hwnd = 0;
    platform::Window* window = nullptr; // has a surface and a backend window
    SaverState* state = nullptr;
};

// Rests the pointer at (x, y), makes the saver window of `run` and handles
// what its creation posted. Call under ASSERT_NO_FATAL_FAILURE.
inline void StartHeadlessSaver(FrameRun& run, int x, int y, HeadlessSaver* out) {
    RegisterResources(ProgramResources());
    SetCursorPos(x, y);
    ASSERT_TRUE(CreateSaverWindow(1, 0));
    out->hwnd = run.saverWindow;
    MSG m;
    for (int i = 0; i < 100 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i)
        if (m.message != WM_TIMER && m.message != WM_QUIT) DispatchMessage(&m);
    out->window = platform::FindWindowRecord(out->hwnd);
    ASSERT_TRUE(out->window && out->window->surface && out->window->backendWindow);
    out->state = SaverStateOf(out->hwnd);
    ASSERT_NE(out->state, nullptr);
}

} // namespace test_support
