// GDI objects and device contexts: stock objects, selection, deletion and
// stale handles; contexts of windows, children and the screen; fills,
// pixels and the order of batched lines against other drawing.
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/gdi/objects.h"
#include "platform/pixels/hardware_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using platform::GdiObject;
using platform::kBlack;
using platform::kWhite;

// Checks handles, contexts and drawing calls by their return values and by the pixels they leave
// on the top window's surface. The fixture makes a fresh 200 by 150 headless screen, a popup that
// covers it, and a context cleared to black, so a test can count white pixels to learn what was
// drawn. Child windows draw on that same surface, offset by their origin, which is why the helpers
// read it in the top window's coordinates. Selection and deletion are tied together: an object
// must be replaced in its context before it can be deleted.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

class GdiObjects : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so the tests may rely on a valid
    // window and context.
    void SetUp() override {
        platform::UseHeadless(200, 150, 0);
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = 1;
        wc.lpszClassName = "GdiTest";
        ASSERT_NE(RegisterClass(&wc), 0);
        top = CreateWindowEx(0, "GdiTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, 0, 0, 1,
                             nullptr);
        ASSERT_NE(top, 0);
        dc = GetDC(top);
        ASSERT_NE(dc, 0);
        PatBlt(dc, 0, 0, 200, 150, BLACKNESS);
    }
    void TearDown() override { ReleaseDC(top, dc); }
    // Accepts a child too, by climbing to its top-level window, whose surface holds the pixels.
    // Pending lines are flushed first so that row() shows everything drawn so far.
    platform::Surface& Pixels(HWND w) {
        platform::Surface& s = *platform::TopLevelOf(platform::FindWindowRecord(w))->surface;
        s.flushPending();
        return s;
    }
    std::uint8_t At(int x, int y) { return Pixels(top).row(y)[x]; }
    // Black everywhere, even while the window is hidden and draws nothing.
    void Clear() {
        auto pixels = Pixels(top).writablePixels();
        std::fill(pixels.begin(), pixels.end(), kBlack);
    }
    // Counts over the whole surface, so an exact count also proves that nothing spilled outside
    // the expected area.
    int Count(std::uint8_t value) {
        int n = 0;
        for (auto p : Pixels(top).pixels())
            n += p == value;
        return n;
    }
    HWND top = 0;
    HDC dc = 0;
};

TEST_F(GdiObjects, StockObjectsStayAndAreNotCounted) {
    // The count is taken before any stock object is asked for, so one that was counted on first
    // use would show up at the end.
    const int live = platform::LiveGdiObjects();
    for (INT16 i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN,
                    SYSTEM_FONT, DEFAULT_PALETTE}) {
        HGDIOBJ h = GetStockObject(i);
        ASSERT_NE(h, 0) << i;
        EXPECT_EQ(GetStockObject(i), h) << "the same object every time";
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_NE(platform::FindGdiObject(h), nullptr) << "deleting a stock object is harmless";
    }
    EXPECT_EQ(GetStockObject(-1), 0);
    // Index 9 is a gap in the Windows numbering, between NULL_PEN (8) and OEM_FIXED_FONT (10), so
    // it must fail like an index out of range.
    EXPECT_EQ(GetStockObject(9), 0);
    EXPECT_EQ(GetStockObject(99), 0);
    EXPECT_EQ(platform::LiveGdiObjects(), live);
}

TEST_F(GdiObjects, SelectAnswersTheReplacedObjectAndRefusesBadHandles) {
    HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    // Counts are kept by kind, and the stock pen and brush that the context already holds are not
    // among them.
    EXPECT_EQ(platform::LiveGdiObjects(GdiObject::Kind::Pen), 2);
    EXPECT_EQ(platform::LiveGdiObjects(GdiObject::Kind::Brush), 1);
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN))
        << "a new context has the black pen";
    EXPECT_EQ(SelectObject(dc, blue), red);
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    // This and the next refusals must leave the selection as it was: blue is still the pen handed
    // back when the black pen is selected further down.
    EXPECT_EQ(SelectObject(dc, 0), 0);
    EXPECT_EQ(SelectObject(dc, 0x0F00), 0) << "not a GDI handle";
    EXPECT_EQ(SelectObject(dc, top), 0) << "a window handle";
    EXPECT_EQ(SelectObject(0x7FFF, red), 0) << "not a context";
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_PALETTE)), 0) << "palettes use SelectPalette";

    // What a context holds is not deleted under it.
    EXPECT_FALSE(DeleteObject(blue));
    // Red can go because selecting blue replaced it; blue itself has to wait until the black pen
    // takes its place.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), blue);
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(platform::LiveGdiObjects(), 0);

    // Stale handles fail and are not handed out again at once.
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_EQ(SelectObject(dc, red), 0);
    std::set<HPEN> seen{red, blue};
    // Each pen is deleted before the next is made, so a table that reused a freed handle straight
    // away would repeat one and fail the insert.
    for (int i = 0; i < 100; ++i) {
        HPEN p = CreatePen(PS_SOLID, 1, 0);
        EXPECT_TRUE(seen.insert(p).second) << "handle " << p << " given out twice";
        DeleteObject(p);
    }
    EXPECT_EQ(CreatePen(99, 1, 0), 0) << "unknown style";
}

TEST_F(GdiObjects, ContextsForWindowsAndTheScreen) {
    // Zero and the desktop window both stand for the screen, while top is an ordinary window; all
    // three must report the same device.
    for (HWND w : {HWND(0), GetDesktopWindow(), top}) {
        HDC h = GetDC(w);
        ASSERT_NE(h, 0);
        EXPECT_EQ(GetDeviceCaps(h, HORZRES), 200);
        EXPECT_EQ(GetDeviceCaps(h, VERTRES), 150);
        EXPECT_EQ(GetDeviceCaps(h, BITSPIXEL), 8);
        EXPECT_EQ(GetDeviceCaps(h, PLANES), 1);
        EXPECT_TRUE(GetDeviceCaps(h, RASTERCAPS) & RC_PALETTE);
        // Picks a window other than the owner. The refused release must leave the context alive,
        // because the next line still expects to release it.
        EXPECT_EQ(ReleaseDC(w == top ? 0 : top, h), 0) << "released only by its own window";
        EXPECT_EQ(ReleaseDC(w, h), 1);
        EXPECT_EQ(ReleaseDC(w, h), 0) << "released once";
        EXPECT_EQ(GetDeviceCaps(h, HORZRES), 0);
        EXPECT_FALSE(PatBlt(h, 0, 0, 10, 10, WHITENESS));
    }
    // The screen answers but draws nowhere.
    HDC screen = GetDC(0);
    // Success is reported although no pixel changes, unlike the released handles above, which
    // answer FALSE.
    EXPECT_TRUE(PatBlt(screen, 0, 0, 200, 150, WHITENESS));
    EXPECT_EQ(Count(kWhite), 0);
    ReleaseDC(0, screen);
    EXPECT_EQ(GetDC(0x6FFF), 0) << "no such window";
}

TEST_F(GdiObjects, ChildContextDrawsOnlyInsideTheChild) {
    HWND child =
        CreateWindowEx(0, "GdiTest", "", WS_CHILD | WS_VISIBLE, 30, 20, 50, 40, top, 0, 1, nullptr);
    ASSERT_NE(child, 0);
    PatBlt(dc, 0, 0, 200, 150, BLACKNESS);
    HDC cdc = GetDC(child);
    // From -32768 an extent of 32767 ends at -1, short of the child, so this fill touches nothing
    // and must not wrap round into view. The next one runs from -100 to 32667 and covers the
    // child.
    EXPECT_TRUE(PatBlt(cdc, -32768, -32768, 32767, 32767, WHITENESS)) << "far coordinates clip";
    EXPECT_TRUE(PatBlt(cdc, -100, -100, 32767, 32767, WHITENESS));
    EXPECT_EQ(Count(kWhite), 50 * 40);
    EXPECT_EQ(At(30, 20), kWhite);
    // The last pixel inside is 30 + 50 - 1 = 79 across and 20 + 40 - 1 = 59 down; column 80
    // belongs to the parent again.
    EXPECT_EQ(At(79, 59), kWhite);
    EXPECT_EQ(At(80, 59), kBlack);
    EXPECT_EQ(At(29, 20), kBlack);
    // Coordinates are the child's own: (0, 0) is its top-left pixel.
    EXPECT_NE(SetPixel(cdc, 0, 0, RGB(0, 0, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(At(30, 20), kBlack);
    // Column 50 would be column 80 of the parent, a real pixel, so the refusal comes from the
    // child's clip and not from the edge of the surface.
    EXPECT_EQ(SetPixel(cdc, 50, 0, RGB(0, 0, 0)), 0xFFFFFFFFu) << "outside the child";
    EXPECT_EQ(GetPixel(cdc, -1, 0), 0xFFFFFFFFu);
    ReleaseDC(child, cdc);
    // A context whose window has gone draws nothing and can still be released.
    HDC gone = GetDC(child);
    DestroyWindow(child);
    EXPECT_FALSE(PatBlt(gone, 0, 0, 10, 10, BLACKNESS));
    EXPECT_FALSE(LineTo(gone, 5, 5));
    // The release still matches on the handle of the destroyed window, so an owner can give its
    // context back late.
    EXPECT_EQ(ReleaseDC(child, gone), 1);
}

TEST_F(GdiObjects, AContextHeldAcrossChangesDrawsWhereItsWindowIsNow) {
    // One context of a child kept while the child and its parent move, are
    // sized, hidden and shown; after each change a fill and a line drawn
    // through it land exactly in the child's visible area of that moment.
    HWND child =
        CreateWindowEx(0, "GdiTest", "", WS_CHILD | WS_VISIBLE, 30, 20, 50, 40, top, 0, 1, nullptr);
    ASSERT_NE(child, 0);
    HDC cdc = GetDC(child);
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(cdc, white);
    // The steps build on one another, so their order matters: "child shown" expects the area left
    // by "child sized past the parent". That child would end at 230, 180 and is cut to the
    // parent's 200, 150, then to 170, 120 once the parent shrinks.
    struct Step {
        const char* change;
        void (*apply)(HWND top, HWND child);
        // A hidden window has an empty area, written as four zeros, which makes the expected pixel
        // count 0.
        int left, top, right, bottom; // expected white area on the surface, exclusive
    } steps[] = {
        {"as made", [](HWND, HWND) {}, 30, 20, 80, 60},
        {"child moved", [](HWND, HWND c) { MoveWindow(c, 100, 90, 50, 40, FALSE); }, 100, 90, 150,
         130},
        {"child sized past the parent",
         [](HWND, HWND c) { MoveWindow(c, 150, 100, 80, 80, FALSE); }, 150, 100, 200, 150},
        {"child hidden", [](HWND, HWND c) { ShowWindow(c, SW_HIDE); }, 0, 0, 0, 0},
        {"child shown", [](HWND, HWND c) { ShowWindow(c, SW_SHOWNA); }, 150, 100, 200, 150},
        {"parent sized smaller", [](HWND t, HWND) { MoveWindow(t, 0, 0, 170, 120, FALSE); }, 150,
         100, 170, 120},
        {"parent hidden", [](HWND t, HWND) { ShowWindow(t, SW_HIDE); }, 0, 0, 0, 0},
        {"parent shown", [](HWND t, HWND) { ShowWindow(t, SW_SHOWNA); }, 150, 100, 170, 120},
        {"child moved back", [](HWND, HWND c) { MoveWindow(c, 5, 6, 20, 10, FALSE); }, 5, 6, 25,
         16},
    };
    for (const Step& step : steps) {
        step.apply(top, child);
        Clear();
        // The fill spans -1000 to 2000 in the child's coordinates, more than any step can show,
        // and must answer TRUE even while the window is hidden.
        EXPECT_TRUE(PatBlt(cdc, -1000, -1000, 3000, 3000, WHITENESS)) << step.change;
        // Fetched again in each step, after the change, because the parent's size and with it the
        // loop bounds can differ.
        platform::Surface& s = Pixels(top);
        int outside = 0, inside = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const bool in =
                    x >= step.left && x < step.right && y >= step.top && y < step.bottom;
                if (s.row(y)[x] == kWhite) (in ? inside : outside) += 1;
            }
        EXPECT_EQ(outside, 0) << step.change;
        EXPECT_EQ(inside, (step.right - step.left) * (step.bottom - step.top)) << step.change;
        // A one-pixel line across the whole child, in its own coordinates.
        Clear();
        // The line starts one column before the child and ends far beyond it, so neither end falls
        // inside and every visible column of the child's row 0 gets one pixel.
        MoveToEx(cdc, -1, 0, nullptr);
        LineTo(cdc, 300, 0);
        const int row = step.top;
        const int expected = step.right - step.left;
        int onRow = 0;
        if (step.bottom > step.top)
            for (int x = 0; x < s.width; ++x)
                onRow += Pixels(top).row(row)[x] == kWhite;
        // The total and the count on the row must agree; together they show that no pixel of the
        // line landed on another row.
        EXPECT_EQ(Count(kWhite), expected > 0 && step.bottom > step.top ? expected : 0)
            << step.change;
        EXPECT_EQ(onRow, step.bottom > step.top ? expected : 0) << step.change;
    }
    // The context still holds the white pen, so it is released before the pen is deleted.
    ReleaseDC(child, cdc);
    DestroyWindow(child);
    DeleteObject(white);
}

TEST_F(GdiObjects, FillsAndPixels) {
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH old = static_cast<HBRUSH>(SelectObject(dc, brush));
    // Starting at 10 with an extent of -5 covers 5 to 9 on each axis, 25 pixels, and leaves out
    // the start point itself.
    EXPECT_TRUE(PatBlt(dc, 10, 10, -5, -5, PATCOPY)) << "negative extents reach up and left";
    EXPECT_EQ(Count(kWhite), 25);
    EXPECT_EQ(At(5, 5), kWhite);
    EXPECT_EQ(At(10, 10), kBlack);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 5, 5, 0x00550009)) << "an operation it does not know";
    SelectObject(dc, old);
    DeleteObject(brush);

    PatBlt(dc, 0, 0, 200, 150, BLACKNESS);
    RECT r{20, 20, 30, 25};
    // Right and bottom are exclusive, so 20..30 by 20..25 gives 10 * 5 = 50 pixels.
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
    EXPECT_EQ(Count(kWhite), 50);
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
    EXPECT_EQ(FillRect(dc, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);

    // Rectangle: a frame in the pen, the inside in the brush.
    PatBlt(dc, 0, 0, 200, 150, BLACKNESS);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(dc, pen);
    // The context had its white brush back, which would fill the inside white and spoil the count
    // of frame pixels.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Rectangle(dc, 50, 50, 60, 58));
    // The frame is 10 wide and 8 high: two full rows of 10, and two sides of 6 without the
    // corners, 32 in all.
    EXPECT_EQ(Count(kWhite), 2 * 10 + 2 * 6);
    EXPECT_EQ(At(55, 54), kBlack);
    EXPECT_EQ(At(59, 57), kWhite);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);

    EXPECT_EQ(SetPixel(dc, 3, 4, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 200, 0), 0xFFFFFFFFu);

    // Each setter answers the value it replaces, so the first calls reveal the defaults: black
    // text, white background, opaque mode.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), 0u);
    EXPECT_EQ(SetTextColor(dc, 0), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), 0x00FFFFFFu);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode answers 0 and changes nothing, as the next call shows by still getting
    // TRANSPARENT back.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
}

TEST_F(GdiObjects, ColoursResolveToTheSlotsTheyDrawWith) {
    const platform::DeviceContext* d = platform::FindDeviceContext(dc);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(platform::ResolveColour(*d, RGB(0, 0, 0)), kBlack);
    EXPECT_EQ(platform::ResolveColour(*d, RGB(255, 255, 255)), kWhite);
    // The default palette is the twenty static colours.
    EXPECT_EQ(platform::ResolveColour(*d, PALETTEINDEX(5)), 5);
    // The static colours sit at both ends of the 256 slots, ten each, so entry 15 lands on 246 +
    // (15 - 10) = 251, while entry 5 keeps its own number.
    EXPECT_EQ(platform::ResolveColour(*d, PALETTEINDEX(15)), 251);
    EXPECT_EQ(platform::ResolveColour(*d, PALETTEINDEX(20)), kBlack) << "past its end";
}

TEST_F(GdiObjects, BatchedLinesKeepTheirPlaceAmongOtherDrawing) {
    HPEN pen = CreatePen(PS_SOLID, 9, RGB(255, 255, 255));
    SelectObject(dc, pen);
    MoveToEx(dc, 10, 75, nullptr);
    LineTo(dc, 190, 75);
    // A pixel read sees the line, and a fill after it lies over it.
    EXPECT_EQ(GetPixel(dc, 100, 75), RGB(255, 255, 255));
    MoveToEx(dc, 100, 10, nullptr);
    LineTo(dc, 100, 140);
    // The patch covers columns 90 to 109 and rows 70 to 79, where the lines cross. If the waiting
    // vertical line were written after this fill, the crossing would turn white again.
    PatBlt(dc, 90, 70, 20, 10, BLACKNESS);
    EXPECT_EQ(At(100, 75), kBlack);
    EXPECT_EQ(At(100, 20), kWhite);
    EXPECT_EQ(At(50, 75), kWhite);
    // The pen's position moves with every line; MoveToEx answers the old one.
    POINT was{};
    MoveToEx(dc, 1, 2, &was);
    // The position is the end of the last LineTo; the fill and the pixel reads in between have not
    // moved it.
    EXPECT_EQ(was.x, 100);
    EXPECT_EQ(was.y, 140);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

} // namespace
