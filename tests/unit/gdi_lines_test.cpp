// Line pixels on a bare surface: the one-pixel rule, the wide-pen rule
// against an exact distance test, clipping of far coordinates, and the
// union fill of a batch.
#include "platform/gdi/lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace platform;

namespace {

constexpr std::uint8_t kInk = 42;
__extension__ typedef __int128 Wide;

PixelClip Whole(const Surface& s) {
    return PixelClip{0, 0, s.width, s.height};
}

std::set<std::pair<int, int>> Inked(const Surface& s, std::uint8_t ink = kInk) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.row(y)[x] == ink) out.insert({x, y});
    return out;
}

// Exact: the pixel centre lies within width / 2 of the segment.
bool InsideWide(const WideSegment& g, int width, std::int64_t px, std::int64_t py) {
    Wide dx = g.x1 - g.x0, dy = g.y1 - g.y0;
    Wide ex = px - g.x0, ey = py - g.y0;
    Wide len2 = dx * dx + dy * dy;
    Wide dot = ex * dx + ey * dy;
    Wide w2 = static_cast<Wide>(width) * width;
    if (len2 == 0 || dot <= 0) return 4 * (ex * ex + ey * ey) <= w2;
    if (dot >= len2) {
        Wide fx = px - g.x1, fy = py - g.y1;
        return 4 * (fx * fx + fy * fy) <= w2;
    }
    Wide cross = dx * ey - dy * ex;
    return 4 * cross * cross <= w2 * len2;
}

// The one-pixel rule, step by step in the order the steps are drawn, unclipped.
std::vector<std::pair<int, int>> ThinReferenceInOrder(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> out;
    std::int64_t dx = x1 - x0, dy = y1 - y0;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    std::int64_t len = xMajor ? std::llabs(dx) : std::llabs(dy);
    std::int64_t minor = xMajor ? dy : dx;
    int step = (xMajor ? dx : dy) > 0 ? 1 : -1;
    for (std::int64_t i = 0; i < len; ++i) {
        std::int64_t num = 2 * i * minor + len, den = 2 * len;
        std::int64_t q = num / den;
        if (num % den != 0 && num < 0) --q;
        out.push_back({static_cast<int>(xMajor ? x0 + step * i : x0 + q),
                       static_cast<int>(xMajor ? y0 + q : y0 + step * i)});
    }
    return out;
}

// The same steps as a set, clipped to the surface.
std::set<std::pair<int, int>> ThinReference(int x0, int y0, int x1, int y1, const Surface& s) {
    std::set<std::pair<int, int>> out;
    for (auto [x, y] : ThinReferenceInOrder(x0, y0, x1, y1))
        if (x >= 0 && x < s.width && y >= 0 && y < s.height) out.insert({x, y});
    return out;
}

TEST(GdiLines, ThinLineLeavesOutItsEndPoint) {
    Surface s(16, 16);
    DrawThinLine(s, Whole(s), 0, 0, 4, 2, kInk);
    std::set<std::pair<int, int>> expect{{0, 0}, {1, 1}, {2, 1}, {3, 2}};
    EXPECT_EQ(Inked(s), expect);

    Surface t(16, 16);
    DrawThinLine(t, Whole(t), 3, 3, 3, 3, kInk); // length zero: nothing
    EXPECT_TRUE(Inked(t).empty());
    DrawThinLine(t, Whole(t), 5, 9, 5, 4, kInk); // straight up: 5 pixels, not (5,4)
    EXPECT_EQ(Inked(t).size(), 5u);
    EXPECT_EQ(t.row(4)[5], 0);
    EXPECT_EQ(t.row(9)[5], kInk);
}

TEST(GdiLines, ThinPolylineJoinsWithoutGapsOrDoubles) {
    // Joined lines draw each corner once: the end of one is the start of the next.
    Surface s(40, 40);
    const int pts[][2] = {{2, 2}, {30, 5}, {25, 33}, {3, 20}, {2, 2}};
    std::size_t total = 0;
    for (int i = 0; i + 1 < 5; ++i) {
        DrawThinLine(s, Whole(s), pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], kInk);
        total += static_cast<std::size_t>(
            std::max(std::abs(pts[i + 1][0] - pts[i][0]), std::abs(pts[i + 1][1] - pts[i][1])));
    }
    for (auto& p : pts)
        EXPECT_EQ(s.row(p[1])[p[0]], kInk);
    EXPECT_LE(Inked(s).size(), total);
}

TEST(GdiLines, ThinLinesClipFarCoordinatesExactly) {
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {
        {-32768, -32768, 32767, 32767},
        {32767, -32768, -32768, 32767},
        {-32768, 10, 32767, 20},
        {17, -32768, 23, 32767},
        {-30000, 5, 40, 7},
        {100, 100, -32768, 32767},
    };
    for (const Case& c : cases) {
        Surface s(64, 48);
        DrawThinLine(s, Whole(s), c.x0, c.y0, c.x1, c.y1, kInk);
        EXPECT_EQ(Inked(s), ThinReference(c.x0, c.y0, c.x1, c.y1, s))
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(GdiLines, ThinLinesEndingOnOrJustPastAClipEdgeStayInside) {
    // Clip 5..39 x 4..29 (inclusive) on a larger surface: ends on the last
    // row or column inside, one and two past it, across the line and along it,
    // in every direction.
    const PixelClip clip{5, 4, 40, 30};
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {
        {10, 10, 35, 29}, {10, 10, 35, 30}, {35, 29, 10, 10}, {35, 30, 10, 10}, // bottom
        {10, 20, 35, 4},  {10, 20, 35, 3},  {35, 4, 10, 20},  {35, 3, 10, 20},  // top
        {20, 8, 39, 28},  {20, 8, 40, 28},  {39, 8, 20, 28},  {40, 8, 20, 28},  // right
        {20, 8, 5, 28},   {20, 8, 4, 28},   {5, 8, 20, 28},   {4, 8, 20, 28},   // left
        {5, 4, 39, 29},   {39, 29, 5, 4},   {4, 3, 40, 30},   {40, 3, 4, 30},   // corners
        {6, 12, 38, 12},  {6, 12, 41, 12},  {17, 5, 17, 29},  {17, 3, 17, 31},  // straight
        {10, 10, 35, 31}, {35, 31, 10, 10}, {10, 20, 35, 2},  {35, 2, 10, 20},  // two past
        {20, 8, 41, 28},  {41, 8, 20, 28},  {20, 8, 3, 28},   {3, 8, 20, 28},
    };
    for (const Case& c : cases) {
        for (bool dotted : {false, true}) {
            Surface s(48, 36);
            DrawThinLine(s, clip, c.x0, c.y0, c.x1, c.y1, kInk, dotted);
            std::set<std::pair<int, int>> expect;
            int i = 0;
            // The reference walks the line in order, so its steps can be dotted.
            for (auto p : ThinReferenceInOrder(c.x0, c.y0, c.x1, c.y1)) {
                const bool on = !dotted || (i++ & 1) == 0;
                if (on && p.first >= clip.left && p.first < clip.right && p.second >= clip.top &&
                    p.second < clip.bottom)
                    expect.insert(p);
            }
            EXPECT_EQ(Inked(s), expect) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1
                                        << (dotted ? " dotted" : "");
        }
    }
}

// The damage of a one-pixel line is worked out from its end points, not
// pixel by pixel: for solid lines the marked blocks of every row are exactly
// those holding a pixel written, for dotted ones those holding a step of the
// line inside the clip (a gap may be marked, never a block the line misses).
// Lines in every direction, steep and shallow, crossing several blocks,
// clipped on every side, far outside, and on a surface whose blocks are 128
// columns wide.
TEST(GdiLines, ThinLinesMarkTheBlocksOfTheirStepsExactly) {
    struct Area {
        int width, height;
        PixelClip clip;
    } areas[] = {
        {300, 90, {0, 0, 300, 90}},
        {300, 90, {37, 11, 250, 70}},
        {5000, 40, {60, 0, 4900, 40}}, // 128-column blocks
    };
    std::mt19937 rng(11);
    for (const Area& a : areas) {
        std::uniform_int_distribution<int> xs(-80, a.width + 80), ys(-40, a.height + 40);
        std::uniform_int_distribution<int> far(-32768, 32767), nudge(-3, 3);
        for (int n = 0; n < 400; ++n) {
            int x0 = xs(rng), y0 = ys(rng), x1 = xs(rng), y1 = ys(rng);
            if (n % 8 == 1) y1 = y0 + nudge(rng);                        // nearly flat
            if (n % 8 == 2) x1 = x0 + nudge(rng);                        // nearly upright
            if (n % 8 == 3) x1 = x0 + (y1 - y0) * (n % 16 < 8 ? 1 : -1); // diagonal
            if (n % 8 == 4) {                                            // far ends
                x1 = far(rng);
                y1 = far(rng);
            }
            const bool dotted = n % 3 == 0;
            Surface s(a.width, a.height);
            s.clearDamage();
            DrawThinLine(s, a.clip, x0, y0, x1, y1, kInk, dotted);
            const std::vector<std::uint64_t> damage = s.damage();
            const std::vector<std::uint8_t>& pixels = s.pixels();
            const int shift = s.columnShift();
            std::vector<std::uint64_t> written(static_cast<std::size_t>(a.height), 0);
            std::vector<std::uint64_t> stepped(static_cast<std::size_t>(a.height), 0);
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    if (pixels[static_cast<std::size_t>(y) * a.width + x] == kInk)
                        written[y] |= 1ull << (x >> shift);
            for (auto [x, y] : ThinReferenceInOrder(x0, y0, x1, y1))
                if (x >= a.clip.left && x < a.clip.right && y >= a.clip.top && y < a.clip.bottom)
                    stepped[y] |= 1ull << (x >> shift);
            for (int y = 0; y < a.height; ++y) {
                ASSERT_EQ(damage[y] & written[y], written[y])
                    << "a written block left unmarked in row " << y << ": " << x0 << "," << y0
                    << " -> " << x1 << "," << y1 << (dotted ? " dotted" : "");
                ASSERT_EQ(damage[y], dotted ? stepped[y] : written[y])
                    << "row " << y << ": " << x0 << "," << y0 << " -> " << x1 << "," << y1
                    << (dotted ? " dotted" : "");
            }
        }
    }
}

TEST(GdiLines, WideLinesCoverExactlyThePixelsWithinHalfTheWidth) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-20, 80), width(2, 40);
    for (int n = 0; n < 600; ++n) {
        WideSegment g{coord(rng), coord(rng), coord(rng), coord(rng)};
        if (n % 10 == 0) g.x1 = g.x0; // vertical
        if (n % 10 == 1) g.y1 = g.y0; // horizontal
        if (n % 10 == 2) {            // a point: a disc
            g.x1 = g.x0;
            g.y1 = g.y0;
        }
        int w = width(rng);
        Surface s(64, 64);
        FillWideLines(s, Whole(s), &g, 1, kInk, w);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(s.row(y)[x] == kInk, InsideWide(g, w, x, y))
                    << "segment " << g.x0 << "," << g.y0 << " -> " << g.x1 << "," << g.y1
                    << " width " << w << " pixel " << x << "," << y;
    }
}

TEST(GdiLines, WideLinesWithFarEndPointsStayExactInsideTheSurface) {
    struct Case {
        WideSegment g;
        int width;
    } cases[] = {
        {{-32768, -32768, 32767, 32767}, 200},
        {{-32768, 30, 32767, 40}, 12},
        {{20, -32768, 30, 32767}, 7},
        {{32767, 32767, -200, -100}, 64},
        {{-32768, 32767, 32767, -32768}, 32767},
    };
    for (const Case& c : cases) {
        Surface s(80, 60);
        FillWideLines(s, Whole(s), &c.g, 1, kInk, c.width);
        int mismatches = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                if ((s.row(y)[x] == kInk) != InsideWide(c.g, c.width, x, y)) ++mismatches;
        EXPECT_EQ(mismatches, 0) << "width " << c.width;
    }
}

TEST(GdiLines, BatchFillsTheUnionOnceAndInAnyOrder) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(0, 199);
    std::vector<WideSegment> segs;
    for (int i = 0; i < 400; ++i)
        segs.push_back({coord(rng), coord(rng), coord(rng), coord(rng)});
    const int w = 30;

    Surface a(200, 200), b(200, 200);
    WideLineStats() = LineStats{};
    FillWideLines(a, Whole(a), segs.data(), static_cast<int>(segs.size()), kInk, w,
                  WideFill::Masked);
    std::uint64_t written = WideLineStats().pixelsWritten;
    auto covered = Inked(a);
    EXPECT_EQ(written, covered.size()) << "every covered pixel is written exactly once";

    std::vector<WideSegment> reversed(segs.rbegin(), segs.rend());
    for (const WideSegment& g : reversed)
        FillWideLines(b, Whole(b), &g, 1, kInk, w);
    EXPECT_EQ(Inked(b), covered);

    // The same lines in black take every one of their pixels away.
    FillWideLines(a, Whole(a), reversed.data(), static_cast<int>(reversed.size()), 0, w);
    EXPECT_TRUE(Inked(a).empty());
}

TEST(GdiLines, DenseBatchesSkipOnlyWhatIsAlreadyCovered) {
    // Joined curves that cross each other many times, in a clip whose rows do
    // not start on a block: parts already covered are skipped, and the union
    // must still be exactly that of the lines filled one by one. The wide
    // pens on wide surfaces give rows several covered runs apart.
    struct Case {
        int width, size;
    } cases[] = {{2, 200}, {3, 200}, {12, 200}, {40, 200}, {64, 450}, {90, 550}, {200, 700}};
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        std::uniform_int_distribution<int> coord(-40, c.size + 60), step(-25, 25);
        const PixelClip clip{7, 21, c.size - 17, c.size - 30};
        std::vector<WideSegment> segs;
        for (int curve = 0; curve < 60; ++curve) {
            int x = coord(rng), y = coord(rng);
            for (int i = 0; i < 25; ++i) {
                const int nx = x + step(rng), ny = y + step(rng);
                segs.push_back({x, y, nx, ny});
                x = nx;
                y = ny;
            }
        }
        Surface a(c.size, c.size), b(c.size, c.size);
        FillWideLines(a, clip, segs.data(), static_cast<int>(segs.size()), kInk, c.width);
        for (const WideSegment& g : segs)
            FillWideLines(b, clip, &g, 1, kInk, c.width);
        EXPECT_EQ(Inked(a), Inked(b)) << "width " << c.width;
    }
}

TEST(GdiLines, WritingSpansAtOnceMatchesTheMaskInPixelsAndDamage) {
    // The two ways to a fill's pixels, on random batches: joined curves and
    // loose lines of every direction (flat, upright, diagonal, points), most
    // crossing the clip's edges, over a background of noise that shows any
    // pixel written outside the union. Clips: the whole surface, one inset
    // off the damage blocks, thin strips along each edge, a single pixel.
    const int kW = 230, kH = 170;
    const PixelClip clips[] = {
        {0, 0, kW, kH}, {7, 21, kW - 17, kH - 30}, {0, 0, kW, 3},     {0, kH - 2, kW, kH},
        {0, 0, 1, kH},  {kW - 5, 0, kW, kH},       {100, 80, 101, 81}};
    const int widths[] = {2, 3, 4, 5, 6, 7, 11, 12, 13, 20, 25, 31, 40, 63};
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> coordX(-60, kW + 60), coordY(-60, kH + 60), step(-30, 30),
        kind(0, 5), noise(0, 255);
    int batches = 0;
    for (int width : widths) {
        for (const PixelClip& clip : clips) {
            for (int round = 0; round < 3; ++round) {
                std::vector<WideSegment> segs;
                const int curves = 1 + round * 6;
                for (int curve = 0; curve < curves; ++curve) {
                    int x = coordX(rng), y = coordY(rng);
                    for (int i = 0; i < 25; ++i) {
                        int nx = x + step(rng), ny = y + step(rng);
                        switch (kind(rng)) {
                        case 0: ny = y; break;            // flat
                        case 1: nx = x; break;            // upright
                        case 2: ny = y + (nx - x); break; // diagonal
                        case 3: ny = y - (nx - x); break;
                        default: break;
                        }
                        segs.push_back({x, y, nx, ny});
                        if (kind(rng) == 0) {
                            x = coordX(rng); // a loose line next
                            y = coordY(rng);
                        } else {
                            x = nx;
                            y = ny;
                        }
                    }
                }
                segs.push_back({coordX(rng), coordY(rng), 0, 0});
                segs.back().x1 = segs.back().x0; // a point: a disc alone
                segs.back().y1 = segs.back().y0;
                Surface a(kW, kH), b(kW, kH);
                for (auto& p : a.writablePixels())
                    p = static_cast<std::uint8_t>(noise(rng));
                for (std::size_t i = 0; i < a.pixels().size(); ++i)
                    b.writablePixels()[i] = a.pixels()[i];
                a.clearDamage();
                b.clearDamage();
                const std::uint8_t ink = static_cast<std::uint8_t>(noise(rng));
                const int n = static_cast<int>(segs.size());
                FillWideLines(a, clip, segs.data(), n, ink, width, WideFill::Masked);
                FillWideLines(b, clip, segs.data(), n, ink, width, WideFill::Direct);
                ASSERT_EQ(a.pixels(), b.pixels()) << "width " << width << ", clip " << clip.left
                                                  << "," << clip.top << " batch " << batches;
                ASSERT_EQ(a.damage(), b.damage()) << "width " << width << " batch " << batches;
                ++batches;
            }
        }
    }
}

TEST(GdiLines, QueuedLinesAreWrittenWhenThePixelsAreReached) {
    Surface s(50, 50);
    WideLineStats() = LineStats{};
    QueueWideLine(s, Whole(s), 5, 5, 40, 40, kInk, 6);
    QueueWideLine(s, Whole(s), 40, 5, 5, 40, kInk, 6);
    EXPECT_EQ(WideLineStats().fills, 0u) << "nothing is written before the pixels are reached";
    ASSERT_TRUE(s.hasPending());
    auto both = Inked(s); // reading the pixels writes the batch first
    EXPECT_FALSE(s.hasPending());
    EXPECT_EQ(WideLineStats().fills, 1u);
    Surface t(50, 50);
    WideSegment g[] = {{5, 5, 40, 40}, {40, 5, 5, 40}};
    FillWideLines(t, Whole(t), g, 2, kInk, 6);
    EXPECT_EQ(both, Inked(t));

    // Another colour starts a new batch and writes the first one before it.
    const std::uint64_t fills = WideLineStats().fills;
    QueueWideLine(s, Whole(s), 0, 25, 49, 25, 7, 4);
    QueueWideLine(s, Whole(s), 25, 0, 25, 49, 9, 4);
    EXPECT_EQ(WideLineStats().fills, fills + 1);
    EXPECT_EQ(s.row(25)[10], 7);
    EXPECT_EQ(s.row(25)[25], 9) << "the later colour lies over the earlier one";

    // Every way to the pixels writes what is pending: a writable view too.
    QueueWideLine(s, Whole(s), 0, 3, 49, 3, 11, 2);
    EXPECT_EQ(s.writablePixels()[3 * 50 + 30], 11);
    QueueWideLine(s, Whole(s), 0, 45, 49, 45, 12, 2);
    EXPECT_EQ(s.pixels()[45 * 50 + 30], 12);
}

TEST(GdiLines, LongBatchesAreFilledAsTheyGo) {
    // Memory stays bounded when one pen draws on and on with nothing shown.
    Surface s(50, 50);
    WideLineStats() = LineStats{};
    for (int i = 0; i < (1 << 16); ++i)
        QueueWideLine(s, Whole(s), 10, 10, 12, 10, kInk, 3);
    EXPECT_EQ(WideLineStats().fills, 0u);
    QueueWideLine(s, Whole(s), 40, 40, 41, 41, kInk, 3);
    EXPECT_EQ(WideLineStats().fills, 1u) << "the full batch was filled";
    EXPECT_TRUE(s.hasPending()) << "the new line waits in a new batch";
    EXPECT_EQ(s.row(10)[11], kInk);
    EXPECT_EQ(s.row(40)[40], kInk);
    EXPECT_EQ(WideLineStats().fills, 2u);
}

TEST(GdiLines, ClipKeepsWideLinesInsideTheRectangle) {
    Surface s(60, 60);
    PixelClip clip{10, 20, 30, 40};
    WideSegment g{-100, 30, 200, 30};
    FillWideLines(s, clip, &g, 1, kInk, 50);
    auto got = Inked(s);
    EXPECT_EQ(got.size(), 20u * 20u);
    for (auto& [x, y] : got) {
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 30);
        EXPECT_GE(y, 20);
        EXPECT_LT(y, 40);
    }
}

} // namespace
