// The display scale: how it is chosen, and a scaled desktop on the headless
// backend: windows shown with each pixel a square, pointer positions mapped
// back to the pixel they show, the saver's full-screen window in the
// screen's own pixels with a scaled prompt composed over it.
#include "platform/backend/headless/headless.h"
#include "platform/core/display_scale.h"
#include "platform/core/window.h"
#include "platform/pixels/hardware_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

TEST(DisplayScale, ChosenFromTheSettingsInTheirOrder) {
    struct Case {
        const char* dud;
        const char* gdk;
        const char* resources;
        int width, height;
        int scale;
        const char* notice; // a part of the notice, or "" for none
    };
    const Case cases[] = {
        {nullptr, nullptr, "", 1920, 1080, 1, ""},
        {nullptr, nullptr, "", 3840, 2160, 2, ""}, // a tall screen without settings
        {nullptr, nullptr, "", 2560, 1999, 1, ""},
        {"3", "2", "Xft.dpi: 96\n", 3840, 2160, 3, ""}, // DUD_SCALE first
        {"1", nullptr, "", 3840, 2160, 1, ""},
        {nullptr, "2", "Xft.dpi: 288\n", 1920, 1080, 2, ""}, // then GDK_SCALE
        {nullptr, "9", "", 3840, 2160, 4, ""},
        {nullptr, "0", "", 3840, 2160, 2, ""},                    // not a scale: the next setting
        {nullptr, nullptr, "Xft.dpi:\t192\n", 1920, 1200, 2, ""}, // then Xft.dpi / 96
        {nullptr, nullptr, "Xft.dpi: 191\n", 1920, 1200, 1, ""},
        {nullptr, nullptr, "Xft.dpi: 96\n", 3840, 2160, 1, ""}, // the desktop's word wins
        {nullptr, nullptr, "Xft.dpi: 480\n", 3840, 2160, 4, ""},
        {"4", nullptr, "", 1920, 1080, 2, "leaves less than 640 x 480"},
        {nullptr, "4", "", 800, 600, 1, ""},
        {"5", "3", "", 3840, 2160, 3, "DUD_SCALE=5 is not a scale from 1 to 4"},
        {"0", nullptr, "", 3840, 2160, 2, "DUD_SCALE=0"},
        {"2x", nullptr, "", 1920, 1080, 1, "DUD_SCALE=2x"},
        {"-1", nullptr, "", 1920, 1080, 1, "DUD_SCALE=-1"},
        {"", nullptr, "", 3840, 2160, 2, ""}, // empty: not set
    };
    for (const Case& c : cases) {
        ScaleSources s;
        s.dudScale = c.dud;
        s.gdkScale = c.gdk;
        s.resources = c.resources;
        s.screenWidth = c.width;
        s.screenHeight = c.height;
        ScaleChoice got = ChooseDisplayScale(s);
        SCOPED_TRACE(std::string("DUD_SCALE=") + (c.dud ? c.dud : "(unset)") +
                     " GDK_SCALE=" + (c.gdk ? c.gdk : "(unset)") + " resources=" + c.resources +
                     " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(got.scale, c.scale);
        if (*c.notice) {
            EXPECT_NE(got.notice.find(c.notice), std::string::npos) << got.notice;
            EXPECT_EQ(got.notice.find('\n'), std::string::npos);
        } else {
            EXPECT_EQ(got.notice, "");
        }
    }
}

TEST(DisplayScale, XftDpiIsReadFromItsOwnLineOnly) {
    EXPECT_EQ(XftDpi("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192);
    EXPECT_EQ(XftDpi("Xft.dpi: 144.5"), 144);
    EXPECT_EQ(XftDpi("  Xft.dpi :  120\n"), 120);
    EXPECT_EQ(XftDpi("Xft.dpiX: 300\n*dpi: 200\nXTerm*Xft.dpi: 150\n"), 0);
    EXPECT_EQ(XftDpi("Xft.dpi:\n"), 0);
    EXPECT_EQ(XftDpi("Xft.dpi: many\n"), 0);
    EXPECT_EQ(XftDpi(""), 0);
}

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static std::vector<POINT>* clicks = nullptr;
    if (message == WM_NULL) clicks = reinterpret_cast<std::vector<POINT>*>(lParam);
    if (message == WM_LBUTTONDOWN && clicks)
        clicks->push_back(POINT{static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam))),
                                static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam)))});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A 1601 x 1201 screen at scale 2: 800 x 600 scaled pixels and an odd
// pixel over at the right and bottom.
class ScaledDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &UseHeadless(1601, 1201, 0);
        SetDisplayScale(2);
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = 1;
        wc.lpszClassName = "Plain";
        RegisterClass(&wc);
        SendMessage(0, WM_NULL, 0, 0);
    }
    void TearDown() override { PlainProc(0, WM_NULL, 0, 0); }
    HWND Popup(DWORD exStyle, int x, int y, int w, int h, HWND owner = 0) {
        return CreateWindowEx(exStyle, "Plain", "", WS_POPUP | WS_VISIBLE, static_cast<INT16>(x),
                              static_cast<INT16>(y), static_cast<INT16>(w), static_cast<INT16>(h),
                              owner, 0, 1, nullptr);
    }
    void Run() {
        backend->onStall([] { PostQuitMessage(0); });
        MSG m;
        while (GetMessage(&m, 0, 0, 0))
            DispatchMessage(&m);
    }
    const HeadlessBackend::WindowState& Shown(HWND hwnd) {
        return *backend->window(FindWindowRecord(hwnd)->backendWindow);
    }
    // Fills a window's surface with a pattern of two palette indices.
    static void Pattern(HWND hwnd, std::uint8_t a, std::uint8_t b) {
        Surface& s = *FindWindowRecord(hwnd)->surface;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                s.row(y)[x] = ((x + y) & 1) ? a : b;
        s.dirty = true;
    }
    HeadlessBackend* backend = nullptr;
};

TEST_F(ScaledDesktop, WindowsAreShownAtTwiceTheirSizeEachPixelASquare) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    HWND w = Popup(0, 100, 50, 30, 20);
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 30);
    EXPECT_EQ(client.bottom, 20);
    Pattern(w, 0, 255); // black and white
    Run();
    const auto& shown = Shown(w);
    EXPECT_EQ(shown.spec.x, 200);
    EXPECT_EQ(shown.spec.y, 100);
    ASSERT_EQ(shown.width, 60);
    ASSERT_EQ(shown.height, 40);
    const std::uint32_t* colours = HardwareColours();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(shown.frame[static_cast<std::size_t>(y) * 60 + x],
                      colours[((x / 2 + y / 2) & 1) ? 0 : 255] & 0xFFFFFFu)
                << x << "," << y;
    MoveWindow(w, 10, 20, 40, 25, TRUE);
    Run();
    EXPECT_EQ(Shown(w).spec.x, 20);
    EXPECT_EQ(Shown(w).spec.y, 40);
    EXPECT_EQ(Shown(w).width, 80);
    EXPECT_EQ(Shown(w).height, 50);
}

TEST_F(ScaledDesktop, APointerOnAnyScreenPixelOfAScaledPixelIsThatPixel) {
    HWND w = Popup(0, 100, 50, 30, 20); // screen pixels 200..259, 100..139
    std::vector<POINT> clicks;
    PlainProc(0, WM_NULL, 0, reinterpret_cast<LPARAM>(&clicks));
    // (screen pixel, the client coordinate it shows)
    const int xs[][2] = {{200, 0}, {201, 0}, {202, 1}, {219, 9}, {220, 10}, {259, 29}};
    for (const auto& x : xs)
        backend->click(x[0], 120);
    backend->click(199, 100); // left of the window: not its click
    backend->click(260, 100);
    Run();
    ASSERT_EQ(clicks.size(), std::size(xs));
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i].x, xs[i][1]) << xs[i][0];
        EXPECT_EQ(clicks[i].y, 10) << xs[i][0];
    }
    EXPECT_EQ(WindowFromPoint(POINT{99, 50}), GetDesktopWindow());
    EXPECT_EQ(WindowFromPoint(POINT{129, 69}), w);

    // The cursor reads back in scaled pixels and is put in the middle of one.
    backend->setCursorPos(301, 1200);
    POINT pt{};
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 150);
    EXPECT_EQ(pt.y, 599); // the odd last row belongs to the last scaled one
    SetCursorPos(10, 700);
    int cx = 0, cy = 0;
    backend->getCursorPos(&cx, &cy);
    EXPECT_EQ(cx, 21);
    EXPECT_EQ(cy, 1199);
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 10);
    EXPECT_EQ(pt.y, 599);
}

TEST_F(ScaledDesktop, TheSaverKeepsScreenPixelsAndItsPromptIsComposedScaled) {
    HWND saver =
        Popup(WS_EX_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    RECT client{};
    GetClientRect(saver, &client);
    EXPECT_EQ(client.right, 1601); // every screen pixel, the odd one too
    EXPECT_EQ(client.bottom, 1201);
    POINT pt{100, 60};
    ScreenToClient(saver, &pt);
    EXPECT_EQ(pt.x, 200);
    EXPECT_EQ(pt.y, 120);
    ClientToScreen(saver, &pt);
    EXPECT_EQ(pt.x, 100);
    EXPECT_EQ(pt.y, 60);
    EXPECT_EQ(WindowFromPoint(POINT{799, 599}), saver);
    // Moved in screen coordinates, it keeps the screen's pixels: all of them
    // while it covers the screen.
    MoveWindow(saver, 0, 0, 800, 600, FALSE);
    GetClientRect(saver, &client);
    EXPECT_EQ(client.right, 1601);
    EXPECT_EQ(client.bottom, 1201);
    MoveWindow(saver, 10, 10, 100, 50, FALSE);
    GetClientRect(saver, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    RECT r{};
    GetWindowRect(saver, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 110);
    MoveWindow(saver, 0, 0, 800, 600, FALSE);

    HWND prompt = Popup(0, 300, 200, 20, 10, saver);
    ASSERT_NE(FindWindowRecord(prompt)->displayHost, 0);
    EXPECT_EQ(WindowFromPoint(POINT{305, 205}), prompt);
    Pattern(saver, 0, 0);
    Pattern(prompt, 0, 255);
    Run();
    const auto& shown = Shown(saver);
    EXPECT_TRUE(shown.spec.fullscreen);
    ASSERT_EQ(shown.width, 1601);
    ASSERT_EQ(shown.height, 1201);
    const std::uint32_t* colours = HardwareColours();
    auto at = [&](int x, int y) { return shown.frame[static_cast<std::size_t>(y) * 1601 + x]; };
    for (int y = 398; y < 422; ++y)
        for (int x = 598; x < 642; ++x) {
            bool inside = x >= 600 && x < 640 && y >= 400 && y < 420;
            std::uint8_t index = inside ? ((((x - 600) / 2 + (y - 400) / 2) & 1) ? 0 : 255) : 0;
            ASSERT_EQ(at(x, y), colours[index] & 0xFFFFFFu) << x << "," << y;
        }
}

} // namespace
