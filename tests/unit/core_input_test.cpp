// Input from the backend as window messages: keys, characters, the pointer,
// activation, a change of the outputs and the termination request.
#include "platform/backend/headless/headless.h"
#include "platform/controls/controls.h"
#include "platform/context/context.h"
#include "platform/core/display_scale.h"
#include "platform/core/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
bool g_refuseDeactivation = false;

LRESULT InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({hwnd, message, wParam, lParam});
    if (message == WM_NCACTIVATE && !wParam && g_refuseDeactivation) return 0;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<Seen> Only(std::initializer_list<UINT> messages) {
    std::vector<Seen> out;
    for (const auto& s : g_seen)
        for (UINT m : messages)
            if (s.message == m) out.push_back(s);
    return out;
}

class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &platform::UseHeadless(320, 200, 0);
        g_seen.clear();
        g_refuseDeactivation = false;
        WNDCLASS wc{};
        wc.lpfnWndProc = InputProc;
        wc.hInstance = 1;
        wc.lpszClassName = "Input";
        wc.style = CS_DBLCLKS;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        RegisterClass(&wc);
        top = CreateWindowEx(0, "Input", "", WS_POPUP | WS_VISIBLE, 10, 20, 200, 100, 0, 0, 1,
                             nullptr);
        child =
            CreateWindowEx(0, "Input", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 30, top, 0, 1, nullptr);
        g_seen.clear();
    }
    // Handles everything that is queued now, then stops.
    void Drain() {
        backend->onStall([] { PostQuitMessage(0); });
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    platform::HeadlessBackend* backend = nullptr;
    HWND top = 0, child = 0;
};

TEST_F(Input, KeysGoToTheFocusAsKeyOrSystemKeyMessages) {
    SetFocus(child);
    backend->key('A');
    backend->keyDown(VK_MENU);
    backend->key('X');
    backend->keyUp(VK_MENU);
    backend->key(VK_F10);
    Drain();
    auto keys = Only({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR});
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(keys[0].wParam, 'A');
    EXPECT_EQ(keys[0].hwnd, child);
    EXPECT_EQ(keys[1].message, WM_SYSKEYDOWN); // Alt itself
    EXPECT_EQ(keys[2].message, WM_SYSKEYDOWN);
    EXPECT_EQ(keys[2].wParam, 'X');
    EXPECT_TRUE(static_cast<DWORD>(keys[2].lParam) & (1u << 29));
    EXPECT_EQ(keys[3].message, WM_SYSCHAR);
    EXPECT_EQ(keys[3].wParam, 'x');
    EXPECT_EQ(keys[4].message, WM_SYSKEYDOWN);
    EXPECT_EQ(keys[4].wParam, VK_F10);
}

TEST_F(Input, TypedCharactersGoWhereTheirKeyPressWentInTheCharacterSet) {
    SetFocus(child);
    backend->type("e\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80"); // e, e-acute, euro, a CJK character
    backend->key(VK_RETURN);
    Drain();
    auto chars = Only({WM_CHAR});
    std::vector<WPARAM> got;
    for (const auto& c : chars) {
        got.push_back(c.wParam);
        EXPECT_EQ(c.hwnd, child);
    }
    // The character outside the set is not entered; Enter comes from its key.
    EXPECT_EQ(got, (std::vector<WPARAM>{'e', 0xE9, 0x80, VK_RETURN}));
}

TEST_F(Input, CharacterOfAKeyThatMovedTheFocusStaysWithTheFirstWindow) {
    SetFocus(top);
    // The window that gets the key press opens another and focuses it, as
    // the saver does with its password prompt.
    static HWND s_child;
    s_child = child;
    backend->type("q");
    MSG m;
    backend->onStall([] { PostQuitMessage(0); });
    while (GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_KEYDOWN) SetFocus(s_child);
        DispatchMessage(&m);
    }
    auto chars = Only({WM_CHAR});
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].hwnd, top);
}

TEST_F(Input, PointerMessagesCarryClientCoordinatesAndSetTheCursorFirst) {
    backend->moveMouse(20, 30); // inside the child at (15,25) of top's client
    backend->click(100, 90);
    backend->click(101, 91); // a double-click: same place, soon after
    Drain();
    auto mouse = Only({WM_SETCURSOR, WM_MOUSEMOVE});
    ASSERT_GE(mouse.size(), 3u);
    // The child is asked for its cursor (and asks its parent) before the move.
    EXPECT_EQ(mouse[0].message, WM_SETCURSOR);
    EXPECT_EQ(mouse[0].hwnd, child);
    EXPECT_EQ(mouse[1].message, WM_SETCURSOR);
    EXPECT_EQ(mouse[1].hwnd, top);
    EXPECT_EQ(mouse[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(mouse[2].hwnd, child);
    EXPECT_EQ(mouse[2].lParam, MAKELPARAM(5, 5));
    auto downs = Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(downs[0].hwnd, top);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(90, 70));
    EXPECT_EQ(downs[1].message, WM_LBUTTONDBLCLK);
    // The class cursor shows; SetCursor of none hides it.
    EXPECT_TRUE(backend->cursorShown());
    SetCursor(0);
    EXPECT_FALSE(backend->cursorShown());
}

TEST_F(Input, CursorPositionIsClippedToTheScreen) {
    struct Case {
        INT16 x, y, ex, ey;
    } cases[] = {{-5, -5, 0, 0}, {400, 300, 319, 199}, {319, 0, 319, 0}, {-32768, 32767, 0, 199}};
    for (const auto& c : cases) {
        SetCursorPos(c.x, c.y);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.ex);
        EXPECT_EQ(p.y, c.ey);
    }
}

TEST_F(Input, RefusedDeactivationKeepsTheWindowActiveWhenTheDesktopTakesTheFocus) {
    g_refuseDeactivation = true;
    platform::BackendEvent lost;
    lost.type = platform::BackendEvent::Type::FocusLost;
    lost.window = platform::FindWindowRecord(top)->backendWindow;
    backend->queue(lost);
    Drain();
    EXPECT_EQ(GetActiveWindow(), top);
    auto act = Only({WM_ACTIVATEAPP, WM_ACTIVATE});
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(act[0].wParam, FALSE);

    g_refuseDeactivation = false;
    g_seen.clear();
    backend->queue(lost);
    Drain();
    EXPECT_EQ(GetActiveWindow(), 0);
    auto act2 = Only({WM_ACTIVATEAPP, WM_ACTIVATE});
    ASSERT_EQ(act2.size(), 2u);
    EXPECT_EQ(act2[0].message, WM_ACTIVATE);
    EXPECT_EQ(act2[0].wParam, WA_INACTIVE);
    EXPECT_EQ(act2[1].message, WM_ACTIVATEAPP);
}

// A click on a window that its pop-ups have disabled brings forward the one
// in front; the one behind is left alone.
TEST_F(Input, ClickOnADisabledOwnerKeepsItsFrontPopUpActive) {
    HWND back =
        CreateWindowEx(0, "Input", "", WS_POPUP | WS_VISIBLE, 220, 120, 40, 40, top, 0, 1, nullptr);
    HWND front =
        CreateWindowEx(0, "Input", "", WS_POPUP | WS_VISIBLE, 270, 120, 40, 40, top, 0, 1, nullptr);
    EnableWindow(top, FALSE);
    ASSERT_EQ(GetActiveWindow(), front);
    g_seen.clear();
    backend->click(100, 60);
    Drain();
    EXPECT_EQ(GetActiveWindow(), front);
    for (const auto& s : Only({WM_ACTIVATE, WM_NCACTIVATE}))
        EXPECT_NE(s.hwnd, back) << "message " << s.message;
}

TEST_F(Input, ANewListOfOutputsIsPostedToEveryTopLevelWindowWithThePrimarysSize) {
    HWND second = CreateWindowEx(0, "Input", "", WS_POPUP, 0, 0, 50, 50, 0, 0, 1, nullptr);
    g_seen.clear();
    platform::BackendOutput left, right;
    left.id = 2;
    left.x = -1024;
    left.width = 1024;
    left.height = 768;
    right.id = 3;
    right.width = 1280;
    right.height = 1024;
    right.primary = true;
    backend->setOutputs({left, right});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    Drain();
    auto changes = Only({WM_DISPLAYCHANGE});
    ASSERT_EQ(changes.size(), 2u); // the two top-level windows, not the child
    for (const Seen& s : changes) {
        EXPECT_TRUE(s.hwnd == top || s.hwnd == second);
        EXPECT_EQ(LOWORD(static_cast<DWORD>(s.lParam)), 1280);
        EXPECT_EQ(HIWORD(static_cast<DWORD>(s.lParam)), 1024);
    }
    EXPECT_NE(changes[0].hwnd, changes[1].hwnd);
    // The pointer can be anywhere on the outputs, the left one too.
    backend->moveMouse(-1000, 700);
    Drain();
    int x = 0, y = 0;
    backend->getCursorPos(&x, &y);
    EXPECT_EQ(x, -1000);
    EXPECT_EQ(y, 700);
}

TEST_F(Input, TerminationRequestDestroysTheWindowsAndEndsTheLoop) {
    platform::BackendEvent quit;
    quit.type = platform::BackendEvent::Type::Quit;
    backend->queue(quit);
    MSG m;
    int loops = 0;
    while (GetMessage(&m, 0, 0, 0) && ++loops < 100)
        DispatchMessage(&m);
    EXPECT_LT(loops, 100);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(m.wParam, 0);
}

} // namespace

namespace {

// A class with the default procedure and the arrow cursor, for tests that
// need windows and nothing of their own.
void RegisterPlainClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = 1;
    wc.lpszClassName = "Plain";
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(&wc);
}

// Handles everything queued, then stops.
void RunUntilIdle(platform::HeadlessBackend& backend) {
    backend.onStall([] { PostQuitMessage(0); });
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
        DispatchMessage(&m);
}

} // namespace

namespace {

TEST(ForeignOwner, TheDesktopsActiveWindowOwnsOurWindowWithoutBeingActivated) {
    auto& backend = platform::UseHeadless(800, 600, 0);
    RegisterPlainClass();
    EXPECT_EQ(GetActiveWindow(), 0); // nothing of ours, and the desktop says nothing
    backend.setForeignActive({0x2a00007, 100, 50, 400, 300});
    HWND foreign = GetActiveWindow();
    ASSERT_NE(foreign, 0);
    RECT r;
    GetWindowRect(foreign, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 350);
    POINT p{10, 10};
    ClientToScreen(foreign, &p);
    EXPECT_EQ(p.x, 110);
    HWND dlg = CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 120, 70, 50, 40, foreign, 0, 1,
                              nullptr);
    ASSERT_NE(dlg, 0);
    const auto* shown = backend.window(platform::FindWindowRecord(dlg)->backendWindow);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->stackedOver, 0x2a00007u);
    EXPECT_EQ(GetActiveWindow(), dlg);
    DestroyWindow(dlg);
    // Our window went; the other program's window is not ours to activate.
    EXPECT_EQ(GetActiveWindow(), foreign);
    EXPECT_TRUE(IsWindow(foreign));
}

} // namespace

namespace {

// A backend that implements only the core: it offers no desktop services,
// though the headless backend beneath could answer them.
class CoreOnlyBackend : public platform::HeadlessBackend {
  public:
    CoreOnlyBackend() : HeadlessBackend(1920, 1080) {}
    platform::DesktopServices* desktop() override { return nullptr; }
};

TEST(DesktopServices, AnotherProgramsWindowAndTheDesktopsDpiComeOnlyThroughThem) {
    // The scale is chosen from what the backend offers, not the environment.
    unsetenv("DUD_SCALE");
    unsetenv("GDK_SCALE");
    for (bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "with desktop services" : "core only");
        platform::NewContext();
        std::unique_ptr<platform::HeadlessBackend> made =
            offered ? std::make_unique<platform::HeadlessBackend>(1920, 1080)
                    : std::make_unique<CoreOnlyBackend>();
        platform::HeadlessBackend& backend = *made;
        platform::InstallBackend(std::move(made));
        platform::SetDisplayScale(0);
        backend.setForeignActive({0x2a00007, 100, 50, 400, 300});
        backend.setDesktopResources("Xft.dpi:\t192\n");
        RegisterPlainClass();
        EXPECT_EQ(platform::DisplayScale(), offered ? 2 : 1);
        HWND foreign = GetActiveWindow();
        EXPECT_EQ(foreign != 0, offered);
        HWND w = CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 40, foreign, 0,
                                1, nullptr);
        ASSERT_NE(w, 0);
        EXPECT_EQ(GetActiveWindow(), w);
        const auto* shown = backend.window(platform::FindWindowRecord(w)->backendWindow);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->shown);
        EXPECT_EQ(shown->stackedOver, offered ? 0x2a00007u : 0u);
    }
    platform::UseHeadless(); // the next tests start afresh
}

TEST(OverlayFocus, ADialogOverAFullScreenTopmostWindowKeepsTheActivation) {
    auto& backend = platform::UseHeadless(320, 200, 0);
    RegisterPlainClass();
    HWND saver = CreateWindowEx(WS_EX_TOPMOST, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200,
                                0, 0, 1, nullptr);
    HWND prompt = CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 100, 50, 120, 80, saver, 0,
                                 1, nullptr);
    ASSERT_TRUE(platform::IsOverlay(platform::FindWindowRecord(prompt)));
    EXPECT_EQ(GetActiveWindow(), prompt);
    platform::BackendEvent lost;
    lost.type = platform::BackendEvent::Type::FocusLost;
    lost.window = platform::FindWindowRecord(saver)->backendWindow;
    backend.queue(lost);
    RunUntilIdle(backend);
    EXPECT_EQ(GetActiveWindow(), prompt);
    EXPECT_EQ(backend.grabbedWindow(), platform::FindWindowRecord(saver)->backendWindow);
}

} // namespace

namespace {

TEST(OverlayPointer, APopUpOwnedByATopmostWindowIsInFrontOfItForThePointer) {
    auto& backend = platform::UseHeadless(320, 200, 0);
    RegisterPlainClass();
    HWND saver = CreateWindowEx(WS_EX_TOPMOST, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200,
                                0, 0, 1, nullptr);
    HWND other =
        CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 1, nullptr);
    HWND prompt = CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 100, 50, 120, 80, saver, 0,
                                 1, nullptr);
    const auto& order = platform::TopLevelOrder();
    auto index = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    EXPECT_GT(index(prompt), index(saver));
    EXPECT_LT(index(other), index(saver)); // an ordinary window stays beneath the topmost one
    EXPECT_EQ(WindowFromPoint(POINT{150, 80}), prompt);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), saver);
    // Bringing the owner forward keeps what it owns in front of it.
    platform::BringToTop(saver);
    EXPECT_GT(index(prompt), index(saver));
    // The pointer over the pop-up gets the pop-up's cursor.
    SetCursor(0);
    backend.moveMouse(150, 80);
    RunUntilIdle(backend);
    EXPECT_TRUE(backend.cursorShown());
}

} // namespace

namespace {

TEST(GroupBoxPointer, ThePointerGoesThroughAGroupBoxToTheControlBeneath) {
    auto& backend = platform::UseHeadless(320, 200, 0);
    platform::RegisterControlClasses();
    RegisterPlainClass();
    HWND top =
        CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 180, 0, 0, 1, nullptr);
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20, 30, 100, 20,
                               top, 7, 1, nullptr);
    // Created later, so it lies over the field it frames.
    HWND group = CreateWindowEx(0, "Button", "Frame", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10,
                                200, 100, top, 8, 1, nullptr);
    ASSERT_NE(group, 0);
    EXPECT_EQ(WindowFromPoint(POINT{30, 40}), edit);
    EXPECT_EQ(WindowFromPoint(POINT{150, 80}), top); // inside the frame, over nothing
    backend.click(30, 40);
    RunUntilIdle(backend);
    EXPECT_EQ(GetFocus(), edit);
}

} // namespace
