// The saver's drawing on the headless backend, side by side with the same
// lines stroked by Cairo, with a naive rasteriser of the same pixels (a
// distance test of every pixel of each line's box) and with the write-once
// limit of the frame (a memset of exactly the spans it covers), the overdraw
// of the union fill, and presenting against a plain copy of one 32-bit
// frame.
#include "curves/bezier_renderer.h"
#include "curves/curve_scene.h"
#include "curves/saver_canvas.h"
#include "curves/saver_state.h"
#include "curves/saver_window.h"
#include "frame/frame_run.h"
#include "frame/saver_default_proc.h"
#include "palette/palette_state.h"
#include "platform/backend/expand_indexed.h"
#include "platform/backend/expand_ways.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/core_internal.h"
#include "platform/core/window.h"
#include "platform/gdi/lines.h"
#include "platform/pixels/hardware_palette.h"
#include "program/entry.h"
#include "resources/resource_table.h"
#include "settings/saver_settings.h"
#include "tools/bench/plain_lookup.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Saver writes these four values to control.ini; the other settings there are the same for each
// run.
struct Config {
    int beziers, symmetry, tailLength, penWidth;
};
constexpr Config kDefault{1, 10, 100, 12};
// The tail is 99 and not 100 for a reason: BM_SaverTick starts the eraser when tailLength is below
// 100, so this scene is measured with it and kDefault without.
constexpr Config kHeavy{20, 32, 99, 200};

// A settings directory of the run's own, removed when the run ends.
struct SettingsDirectory {
    // Stays empty when mkdtemp fails. The Saver constructor tests for that and ends the program,
    // and the destructor then has nothing to remove.
    std::string path;
    SettingsDirectory() {
        // mkdtemp replaces the X's in place, so the template must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/dud-bench-XXXXXX";
        if (const char* made = mkdtemp(tmpl)) path = made;
    }
    ~SettingsDirectory() {
        if (path.empty()) return;
        // rmdir takes only an empty directory, so the settings file has to go first. Another file
        // written there would keep the directory from being removed.
        std::remove((path + "/control.ini").c_str());
        rmdir(path.c_str());
    }
};

const std::string& SettingsDir() {
    // Made at the first call and shared by all Savers of the run. A static is destroyed at normal
    // exit and also by std::exit, so the directory goes in both cases.
    static SettingsDirectory dir;
    return dir.path;
}

// A saver window running with the given settings, its drawing set up.
struct Saver {
    FrameRun run{1};
    platform::HeadlessBackend* backend = nullptr;
    HWND hwnd = 0;
    // Not owned: it points into the window's record, so it must not be used once the window is
    // destroyed.
    platform::Surface* surface = nullptr;
    SaverState* state = nullptr; // the saver window's drawing

    // The order matters: the settings file and the backend are in place before CreateSaverWindow,
    // and state and surface are fetched only once the window exists. state is also needed before
    // KeepScene, which writes to it.
    Saver(int width, int height, const Config& c, bool eraserRunning) {
        if (SettingsDir().empty()) {
            std::fprintf(stderr, "dud-bench: cannot make a settings directory in /tmp\n");
            std::exit(1);
        }
        setenv("DUD_WINDIR", SettingsDir().c_str(), 1);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the window is made. Opening it truncates the file, so each Saver replaces the
        // settings of the one before.
        std::ofstream(SettingsDir() + "/control.ini")
            << "[ScreenSaver.Bez]\r\nBeziers=" << c.beziers << "\r\nSymetry=" << c.symmetry
            << "\r\nTailLength=" << c.tailLength << "\r\nPenWidth=" << c.penWidth
            << "\r\nTweak=15\r\nEffect=4\r\nShifted=1\r\n";
        backend = &platform::UseHeadless(width, height, 1000);
        backend->onStall([] {});
        RegisterResources(ProgramResources());
        SetCursorPos(0, 0);
        CreateSaverWindow(1, 0);
        hwnd = run.saverWindow;
        state = SaverStateOf(hwnd);
        Drain();
        surface = platform::FindWindowRecord(hwnd)->surface.get();
        // The eraser runs from the first tick, as it does after 3 x TailLength + 1.
        if (eraserRunning)
            state->CurveScene.trailCounter = static_cast<INT16>(state->CurveScene.trailFrames + 1);
        KeepScene();
    }
    // The window may already be gone, hence the test. Draining afterwards takes out messages left
    // by the destruction, so that the next Saver in this process does not meet them.
    ~Saver() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        Drain();
    }
    // Timer messages are thrown away so that no tick runs outside Tick, and a quit message is
    // dropped because the benchmarks go on after a window closes. The bound of 1000 ends the loop
    // even if handling messages keeps producing new ones.
    static void Drain() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
            if (m.message == WM_TIMER || m.message == WM_QUIT) continue;
            DispatchMessage(&m);
        }
    }
    // No restart inside a measurement: every tick costs the same.
    void KeepScene() {
        // The deadline lies 3,600,000 clock ticks ahead, while one Tick advances the clock by 55.
        // Long loops have to call this again before the deadline comes near.
        state->CurveScene.sceneStart = backend->ticks();
        state->CurveScene.sceneDeadline = state->CurveScene.sceneStart + 3600u * 1000u;
    }
    // One timer message, with the clock moving on as the timer would.
    void Tick() {
        // The clock moves first so that the handler sees the new time. SendMessage returns only
        // after the window procedure has run, and the flush then fills lines still waiting in the
        // batch, so their cost falls into this tick and not a later one.
        backend->advance(55);
        SendMessage(hwnd, WM_TIMER, 0, 0);
        surface->flushPending();
    }
};

void SetSizeLabel(benchmark::State& state) {
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

// How a tick's frame is shown: not at all, through the core (only what
// changed), or whole into the same kept frame.
enum class Show { None, Changes, Whole };

// Measures whole ticks of a running scene, with or without showing the frame. Whether the eraser
// runs follows from the tail length, so the two constants select it without a parameter of their
// own.
void BM_SaverTick(benchmark::State& state, Config c, Show show) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Saver saver(w, h, c, c.tailLength < 100);
    for (int i = 0; i < 30; ++i)
        saver.Tick(); // points spread as in a running scene
    // Shows what the warm-up drew. Otherwise the first measured present would also copy the
    // changes of the 30 earlier ticks and raise copied_share.
    platform::PresentChangedWindows();
    const int id = platform::FindWindowRecord(saver.hwnd)->backendWindow;
    // The statistics are shared by the whole program, so the warm-up's fills must be cleared
    // before counting.
    platform::WideLineStats() = platform::LineStats{};
    double copied = 0;
    for (auto _ : state) {
        saver.Tick();
        if (show == Show::Changes) {
            platform::PresentChangedWindows();
            // Adds the areas of the rectangles just presented. Where rectangles overlap, the
            // shared pixels count once for each.
            for (const auto& r : saver.backend->window(id)->rects)
                copied += static_cast<double>(r.width) * r.height;
        }
        if (show == Show::Whole)
            saver.backend->present(id, saver.surface->pixels().data(), w, h, w,
                                   platform::HardwareColours());
        // At 55 per tick this takes 10,910 ticks, far more than the 1000 of the longest run
        // registered below. It matters when the iteration counts are raised.
        if (saver.backend->ticks() - saver.state->CurveScene.sceneStart > 600000u)
            saver.KeepScene();
    }
    const double n = static_cast<double>(state.iterations());
    // Mean share of the frame copied per tick: 20,736 pixels a tick at 1920x1080, which has
    // 2,073,600, gives 0.01.
    if (show == Show::Changes) state.counters["copied_share"] = copied / n / (double(w) * h);
    state.counters["fills_per_tick"] = static_cast<double>(platform::WideLineStats().fills) / n;
    state.counters["written_per_tick"] =
        static_cast<double>(platform::WideLineStats().pixelsWritten) / n;
    SetSizeLabel(state);
}

// The lines of one frame, as the renderer draws them: per copy and segment
// 25 points from the segment's first control point on.
std::vector<std::vector<POINT>> FramePolylines(const CurveSceneRecord& s, const POINT* points) {
    // Rebuilds the lines from the scene's control points, so that Cairo, the naive rasteriser and
    // the per-line fill can be given the geometry of our frame. It has to follow RenderCurve: if
    // the two drift apart, the difference counters no longer compare the same picture.
    std::vector<std::vector<POINT>> out;
    POINT turned[kScenePoints];
    for (INT16 k = 0; k < s.symmetry; ++k) {
        const float angle = static_cast<float>(k) * s.angleStep;
        for (INT16 j = 0; j < s.pointCount; ++j) {
            // Each point is moved so that the centre becomes the origin, turned, and moved back.
            // The casts are needed because INT16 arithmetic is done in int, and braces do not
            // allow silent narrowing.
            turned[j] = POINT{static_cast<INT16>(points[j].x - s.centreX),
                              static_cast<INT16>(points[j].y - s.centreY)};
            if (s.symmetry != 1) TurnPoint(&turned[j], angle);
            turned[j].x = static_cast<INT16>(turned[j].x + s.centreX);
            turned[j].y = static_cast<INT16>(turned[j].y + s.centreY);
        }
        // A segment reads four points from i on but i moves by two, so neighbours share two
        // points: segment 0 uses points 0 to 3, the next one 2 to 5. The array must hold three
        // points beyond the last i.
        for (INT16 i = 0; i < s.beziers; i = static_cast<INT16>(i + 2)) {
            std::vector<POINT> line{turned[i]};
            for (INT16 step = 0; step <= kFlattenSteps; ++step) {
                // Filled afresh for each step, because InterpolationStep works in this array and
                // leaves its result in w[0].
                FloatPair w[4];
                for (int q = 0; q < 4; ++q)
                    w[q] = FloatPair{static_cast<float>(turned[i + q].x),
                                     static_cast<float>(turned[i + q].y)};
                // The two weights add up to kFlattenSteps, running from all on the first to all on
                // the second. Both ends are included, so the loop yields kFlattenSteps + 1 points.
                InterpolationStep(w, static_cast<INT16>(kFlattenSteps - step), step, 3);
                line.push_back(POINT{TruncateToInt16(w[0].x), TruncateToInt16(w[0].y)});
            }
            out.push_back(line);
        }
    }
    return out;
}

// A frame as the saver draws it: a new pen, the rendered frame, the pen
// deleted, the batch filled.
void DrawOurFrame(Saver& saver, int width) {
    HPEN pen = CreatePen(PS_SOLID, static_cast<INT16>(width), PALETTEINDEX(100));
    SelectObject(saver.state->SaverCanvas.dc, pen);
    RenderCurve(*saver.state, saver.state->CurveScene.points);
    // A pen must not be deleted while it is selected, so a stock pen takes its place first. The
    // pen selected before the call is not restored.
    SelectObject(saver.state->SaverCanvas.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    saver.surface->flushPending();
}

void CairoFrame(cairo_t* cr, const std::vector<std::vector<POINT>>& lines, bool perLine) {
    // With the source operator, painting transparent replaces what is there and so clears the last
    // frame. The default operator would leave the old strokes standing, since alpha 0 adds
    // nothing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    for (const auto& line : lines) {
        if (perLine) {
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                // Whole coordinates lie on pixel corners in Cairo, so half a pixel is added to run
                // the line through pixel centres, as the integer points mean it.
                cairo_move_to(cr, line[i].x + 0.5, line[i].y + 0.5);
                cairo_line_to(cr, line[i + 1].x + 0.5, line[i + 1].y + 0.5);
                cairo_stroke(cr);
            }
        } else {
            // The whole polyline is one path and one stroke, so Cairo resolves overlaps between
            // its lines itself. The other branch strokes each line alone and paints shared pixels
            // again.
            cairo_move_to(cr, line[0].x + 0.5, line[0].y + 0.5);
            for (std::size_t i = 1; i < line.size(); ++i)
                cairo_line_to(cr, line[i].x + 0.5, line[i].y + 0.5);
            cairo_stroke(cr);
        }
    }
    // Finishes pending drawing before covered reads the pixel memory directly, and keeps that work
    // inside the timed call.
    cairo_surface_flush(cairo_get_target(cr));
}

struct CairoCanvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    CairoCanvas(int w, int h, int penWidth) {
        // One byte of alpha per pixel is enough, as only coverage is compared. With antialiasing
        // off each pixel is either set or not, which makes the test for nonzero in covered exact.
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, penWidth < 1 ? 1 : penWidth);
    }
    ~CairoCanvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    bool covered(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Rows are addressed by Cairo's stride, which may be larger than the width because rows
        // are padded.
        return data[static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface) + x] != 0;
    }
};

// The naive way to the same pixels: every pixel of each line's box, grown
// by the pen, whose centre lies within width / 2 of the line is set. The
// products fit 64 bits for lines within +-16383, as a frame's are.
void NaiveFrame(std::vector<std::uint8_t>& px, int w, int h,
                const std::vector<std::vector<POINT>>& lines, int penWidth) {
    // Clearing is part of each timed run, so repeated runs start from the same state and do the
    // same work.
    std::fill(px.begin(), px.end(), 0);
    // Distances are compared as 4 * d * d <= width * width, which keeps everything in integers and
    // handles odd widths. At width 12 a pixel at distance 6 is in, as 144 <= 144; at distance 7 it
    // is out, as 196 > 144.
    const std::int64_t w2 = static_cast<std::int64_t>(penWidth) * penWidth, half = penWidth / 2;
    for (const auto& line : lines)
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const std::int64_t x0 = line[i].x, y0 = line[i].y, x1 = line[i + 1].x,
                               y1 = line[i + 1].y;
            const std::int64_t dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
            // The box is cut to the frame. For a line wholly outside, the lower bound passes the
            // upper one and the loops do nothing.
            const std::int64_t left = std::max<std::int64_t>(std::min(x0, x1) - half, 0);
            const std::int64_t right = std::min<std::int64_t>(std::max(x0, x1) + half, w - 1);
            const std::int64_t top = std::max<std::int64_t>(std::min(y0, y1) - half, 0);
            const std::int64_t bottom = std::min<std::int64_t>(std::max(y0, y1) + half, h - 1);
            for (std::int64_t y = top; y <= bottom; ++y) {
                std::uint8_t* row = px.data() + y * w;
                for (std::int64_t x = left; x <= right; ++x) {
                    // dot tells where the pixel falls along the line: at or before the start, past
                    // the end, or between. For a line from (0,0) to (10,0) and pixel (12,3), dot
                    // is 120 against len2 100, so the distance to the end point decides: 4 * 13 =
                    // 52 is within 144 at width 12.
                    const std::int64_t ex = x - x0, ey = y - y0, dot = ex * dx + ey * dy;
                    bool in;
                    if (len2 == 0 || dot <= 0) {
                        in = 4 * (ex * ex + ey * ey) <= w2;
                    } else if (dot >= len2) {
                        const std::int64_t fx = x - x1, fy = y - y1;
                        in = 4 * (fx * fx + fy * fy) <= w2;
                    } else {
                        // cross divided by the length is the distance from the line. Multiplying
                        // the other side by len2 avoids the division and the root.
                        const std::int64_t cross = dx * ey - dy * ex;
                        in = 4 * cross * cross <= w2 * len2;
                    }
                    if (in) row[x] = 1;
                }
            }
        }
}

// The runs of covered pixels of each row of a frame, one (offset, length)
// each.
std::vector<std::pair<std::size_t, std::size_t>> CoveredSpans(const std::vector<std::uint8_t>& px,
                                                              int width) {
    // Works row by row, so a run touching the right edge and one starting the next row stay two
    // spans. The row 0 1 1 0 1 gives (1,2) and (4,1). The width must be above 0 and divide the
    // size of px.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const auto w = static_cast<std::size_t>(width);
    for (std::size_t rowStart = 0; rowStart < px.size(); rowStart += w) {
        for (std::size_t i = rowStart; i < rowStart + w;) {
            if (px[i] == 0) {
                ++i;
                continue;
            }
            std::size_t j = i;
            // The row bound is tested before the pixel, so the last row is not read past its end.
            while (j < rowStart + w && px[j] != 0)
                ++j;
            spans.emplace_back(i, j - i);
            i = j;
        }
    }
    return spans;
}

// The fastest and the mean seconds of `runs` calls. The machine is shared:
// ours and a peer's are compared fastest with fastest and mean with mean.
struct Timing {
    // The large start value gives way to the first measured run.
    double best = 1e30, mean = 0;
};
template <class F> Timing TimeRuns(int runs, F&& f) {
    Timing t;
    for (int i = 0; i < runs; ++i) {
        // The steady clock is not set back or forward by changes of the system time, so
        // differences stay valid.
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t.best = std::min(t.best, s);
        t.mean += s / runs;
    }
    return t;
}

// Compares our heavy frame with four references on one unchanging scene: per-line fills, Cairo,
// the naive rasteriser and plain memset. All of them are measured before the benchmark loop, so
// only DrawOurFrame counts in the reported time; the references appear as counters.
void BM_HeavyFrameOurs(benchmark::State& state, int penWidth) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Saver saver(w, h, Config{20, 32, 99, penWidth}, false);
    for (int i = 0; i < 30; ++i)
        saver.Tick(); // points somewhere typical
    // Overdraw of this frame: written by the union fill, and by filling each
    // line on its own, against the distinct pixels covered.
    PatBlt(saver.state->SaverCanvas.dc, 0, 0, static_cast<INT16>(w), static_cast<INT16>(h),
           BLACKNESS);
    // Cleared right before the one frame to be counted, so the warm-up does not enter the
    // overdraw.
    platform::WideLineStats() = platform::LineStats{};
    DrawOurFrame(saver, penWidth);
    const double written = static_cast<double>(platform::WideLineStats().pixelsWritten);
    // A copy, because the benchmark loop draws into the surface again. The frame was blackened
    // before drawing, so each nonzero byte is a pixel covered by the lines.
    std::vector<std::uint8_t> ours = saver.surface->pixels();
    double covered = 0;
    for (auto p : ours)
        covered += p != 0;
    double perLine = 0;
    if (penWidth > 1) {
        // The lines go to a surface of their own, one per call, so that nothing can merge them:
        // pixels shared by several lines are counted for each. The earlier count is already saved
        // in written, so the statistics may be reset.
        platform::Surface scratch(w, h);
        platform::PixelClip clip{0, 0, w, h};
        platform::WideLineStats() = platform::LineStats{};
        for (const auto& line :
             FramePolylines(saver.state->CurveScene, saver.state->CurveScene.points))
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                platform::WideSegment seg{line[i].x, line[i].y, line[i + 1].x, line[i + 1].y};
                platform::FillWideLines(scratch, clip, &seg, 1, 1, penWidth);
            }
        perLine = static_cast<double>(platform::WideLineStats().pixelsWritten);
    }
    // How many pixels our frame and Cairo's per-line strokes differ in.
    double differ = 0;
    {
        CairoCanvas cairo(w, h, penWidth);
        CairoFrame(cairo.cr,
                   FramePolylines(saver.state->CurveScene, saver.state->CurveScene.points), true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differ += (ours[static_cast<std::size_t>(y) * w + x] != 0) != cairo.covered(x, y);
    }
    // The naive rasteriser on the same lines, and how many pixels it and we
    // differ in (none, when both follow the pen's rule).
    Timing naive;
    double differNaive = 0;
    if (penWidth > 1) {
        const auto lines = FramePolylines(saver.state->CurveScene, saver.state->CurveScene.points);
        std::vector<std::uint8_t> px(ours.size());
        // Three runs are enough for a slow reference. The clobber keeps the compiler from dropping
        // writes whose result it could consider unused.
        naive = TimeRuns(3, [&] {
            NaiveFrame(px, w, h, lines, penWidth);
            benchmark::ClobberMemory();
        });
        for (std::size_t i = 0; i < px.size(); ++i)
            differNaive += (ours[i] != 0) != (px[i] != 0);
    }
    // The write-once limit: the same spans written by memset alone, into a
    // frame as large as ours.
    const auto spans = CoveredSpans(ours, w);
    std::vector<std::uint8_t> target(ours.size(), 0);
    // The spans are found beforehand, so only the writes are timed. This is much shorter than a
    // drawn frame, hence the 30 runs.
    const Timing limit = TimeRuns(30, [&] {
        for (const auto& [at, n] : spans)
            std::memset(target.data() + at, 100, n);
        benchmark::ClobberMemory();
    });
    Timing cairo;
    {
        CairoCanvas canvas(w, h, penWidth);
        const auto lines = FramePolylines(saver.state->CurveScene, saver.state->CurveScene.points);
        // Cairo gets finished polylines, while our frame starts from the control points and
        // creates its pen, so that extra work counts against us.
        cairo = TimeRuns(3, [&] { CairoFrame(canvas.cr, lines, true); });
    }
    double total = 0, best = 1e30;
    for (auto _ : state) {
        // Each frame is also timed by hand, because the ratios below need the fastest and the mean
        // frame. No tick happens in this loop, so each iteration draws the same points.
        const auto t0 = std::chrono::steady_clock::now();
        DrawOurFrame(saver, penWidth);
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += t;
        best = std::min(best, t);
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = limit.mean * 1e3;
    // Ratios above 1 mean ours is slower: a mean of 6 ms against a limit of 3 ms gives 2.
    state.counters["x_limit"] = mean / limit.mean;
    state.counters["best_x_limit"] = best / limit.best;
    state.counters["cairo_ms"] = cairo.mean * 1e3;
    state.counters["x_cairo"] = mean / cairo.mean;
    state.counters["best_x_cairo"] = best / cairo.best;
    if (penWidth > 1) {
        state.counters["naive_ms"] = naive.mean * 1e3;
        state.counters["x_naive"] = mean / naive.mean;
        state.counters["best_x_naive"] = best / naive.best;
        state.counters["differ_from_naive"] = differNaive;
    }
    state.counters["covered"] = covered;
    // 1 means each covered pixel was written once on average. An empty frame reports 0 instead of
    // dividing by zero.
    state.counters["overdraw"] = covered > 0 ? written / covered : 0;
    if (penWidth > 1) state.counters["overdraw_per_line_fill"] = perLine / covered;
    state.counters["differ_from_cairo"] = differ;
    SetSizeLabel(state);
}

void BM_HeavyFrameCairo(benchmark::State& state, bool perLine) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    // The saver only supplies the lines. Settings and warm-up match the 200-wide run of
    // BM_HeavyFrameOurs, so both draw a comparable scene.
    Saver saver(w, h, kHeavy, false);
    for (int i = 0; i < 30; ++i)
        saver.Tick();
    const auto lines = FramePolylines(saver.state->CurveScene, saver.state->CurveScene.points);
    CairoCanvas cairo(w, h, kHeavy.penWidth);
    for (auto _ : state)
        CairoFrame(cairo.cr, lines, perLine);
    SetSizeLabel(state);
}

void BM_Present(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Saver saver(w, h, kDefault, false);
    for (int i = 0; i < 10; ++i)
        saver.Tick();
    const int id = platform::FindWindowRecord(saver.hwnd)->backendWindow;
    for (auto _ : state) {
        // Hands over the whole frame each time, with nothing drawn in between, so the cost does
        // not depend on what a tick changed.
        saver.backend->present(id, saver.surface->pixels().data(), w, h, w,
                               platform::HardwareColours());
        benchmark::ClobberMemory();
    }
    SetSizeLabel(state);
}

// Indices of a saver frame at default settings, or random bytes (the worst
// case: no runs).
std::vector<std::uint8_t> ConversionSource(int w, int h, bool noise) {
    if (noise) {
        std::vector<std::uint8_t> v(static_cast<std::size_t>(w) * h);
        std::uint32_t x = 12345;
        for (auto& b : v) {
            // A fixed seed gives the same bytes in each run. The byte is taken from the middle of
            // the word, since the low bits of such a generator repeat after short periods.
            x = x * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(x >> 16);
        }
        return v;
    }
    Saver saver(w, h, kDefault, false);
    for (int i = 0; i < 120; ++i)
        saver.Tick();
    // Copied into the return value before the saver, which owns the window, is destroyed.
    return saver.surface->pixels();
}

void BM_Conversion(benchmark::State& state, bool noise, bool plain) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t> src = ConversionSource(w, h, noise);
    std::uint32_t table[256];
    platform::Pixel32 pixels[256];
    for (int i = 0; i < 256; ++i) {
        // Both tables hold the same colours, so the two loops do the same lookups: index 2 becomes
        // 0x00020406 in each.
        table[i] = 0x00010203u * static_cast<std::uint32_t>(i);
        pixels[i].bits = table[i];
    }
    std::vector<std::uint32_t> dst(src.size());
    __builtin_cpu_init();
    // Without AVX2 the plain loop could stop the program with an illegal instruction, so the run
    // is reported as skipped.
    if (plain && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("the plain loop is built for x86-64-v3");
        return;
    }
    for (auto _ : state) {
        if (plain)
            PlainLookup(src.data(), src.size(), table, dst.data());
        else
            platform::ExpandIndexed(src.data(), w, w, h, pixels, dst.data(), w * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // The rate is billions of pixels per second, and the inversion makes it nanoseconds per pixel.
    // A 1920x1080 frame in 1 ms gives 2.07 and so 0.48.
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(src.size()) * static_cast<double>(state.iterations()) * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SetSizeLabel(state);
}

// Each way of the conversion this processor can take, side by side: range(0)
// is the way, range(1) its stores, then the size, then 1 for random bytes.
void BM_ConversionBy(benchmark::State& state) {
    const auto way = static_cast<platform::ExpandWay>(state.range(0));
    const auto stores = static_cast<platform::ExpandStores>(state.range(1));
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    // Tested at run time because EveryWay registers the ways without asking the processor. Leaving
    // here also saves building the source frame.
    if (!platform::CanExpandBy(way)) {
        state.SkipWithError("this processor cannot take the way");
        return;
    }
    const std::vector<std::uint8_t> src = ConversionSource(w, h, state.range(4) != 0);
    platform::Pixel32 pixels[256];
    for (int i = 0; i < 256; ++i)
        pixels[i].bits = 0x00010203u * static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> dst(src.size());
    for (auto _ : state) {
        platform::ExpandIndexedBy(way, stores, src.data(), w, w, h, pixels, dst.data(), w * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Indexed by the number of the ExpandStores value, so the entries must keep the order of that
    // enum.
    const char* storeName[] = {"", " cached", " streamed"};
    state.SetLabel(std::string(platform::ExpandWayName(way)) + storeName[state.range(1)] +
                   (state.range(4) ? " noise " : " ") + std::to_string(w) + "x" +
                   std::to_string(h));
}

void EveryWay(benchmark::internal::Benchmark* b) {
    using platform::ExpandStores;
    // A way that can stream is registered twice, cached and streamed; one that cannot is
    // registered once, with BySize. The height follows from 16:9: 1920 gives 1080 and 3840 gives
    // 2160.
    for (int size : {1920, 3840})
        for (int noise : {0, 1})
            for (platform::ExpandWay way : platform::kExpandWays)
                for (ExpandStores stores :
                     {ExpandStores::BySize, ExpandStores::Cached, ExpandStores::Streamed})
                    if (platform::ExpandWayStreams(way) == (stores != ExpandStores::BySize))
                        b->Args({static_cast<int>(way), static_cast<int>(stores), size,
                                 size * 9 / 16, noise});
}

void BM_Memcpy32(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0)) * state.range(1);
    // Both vectors are written here, so their pages are already in memory and the loop measures
    // copying and not page faults. A 1920x1080 frame is 8,294,400 bytes.
    std::vector<std::uint32_t> from(n, 0x00123456u), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    SetSizeLabel(state);
}

// The memory's speed: one 32-bit frame written (a fill: what the C library
// does for a large fill is the fastest write it knows, streaming stores).
void BM_Write32(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0)) * state.range(1);
    std::vector<std::uint32_t> to(n, 1);
    for (auto _ : state) {
        std::memset(to.data(), 0x5A, n * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    SetSizeLabel(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
    // The order is width, then height, as the benchmarks read range(0) and range(1).
    b->Args({1920, 1080})->Args({3840, 2160});
}

} // namespace

// Short runs: the machine is shared.
BENCHMARK_CAPTURE(BM_SaverTick, default_settings, kDefault, Show::None)
    ->Apply(Sizes)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);
// Fixed iteration counts bound the run time, and the library does not repeat the costly Saver
// setup while looking for a count.
BENCHMARK_CAPTURE(BM_SaverTick, default_shown_by_changes, kDefault, Show::Changes)
    ->Apply(Sizes)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);
BENCHMARK_CAPTURE(BM_SaverTick, default_shown_whole, kDefault, Show::Whole)
    ->Apply(Sizes)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);
BENCHMARK_CAPTURE(BM_SaverTick, heavy_w200, kHeavy, Show::None)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(BM_SaverTick, heavy_w200_with_present, kHeavy, Show::Changes)
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
// The parentheses keep the commas inside the braces from splitting the macro's arguments.
BENCHMARK_CAPTURE(BM_SaverTick, heavy_w12, (Config{20, 32, 99, 12}), Show::None)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_SaverTick, heavy_w1, (Config{20, 32, 99, 1}), Show::None)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_SaverTick, heavy_w1_with_present, (Config{20, 32, 99, 1}), Show::Changes)
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
// The number is the pen width; the other settings are fixed in the function, so w200 and w12
// differ in the pen alone.
BENCHMARK_CAPTURE(BM_HeavyFrameOurs, w200, 200)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(BM_HeavyFrameOurs, w12, 12)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(BM_HeavyFrameCairo, stroke_per_line, true)
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_HeavyFrameCairo, stroke_per_polyline, false)
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// These operations are short, so the library picks the count to fill at least 0.2 seconds.
BENCHMARK(BM_Present)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK_CAPTURE(BM_Conversion, saver_frame, false, false)
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);
// The flags are noise, then plain: the same source as the entry above, through the simple loop.
BENCHMARK_CAPTURE(BM_Conversion, saver_frame_plain_v3_loop, false, true)
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);
BENCHMARK_CAPTURE(BM_Conversion, noise, true, false)
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);
BENCHMARK_CAPTURE(BM_Conversion, noise_plain_v3_loop, true, true)
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);
BENCHMARK(BM_ConversionBy)->Apply(EveryWay)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_Memcpy32)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_Write32)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
