// The curve scene: the order of its draws, the motion and its bounds, the
// colour walk, the trail and the eraser, the scene's end and restart, pens
// that never pile up, and a pen that cannot be made.
#include "canvas_window_fixture.h"
#include "curves/bezier_renderer.h"
#include "curves/curve_scene.h"
#include "curves/saver_canvas.h"
#include "palette/palette_state.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/gdi/objects.h"
#include "random/next_random.h"
#include "settings/saver_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 200, kH = 150;

// The program's generator, replayed on its own.
struct Replay {
    // Kept in step with the program's generator: each next() must match one draw, in the same
    // order. A result is bits 16 to 30 of the new seed, so it lies in 0 to 32767.
    std::uint32_t seed;
    INT16 next() {
        seed = seed * 214013u + 2531011u;
        return static_cast<INT16>((seed >> 16) & 0x7FFF);
    }
};

class CurvesScene : public test_support::CanvasWindowTest {
  protected:
    void SetUp() override {
        backend = &platform::UseHeadless(kW, kH, 1000);
        saver.SegmentPaletteStep = PaletteTick;
        ASSERT_NO_FATAL_FAILURE(OpenCanvas("SceneTest", kW, kH));
        // The fields go by position. The tests below show the first four as the Beziers, the
        // symmetry, the tail length and the pen width, and the fifth as the palette's duration in
        // seconds.
        saver.SaverSettings = SaverSettingsRecord{2, 3, 1, 4, 15, 4, 0, 1};
        SeedRandom(77);
    }
    // The palette was created on the canvas's device context, so it is destroyed before that
    // context is released. Tests that did not call WithPalette have none.
    void TearDown() override {
        saver.SegmentPaletteStep = PaletteTick;
        if (saver.SaverCanvas.palette) DestroyPaletteState(saver.SaverCanvas.palette);
        saver.SaverCanvas.palette = nullptr;
        ReleaseDC(hwnd, saver.SaverCanvas.dc);
    }
    // Optional, because a palette makes StartCurveScene draw extra random numbers and a test that
    // replays the draws has to account for them.
    void WithPalette() {
        saver.SaverCanvas.palette = CreatePaletteState(&saver.PaletteEngine, saver.SaverCanvas.dc);
        ASSERT_NE(saver.SaverCanvas.palette, nullptr);
    }
    // Copies as many points as the current scene has, so the scene must have been started first.
    // The copy stays valid when later ticks move the originals.
    std::vector<POINT> Points(const POINT* p) {
        return std::vector<POINT>(p, p + saver.CurveScene.pointCount);
    }
    static bool Same(const std::vector<POINT>& a, const std::vector<POINT>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](POINT u, POINT v) { return u.x == v.x && u.y == v.y; });
    }
    platform::HeadlessBackend* backend = nullptr;
};

TEST_F(CurvesScene, StartDrawsInItsOrder) {
    // Without a palette engine the scene's own draws are all there is: the
    // length, the step, the channel bound, four per point, the interval.
    saver.SaverSettings = SaverSettingsRecord{3, 5, 7, 12, 9, 2, 0, 0};
    SeedRandom(4242);
    StartCurveScene(saver);
    Replay r{4242};
    const CurveSceneRecord& s = saver.CurveScene;
    // With seed 4242 the first draw is 13891; 13891 % 40 + 10 = 21 seconds, so the deadline is
    // tick 22000.
    INT16 seconds = static_cast<INT16>(r.next() % 40 + 10);
    EXPECT_EQ(s.sceneStart, 1000u);
    EXPECT_EQ(s.sceneDeadline, 1000u + static_cast<DWORD>(seconds) * 1000u);
    EXPECT_EQ(s.step, r.next() % 7 + 1); // W = 12: 1..7
    // The value is not checked, but the draw has to be consumed or all later ones would be
    // compared one place off.
    r.next();                            // the channel bound
    EXPECT_EQ(s.beziers, 3);
    EXPECT_EQ(s.pointCount, 10);
    EXPECT_EQ(s.symmetry, 5);
    // Three frames per unit of tail length: 3 * 7 = 21.
    EXPECT_EQ(s.trailFrames, 21);
    EXPECT_EQ(s.penWidth, 12);
    for (int i = 0; i < s.pointCount; ++i) {
        // On the 200 wide canvas this gives 5 to 194, so no point starts closer than 5 pixels to
        // an edge.
        EXPECT_EQ(s.points[i].x, r.next() % (kW - 10) + 5) << i;
        EXPECT_EQ(s.points[i].y, r.next() % (kH - 10) + 5) << i;
        EXPECT_EQ(s.directions[i].x, (r.next() & 1) ? -1 : 1) << i;
        EXPECT_EQ(s.directions[i].y, (r.next() & 1) ? -1 : 1) << i;
        // The eraser starts from the same points and directions, which lets it repeat the curve's
        // path later without a stored history.
        EXPECT_EQ(s.eraserPoints[i].x, s.points[i].x);
        EXPECT_EQ(s.eraserDirections[i].y, s.directions[i].y);
    }
    EXPECT_EQ(s.paletteTickInterval, static_cast<DWORD>(r.next() % 20 + 30));
    // Equal seeds mean equal numbers of draws, so this also catches a draw made after the last
    // value checked.
    EXPECT_EQ(RandomSeed(), r.seed) << "no other draws";
    EXPECT_EQ(s.angleStep, 6.2832f / 5.0f);
    EXPECT_EQ(s.centreX, kW / 2);
    EXPECT_EQ(s.centreY, kH / 2);
    EXPECT_EQ(s.xMinimum, -52);
    EXPECT_EQ(s.xLimit, kW + 52);
    EXPECT_EQ(s.yMinimum, -52);
    EXPECT_EQ(s.yLimit, kH + 52);
    EXPECT_EQ(s.colourIndex, 0);
    EXPECT_EQ(s.colourStep, 1);
    EXPECT_EQ(s.trailCounter, 0);
}

TEST_F(CurvesScene, StartHandsThePaletteItsDrawsBetweenStepAndPoints) {
    // Smooth without Shifted makes the engine's draws countable: one for the
    // mode, then the bound, then the wave, three multipliers and phases and
    // the fade multiplier; the control points only follow after all of them.
    WithPalette();
    saver.SaverSettings = SaverSettingsRecord{3, 5, 7, 12, 9, 2, 0, 0};
    backend->setTick(2500);
    // Read after WithPalette, so the replay starts right where StartCurveScene does, whatever
    // creating the palette did to the seed.
    const std::uint32_t seed = RandomSeed();
    StartCurveScene(saver);
    const PaletteState& p = *saver.SaverCanvas.palette;
    const CurveSceneRecord& s = saver.CurveScene;
    Replay r{seed};
    EXPECT_EQ(s.sceneDeadline, 2500u + static_cast<DWORD>(r.next() % 40 + 10) * 1000u);
    EXPECT_EQ(s.step, r.next() % 7 + 1);
    r.next(); // spikes, which Smooth then turns off
    EXPECT_EQ(p.multiplierBound, r.next() % 13 + 6);
    r.next(); // the wave
    for (int ch = 0; ch < 3; ++ch) {
        // The range depends on the bound drawn just before: a bound of 6 allows multipliers from 2
        // to 7.
        EXPECT_EQ(p.multiplier[ch], r.next() % p.multiplierBound + 2) << ch;
        EXPECT_EQ(p.phase[ch], r.next() % kPaletteEntries) << ch;
        EXPECT_EQ(p.speed[ch], 1) << ch;
    }
    EXPECT_EQ(p.fadeMultiplier, r.next() % 15 + 5);
    for (int i = 0; i < s.pointCount; ++i) {
        EXPECT_EQ(s.points[i].x, r.next() % (kW - 10) + 5) << i;
        EXPECT_EQ(s.points[i].y, r.next() % (kH - 10) + 5) << i;
        EXPECT_EQ(s.directions[i].x, (r.next() & 1) ? -1 : 1) << i;
        EXPECT_EQ(s.directions[i].y, (r.next() & 1) ? -1 : 1) << i;
    }
    EXPECT_EQ(s.paletteTickInterval, static_cast<DWORD>(r.next() % 20 + 30));
    EXPECT_EQ(RandomSeed(), r.seed) << "no other draws";
    EXPECT_EQ(p.durationMs, 9000u);
    // The first palette change is due one duration after the start: 2500 + 9000 = 11500.
    EXPECT_EQ(p.nextPaletteTime, 2500u + 9000u);
    EXPECT_EQ(p.shifted, 0);
    EXPECT_FLOAT_EQ(p.rampBase, 0.6f);
    EXPECT_FLOAT_EQ(p.rampSpread, 0.2f);
    EXPECT_EQ(p.rampMode | p.fadeMode | p.spikes | p.rotate, 0);
}

// A point moves if the next position is at least the minimum and below the limit; otherwise it
// stays and turns round. In the wrap row 32760 + 10 becomes -32766 in 16 bits, which is below -40,
// so the point turns.
TEST_F(CurvesScene, PointsBounceAtTheLimitAndReachTheMinimum) {
    struct Case {
        INT16 x, dx, step, minimum, limit;
        INT16 wantX, wantDx;
    } cases[] = {
        {95, 1, 5, -40, 100, 95, -1},          // next equals the limit: stays, turns
        {94, 1, 5, -40, 100, 99, 1},           // just below it: moves
        {-35, -1, 5, -40, 100, -40, -1},       // next equals the minimum: moves there
        {-36, -1, 5, -40, 100, -36, 1},        // below it: stays, turns
        {32760, 1, 10, -40, 32767, 32760, -1}, // 16-bit wrap lands below the minimum
        {0, -1, 54, -240, 1000, -54, -1},
    };
    for (const Case& c : cases) {
        saver.CurveScene.pointCount = 1;
        saver.CurveScene.step = c.step;
        // Both axes get the same numbers, so each row checks x and y alike.
        saver.CurveScene.xMinimum = saver.CurveScene.yMinimum = c.minimum;
        saver.CurveScene.xLimit = saver.CurveScene.yLimit = c.limit;
        POINT p{c.x, c.x}, d{c.dx, c.dx};
        MovePoints(saver.CurveScene, &p, &d);
        EXPECT_EQ(p.x, c.wantX) << "x from " << c.x;
        EXPECT_EQ(d.x, c.wantDx) << "x from " << c.x;
        EXPECT_EQ(p.y, c.wantX) << "y from " << c.x;
        EXPECT_EQ(d.y, c.wantDx) << "y from " << c.x;
    }
}

TEST_F(CurvesScene, ColourWalksUpAndDownThePalette) {
    WithPalette();
    // Tail length 100 keeps the eraser from starting, so each pixel drawn comes from the curve.
    // The clock stands still, so the scene does not restart during the walk either.
    saver.SaverSettings = SaverSettingsRecord{1, 1, 100, 1, 15, 4, 0, 1};
    StartCurveScene(saver);
    CurveSceneTick(saver);
    EXPECT_EQ(saver.CurveScene.colourIndex, 1);
    // The first frame is drawn in palette entry 1.
    const platform::DeviceContext* dc = platform::FindDeviceContext(saver.SaverCanvas.dc);
    std::uint8_t entry1 = platform::ResolveColour(*dc, PALETTEINDEX(1));
    ASSERT_GT(Coloured(), 0);
    for (auto p : Pixels().pixels())
        EXPECT_TRUE(p == 0 || p == entry1);

    std::vector<INT16> seen{1};
    for (int i = 0; i < 470; ++i) {
        CurveSceneTick(saver);
        seen.push_back(saver.CurveScene.colourIndex);
    }
    for (size_t k = 0; k < seen.size(); ++k) {
        // The index climbs to 234 at k = 233, is back at 233 for k = 234, reaches 0 at k = 467 and
        // rises again from k = 468. Neither end is shown twice in a row.
        int want = k < 234 ? static_cast<int>(k) + 1
                           : (k < 468 ? 467 - static_cast<int>(k) : static_cast<int>(k) - 467);
        ASSERT_EQ(seen[k], want) << "tick " << k + 1;
    }
}

// With tail length 1 the trail is 3 frames. The counter reaches 4 after tick 4, and tick 5 moves
// the eraser for the first time, to where the curve was after tick 1: 5 - 3 - 1 = 1.
TEST_F(CurvesScene, EraserFollowsTheCurveTPlusOneTicksBehind) {
    struct Case {
        INT16 tailLength;
        int firstEraserTick; // 0: never
    } cases[] = {{1, 5}, {99, 299}, {100, 0}};
    for (const Case& c : cases) {
        saver.SaverSettings = SaverSettingsRecord{2, 1, c.tailLength, 2, 15, 4, 0, 1};
        StartCurveScene(saver);
        const auto start = Points(saver.CurveScene.points);
        std::vector<std::vector<POINT>> curve{start}; // curve[k]: after tick k
        // For tail length 100 the run goes to 400, well past tick 302, where the rule for the
        // shorter tails would have started the eraser.
        const int ticks = c.firstEraserTick ? c.firstEraserTick + 4 : 400;
        int firstMove = 0;
        for (int k = 1; k <= ticks; ++k) {
            CurveSceneTick(saver);
            curve.push_back(Points(saver.CurveScene.points));
            if (!firstMove && !Same(Points(saver.CurveScene.eraserPoints), start)) firstMove = k;
            if (c.firstEraserTick && k >= c.firstEraserTick) {
                EXPECT_TRUE(
                    Same(Points(saver.CurveScene.eraserPoints), curve[k - 3 * c.tailLength - 1]))
                    << "TailLength " << c.tailLength << " tick " << k;
            }
        }
        EXPECT_EQ(firstMove, c.firstEraserTick) << "TailLength " << c.tailLength;
        // The counter stops at one more than the trail length, 4 or 298. Where the eraser is off
        // it goes on counting every tick.
        EXPECT_EQ(saver.CurveScene.trailCounter, c.firstEraserTick ? 3 * c.tailLength + 1 : ticks);
    }
}

TEST_F(CurvesScene, ShortTrailKeepsTheLastFourFrames) {
    // TailLength 1: after tick 40 only frames 37 to 40 can show, and a pixel
    // of frame j shows unless a frame erased in ticks j to 40 (frames j - 4
    // to 36) covered it too.
    WithPalette();
    saver.SaverSettings = SaverSettingsRecord{1, 3, 1, 3, 15, 4, 0, 1};
    StartCurveScene(saver);
    std::vector<std::vector<POINT>> curve{Points(saver.CurveScene.points)};
    for (int k = 1; k <= 40; ++k) {
        CurveSceneTick(saver);
        curve.push_back(Points(saver.CurveScene.points));
    }
    // A copy, and taken before mask is used, because mask clears the canvas and draws over it.
    const std::vector<std::uint8_t> shown = Pixels().pixels();
    // Draws frame k alone, from its saved points and with the scene's pen width of 3, to learn
    // which pixels it covers. The colour does not matter, only that it is not black.
    auto mask = [&](int k) {
        PatBlt(saver.SaverCanvas.dc, 0, 0, kW, kH, BLACKNESS);
        HPEN pen = CreatePen(PS_SOLID, 3, PALETTEINDEX(7));
        SelectObject(saver.SaverCanvas.dc, pen);
        RenderCurve(saver, curve[k].data());
        SelectObject(saver.SaverCanvas.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
        return Pixels().pixels();
    };
    // Indexed by tick number, so slot 0 stays unused. Frames 33 to 40 are enough, since the
    // earliest erased frame looked up is 37 - 4 = 33.
    std::vector<std::vector<std::uint8_t>> frames(41);
    for (int k = 33; k <= 40; ++k)
        frames[k] = mask(k);
    int mustShow = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        bool inRecent = false;
        for (int j = 37; j <= 40; ++j) {
            if (!frames[j][i]) continue;
            inRecent = true;
            bool erasedLater = false;
            // Frame e is erased in tick e + 4. A pixel of frame 37 that frame 34 also covered may
            // thus have been blackened in tick 38, and nothing is asked of it.
            for (int e = j - 4; e <= 36; ++e)
                erasedLater = erasedLater || frames[e][i];
            if (!erasedLater) {
                ++mustShow;
                ASSERT_NE(shown[i], 0) << "pixel " << i << " of frame " << j;
            }
        }
        if (!inRecent) {
            ASSERT_EQ(shown[i], 0) << "pixel " << i << " of an older frame";
        }
    }
    // Makes sure the check inside the loop was really applied to a fair number of pixels.
    EXPECT_GT(mustShow, 100);
}

TEST_F(CurvesScene, SceneEndsOnlyWhenTheDeadlineHasPassed) {
    WithPalette();
    StartCurveScene(saver);
    const DWORD deadline = saver.CurveScene.sceneDeadline;
    // The deadline itself still belongs to the scene; the restart needs a tick strictly past it.
    backend->setTick(deadline);
    CurveSceneTick(saver);
    EXPECT_EQ(saver.CurveScene.sceneStart, 1000u) << "equal to the deadline: the scene goes on";
    EXPECT_EQ(saver.CurveScene.trailCounter, 1);
    backend->setTick(deadline + 1);
    CurveSceneTick(saver);
    EXPECT_EQ(saver.CurveScene.sceneStart, deadline + 1) << "one millisecond later it restarts";
    // The tick that restarts the scene draws no frame and does not advance the counter or the
    // colour.
    EXPECT_EQ(saver.CurveScene.trailCounter, 0);
    EXPECT_EQ(saver.CurveScene.colourIndex, 0);
}

TEST_F(CurvesScene, WrappedDeadlineStillLastsTheWholeScene) {
    // The clock wraps 3001 ms after this start, and a scene lasts at least 10 seconds, so the
    // deadline wraps for every possible draw.
    const DWORD start = 0xFFFFFFFFu - 3000u;
    backend->setTick(start);
    StartCurveScene(saver);
    const DWORD deadline = saver.CurveScene.sceneDeadline;
    ASSERT_LT(deadline, start) << "the sum wrapped past zero";
    // The second and third times are 0xFFFFFFFE and 0, one on each side of the wrap. Simply
    // testing now > deadline would end the scene at its very first tick.
    for (DWORD now : {start, start + 2999u, start + 3001u, deadline}) {
        backend->setTick(now);
        CurveSceneTick(saver);
        EXPECT_EQ(saver.CurveScene.sceneStart, start) << "at " << now;
    }
    backend->setTick(deadline + 1);
    CurveSceneTick(saver);
    EXPECT_EQ(saver.CurveScene.sceneStart, deadline + 1);
}

TEST_F(CurvesScene, RestartClearsTheScreenAndMakesANewPalette) {
    WithPalette();
    saver.SaverSettings = SaverSettingsRecord{4, 4, 100, 6, 21, 4, 0, 1};
    StartCurveScene(saver);
    for (int i = 0; i < 5; ++i)
        CurveSceneTick(saver);
    ASSERT_GT(Coloured(), 0);
    PaletteState* pal = saver.SaverCanvas.palette;
    // A value the settings cannot give, so finding 21000 afterwards shows that the restart filled
    // the palette state anew.
    pal->durationMs = 7;
    BYTE before[3][kPaletteEntries];
    std::memcpy(before, pal->current, sizeof before);
    backend->setTick(saver.CurveScene.sceneDeadline + 1);
    CurveSceneTick(saver);
    EXPECT_EQ(Coloured(), 0) << "cleared before the new scene's first frame";
    EXPECT_EQ(pal->durationMs, 21000u);
    EXPECT_NE(std::memcmp(before, pal->current, sizeof before), 0) << "a new palette";
    CurveSceneTick(saver);
    EXPECT_EQ(saver.CurveScene.colourIndex, 1) << "the new scene's first frame is in entry 1";
    EXPECT_GT(Coloured(), 0);
}

int g_maxPens = 0;
// Runs in the middle of a frame, when the frame's pen exists, and so sees what a check between
// ticks cannot. It passes the call on to PaletteTick so that the palette keeps changing as usual.
void CountPens(PaletteState* state, DWORD interval) {
    g_maxPens = std::max(g_maxPens, platform::LiveGdiObjects(platform::GdiObject::Kind::Pen));
    PaletteTick(state, interval);
}

TEST_F(CurvesScene, AtMostOnePenLivesAndNothingLeaks) {
    WithPalette();
    saver.SaverSettings = SaverSettingsRecord{1, 2, 1, 2, 1, 2, 0, 0};
    StartCurveScene(saver);
    // Taken after the scene has started, so the objects that last as long as the palette and
    // canvas are part of it.
    const int baseline = platform::LiveGdiObjects();
    g_maxPens = 0;
    saver.SegmentPaletteStep = CountPens;
    // 2500 ticks of 37 ms make 92.5 seconds. A scene lasts at most 49, so at least one restart
    // falls inside the run.
    for (int i = 0; i < 2500; ++i) {
        backend->advance(37); // scenes end and restart along the way
        CurveSceneTick(saver);
        ASSERT_EQ(platform::LiveGdiObjects(platform::GdiObject::Kind::Pen), 0) << "tick " << i;
    }
    EXPECT_EQ(g_maxPens, 1);
    EXPECT_EQ(platform::LiveGdiObjects(), baseline);
}

int g_steps = 0;
void CountSteps(PaletteState*, DWORD) {
    ++g_steps;
}

TEST_F(CurvesScene, EraserFrameOffersPaletteStepsToo) {
    saver.SaverSettings = SaverSettingsRecord{3, 4, 1, 2, 15, 4, 0, 1}; // 2 segments x 4 copies
    StartCurveScene(saver);
    saver.SegmentPaletteStep = CountSteps;
    for (int k = 1; k <= 6; ++k) {
        g_steps = 0;
        CurveSceneTick(saver);
        // Three Beziers give 2 segments, times 4 copies makes 8 steps. From tick 5 the eraser
        // draws a frame of its own, which doubles that to 16.
        EXPECT_EQ(g_steps, k < 5 ? 8 : 16) << "tick " << k;
    }
}

TEST_F(CurvesScene, APenThatCannotBeMadeSkipsItsFrame) {
    saver.SaverSettings = SaverSettingsRecord{2, 2, 1, 8, 15, 4, 0, 1};
    StartCurveScene(saver);
    std::vector<HBRUSH> filler;
    // Brushes are made until the call fails. Pens take their room from the same store, so none can
    // be made until some brushes are deleted.
    while (HBRUSH b = CreateSolidBrush(RGB(1, 2, 3)))
        filler.push_back(b);
    ASSERT_GT(filler.size(), 100u);
    const auto before = Points(saver.CurveScene.points);
    for (int i = 0; i < 8; ++i)
        CurveSceneTick(saver); // the eraser's turn comes too
    EXPECT_EQ(Coloured(), 0);
    EXPECT_FALSE(Same(Points(saver.CurveScene.points), before)) << "the motion goes on";
    // The counter still reaches its stop at 3 * 1 + 1 = 4, so skipped frames do not put the eraser
    // out of step with the curve.
    EXPECT_EQ(saver.CurveScene.trailCounter, 4);
    for (HBRUSH b : filler)
        DeleteObject(b);
    CurveSceneTick(saver);
    EXPECT_GT(Coloured(), 0) << "drawing resumes once pens can be made";
}

} // namespace
