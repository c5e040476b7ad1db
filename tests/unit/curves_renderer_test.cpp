// The Bezier renderer: turning, interpolation, flattening, segment counts
// and palette steps per frame, and an eraser frame that removes its frame.
#include "canvas_window_fixture.h"
#include "curves/bezier_renderer.h"
#include "curves/curve_scene.h"
#include "curves/saver_canvas.h"
#include "palette/palette_state.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/gdi/objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kW = 160, kH = 120;

// One offer of a palette step, which the renderer makes once per segment drawn.
struct StepCall {
    PaletteState* state;
    DWORD interval;
    POINT position; // the pen's position when the step was offered
};
std::vector<StepCall> g_steps;
// The step callback receives only the palette state and the interval, so the canvas has to reach
// RecordStep through this global.
HDC g_stepDc = 0; // the canvas whose pen position a step records

// MoveToEx reports the old pen position only while setting a new one. The first call reads it by
// moving to the origin, and the second puts it back, so the renderer continues from where it was.
void RecordStep(PaletteState* state, DWORD interval) {
    POINT p{};
    MoveToEx(g_stepDc, 0, 0, &p);
    MoveToEx(g_stepDc, p.x, p.y, nullptr);
    g_steps.push_back({state, interval, p});
}

class CurvesRenderer : public test_support::CanvasWindowTest {
  protected:
    void SetUp() override {
        platform::UseHeadless(kW, kH, 0);
        // A fatal assertion inside a helper only leaves the helper. The wrapper stops SetUp as
        // well, before it uses a canvas that was not opened.
        ASSERT_NO_FATAL_FAILURE(OpenCanvas("RendererTest", kW, kH));
        PatBlt(saver.SaverCanvas.dc, 0, 0, kW, kH, BLACKNESS);
        g_steps.clear();
        g_stepDc = saver.SaverCanvas.dc;
        saver.SegmentPaletteStep = RecordStep;
    }
    void TearDown() override {
        saver.SegmentPaletteStep = PaletteTick;
        ReleaseDC(hwnd, saver.SaverCanvas.dc);
    }
    // Fills the scene by hand, without StartCurveScene and its random draws. Segments share two
    // points, so B of them take 2B + 4 entries at most: B = 3 gives 10. Symmetry must not be 0,
    // because the angle step divides by it.
    void Scene(INT16 beziers, INT16 symmetry) {
        CurveSceneRecord& s = saver.CurveScene;
        s.beziers = beziers;
        s.pointCount = static_cast<INT16>(2 * beziers + 4);
        s.symmetry = symmetry;
        s.angleStep = 6.2832f / static_cast<float>(symmetry);
        s.centreX = kW / 2;
        s.centreY = kH / 2;
        s.paletteTickInterval = 37;
        for (INT16 i = 0; i < s.pointCount; ++i)
            s.points[i] = POINT{static_cast<INT16>(20 + 7 * i), static_cast<INT16>(15 + 5 * i)};
    }
    void WithPen(INT16 width, COLORREF colour) {
        HPEN pen = CreatePen(PS_SOLID, width, colour);
        ASSERT_NE(pen, 0);
        SelectObject(saver.SaverCanvas.dc, pen);
        RenderCurve(saver, saver.CurveScene.points);
        // A pen must not be deleted while it is selected, so the stock pen takes its place first.
        SelectObject(saver.SaverCanvas.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
};

// The count is the Beziers halved and rounded up, times the symmetry: 3 and 32 give 2 * 32 = 64. A
// symmetry of zero or less draws no copy at all.
TEST_F(CurvesRenderer, SegmentsPerCopyAreHalfTheBeziersRoundedUp) {
    struct Case {
        INT16 beziers, symmetry;
        size_t steps;
    } cases[] = {{1, 1, 1},   {2, 1, 1}, {3, 1, 2},   {1, 2, 2},   {2, 2, 2},
                 {3, 2, 4},   {4, 2, 4}, {1, 32, 32}, {3, 32, 64}, {20, 32, 320},
                 {20, 1, 10}, {5, 0, 0}, {5, -3, 0}};
    for (const Case& c : cases) {
        // Zero would divide by zero in Scene, so 1 stands in while the record is filled; the next
        // line stores the value under test.
        Scene(c.beziers, c.symmetry == 0 ? 1 : c.symmetry);
        saver.CurveScene.symmetry = c.symmetry;
        g_steps.clear();
        WithPen(1, PALETTEINDEX(3));
        EXPECT_EQ(g_steps.size(), c.steps) << "B " << c.beziers << " S " << c.symmetry;
        for (const StepCall& st : g_steps)
            EXPECT_EQ(st.interval, 37u);
    }
}

TEST_F(CurvesRenderer, EachSegmentEndsOnItsFourthControlPoint) {
    // B = 3 with one copy: segments from points 0..3 and 2..5.
    Scene(3, 1);
    WithPen(1, PALETTEINDEX(3));
    ASSERT_EQ(g_steps.size(), 2u);
    // Point i is (20 + 7i, 15 + 5i), so the two segments end at (41, 30) and (55, 40). The step is
    // offered after a segment's lines, when the pen rests on its end.
    EXPECT_EQ(g_steps[0].position.x, saver.CurveScene.points[3].x);
    EXPECT_EQ(g_steps[0].position.y, saver.CurveScene.points[3].y);
    EXPECT_EQ(g_steps[1].position.x, saver.CurveScene.points[5].x);
    EXPECT_EQ(g_steps[1].position.y, saver.CurveScene.points[5].y);

    // Two copies: the second ends on point 3 turned by the angle step.
    Scene(1, 2);
    g_steps.clear();
    WithPen(1, PALETTEINDEX(3));
    ASSERT_EQ(g_steps.size(), 2u);
    // TurnPoint turns about the origin, so the centre (80, 60) is taken off first and added back
    // in the checks: (41, 30) becomes (-39, -30). Using TurnPoint itself for the expected value
    // gives both sides the same truncation.
    POINT p{static_cast<INT16>(saver.CurveScene.points[3].x - kW / 2),
            static_cast<INT16>(saver.CurveScene.points[3].y - kH / 2)};
    TurnPoint(&p, 6.2832f / 2.0f);
    EXPECT_EQ(g_steps[0].position.x, saver.CurveScene.points[3].x);
    EXPECT_EQ(g_steps[1].position.x, p.x + kW / 2);
    EXPECT_EQ(g_steps[1].position.y, p.y + kH / 2);
}

// The results fit x cos a + y sin a and y cos a - x sin a, with y growing downwards. For (1, 1) by
// 0.19635 that is 1.18 and 0.79, which truncate to 1 and 0.
TEST_F(CurvesRenderer, TurnPointFollowsTheScreenConvention) {
    struct Case {
        POINT in;
        float angle;
        POINT out;
    } cases[] = {
        {{37, -12}, 0.0f, {37, -12}}, // turning by 0 changes nothing
        {{-32768, 32767}, 0.0f, {-32768, 32767}},
        {{100, 0}, 1.5707964f, {0, -100}}, // right of the centre goes up; -4e-6 gives 0
        {{0, 100}, 1.5707964f, {100, 0}},
        {{10, 0}, 3.1416f, {-10, 0}},
        {{-7, 3}, 0.5f, {-4, 5}}, // -4.70 and 5.99 truncate toward zero
        {{1, 1}, 0.19635f, {1, 0}},
    };
    for (const Case& c : cases) {
        POINT p = c.in;
        TurnPoint(&p, c.angle);
        EXPECT_EQ(p.x, c.out.x) << c.in.x << "," << c.in.y << " by " << c.angle;
        EXPECT_EQ(p.y, c.out.y) << c.in.x << "," << c.in.y << " by " << c.angle;
    }
}

TEST_F(CurvesRenderer, InterpolationGivesTheCubicPoint) {
    const FloatPair P[4] = {{0, 0}, {24, 48}, {72, 48}, {96, 0}};
    for (INT16 j = 0; j <= 24; ++j) {
        // The step works in place and leaves its result in w[0], so each j starts from a fresh
        // copy of the control points.
        FloatPair w[4] = {P[0], P[1], P[2], P[3]};
        InterpolationStep(w, static_cast<INT16>(24 - j), j, 3);
        // The expected point is the sum of the cubic's four weighted control points. At j = 12
        // both weights are one half, giving (48, 36); the tolerance covers float rounding.
        float t = j / 24.0f, u = 1 - t;
        float x = u * u * u * P[0].x + 3 * u * u * t * P[1].x + 3 * u * t * t * P[2].x +
                  t * t * t * P[3].x;
        float y = u * u * u * P[0].y + 3 * u * u * t * P[1].y + 3 * u * t * t * P[2].y +
                  t * t * t * P[3].y;
        EXPECT_NEAR(w[0].x, x, 1e-3) << "j " << j;
        EXPECT_NEAR(w[0].y, y, 1e-3) << "j " << j;
    }
}

TEST_F(CurvesRenderer, FlattenedLinesLeaveOutTheEndPoint) {
    // A straight cubic along one row: 25 points, lines between them, the
    // last point itself not drawn.
    const POINT pts[4] = {{10, 50}, {30, 50}, {60, 50}, {90, 50}};
    HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(4));
    SelectObject(saver.SaverCanvas.dc, pen);
    EXPECT_EQ(FlattenBezier(saver.SaverCanvas.dc, pts, 4, 3), 1);
    SelectObject(saver.SaverCanvas.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    platform::Surface& s = Pixels();
    // A line leaves out its own last pixel, and the next line draws it as its first. Only the end
    // of the whole curve stays empty, so x runs from 10 to 89, which is 80 pixels.
    for (int x = 0; x < kW; ++x)
        EXPECT_EQ(s.row(50)[x] != 0, x >= 10 && x < 90) << "x " << x;
    EXPECT_EQ(Coloured(), 80);
    // Degrees it cannot use draw nothing.
    EXPECT_EQ(FlattenBezier(saver.SaverCanvas.dc, pts, 4, 0), 0);
    EXPECT_EQ(FlattenBezier(saver.SaverCanvas.dc, pts, 4, 17), 0);
}

// The trail is erased by drawing old points again in black. That works only if both passes cover
// exactly the same pixels, for thin and wide pens and for points outside the canvas.
TEST_F(CurvesRenderer, BlackOverTheSamePointsLeavesNothingColoured) {
    for (INT16 width : {0, 1, 2, 12, 37}) {
        PatBlt(saver.SaverCanvas.dc, 0, 0, kW, kH, BLACKNESS);
        Scene(5, 7);
        // Points well off the screen as well.
        saver.CurveScene.points[2] = POINT{-60, 200};
        saver.CurveScene.points[6] = POINT{250, -80};
        WithPen(width, PALETTEINDEX(5));
        // Without this check a pass that drew nothing would also satisfy the next one.
        ASSERT_GT(Coloured(), 0) << "width " << width;
        WithPen(width, RGB(0, 0, 0));
        EXPECT_EQ(Coloured(), 0) << "width " << width;
    }
}

} // namespace
