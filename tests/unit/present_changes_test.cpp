// Presenting only what changed: the drawing calls mark every pixel they
// write in the surface's damage and little else; a window shown frame after
// frame by its changes alone looks exactly like the whole frames converted
// (drawing, palette animation, a scene's restart, an overlay that comes and
// goes), and the rectangles handed on cover every pixel that changed.
#include "curves/saver_state.h"
#include "curves/saver_window.h"
#include "frame/frame_run.h"
#include "frame/frame_strings.h"
#include "headless_saver.h"
#include "platform/backend/expand_indexed.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/core_internal.h"
#include "platform/core/window.h"
#include "platform/pixels/hardware_palette.h"
#include "platform/platform.h"
#include "program/entry.h"
#include "resources/resource_table.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::FrameChanges;

// The whole frame of a surface through the current hardware colours.
std::vector<std::uint32_t> WholeFrame(const platform::Surface& s) {
    platform::Pixel32 table[256];
    const std::uint32_t* colours = platform::HardwareColours();
    for (int i = 0; i < 256; ++i)
        table[i].bits = colours[i];
    std::vector<std::uint32_t> out(static_cast<std::size_t>(s.width) * s.height);
    platform::ExpandIndexed(s.pixels().data(), s.width, s.width, s.height, table, out.data(),
                            s.width * 4);
    return out;
}

bool InsideAny(const std::vector<FrameChanges::Rect>& rects, int x, int y) {
    return std::any_of(rects.begin(), rects.end(), [&](const FrameChanges::Rect& r) {
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    });
}

// The pixels of a width x height frame that the rectangles cover.
std::vector<bool> Covered(const std::vector<FrameChanges::Rect>& rects, int width, int height) {
    std::vector<bool> in(static_cast<std::size_t>(width) * height, false);
    for (const FrameChanges::Rect& r : rects)
        for (int y = std::max(0, r.y); y < std::min(height, r.y + r.height); ++y)
            for (int x = std::max(0, r.x); x < std::min(width, r.x + r.width); ++x)
                in[static_cast<std::size_t>(y) * width + x] = true;
    return in;
}

// Checks one present of a window against the whole frame and the frame shown
// before it; answers the pixels inside its rectangles (all when whole).
std::uint64_t CheckPresent(const platform::HeadlessBackend::WindowState& shown,
                           const platform::Surface& s, const std::vector<std::uint32_t>& before,
                           const std::string& when) {
    const std::vector<std::uint32_t> whole = WholeFrame(s);
    EXPECT_TRUE(shown.frame == whole) << when << ": the frame shown differs from the whole frame";
    if (!shown.partial) return whole.size();
    std::uint64_t area = 0;
    for (const FrameChanges::Rect& r : shown.rects) {
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 &&
                    r.x + r.width <= s.width && r.y + r.height <= s.height)
            << when << ": a rectangle reaches outside the frame";
        area += static_cast<std::uint64_t>(r.width) * r.height;
    }
    if (before.size() == whole.size()) {
        const std::vector<bool> covered = Covered(shown.rects, s.width, s.height);
        int uncovered = 0;
        for (std::size_t i = 0; i < whole.size(); ++i)
            uncovered += before[i] != whole[i] && !covered[i];
        EXPECT_EQ(uncovered, 0) << when << ": changed pixels outside every rectangle";
    }
    return area;
}

struct SaverCase {
    const char* name;
    const char* settings;
    int partialAtLeast; // of the 160 frames, shown by their changes
};

// Lists the case by its name, not its bytes.
void PrintTo(const SaverCase& c, std::ostream* os) {
    *os << c.name;
}

class SaverShownByChanges : public ::testing::TestWithParam<SaverCase>,
                            protected test_support::TempWindir {
  protected:
    SaverShownByChanges() : TempWindir("dud-present-changes") {}
};

// A width that is no multiple of the blocks, so the last block is narrow.
constexpr int kW = 1000, kH = 600;

TEST_P(SaverShownByChanges, LooksLikeTheWholeFramesThroughTicksAndARestart) {
    writeIni(std::string("[ScreenSaver.Bez]\r\n") + GetParam().settings);
    platform::HeadlessBackend& backend = platform::UseHeadless(kW, kH, 1000);
    FrameRun run{1};
    test_support::HeadlessSaver started;
    ASSERT_NO_FATAL_FAILURE(test_support::StartHeadlessSaver(run, 10, 10, &started));
    const HWND hwnd = started.hwnd;
    platform::Window* w = started.window;
    platform::PresentChangedWindows();
    const auto* shown = backend.window(w->backendWindow);
    ASSERT_NE(shown, nullptr);
    SaverState* saver = started.state;
    int partial = 0;
    std::uint64_t copied = 0, all = 0;
    std::vector<std::uint32_t> before = shown->frame;
    for (int tick = 0; tick < 160; ++tick) {
        // Half way the scene ends: the screen goes black and starts anew.
        if (tick == 80) saver->CurveScene.sceneDeadline = backend.ticks() - 1;
        backend.advance(55);
        SendMessage(hwnd, WM_TIMER, saver->SaverCanvas.timerMarker, 0);
        platform::PresentChangedWindows();
        copied += CheckPresent(*shown, *w->surface, before, "tick " + std::to_string(tick));
        all += static_cast<std::uint64_t>(kW) * kH;
        partial += shown->partial;
        before = shown->frame;
        if (HasFailure()) break;
    }
    EXPECT_GE(partial, GetParam().partialAtLeast) << "frames are shown by their changes";
    EXPECT_LT(copied, all) << "the changes are less than the whole frames";
    DestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SaverShownByChanges,
    ::testing::Values(
        SaverCase{"Defaults", "", 10},
        SaverCase{"ThinPenShortTrail",
                  "Beziers=3\r\nSymetry=3\r\nTailLength=4\r\nPenWidth=1\r\nEffect=1\r\n", 100},
        SaverCase{"WidePen", "Beziers=2\r\nSymetry=2\r\nTailLength=6\r\nPenWidth=90\r\n", 5}),
    [](const ::testing::TestParamInfo<SaverCase>& p) { return std::string(p.param.name); });

class DamageTest : public ::testing::Test {
  protected:
    static LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        return DefWindowProc(h, msg, wp, lp);
    }
    void SetUp() override {
        backend_ = &platform::UseHeadless(640, 480, 1000);
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = 1;
        wc.lpszClassName = "DamageCanvas";
        ASSERT_NE(RegisterClass(&wc), 0);
        hwnd_ = CreateWindowEx(0, "DamageCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 400, 0, 0,
                               1, nullptr);
        ASSERT_NE(hwnd_, 0);
        dc_ = GetDC(hwnd_);
        PatBlt(dc_, 0, 0, 640, 400, BLACKNESS);
        platform::PresentChangedWindows();
    }
    void TearDown() override {
        ReleaseDC(hwnd_, dc_);
        DestroyWindow(hwnd_);
    }
    platform::Surface& Surface() { return *platform::FindWindowRecord(hwnd_)->surface; }

    platform::HeadlessBackend* backend_ = nullptr;
    HWND hwnd_ = 0;
    HDC dc_ = 0;
};

struct DrawCase {
    const char* name;
    std::function<void(HDC)> draw;
    RECT reach;         // no pixel outside it is written (client pixels)
    bool writes = true; // false for drawing wholly outside the window
};

// Every pixel a call writes lies in a marked block, and no block is marked
// that lies wholly outside what the call could reach.
TEST_F(DamageTest, DrawingMarksTheBlocksItWritesAndNoOthers) {
    auto line = [](int width, int style, int x0, int y0, int x1, int y1) {
        return [=](HDC dc) {
            HPEN pen = CreatePen(style, width, RGB(255, 255, 255));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, static_cast<INT16>(x0), static_cast<INT16>(y0), nullptr);
            LineTo(dc, static_cast<INT16>(x1), static_cast<INT16>(y1));
            SelectObject(dc, old);
            DeleteObject(pen);
        };
    };
    const DrawCase cases[] = {
        {"fill", [](HDC dc) { PatBlt(dc, 70, 20, 90, 10, WHITENESS); }, {70, 20, 160, 30}},
        {"pixel", [](HDC dc) { SetPixel(dc, 200, 100, RGB(255, 255, 255)); }, {200, 100, 201, 101}},
        {"thin shallow", line(1, PS_SOLID, 3, 5, 290, 40), {3, 5, 291, 41}},
        {"thin steep up", line(1, PS_SOLID, 150, 125, 170, 2), {150, 2, 171, 126}},
        {"dotted", line(1, PS_DOT, 280, 10, 10, 120), {10, 10, 281, 121}},
        {"thin clipped", line(1, PS_SOLID, -50, -30, 400, 90), {0, 0, 401, 91}},
        {"thin steep clipped", line(1, PS_SOLID, -40, 300, 60, 10), {0, 10, 61, 301}},
        {"dotted steep", line(1, PS_DOT, 330, 20, 300, 390), {300, 20, 331, 391}},
        // The other octants, each across several blocks.
        {"thin shallow up", line(1, PS_SOLID, 20, 380, 600, 150), {20, 150, 601, 381}},
        {"thin shallow left up", line(1, PS_SOLID, 630, 300, 5, 10), {5, 10, 631, 301}},
        {"thin steep down", line(1, PS_SOLID, 10, 5, 290, 395), {10, 5, 291, 396}},
        {"thin steep left up", line(1, PS_SOLID, 500, 399, 330, 0), {330, 0, 501, 400}},
        {"thin upright", line(1, PS_SOLID, 64, 399, 64, 0), {64, 0, 65, 400}},
        {"thin flat left", line(1, PS_SOLID, 639, 7, 0, 7), {0, 7, 640, 8}},
        {"thin off the window", line(1, PS_SOLID, -300, 420, 900, 460), {0, 0, 0, 0}, false},
        {"dotted off the window", line(1, PS_DOT, 700, -5, 660, 390), {0, 0, 0, 0}, false},
        {"narrow pen", line(12, PS_SOLID, 20, 110, 250, 60), {14, 54, 257, 117}},
        {"wide pen", line(70, PS_SOLID, 100, 60, 140, 70), {65, 25, 176, 106}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Surface& s = Surface();
        const std::vector<std::uint8_t> before = s.pixels();
        s.clearDamage();
        c.draw(dc_);
        const std::vector<std::uint8_t>& after = s.pixels();
        const std::vector<std::uint64_t>& damage = s.damage();
        const int shift = s.columnShift();
        int written = 0;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * s.width + x;
                if (after[i] == before[i]) continue;
                ++written;
                EXPECT_TRUE((damage[y] >> (x >> shift)) & 1)
                    << "pixel " << x << "," << y << " written but not marked";
            }
            for (int b = 0; b < 64; ++b) {
                if (!((damage[y] >> b) & 1)) continue;
                const int x0 = b << shift, x1 = (b + 1) << shift;
                EXPECT_TRUE(y >= c.reach.top && y < c.reach.bottom && x1 > c.reach.left &&
                            x0 < c.reach.right)
                    << "block " << b << " of row " << y << " marked, out of reach";
            }
        }
        if (c.writes)
            EXPECT_GT(written, 0);
        else
            EXPECT_EQ(written, 0);
        // Back to black for the next case, marked as a whole.
        PatBlt(dc_, 0, 0, 640, 400, BLACKNESS);
        platform::PresentChangedWindows();
    }
}

// A palette step redraws nothing: what must be converted again is what holds
// the indices that moved, and only that goes to the screen. (Blocks that
// hold several indices are converted again at any step.)
TEST_F(DamageTest, APaletteStepShowsAgainOnlyWhatHoldsTheMovedEntries) {
    LOGPALETTE* log =
        static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)));
    log->palVersion = 0x300;
    log->palNumEntries = 2;
    log->palPalEntry[0] = PALETTEENTRY{200, 10, 10, PC_RESERVED};
    log->palPalEntry[1] = PALETTEENTRY{10, 200, 10, PC_RESERVED};
    HPALETTE palette = CreatePalette(log);
    HPALETTE old = SelectPalette(dc_, palette, FALSE);
    RealizePalette(dc_);
    auto fill = [&](int entry, int x, int y) {
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(entry));
        HGDIOBJ was = SelectObject(dc_, brush);
        PatBlt(dc_, static_cast<INT16>(x), static_cast<INT16>(y), 64, 32, PATCOPY);
        SelectObject(dc_, was);
        DeleteObject(brush);
    };
    // Whole blocks of one entry each: entry 0 at the top left, entry 1 lower.
    fill(0, 0, 0);
    fill(1, 256, 96);
    platform::PresentChangedWindows();
    const platform::Window* w = platform::FindWindowRecord(hwnd_);
    const auto* shown = backend_->window(w->backendWindow);
    ASSERT_NE(shown, nullptr);
    const std::vector<std::uint32_t> before = shown->frame;

    PALETTEENTRY moved{0, 0, 255, PC_RESERVED};
    AnimatePalette(palette, 1, 1, &moved);
    platform::PresentChangedWindows();
    ASSERT_TRUE(shown->partial);
    CheckPresent(*shown, Surface(), before, "after the step");
    EXPECT_EQ(shown->frame[105 * 640 + 260], 0x0000FFu);
    for (const FrameChanges::Rect& r : shown->rects)
        EXPECT_FALSE(r.y < 32) << "the unmoved entry's blocks are copied again";
    EXPECT_TRUE(InsideAny(shown->rects, 260, 110));

    SelectPalette(dc_, old, FALSE);
    DeleteObject(palette);
    std::free(log);
}

// A window owned by the screen-covering one is composed into its frame; once
// it is gone, nothing of it may stay on the screen.
TEST(PresentChanges, AnOverlayLeavesNothingBehindWhenItCloses) {
    platform::HeadlessBackend& backend = platform::UseHeadless(320, 200, 1000);
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        return DefWindowProc(h, msg, wp, lp);
    };
    wc.hInstance = 1;
    wc.lpszClassName = "OverlayHost";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND host = CreateWindowEx(WS_EX_TOPMOST, "OverlayHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 320,
                               200, 0, 0, 1, nullptr);
    ASSERT_NE(host, 0);
    HDC dc = GetDC(host);
    PatBlt(dc, 0, 0, 320, 200, BLACKNESS);
    platform::PresentChangedWindows();
    HWND overlay = CreateWindowEx(0, "OverlayHost", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 60,
                                  host, 0, 1, nullptr);
    ASSERT_NE(overlay, 0);
    ASSERT_EQ(platform::FindWindowRecord(overlay)->displayHost, host);
    HDC odc = GetDC(overlay);
    PatBlt(odc, 0, 0, 100, 60, WHITENESS);
    ReleaseDC(overlay, odc);
    platform::PresentChangedWindows();
    const platform::Window* w = platform::FindWindowRecord(host);
    const auto* shown = backend.window(w->backendWindow);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->frame[60 * 320 + 60], 0xFFFFFFu) << "the overlay is shown";

    DestroyWindow(overlay);
    SetPixel(dc, 5, 5, RGB(255, 255, 255)); // and the host draws a little
    platform::PresentChangedWindows();
    CheckPresent(*shown, *w->surface, {}, "after the overlay closed");
    EXPECT_EQ(shown->frame[60 * 320 + 60], 0u);
    ReleaseDC(host, dc);
    DestroyWindow(host);
}

} // namespace
