// The saver window's procedure on the headless backend: the corner test, the
// first-erase set-up and what later erases do not do, timer ticks, and the
// teardown at destruction.
#include "curves/curve_scene.h"
#include "curves/saver_state.h"
#include "curves/saver_window.h"
#include "frame/frame_run.h"
#include "frame/saver_default_proc.h"
#include "palette/palette_state.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/timers.h"
#include "platform/core/window.h"
#include "platform/gdi/objects.h"
#include "program/entry.h"
#include "random/next_random.h"
#include "settings/saver_settings.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr HINSTANCE kInstance = 1;
constexpr INT16 kW = 320, kH = 240;

class SaverWindowTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    SaverWindowTest() : TempWindir("dud-saver-window") {}
    void SetUp() override {
        WriteSettings("Beziers=3\r\nSymetry=4\r\nTailLength=2\r\nPenWidth=3\r\n");
        Fresh(1000);
    }
    void TearDown() override {
        if (IsWindow(run_->saverWindow)) DestroyWindow(run_->saverWindow);
    }
    void WriteSettings(const std::string& lines) { writeIni("[ScreenSaver.Bez]\r\n" + lines); }
    void Fresh(DWORD startTick) {
        backend = &platform::UseHeadless(kW, kH, startTick);
        run_.reset();
        run_.emplace(kInstance);
    }
    std::optional<FrameRun> run_;
    // The drawing state a saver window holds; a test fails (and reads an
    // empty state) when the window has none.
    SaverState& Saver(HWND hwnd = 0) {
        if (hwnd == 0) hwnd = run_->saverWindow;
        SaverState* s = SaverStateOf(hwnd);
        if (!s) {
            ADD_FAILURE() << "no saver state";
            return none_;
        }
        return *s;
    }
    SaverState none_;
    // Creates the saver window as the frame does and handles what is queued.
    HWND Start() {
        WORD made = CreateSaverWindow(kInstance, 0);
        Drain();
        return made ? run_->saverWindow : 0;
    }
    void Drain() {
        MSG m;
        for (int i = 0; i < 100 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
            if (m.message == WM_TIMER || m.message == WM_QUIT) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    platform::Surface& Pixels(HWND hwnd) {
        platform::Surface& s = *platform::FindWindowRecord(hwnd)->surface;
        s.flushPending();
        return s;
    }
    int Coloured(HWND hwnd) {
        int n = 0;
        for (auto p : Pixels(hwnd).pixels())
            n += p != 0;
        return n;
    }
    bool QuitQueued() {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
            if (m.message == WM_QUIT) return true;
        return false;
    }
    platform::HeadlessBackend* backend = nullptr;
};

TEST_F(SaverWindowTest, CornerTestRefusesOnlyTheBottomRightSquare) {
    struct Case {
        INT16 x, y;
        bool starts;
    } cases[] = {
        {kW - 30, kH - 30, false},
        {kW - 1, kH - 1, false},
        {kW - 31, kH - 1, true},
        {kW - 1, kH - 31, true},
        {0, 0, true},
        {kW - 1, 0, true},
        {0, kH - 1, true},
        {kW / 2, kH / 2, true},
    };
    for (const Case& c : cases) {
        Fresh(1000);
        SetCursorPos(c.x, c.y);
        HWND hwnd = Start();
        EXPECT_EQ(hwnd != 0, c.starts) << c.x << "," << c.y;
        EXPECT_EQ(hwnd != 0 && Saver(hwnd).SaverCanvas.timerMarker != 0, c.starts)
            << c.x << "," << c.y;
        if (hwnd) DestroyWindow(hwnd);
        Drain();
    }
}

TEST_F(SaverWindowTest, ScreensSmallerThanTheCornerStartWhileNoPointerIsOnThem) {
    // On a screen of 30 x 30 or less every point is in the corner square; a
    // headless screen has no pointer until something puts one there.
    const int sizes[][2] = {{16, 16}, {30, 30}, {17, 29}, {30, 16}};
    for (const auto& size : sizes) {
        backend = &platform::UseHeadless(size[0], size[1], 1000);
        HWND hwnd = Start();
        EXPECT_NE(hwnd, 0) << size[0] << "x" << size[1];
        if (hwnd) DestroyWindow(hwnd);
        Drain();
        // A pointer put on such a screen is in the corner, and refuses it.
        backend = &platform::UseHeadless(size[0], size[1], 1000);
        SetCursorPos(0, 0);
        EXPECT_EQ(Start(), 0) << size[0] << "x" << size[1];
        Drain();
    }
}

TEST_F(SaverWindowTest, FirstEraseSetsUpTheDrawing) {
    const int before = platform::LiveGdiObjects();
    SetCursorPos(10, 10);
    HWND hwnd = Start();
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(Saver().SaverCanvas.window, hwnd);
    EXPECT_NE(platform::FindDeviceContext(Saver().SaverCanvas.dc), nullptr);
    EXPECT_EQ(Saver().SaverCanvas.screenWidth, kW);
    EXPECT_EQ(Saver().SaverCanvas.screenHeight, kH);
    EXPECT_NE(Saver().SaverCanvas.palette, nullptr);
    EXPECT_NE(Saver().SaverCanvas.timerMarker, 0);
    EXPECT_STREQ(run_->strings.iniFile, "control.ini");
    // The settings come from the file, and the scene from them.
    EXPECT_EQ(Saver().CurveScene.beziers, 3);
    EXPECT_EQ(Saver().CurveScene.symmetry, 4);
    EXPECT_EQ(Saver().CurveScene.trailFrames, 6);
    EXPECT_EQ(Saver().CurveScene.penWidth, 3);
    EXPECT_EQ(Coloured(hwnd), 0) << "black until the first tick";
    EXPECT_EQ(platform::LiveGdiObjects(), before + 1) << "the palette, and no pen";
}

TEST_F(SaverWindowTest, OutOfRangeSettingsAreBroughtIntoRange) {
    WriteSettings("Beziers=60000\r\nSymetry=0\r\nTailLength=5000\r\nPenWidth=65535\r\n");
    SetCursorPos(10, 10);
    HWND hwnd = Start();
    ASSERT_NE(hwnd, 0);
    EXPECT_GE(Saver().CurveScene.beziers, 1);
    EXPECT_LE(Saver().CurveScene.beziers, 20);
    EXPECT_GE(Saver().CurveScene.symmetry, 1);
    EXPECT_LE(Saver().CurveScene.pointCount, kScenePoints);
    EXPECT_LE(Saver().CurveScene.penWidth, 200);
    EXPECT_GE(Saver().CurveScene.penWidth, 0);
    SendMessage(hwnd, WM_TIMER, 0, 0);
    EXPECT_EQ(Saver().CurveScene.colourIndex, 1);
}

TEST_F(SaverWindowTest, SeedIsTheLowSixteenBitsOfTheTickCount) {
    auto startAt = [&](DWORD tick) {
        Fresh(tick);
        SetCursorPos(10, 10);
        EXPECT_NE(Start(), 0);
        std::vector<INT16> coords;
        for (int i = 0; i < Saver().CurveScene.pointCount; ++i) {
            coords.push_back(Saver().CurveScene.points[i].x);
            coords.push_back(Saver().CurveScene.points[i].y);
        }
        DestroyWindow(run_->saverWindow);
        Drain();
        return coords;
    };
    auto a = startAt(5);
    auto b = startAt(0x10000u + 5);
    auto c = startAt(6);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(SaverWindowTest, LaterErasesChangeNothing) {
    SetCursorPos(10, 10);
    HWND hwnd = Start();
    ASSERT_NE(hwnd, 0);
    SendMessage(hwnd, WM_TIMER, 0, 0);
    const auto pixels = Pixels(hwnd).pixels();
    ASSERT_GT(Coloured(hwnd), 0);
    const SaverCanvasRecord canvas = Saver().SaverCanvas;
    const std::uint32_t seed = RandomSeed();
    const int objects = platform::LiveGdiObjects();
    const DWORD deadline = Saver().CurveScene.sceneDeadline;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SendMessage(hwnd, WM_ERASEBKGND, Saver().SaverCanvas.dc, 0), 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    Drain();
    EXPECT_EQ(Pixels(hwnd).pixels(), pixels) << "no black fill";
    EXPECT_EQ(Saver().SaverCanvas.dc, canvas.dc);
    EXPECT_EQ(Saver().SaverCanvas.palette, canvas.palette);
    EXPECT_EQ(Saver().SaverCanvas.timerMarker, canvas.timerMarker);
    EXPECT_EQ(RandomSeed(), seed) << "no new seed, palette or scene";
    EXPECT_EQ(Saver().CurveScene.sceneDeadline, deadline);
    EXPECT_EQ(platform::LiveGdiObjects(), objects);
}

TEST_F(SaverWindowTest, TimerMessagesOfAnyIdentifierRunOneTick) {
    SetCursorPos(10, 10);
    HWND hwnd = Start();
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(SendMessage(hwnd, WM_TIMER, 0, 0), 0);
    EXPECT_EQ(Saver().CurveScene.colourIndex, 1);
    EXPECT_EQ(SendMessage(hwnd, WM_TIMER, 4711, 0), 0);
    EXPECT_EQ(Saver().CurveScene.colourIndex, 2);
    // The real timer delivers ticks through the message loop.
    MSG m;
    for (int i = 0; i < 10 && GetMessage(&m, 0, 0, 0); ++i)
        DispatchMessage(&m);
    EXPECT_GE(Saver().CurveScene.colourIndex, 3);
}

TEST_F(SaverWindowTest, DestroyTearsTheDrawingDown) {
    const int objects = platform::LiveGdiObjects();
    const int timers = platform::LiveTimers();
    SetCursorPos(10, 10);
    HWND hwnd = Start();
    ASSERT_NE(hwnd, 0);
    for (int i = 0; i < 20; ++i)
        SendMessage(hwnd, WM_TIMER, 0, 0);
    ASSERT_GT(Coloured(hwnd), 0);
    const HDC dc = Saver().SaverCanvas.dc;
    EXPECT_EQ(platform::LiveTimers(), timers + 1);
    DestroyWindow(hwnd);
    EXPECT_EQ(platform::FindDeviceContext(dc), nullptr) << "the context is released";
    EXPECT_EQ(platform::LiveGdiObjects(), objects) << "the palette is gone";
    EXPECT_EQ(platform::LiveTimers(), timers) << "the timer is killed";
    EXPECT_EQ(SaverStateOf(hwnd), nullptr) << "the state went with the window";
    EXPECT_TRUE(QuitQueued()) << "the default procedure still ran";
}

// Two saver windows in one process (the saver on two monitors) each draw
// with their own state: their sizes, scenes and ticks are their own. The
// display has room for one animated palette, so they share the first one's,
// and the end of either leaves the other drawing with it.
TEST_F(SaverWindowTest, TwoSaverWindowsShareOnlyThePalette) {
    SetCursorPos(10, 10);
    HWND first = Start(); // registers the class; its full screen would cover the others
    ASSERT_NE(first, 0);
    DestroyWindow(first);
    Drain();
    const int objects = platform::LiveGdiObjects();
    auto open = [](INT16 x, INT16 y, INT16 w, INT16 h) {
        return CreateWindowEx(0, "WindowsScreenSaverClass", "", WS_POPUP | WS_VISIBLE, x, y, w, h,
                              0, 0, kInstance, nullptr);
    };
    HWND left = open(0, 0, 200, 150);
    HWND right = open(200, 150, 100, 60);
    ASSERT_NE(left, 0);
    ASSERT_NE(right, 0);
    Drain();
    SaverState& a = Saver(left);
    SaverState& b = Saver(right);
    ASSERT_NE(&a, &b);
    EXPECT_EQ(a.SaverCanvas.window, left);
    EXPECT_EQ(b.SaverCanvas.window, right);
    EXPECT_NE(a.SaverCanvas.dc, b.SaverCanvas.dc);
    EXPECT_EQ(a.SaverCanvas.screenWidth, 200);
    EXPECT_EQ(b.SaverCanvas.screenWidth, 100);
    EXPECT_EQ(b.SaverCanvas.screenHeight, 60);
    EXPECT_EQ(a.CurveScene.xLimit, 200 + a.CurveScene.penWidth + 40);
    EXPECT_EQ(b.CurveScene.xLimit, 100 + b.CurveScene.penWidth + 40);
    EXPECT_EQ(a.SaverCanvas.palette, b.SaverCanvas.palette);
    EXPECT_TRUE(b.paletteShared);
    EXPECT_EQ(platform::LiveGdiObjects(), objects + 1) << "one palette";

    for (int i = 0; i < 20; ++i)
        SendMessage(left, WM_TIMER, 0, 0);
    EXPECT_GT(Coloured(left), 0);
    // The right one's ticks move its own points and leave the left's pixels
    // alone.
    const std::vector<std::uint8_t> leftPixels = Pixels(left).pixels();
    const POINT rightStart = b.CurveScene.points[0];
    for (int i = 0; i < 7; ++i)
        SendMessage(right, WM_TIMER, 0, 0);
    EXPECT_EQ(a.CurveScene.colourIndex, 20);
    EXPECT_EQ(b.CurveScene.colourIndex, 7);
    EXPECT_TRUE(b.CurveScene.points[0].x != rightStart.x ||
                b.CurveScene.points[0].y != rightStart.y);
    EXPECT_EQ(Pixels(left).pixels(), leftPixels);
    for (int i = 0; i < b.CurveScene.pointCount; ++i) {
        EXPECT_LT(b.CurveScene.points[i].x, b.CurveScene.xLimit) << i;
        EXPECT_LT(b.CurveScene.points[i].y, b.CurveScene.yLimit) << i;
    }

    // The holder goes: the other takes the palette over and animates it.
    PaletteState* shared = a.SaverCanvas.palette;
    DestroyWindow(left);
    EXPECT_EQ(platform::LiveGdiObjects(), objects + 1) << "the palette stays";
    EXPECT_FALSE(b.paletteShared);
    EXPECT_EQ(b.SaverCanvas.palette, shared);
    EXPECT_EQ(shared->engine, &b.PaletteEngine);
    EXPECT_EQ(shared->hdc, b.SaverCanvas.dc);
    EXPECT_NE(platform::FindGdiObject(b.PaletteEngine.paletteHandle), nullptr);
    const DWORD nextTick = shared->nextTickTime;
    backend->advance(200);
    SendMessage(right, WM_TIMER, 0, 0);
    EXPECT_EQ(b.CurveScene.colourIndex, 8);
    EXPECT_NE(shared->nextTickTime, nextTick) << "the palette still animates";
    DestroyWindow(right);
    EXPECT_EQ(platform::LiveGdiObjects(), objects);
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

TEST_F(SaverWindowTest, DestroyBeforeAnyEraseTearsNothingDown) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "NotYetErased";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwnd =
        CreateWindowEx(0, "NotYetErased", "", WS_POPUP, 0, 0, kW, kH, 0, 0, kInstance, nullptr);
    ASSERT_NE(hwnd, 0);
    const int objects = platform::LiveGdiObjects();
    EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_CREATE, 0, 0), 0);
    SaverState& S = Saver(hwnd);
    SCREENSAVERPROC(hwnd, WM_DESTROY, 0, 0);
    EXPECT_EQ(S.SaverCanvas.dc, 0);
    EXPECT_EQ(S.SaverCanvas.window, 0);
    EXPECT_EQ(platform::LiveGdiObjects(), objects);
    EXPECT_TRUE(QuitQueued()) << "the message reached the default procedure";
    // A timer message before the set-up draws nothing.
    EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_TIMER, 0, 0), 0);
    EXPECT_EQ(S.CurveScene.colourIndex, 0);
    DestroyWindow(hwnd);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the program has taken from the heap and not given back.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Thousands of ticks at the lightest and the default settings, and enough at
// the heaviest to fill its trails several times over (64,000 lines a tick):
// the GDI objects stay those of the start (the saver's own DC) and the heap
// does not grow once the trails are full.
TEST_F(SaverWindowTest, ThousandsOfTicksLeakNothing) {
    struct Case {
        const char* label;
        const char* settings;
        int warmUpTicks, ticks;
    } cases[] = {
        {"light", "Beziers=2\r\nSymetry=2\r\nTailLength=1\r\nPenWidth=2\r\nTweak=1\r\n", 200, 3000},
        {"default", "", 200, 3000},
        {"heaviest",
         "Beziers=20\r\nSymetry=32\r\nTailLength=100\r\nPenWidth=200\r\nTweak=1\r\nEffect=4\r\n",
         120, 260},
    };
    // A small screen keeps the heaviest pen's fills quick; it covers it
    // whole all the same.
    constexpr int kSoakW = 96, kSoakH = 72;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteSettings(c.settings);
        Fresh(1000);
        backend = &platform::UseHeadless(kSoakW, kSoakH, 1000);
        const int objects = platform::LiveGdiObjects();
        SetCursorPos(10, 10);
        HWND hwnd = Start();
        ASSERT_NE(hwnd, 0);
        std::size_t heapAfterWarmUp = 0;
        for (int i = 0; i < c.ticks; ++i) {
            if (i == c.warmUpTicks) {
                heapAfterWarmUp = HeapInUse();
                EXPECT_EQ(platform::LiveGdiObjects(), objects + 1);
            }
            backend->advance(55);
            SendMessage(hwnd, WM_TIMER, 0, 0);
        }
        EXPECT_EQ(platform::LiveGdiObjects(), objects + 1);
        EXPECT_EQ(platform::LiveGdiObjects(platform::GdiObject::Kind::Pen), 0);
        // Some slack for the allocator's own bookkeeping, far below what a
        // leak of one block a tick would add.
        EXPECT_LE(HeapInUse(), heapAfterWarmUp + 16 * 1024);
        DestroyWindow(hwnd);
        EXPECT_EQ(platform::LiveGdiObjects(), objects);
    }
}

} // namespace
