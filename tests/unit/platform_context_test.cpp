// A new platform context (what every test's UseHeadless starts with) holds
// nothing of the one before: no window, class, timer, message, object, block,
// focus or filter survives into it.
#include "canvas_window_fixture.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/hooks.h"
#include "platform/core/timers.h"
#include "platform/gdi/objects.h"
#include "platform/memory/memory.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

// The test fills one headless context with state, starts a second without releasing any of it,
// then queries the second through the same calls and live counts. Its zeros therefore come from
// the switch alone.
LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}
LRESULT PassOn(INT16 code, WPARAM w, LPARAM l) {
    return DefHookProc(code, w, l, nullptr);
}

using PlatformContext = test_support::CanvasWindowTest;

TEST_F(PlatformContext, ANewContextKeepsNothingOfTheOldOne) {
    platform::UseHeadless(320, 240);
    ASSERT_NO_FATAL_FAILURE(OpenCanvas("Leftover", 50, 50));
    SetFocus(hwnd);
    SetCapture(hwnd);
    ASSERT_NE(SetTimer(hwnd, 1, 100, nullptr), 0);
    PostMessage(hwnd, WM_USER, 0, 0);
    ASSERT_NE(CreatePen(PS_SOLID, 3, RGB(1, 2, 3)), 0);
    ASSERT_NE(GlobalAlloc(GMEM_MOVEABLE, 16), 0);
    // The hook goes in through a MakeProcInstance thunk, so this one line leaves both a filter and
    // a proc instance to be dropped.
    SetWindowsHook(WH_MSGFILTER, MakeProcInstance(PassOn, 1));
    // The pen is the one object counted here, so the later zero is a real drop from 1.
    ASSERT_EQ(platform::LiveGdiObjects(), 1);

    platform::UseHeadless(320, 240);
    // The fixture's hwnd still holds the old handle value, which must no longer name a window.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(platform::LiveTimers(), 0);
    EXPECT_EQ(platform::LiveGlobalBlocks(), 0);
    EXPECT_EQ(platform::LiveProcInstances(), 0);
    EXPECT_EQ(platform::LiveGdiObjects(), 0);
    MSG m;
    // A zero window handle filters nothing out, so the posted WM_USER would show up here.
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    WNDCLASS wc{};
    wc.lpfnWndProc = Plain;
    wc.hInstance = 1;
    wc.lpszClassName = "Leftover";
    EXPECT_NE(RegisterClass(&wc), 0) << "the class name is free again";
    MSG filtered{};
    EXPECT_EQ(CallMsgFilter(&filtered, 0), FALSE) << "no filter left in the chain";
}

} // namespace
