// The message queue, windows, default handling, timers and hooks on the
// headless backend's virtual clock.
#include "platform/backend/headless/headless.h"
#include "platform/core/hooks.h"
#include "platform/core/timers.h"
#include "platform/core/window.h"
#include "platform/pixels/hardware_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One entry per call of RecordingProc, in call order. The tick is the virtual clock at delivery,
// so a test can compare exact times.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD tick;
};
std::vector<Seen> g_seen;
// Handler a test plugs into RecordingProc. It is a plain function pointer, so the lambdas assigned
// to it cannot capture; what they need must be static or global. Its result counts only if it sets
// the bool, otherwise default handling still runs.
LRESULT (*g_extra)(HWND, UINT, WPARAM, LPARAM, bool*) = nullptr;

// The message is recorded before g_extra runs, so a handler that calls Count already finds the
// current message included: Count(h, WM_TIMER) == 4 holds while the fourth timer message is being
// handled.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({hwnd, message, wParam, lParam, GetTickCount()});
    if (g_extra) {
        bool handled = false;
        LRESULT r = g_extra(hwnd, message, wParam, lParam, &handled);
        if (handled) return r;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<UINT> MessagesOf(HWND hwnd) {
    std::vector<UINT> out;
    for (const auto& s : g_seen)
        if (s.hwnd == hwnd) out.push_back(s.message);
    return out;
}

int Count(HWND hwnd, UINT message) {
    int n = 0;
    for (const auto& s : g_seen)
        n += s.hwnd == hwnd && s.message == message;
    return n;
}

class Core : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &platform::UseHeadless(320, 200, 1000);
        // This has to follow UseHeadless, which takes the granularity from the environment
        // setting. Fixing it at 55 keeps the expected ticks independent of that setting.
        platform::SetTimerGranularity(55);
        g_seen.clear();
        g_extra = nullptr;
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = 1;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "Recorder";
        wc.style = CS_DBLCLKS;
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    // With WS_CHILD in the style the parent argument makes a child window; with WS_POPUP the same
    // argument makes an owned window.
    HWND Make(DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = 0, INT16 x = 0, INT16 y = 0,
              INT16 w = 100, INT16 h = 80) {
        return CreateWindowEx(0, "Recorder", "", style, x, y, w, h, parent, 0, 1, nullptr);
    }
    // Runs the loop until the quit message; answers its code.
    int Loop() {
        MSG m;
        // GetMessage answers 0 for WM_QUIT, which ends the loop and leaves the code given to
        // PostQuitMessage in m.wParam.
        while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return m.wParam;
    }
    platform::HeadlessBackend* backend = nullptr;
};

TEST_F(Core, PostedMessagesComeAfterTheCurrentOneAndQuitEndsTheLoop) {
    HWND a = Make();
    g_seen.clear();
    // WM_USER posts one message and sends another. The sent one runs inside the SendMessage call,
    // while the posted one waits until this handler has returned, so the order is WM_USER, +2, +1.
    // The last one posts the quit code 7 that Loop answers.
    g_extra = [](HWND h, UINT m, WPARAM w, LPARAM, bool* handled) -> LRESULT {
        if (m == WM_USER) {
            PostMessage(h, WM_USER + 1, w, 0);
            SendMessage(h, WM_USER + 2, w, 0); // direct, before the posted one
            *handled = true;
        }
        if (m == WM_USER + 1) PostQuitMessage(7);
        return 0;
    };
    PostMessage(a, WM_USER, 5, 0);
    EXPECT_EQ(Loop(), 7);
    std::vector<UINT> order;
    // Creation and other system messages lie below WM_USER and would clutter the order, so they
    // are left out.
    for (const auto& s : g_seen)
        if (s.message >= WM_USER) order.push_back(s.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 2, WM_USER + 1}));
}

TEST_F(Core, NestedLoopKeepsDeliveringToOtherWindows) {
    HWND a = Make();
    HWND b = Make();
    // Static because the captureless lambda below cannot reach the local b.
    static HWND s_b;
    s_b = b;
    SetTimer(b, 0, 1, nullptr);
    g_seen.clear();
    // While a's handler runs its own loop, b's timer keeps ticking.
    g_extra = [](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (m == WM_USER) {
            *handled = true;
            MSG inner;
            int timers = 0;
            // The counter is tested first, so after the third timer message GetMessage is not
            // called again and no fourth one is taken from the queue.
            while (timers < 3 && GetMessage(&inner, 0, 0, 0)) {
                if (inner.message == WM_TIMER && inner.hwnd == s_b) ++timers;
                // Dispatching is what brings the message to RecordingProc, and the final Count
                // reads that record.
                DispatchMessage(&inner);
            }
            // Posted only after the inner loop is done; a quit posted earlier would end the inner
            // loop instead of the outer one.
            PostQuitMessage(0);
        }
        (void)h;
        return 0;
    };
    PostMessage(a, WM_USER, 0, 0);
    Loop();
    EXPECT_EQ(Count(b, WM_TIMER), 3);
}

TEST_F(Core, TimerRequestOfOneMillisecondIsDeliveredAtTheGranularity) {
    HWND a = Make();
    // With identifier 0 the answer is the only way to name this timer again, so it is kept for
    // KillTimer.
    UINT marker = SetTimer(a, 0, 1, nullptr);
    EXPECT_NE(marker, 0);
    g_seen.clear();
    g_extra = [](HWND h, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
        if (m == WM_TIMER && Count(h, WM_TIMER) == 4) PostQuitMessage(0);
        return 0;
    };
    Loop();
    std::vector<DWORD> ticks;
    for (const auto& s : g_seen)
        if (s.message == WM_TIMER) ticks.push_back(s.tick);
    // The clock starts at 1000 and the 1 ms request stretches to 55 ms: 1000 + 55 = 1055, then 55
    // more for each further tick.
    EXPECT_EQ(ticks, (std::vector<DWORD>{1055, 1110, 1165, 1220}));
    // The identifier 0 timer is killed by the value SetTimer answered.
    EXPECT_TRUE(KillTimer(a, marker));
    // The first call has removed the timer, so a second one finds nothing and fails.
    EXPECT_FALSE(KillTimer(a, marker));
    EXPECT_EQ(platform::LiveTimers(), 0);
}

// A look for one window's messages sees that window's due timers only, and a
// look that does not remove sees a due timer without taking its turn.
TEST_F(Core, TimerMessagesHonourTheWindowFilterAndTheRemoveFlag) {
    HWND a = Make();
    HWND b = Make();
    SetTimer(a, 1, 100, nullptr);
    SetTimer(b, 2, 50, nullptr);
    // The clock jumps without a loop running. At 1100 both timers are due, b's before a's because
    // it asked for 50 ms and not 100.
    backend->setTick(1000 + 100);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, a, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, a);
    ASSERT_TRUE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, b); // due first; the looks above took nothing
    ASSERT_TRUE(PeekMessage(&m, a, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_EQ(m.wParam, 1u);
    // The clock has not moved since a's message was taken, so a has no second one, although b's is
    // still waiting behind the filter.
    EXPECT_FALSE(PeekMessage(&m, a, WM_TIMER, WM_TIMER, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(Core, TimerRunsAcrossTheWrapOfTheTickCount) {
    // 0xFFFFFFF0 is 16 ms before the 32-bit count wraps, so a 20 ms timer first comes due at tick
    // 4 and then at 24. A plain comparison of the due time with the current tick would take it as
    // due at once.
    backend->setTick(0xFFFFFFF0u);
    HWND a = Make();
    // Must be below the 20 ms asked for, or the request would be stretched as in the
    // one-millisecond test.
    platform::SetTimerGranularity(10);
    SetTimer(a, 3, 20, nullptr);
    g_seen.clear();
    g_extra = [](HWND h, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
        if (m == WM_TIMER && Count(h, WM_TIMER) == 2) PostQuitMessage(0);
        return 0;
    };
    Loop();
    std::vector<DWORD> ticks;
    for (const auto& s : g_seen)
        if (s.message == WM_TIMER) ticks.push_back(s.tick);
    EXPECT_EQ(ticks, (std::vector<DWORD>{4u, 24u}));
}

TEST(TimerGranularity, ComesFromTheSettingWhenItIsAWholeNumberInRange) {
    // The accepted range is 1 to 1000 with both ends included. Anything else, including a number
    // with trailing text such as 12ms, falls back to 55.
    struct Case {
        const char* value;
        unsigned expected;
    } cases[] = {{"16", 16}, {"1", 1},    {"1000", 1000}, {"0", 55}, {"1001", 55},
                 {"-5", 55}, {"abc", 55}, {"12ms", 55},   {"", 55}};
    for (const auto& c : cases) {
        setenv("DUD_TIMER_MS", c.value, 1);
        // The setting is read when the backend is set up, so each value needs a fresh UseHeadless
        // after setenv.
        platform::UseHeadless();
        EXPECT_EQ(platform::TimerGranularity(), c.expected) << c.value;
    }
    // Both steps are needed to undo the last case: the variable goes away, and the new backend
    // returns to the default.
    unsetenv("DUD_TIMER_MS");
    platform::UseHeadless();
    EXPECT_EQ(platform::TimerGranularity(), 55u);
}

TEST_F(Core, CreationRefusedByTheProcedureGivesNoWindow) {
    g_extra = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (m == WM_CREATE) {
            *handled = true;
            return -1;
        }
        return 0;
    };
    HWND h = Make();
    EXPECT_EQ(h, 0);
    ASSERT_FALSE(g_seen.empty());
    // Make answers 0, so the handle the window had during creation can be learned only from the
    // recorded messages. The assertion above matters because front() on an empty vector is
    // undefined.
    HWND attempted = g_seen.front().hwnd;
    EXPECT_EQ(MessagesOf(attempted).back(), WM_NCDESTROY);
    EXPECT_EQ(Count(attempted, WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(attempted));
}

TEST_F(Core, StaleAndForeignHandlesGiveFailureValues) {
    HWND a = Make();
    DestroyWindow(a);
    // A handle that was valid once, one that was not handed out here, and the null handle.
    for (HWND h : {a, static_cast<HWND>(0x7FFF), static_cast<HWND>(0)}) {
        EXPECT_FALSE(IsWindow(h));
        // A null window is a legal argument for PostMessage, SetTimer and GetDC, meaning the
        // thread, a timer without a window and the screen. Another bad handle takes its place in
        // those three calls.
        EXPECT_FALSE(PostMessage(h == 0 ? 0x7FFE : h, WM_USER, 0, 0));
        EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
        EXPECT_EQ(SetTimer(h == 0 ? 0x7FFE : h, 1, 10, nullptr), 0);
        EXPECT_EQ(GetDC(h == 0 ? 0x7FFE : h), 0);
        // Filled with ones so that a right edge of 0 shows GetClientRect cleared the rectangle and
        // did not just leave it alone.
        RECT r{1, 1, 1, 1};
        GetClientRect(h, &r);
        EXPECT_EQ(r.right, 0);
    }
}

int g_timerProcCalls = 0;
void CountingTimerProc(HWND, UINT, UINT, DWORD) {
    ++g_timerProcCalls;
}

// A timer's procedure is called for its own timer messages only: a WM_TIMER
// that someone posts carries an lParam that is no procedure of ours.
TEST_F(Core, PostedTimerMessageGoesToTheWindowNotThroughItsLParam) {
    HWND a = Make();
    g_timerProcCalls = 0;
    SetTimer(a, 3, 1, CountingTimerProc);
    g_seen.clear();
    PostMessage(a, WM_TIMER, 3, 0x1234);
    // Even the address of a real timer procedure is not called, because no timer with identifier 9
    // was set on this window.
    PostMessage(a, WM_TIMER, 9, reinterpret_cast<LPARAM>(&CountingTimerProc));
    MSG m;
    int timers = 0;
    while (timers < 3 && GetMessage(&m, 0, 0, 0)) {
        timers += m.message == WM_TIMER;
        DispatchMessage(&m);
    }
    EXPECT_EQ(Count(a, WM_TIMER), 2);
    EXPECT_EQ(g_timerProcCalls, 1);
}

// An owned window is destroyed before its owner gets WM_DESTROY, while a child gets it after its
// parent. Code that cleans up in WM_DESTROY depends on this order.
TEST_F(Core, DestroyingAWindowTakesItsChildrenAndOwnedWindowsAlong) {
    HWND owner = Make();
    HWND child = Make(WS_CHILD | WS_VISIBLE, owner, 5, 5, 10, 10);
    HWND owned = Make(WS_POPUP | WS_VISIBLE, owner);
    g_seen.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    std::vector<std::pair<HWND, UINT>> destroys;
    for (const auto& s : g_seen)
        if (s.message == WM_DESTROY) destroys.emplace_back(s.hwnd, s.message);
    ASSERT_EQ(destroys.size(), 3u);
    EXPECT_EQ(destroys[0].first, owned);
    EXPECT_EQ(destroys[1].first, owner);
    EXPECT_EQ(destroys[2].first, child);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(Core, CloseRequestsGoThroughTheSystemCommand) {
    HWND a = Make();
    // Alt+F4 on the keyboard: WM_SYSKEYDOWN, then SC_CLOSE, then WM_CLOSE.
    backend->keyDown(VK_MENU);
    backend->keyDown(VK_F4);
    // Setting the handler after the keys were queued is early enough, since nothing is delivered
    // until Loop runs. It stays in place for window b and ends the second Loop too.
    g_extra = [](HWND, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return 0;
    };
    g_seen.clear();
    Loop();
    EXPECT_FALSE(IsWindow(a));
    std::vector<UINT> wanted = {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY};
    std::vector<UINT> got;
    for (UINT m : MessagesOf(a))
        if (std::find(wanted.begin(), wanted.end(), m) != wanted.end()) got.push_back(m);
    // WM_SYSKEYDOWN comes twice, once for the Alt key itself and once for F4.
    EXPECT_EQ(got, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE,
                                      WM_DESTROY}));

    // A greyed Close refuses the command; a desktop close request is one.
    HWND b = Make();
    EnableMenuItem(GetSystemMenu(b, FALSE), SC_CLOSE, MF_GRAYED);
    // SendMessage returns only after the command was handled, so the window can be checked on the
    // next line.
    SendMessage(b, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(b));
    EnableMenuItem(GetSystemMenu(b, FALSE), SC_CLOSE, MF_ENABLED);
    platform::BackendEvent close;
    close.type = platform::BackendEvent::Type::CloseRequest;
    // Backend events name the backend's own window, not the HWND, so the number is looked up in
    // the window record.
    close.window = platform::FindWindowRecord(b)->backendWindow;
    backend->queue(close);
    g_seen.clear();
    Loop();
    EXPECT_FALSE(IsWindow(b));
    // The record was cleared after the refused command, so the one counted comes from the desktop
    // request.
    EXPECT_EQ(Count(b, WM_SYSCOMMAND), 1);
}

TEST_F(Core, ShowingAWindowErasesItWithItsClassBrushAndPresentsIt) {
    // Created without WS_VISIBLE, so the surface can be painted white before anything erases it.
    // The black first pixel then proves that the class brush was used.
    HWND a = Make(WS_POPUP, 0, 0, 0, 320, 200);
    platform::Window* w = platform::FindWindowRecord(a);
    std::ranges::fill(w->surface->writablePixels(), platform::kWhite);
    g_seen.clear();
    ShowWindow(a, SW_SHOW);
    EXPECT_EQ(Count(a, WM_ERASEBKGND), 1);
    EXPECT_EQ(w->surface->pixels()[0], platform::kBlack);
    // Nothing queued: the loop presents, then waits with no timer.
    backend->onStall([] { PostQuitMessage(0); });
    Loop();
    const auto* shown = backend->window(w->backendWindow);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->shown);
    EXPECT_EQ(shown->presents, 1);
    EXPECT_EQ(shown->frame[0], 0u);
    // A later WM_PAINT does not erase again.
    EXPECT_EQ(Count(a, WM_PAINT), 1);
    EXPECT_EQ(Count(a, WM_ERASEBKGND), 1);
}

TEST_F(Core, RegisteredMessagesAreNamedWithoutRegardToCase) {
    UINT a = RegisterWindowMessage("ScreenSaver.Bez");
    EXPECT_GE(a, REGISTERED_MESSAGE_FIRST);
    EXPECT_EQ(RegisterWindowMessage("SCREENSAVER.BEZ"), a);
    EXPECT_NE(RegisterWindowMessage("Other"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0);
}

LRESULT FirstFilter(INT16 code, WPARAM, LPARAM lParam);
// The hook that was installed before FirstFilter, as answered by SetWindowsHook. DefHookProc takes
// its address to find the next filter in the chain.
HOOKPROC g_previous = nullptr;
std::vector<std::string> g_filterCalls;

// Does not pass the call on, so the chain ends here. Its nonzero result travels back through
// DefHookProc and makes CallMsgFilter answer true.
LRESULT OlderFilter(INT16 code, WPARAM, LPARAM) {
    g_filterCalls.push_back("older " + std::to_string(code));
    return 5;
}
LRESULT FirstFilter(INT16 code, WPARAM w, LPARAM lParam) {
    g_filterCalls.push_back("first " + std::to_string(code));
    return DefHookProc(code, w, lParam, &g_previous);
}

TEST_F(Core, MessageFilterChainCallsTheNewestFirstAndPassesAlong) {
    g_filterCalls.clear();
    HOOKPROC older = MakeProcInstance(OlderFilter, 1);
    EXPECT_EQ(SetWindowsHook(WH_MSGFILTER, older), nullptr);
    HOOKPROC first = MakeProcInstance(FirstFilter, 1);
    g_previous = SetWindowsHook(WH_MSGFILTER, first);
    EXPECT_EQ(g_previous, older);
    MSG m{};
    EXPECT_TRUE(CallMsgFilter(&m, MSGF_DIALOGBOX));
    EXPECT_EQ(g_filterCalls, (std::vector<std::string>{"first 0", "older 0"}));
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, first));
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, first));
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, older));
    EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
    // Unhooking does not release the procedure instances; both are still counted until
    // FreeProcInstance is called for each.
    EXPECT_EQ(platform::LiveProcInstances(), 2);
    FreeProcInstance(first);
    FreeProcInstance(older);
    EXPECT_EQ(platform::LiveProcInstances(), 0);
}

} // namespace
