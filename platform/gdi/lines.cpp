// MoveToEx and LineTo: one-pixel lines written at once, wider lines batched
// per pen and filled as one union, row by row.
#include "platform/gdi/lines.h"

#include "platform/gdi/cover_mask.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/painted_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {
namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Largest k >= 0 with 4 k^2 <= n (n >= 0): the half extent of a disc row.
std::int64_t HalfExtent(std::int64_t n) {
    auto k = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)) / 2.0);
    while (k > 0 && 4 * k * k > n)
        --k;
    while (4 * (k + 1) * (k + 1) <= n)
        ++k;
    return k;
}

// Tolerance for the band edges, which are irrational in general: a pixel
// centre exactly on the edge counts as inside on every machine.
constexpr double kEdgeSlack = 1e-8;

struct Batch {
    Surface* surface = nullptr;
    PixelClip clip;
    std::uint8_t colour = 0;
    int width = 0;
    std::vector<WideSegment> segments;
};

// The batch that wide lines are added to; it lives while its surface holds
// it as pending drawing, known there by its address.
Batch* openBatch = nullptr;

LineStats stats;

bool SameClip(const PixelClip& a, const PixelClip& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

LineStats& WideLineStats() {
    return stats;
}

namespace {

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// Marks one block in the damage of the rows from a to b (either order),
// those inside the clip.
__attribute__((always_inline)) inline void
MarkRows(Surface& s, const PixelClip& clip, std::int64_t a, std::int64_t b, std::int64_t block) {
    if (a > b) std::swap(a, b);
    a = std::max<std::int64_t>(a, clip.top);
    b = std::min<std::int64_t>(b, clip.bottom - 1);
    if (a <= b) s.markColumnRun(static_cast<int>(block), static_cast<int>(a), static_cast<int>(b));
}

// The first step of a steep line (minor != 0) whose column lies on the far
// side of the edge before column x, in the direction the line goes.
std::int64_t FirstStepPast(std::int64_t n0, std::int64_t minor, std::int64_t len, std::int64_t x) {
    const std::int64_t k = x - n0, den = 2 * len;
    return minor > 0 ? CeilDiv(k * den - len, 2 * minor) : FloorDiv(len - k * den, -2 * minor) + 1;
}

// The damage of a steep line's steps iFirst..iLast, worked out from its end
// points for a line that crosses an edge of the blocks or leaves the clip
// across: a block's steps run from the first whose column reaches its left
// edge to the last before its right edge (or the other way round for lines
// that go left), and each step is a row.
void MarkSteepLine(Surface& s, const PixelClip& clip, int step, std::int64_t m0, std::int64_t n0,
                   std::int64_t minor, std::int64_t len, std::int64_t iFirst, std::int64_t iLast) {
    const int shift = s.columnShift();
    const std::int64_t den = 2 * len;
    auto minorAt = [&](std::int64_t i) { return n0 + FloorDiv(2 * i * minor + len, den); };
    const std::int64_t xa = minorAt(iFirst), xb = minorAt(iLast);
    const std::int64_t xl = std::max<std::int64_t>(std::min(xa, xb), clip.left);
    const std::int64_t xr = std::min<std::int64_t>(std::max(xa, xb), clip.right - 1);
    if (xl > xr) return;
    auto firstPast = [&](std::int64_t x) { return FirstStepPast(n0, minor, len, x); };
    for (std::int64_t b = xl >> shift; b <= xr >> shift; ++b) {
        const std::int64_t cl = std::max(xl, b << shift);
        const std::int64_t cr = std::min(xr, ((b + 1) << shift) - 1);
        std::int64_t ia = iFirst, ib = iLast;
        if (minor > 0) {
            ia = std::max(ia, firstPast(cl));
            ib = std::min(ib, firstPast(cr + 1) - 1);
        } else if (minor < 0) {
            ia = std::max(ia, firstPast(cr + 1));
            ib = std::min(ib, firstPast(cl) - 1);
        }
        if (ia <= ib) MarkRows(s, clip, m0 + step * ia, m0 + step * ib, b);
    }
}

// What the walk of one line needs, worked out once.
struct ThinLine {
    Surface* surface;
    const PixelClip* clip;
    std::uint8_t colour;
    bool xMajor;
    int step; // +-1 along the major axis
    std::int64_t m0, n0, minor, len, iFirst, iLast;
    std::int64_t den, twice;     // 2 len and 2 minor
    std::int64_t r;              // at step iFirst
    std::int64_t nFirst, mFirst; // the minor and major coordinate of step iFirst
    std::int64_t majorStride, minorStride;
    std::int64_t nlo; // the clip across
    std::uint64_t span;
    std::uint8_t* pixels;
    int shift;
};

// The walk stands on a step's pixel: it writes it, then moves on to the next,
// so after a run of steps it knows where the last one was.
template <bool kRising, bool kDots, bool kClipped> struct ThinWalk {
    std::uint8_t* p;
    std::int64_t r, n;
    bool on; // dotted: the pixel of this step is drawn

    __attribute__((always_inline)) void put(const ThinLine& l) const {
        if ((!kDots || on) && (!kClipped || static_cast<std::uint64_t>(n - l.nlo) <= l.span))
            *p = l.colour;
    }
    // Writes this step and `more` further ones.
    __attribute__((always_inline)) void run(const ThinLine& l, std::int64_t more) {
        std::uint8_t* at = p;
        std::int64_t e = r, row = n;
        bool dot = on;
        const std::int64_t twice = l.twice, den = l.den, major = l.majorStride;
        const std::int64_t minorStep = kRising ? l.minorStride : -l.minorStride;
        const std::uint8_t colour = l.colour;
        auto write = [&] {
            if ((!kDots || dot) && (!kClipped || static_cast<std::uint64_t>(row - l.nlo) <= l.span))
                *at = colour;
        };
        write();
        for (; more > 0; --more) {
            e += twice;
            at += major;
            if (kRising ? e >= den : e < 0) {
                e += kRising ? -den : den;
                at += minorStep;
                row += kRising ? 1 : -1;
            }
            if constexpr (kDots) dot = !dot;
            write();
        }
        p = at;
        r = e;
        n = row;
        on = dot;
    }
    // Moves on to the next step without writing it.
    __attribute__((always_inline)) void next(const ThinLine& l) {
        r += l.twice;
        p += l.majorStride;
        if (kRising ? r >= l.den : r < 0) {
            r += kRising ? -l.den : l.den;
            p += kRising ? l.minorStride : -l.minorStride;
            n += kRising ? 1 : -1;
        }
        if constexpr (kDots) on = !on;
    }
};

template <bool kRising, bool kDots, bool kClipped> void WalkThinLine(const ThinLine& l) {
    ThinWalk<kRising, kDots, kClipped> w{l.pixels + (l.xMajor
                                                         ? l.nFirst * l.surface->width + l.mFirst
                                                         : l.mFirst * l.surface->width + l.nFirst),
                                         l.r, l.nFirst, (l.iFirst & 1) == 0};
    const PixelClip& clip = *l.clip;
    if (l.xMajor) {
        // Along x the columns are the steps: in runs of steps that stay
        // within one block, whose rows lie between those of their ends.
        std::int64_t i = l.iFirst, m = l.mFirst;
        for (;;) {
            const std::int64_t block = m >> l.shift;
            const std::int64_t edge =
                l.step > 0 ? ((block + 1) << l.shift) - 1 - m : m - (block << l.shift);
            const std::int64_t more = std::min(l.iLast - i, edge);
            const std::int64_t from = w.n;
            w.run(l, more);
            i += more;
            m += l.step * more;
            MarkRows(*l.surface, clip, from, w.n, block);
            if (i == l.iLast) return;
            w.next(l);
            ++i;
            m += l.step;
        }
    }
    // Along y the steps are the rows; a line within one block and inside the
    // clip across marks the block in all of them, one that crosses into the
    // next block splits them at the first step past the edge.
    w.run(l, l.iLast - l.iFirst);
    const std::int64_t mLast = l.m0 + l.step * l.iLast;
    const std::int64_t bFirst = l.nFirst >> l.shift, bLast = w.n >> l.shift;
    if (!kClipped && bFirst == bLast) {
        MarkRows(*l.surface, clip, l.mFirst, mLast, bLast);
    } else if (!kClipped && (bLast - bFirst == 1 || bFirst - bLast == 1)) {
        const std::int64_t cross =
            FirstStepPast(l.n0, l.minor, l.len, std::max(bFirst, bLast) << l.shift);
        MarkRows(*l.surface, clip, l.mFirst, l.m0 + l.step * (cross - 1), bFirst);
        MarkRows(*l.surface, clip, l.m0 + l.step * cross, mLast, bLast);
    } else {
        MarkSteepLine(*l.surface, clip, l.step, l.m0, l.n0, l.minor, l.len, l.iFirst, l.iLast);
    }
}

} // namespace

void DrawThinLine(Surface& s, const PixelClip& clip, int x0, int y0, int x1, int y1,
                  std::uint8_t colour, bool dotted) {
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    if (dx == 0 && dy == 0) return;
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    ThinLine l;
    l.surface = &s;
    l.clip = &clip;
    l.colour = colour;
    l.xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = l.xMajor ? dx : dy;
    l.minor = l.xMajor ? dy : dx;
    l.len = std::llabs(major);
    l.step = major > 0 ? 1 : -1;
    l.m0 = l.xMajor ? x0 : y0;
    l.n0 = l.xMajor ? y0 : x0;
    const std::int64_t lo = l.xMajor ? clip.left : clip.top;
    const std::int64_t hi = (l.xMajor ? clip.right : clip.bottom) - 1;
    l.nlo = l.xMajor ? clip.top : clip.left;
    const std::int64_t nhi = (l.xMajor ? clip.bottom : clip.right) - 1;
    // Steps i (0 <= i < len) whose major coordinate lies inside the clip.
    if (l.step > 0) {
        l.iFirst = std::max<std::int64_t>(0, lo - l.m0);
        l.iLast = std::min<std::int64_t>(l.len - 1, hi - l.m0);
    } else {
        l.iFirst = std::max<std::int64_t>(0, l.m0 - hi);
        l.iLast = std::min<std::int64_t>(l.len - 1, l.m0 - lo);
    }
    if (l.iFirst > l.iLast) return;
    // minor(i) = n0 + floor((2 i minor + len) / (2 len)), stepped exactly.
    l.den = 2 * l.len;
    l.twice = 2 * l.minor;
    const std::int64_t num = 2 * l.iFirst * l.minor + l.len;
    // A line that starts inside the clip (nearly all) starts at q = 0 and
    // needs no division.
    const std::int64_t q = l.iFirst == 0 ? 0 : FloorDiv(num, l.den);
    l.r = num - q * l.den;
    l.nFirst = l.n0 + q;
    l.mFirst = l.m0 + l.step * l.iFirst;
    // Walked by a pointer into the pixels; the minor coordinate moves by at
    // most one per step, since |2 minor| <= 2 len.
    l.majorStride = l.xMajor ? l.step : l.step * static_cast<std::int64_t>(s.width);
    l.minorStride = l.xMajor ? s.width : 1;
    l.span = static_cast<std::uint64_t>(nhi - l.nlo);
    l.pixels = s.unmarkedPixels();
    l.shift = s.columnShift();
    // The minor coordinate of every step lies between those of the end
    // points: a line whose ends are both inside the clip across it (most
    // are) needs no test per pixel.
    const bool inside =
        std::min(l.n0, l.n0 + l.minor) >= l.nlo && std::max(l.n0, l.n0 + l.minor) <= nhi;
    const bool rising = l.minor >= 0;
    const int kind = (rising ? 4 : 0) | (dotted ? 2 : 0) | (inside ? 0 : 1);
    switch (kind) {
    case 0: return WalkThinLine<false, false, false>(l);
    case 1: return WalkThinLine<false, false, true>(l);
    case 2: return WalkThinLine<false, true, false>(l);
    case 3: return WalkThinLine<false, true, true>(l);
    case 4: return WalkThinLine<true, false, false>(l);
    case 5: return WalkThinLine<true, false, true>(l);
    case 6: return WalkThinLine<true, true, false>(l);
    default: return WalkThinLine<true, true, true>(l);
    }
}

namespace {

std::int64_t FastFloor(double v) {
    auto i = static_cast<std::int64_t>(v);
    return i - (v < static_cast<double>(i) ? 1 : 0);
}
std::int64_t FastCeil(double v) {
    auto i = static_cast<std::int64_t>(v);
    return i + (v > static_cast<double>(i) ? 1 : 0);
}

// floor(v) for |v| <= 1e6 by truncating a positive number; the sum keeps
// the fraction to 2^-31, far finer than the edge slack.
std::int64_t OffsetFloor(double v) {
    constexpr double kOffset = 1048576.0 * 2.0;
    return static_cast<std::int64_t>(v + kOffset) - static_cast<std::int64_t>(kOffset);
}

// What a pen of one width needs to find its pixels in a row: the half
// extent of a disc row at each distance from the centre row.
struct PenShape {
    int width = 0;
    int half = 0; // floor(width / 2): the farthest row or column reached
    double radius = 0;
    std::vector<std::int32_t> disc; // disc[t]: largest k with 4 k^2 + 4 t^2 <= w^2

    explicit PenShape(int w) : width(w), half(w / 2), radius(w / 2.0) {
        const std::int64_t w2 = static_cast<std::int64_t>(w) * w;
        disc.resize(static_cast<std::size_t>(half) + 1);
        for (int t = 0; t <= half; ++t)
            disc[t] =
                static_cast<std::int32_t>(HalfExtent(w2 - 4 * static_cast<std::int64_t>(t) * t));
    }
};

// The spans of a fill marked in the cover mask, with its blocks and second
// spans (kWide) or without.
template <bool kWide> struct MaskSpans {
    static constexpr bool kBlocks = kWide;
    CoverMask& mask;
    bool covers(int row, int left, int right) const {
        return mask.template covers<kWide>(row, left, right);
    }
    __attribute__((always_inline)) void mark(int row, int left, int right) {
        mask.template mark<kWide>(row, left, right);
    }
};

// The spans of a fill written at once, for pens whose parts overlap little.
struct DirectSpans {
    static constexpr bool kBlocks = false;
    PaintedRows& rows;
    bool covers(int row, int left, int right) const { return rows.covers(row, left, right); }
    __attribute__((always_inline)) void mark(int row, int left, int right) {
        rows.mark(row, left, right);
    }
};

// A pen's pixels split into parts whose union is the same set: a disc at
// every end point (once for the shared point of joined lines) and the band
// between the discs of every line.
template <class Spans> struct WidePainter {
    static constexpr bool kWide = Spans::kBlocks;
    const PenShape& pen;
    const PixelClip& clip;
    Spans spans;
    CoverMask* mask; // the blocks, when kWide

    __attribute__((always_inline)) void markClipped(std::int64_t y, std::int64_t l,
                                                    std::int64_t r) {
        l = std::max<std::int64_t>(l, clip.left);
        r = std::min<std::int64_t>(r, clip.right - 1);
        if (l <= r) spans.mark(static_cast<int>(y), static_cast<int>(l), static_cast<int>(r));
    }

    // Calls row(y) for the rows top..bottom that the mask does not yet hold
    // from reachL to reachR, skipping blocks that hold it.
    template <class RowFn>
    __attribute__((always_inline)) void eachOpenRow(std::int64_t top, std::int64_t bottom,
                                                    std::int64_t reachL, std::int64_t reachR,
                                                    RowFn&& row) {
        if (top > bottom) return;
        const int l = static_cast<int>(reachL), r = static_cast<int>(reachR);
        if constexpr (!kWide) {
            for (int y = static_cast<int>(top); y <= bottom; ++y)
                if (!spans.covers(y, l, r)) row(y);
            return;
        }
        if (mask->blocksCover(static_cast<int>(top), static_cast<int>(bottom), l, r)) return;
        for (int y = static_cast<int>(top); y <= bottom;) {
            int next = 0;
            if (mask->blockCovers(y, l, r, &next)) {
                y = next;
                continue;
            }
            const int end = static_cast<int>(std::min<std::int64_t>(bottom, next - 1));
            for (; y <= end; ++y)
                if (!spans.covers(y, l, r)) row(y);
        }
    }

    // Rows of a band that reach the full pen radius on both sides of its
    // line. The disc of either end point lies on the line, so in those rows
    // it lies within the band's span, which holds its row already.
    struct Rows {
        std::int64_t first = 1, last = 0; // none while first > last
        bool has(std::int64_t y) const { return y >= first && y <= last; }
    };

    // The disc of an end point, but for the rows that the bands of its lines
    // (a, b) hold it in.
    void disc(std::int64_t cx, std::int64_t cy, Rows a = {}, Rows b = {}) {
        const std::int64_t half = pen.half;
        if (cx + half < clip.left || cx - half >= clip.right) return;
        const std::int64_t top = std::max<std::int64_t>(cy - half, clip.top);
        const std::int64_t bottom = std::min<std::int64_t>(cy + half, clip.bottom - 1);
        const std::int64_t reachL = std::max<std::int64_t>(cx - half, clip.left);
        const std::int64_t reachR = std::min<std::int64_t>(cx + half, clip.right - 1);
        const bool inside = cx - half >= clip.left && cx + half < clip.right;
        eachOpenRow(
            top, bottom, reachL, reachR, [&](std::int64_t y) __attribute__((always_inline)) {
                if (a.has(y) || b.has(y)) return;
                const std::int64_t t = y - cy;
                const std::int64_t k = pen.disc[static_cast<std::size_t>(t < 0 ? -t : t)];
                if (inside)
                    spans.mark(static_cast<int>(y), static_cast<int>(cx - k),
                               static_cast<int>(cx + k));
                else
                    markClipped(y, cx - k, cx + k);
            });
    }

    // Marks the band of a line; answers the rows where it reaches the full
    // radius on both sides.
    Rows band(const WideSegment& g) {
        std::int64_t ax = g.x0, ay = g.y0, bx = g.x1, by = g.y1;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        const std::int64_t dx = bx - ax, dy = by - ay, half = pen.half;
        if (dx == 0 && dy == 0) return {};
        if (std::min(ax, bx) - half >= clip.right || std::max(ax, bx) + half < clip.left) return {};
        if (dy == 0) {
            const std::int64_t top = std::max<std::int64_t>(ay - half, clip.top);
            const std::int64_t bottom = std::min<std::int64_t>(ay + half, clip.bottom - 1);
            const std::int64_t l = std::max<std::int64_t>(std::min(ax, bx), clip.left);
            const std::int64_t r = std::min<std::int64_t>(std::max(ax, bx), clip.right - 1);
            if (l > r) return {};
            eachOpenRow(
                top, bottom, l, r, [&](std::int64_t y) __attribute__((always_inline)) {
                    spans.mark(static_cast<int>(y), static_cast<int>(l), static_cast<int>(r));
                });
            return {}; // flat: its rows end at the end points
        }
        if (dx == 0) {
            const std::int64_t top = std::max<std::int64_t>(ay, clip.top);
            const std::int64_t bottom = std::min<std::int64_t>(by, clip.bottom - 1);
            const std::int64_t l = std::max<std::int64_t>(ax - half, clip.left);
            const std::int64_t r = std::min<std::int64_t>(ax + half, clip.right - 1);
            eachOpenRow(
                top, bottom, l, r, [&](std::int64_t y) __attribute__((always_inline)) {
                    spans.mark(static_cast<int>(y), static_cast<int>(l), static_cast<int>(r));
                });
            return Rows{top, bottom};
        }
        // Points A + t d + s n, t in [0, 1], |s| <= r, n the unit normal. In
        // a row, t = 0 at s = sA and t = 1 at s = sA - sSpan; x falls by
        // xPerS for each unit of s.
        const double fdx = static_cast<double>(dx), fdy = static_cast<double>(dy);
        const double len = std::sqrt(fdx * fdx + fdy * fdy);
        const double r = pen.radius;
        const double sPerRow = len / fdx, sSpan = fdy * len / fdx, slope = fdx / fdy,
                     xPerS = len / fdy;
        const bool rising = dx > 0;                    // sA above sB
        const double reach = r * std::fabs(fdx) / len; // rows beyond the ends
        const std::int64_t top = std::max<std::int64_t>(
            FastCeil(std::max(static_cast<double>(ay) - reach, -4.0e9) - kEdgeSlack), clip.top);
        const std::int64_t bottom = std::min<std::int64_t>(
            FastFloor(std::min(static_cast<double>(by) + reach, 4.0e9) + kEdgeSlack),
            clip.bottom - 1);
        const std::int64_t reachL = std::max<std::int64_t>(std::min(ax, bx) - half, clip.left);
        const std::int64_t reachR = std::min<std::int64_t>(std::max(ax, bx) + half, clip.right - 1);
        // Every point of the band lies within r of the line between the end
        // points, so within the end points' columns -+ half (the rounding is
        // far inside the slack): a band whose columns, with a pixel to spare,
        // lie inside the clip needs neither clamp.
        const bool inside =
            std::min(ax, bx) - half - 2 >= clip.left && std::max(ax, bx) + half + 2 < clip.right;
        auto edgeRow = [&](std::int64_t y) __attribute__((always_inline)) {
            const double fy = static_cast<double>(y - ay);
            const double sA = fy * sPerRow, sB = sA - sSpan;
            const double smin = std::max(-r, rising ? sB : sA);
            const double smax = std::min(r, rising ? sA : sB);
            if (smin > smax) return;
            const double xc = static_cast<double>(ax) + fy * slope;
            if (inside) {
                const std::int64_t left = -OffsetFloor(kEdgeSlack - (xc - smax * xPerS));
                const std::int64_t right = OffsetFloor(xc - smin * xPerS + kEdgeSlack);
                if (left <= right)
                    spans.mark(static_cast<int>(y), static_cast<int>(left),
                               static_cast<int>(right));
                return;
            }
            // Far-off end points can give values beyond any surface; the
            // clip lies within +-32768, so values are kept within +-1e6.
            const double xl = std::min(std::max(xc - smax * xPerS, -1.0e6), 1.0e6);
            const double xr = std::min(std::max(xc - smin * xPerS, -1.0e6), 1.0e6);
            markClipped(y, -OffsetFloor(kEdgeSlack - xl), OffsetFloor(xr + kEdgeSlack));
        };
        // Rows between the two end caps reach the full radius on both sides
        // (smax = r, smin = -r above): there the edges are the centre x
        // -+ r xPerS, the same values the general rows give. sA and sB move
        // one way down the rows (rounding keeps their order), so such rows
        // are one run, found from an estimate put right by the exact tests.
        const double rx = r * xPerS;
        auto innerRow = [&](std::int64_t y) __attribute__((always_inline)) {
            const double xc = static_cast<double>(ax) + static_cast<double>(y - ay) * slope;
            const double xl = std::min(std::max(xc - rx, -1.0e6), 1.0e6);
            const double xr = std::min(std::max(xc + rx, -1.0e6), 1.0e6);
            markClipped(y, -OffsetFloor(kEdgeSlack - xl), OffsetFloor(xr + kEdgeSlack));
        };
        auto innerRowInside = [&](std::int64_t y) __attribute__((always_inline)) {
            const double xc = static_cast<double>(ax) + static_cast<double>(y - ay) * slope;
            spans.mark(static_cast<int>(y), static_cast<int>(-OffsetFloor(kEdgeSlack - (xc - rx))),
                       static_cast<int>(OffsetFloor(xc + rx + kEdgeSlack)));
        };
        // From `from` on (rising: sA >= r; falling: sA <= -r), and up to
        // `to` (rising: sB <= -r; falling: sB >= r).
        auto fromHolds = [&](std::int64_t y) {
            const double sA = static_cast<double>(y - ay) * sPerRow;
            return rising ? sA >= r : sA <= -r;
        };
        auto toHolds = [&](std::int64_t y) {
            const double sB = static_cast<double>(y - ay) * sPerRow - sSpan;
            return rising ? sB <= -r : sB >= r;
        };
        auto rowNear = [&](double v) {
            const double lo = static_cast<double>(top) - 1, hi = static_cast<double>(bottom) + 1;
            return static_cast<std::int64_t>(std::min(std::max(v, lo), hi));
        };
        const double fay = static_cast<double>(ay);
        std::int64_t from = rowNear(fay + (rising ? r : -r) / sPerRow);
        std::int64_t to = rowNear(fay + (rising ? sSpan - r : sSpan + r) / sPerRow);
        while (from > top && fromHolds(from - 1))
            --from;
        while (from <= bottom && !fromHolds(from))
            ++from;
        while (to < bottom && toHolds(to + 1))
            ++to;
        while (to >= top && !toHolds(to))
            --to;
        from = std::max(from, top);
        to = std::min(to, bottom);
        if (from > to) {
            eachOpenRow(top, bottom, reachL, reachR, edgeRow);
            return {};
        }
        eachOpenRow(top, from - 1, reachL, reachR, edgeRow);
        if (inside)
            eachOpenRow(from, to, reachL, reachR, innerRowInside);
        else
            eachOpenRow(from, to, reachL, reachR, innerRow);
        eachOpenRow(to + 1, bottom, reachL, reachR, edgeRow);
        return Rows{from, to};
    }
};

} // namespace

namespace {

template <class Spans>
void MarkUnion(Spans spans, CoverMask* mask, const PixelClip& clip, const WideSegment* segments,
               int count, const PenShape& pen) {
    constexpr bool kWide = Spans::kBlocks;
    WidePainter<Spans> paint{pen, clip, spans, mask};
    // Runs of lines whose box (grown by the pen) the mask already holds are
    // skipped whole: first a long run (a turned copy of a curve or so), then
    // the joined lines of one curve within it.
    auto held = [&](int from, int to) {
        if (!kWide) return false; // narrow pens keep no blocks
        std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
        for (int i = from; i < to; ++i) {
            const WideSegment& g = segments[i];
            minX = std::min<std::int64_t>({minX, g.x0, g.x1});
            maxX = std::max<std::int64_t>({maxX, g.x0, g.x1});
            minY = std::min<std::int64_t>({minY, g.y0, g.y1});
            maxY = std::max<std::int64_t>({maxY, g.y0, g.y1});
        }
        const std::int64_t l = std::max<std::int64_t>(minX - pen.half, clip.left);
        const std::int64_t r = std::min<std::int64_t>(maxX + pen.half, clip.right - 1);
        const std::int64_t t = std::max<std::int64_t>(minY - pen.half, clip.top);
        const std::int64_t b = std::min<std::int64_t>(maxY + pen.half, clip.bottom - 1);
        if (l > r || t > b) return true;
        return mask->blocksCover(static_cast<int>(t), static_cast<int>(b), static_cast<int>(l),
                                 static_cast<int>(r));
    };
    constexpr int kLongRun = 256, kShortRun = 32;
    bool haveLast = false;
    std::int64_t lastX = 0, lastY = 0;
    auto skipTo = [&](int end) {
        // A disc at the shared point of a skipped line is held too.
        haveLast = true;
        lastX = segments[end - 1].x1;
        lastY = segments[end - 1].y1;
    };
    for (int run = 0; run < count; run += kLongRun) {
        const int runEnd = std::min(count, run + kLongRun);
        if (held(run, runEnd)) {
            skipTo(runEnd);
            continue;
        }
        for (int from = run; from < runEnd;) {
            int to = from + 1;
            while (to < runEnd && to - from < kShortRun && segments[to].x0 == segments[to - 1].x1 &&
                   segments[to].y0 == segments[to - 1].y1)
                ++to;
            if (held(from, to)) {
                skipTo(to);
                from = to;
                continue;
            }
            // Joined lines share a point: its disc is marked once, after the
            // bands on both sides of it, which hold most of its rows.
            bool waiting = false; // the disc of the last end point
            typename WidePainter<Spans>::Rows waitingRows;
            for (int i = from; i < to; ++i) {
                const WideSegment& g = segments[i];
                const bool joined = haveLast && g.x0 == lastX && g.y0 == lastY;
                const auto rows = paint.band(g);
                if (joined) {
                    if (waiting) paint.disc(lastX, lastY, waitingRows, rows);
                } else {
                    if (waiting) paint.disc(lastX, lastY, waitingRows);
                    paint.disc(g.x0, g.y0, rows);
                }
                waiting = g.x1 != g.x0 || g.y1 != g.y0;
                waitingRows = rows;
                haveLast = true;
                lastX = g.x1;
                lastY = g.y1;
            }
            if (waiting) paint.disc(lastX, lastY, waitingRows);
            from = to;
        }
    }
}

// Which way a fill goes when it is free to choose. The parts of a narrow
// pen overlap mostly where they follow on in a row, and writing them at once
// leaves those overlaps out; the others grow with how much of the clip the
// lines cover. Once they could cover more than half of it (a dense scene of
// many curves), pixels would be written several times over, and marking
// them in the mask to write each once costs less.
WideFill ChosenWay(const PixelClip& clip, const WideSegment* segments, int count, int width) {
    if (width >= 64) return WideFill::Masked;
    const double area = static_cast<double>(clip.right - clip.left) * (clip.bottom - clip.top);
    double ink = 0;
    for (int i = 0; i < count; ++i) {
        const WideSegment& g = segments[i];
        const double along = std::max(std::fabs(static_cast<double>(g.x1) - g.x0),
                                      std::fabs(static_cast<double>(g.y1) - g.y0));
        ink += (along + width) * width;
    }
    return ink > 0.5 * area ? WideFill::Masked : WideFill::Direct;
}

} // namespace

void FillWideLines(Surface& s, const PixelClip& clip, const WideSegment* segments, int count,
                   std::uint8_t colour, int width, WideFill way) {
    if (count <= 0 || clip.left >= clip.right || clip.top >= clip.bottom) return;
    ++stats.fills;
    const PenShape pen(width);
    if (way == WideFill::Chosen) way = ChosenWay(clip, segments, count, width);
    if (way == WideFill::Direct) {
        static PaintedRows rows;
        rows.begin(s, colour, clip.top, clip.bottom);
        MarkUnion(DirectSpans{rows}, nullptr, clip, segments, count, pen);
        stats.pixelsWritten += rows.written();
        return;
    }
    static CoverMask mask;
    mask.begin(s.width, clip.top, clip.bottom, width >= 64);
    if (width >= 64)
        MarkUnion(MaskSpans<true>{mask}, &mask, clip, segments, count, pen);
    else
        MarkUnion(MaskSpans<false>{mask}, &mask, clip, segments, count, pen);
    stats.pixelsWritten += mask.fill(s, colour);
}

void QueueWideLine(Surface& s, const PixelClip& clip, int x0, int y0, int x1, int y1,
                   std::uint8_t colour, int width) {
    // A batch is filled once it is this long, so that endless drawing with
    // one pen and nothing shown still takes bounded memory.
    constexpr std::size_t kMaxBatch = 1 << 16;
    Batch* open = openBatch;
    if (open && s.pendingTag() == open && open->colour == colour && open->width == width &&
        SameClip(open->clip, clip) && open->segments.size() < kMaxBatch) {
        open->segments.push_back({x0, y0, x1, y1});
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->surface = &s;
    batch->clip = clip;
    batch->colour = colour;
    batch->width = width;
    batch->segments.reserve(1024);
    batch->segments.push_back({x0, y0, x1, y1});
    s.setPending(
        [batch]() {
            FillWideLines(*batch->surface, batch->clip, batch->segments.data(),
                          static_cast<int>(batch->segments.size()), batch->colour, batch->width);
        },
        batch.get());
    openBatch = batch.get();
}

} // namespace platform

using namespace platform;

BOOL MoveToEx(HDC hdc, INT16 x, INT16 y, POINT* previous) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->position;
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, INT16 x, INT16 y) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    POINT from = dc->position;
    dc->position = POINT{x, y};
    const Pen* pen = FindGdiObjectAs<Pen>(dc->pen, GdiObject::Kind::Pen);
    if (!pen) pen = FindGdiObjectAs<Pen>(GetStockObject(BLACK_PEN), GdiObject::Kind::Pen);
    if (!pen || !dc->surface || pen->style == PS_NULL) return TRUE;
    PixelClip clip = ClipOf(*dc);
    if (clip.left >= clip.right || clip.top >= clip.bottom) return TRUE;
    std::uint8_t colour = ResolveColour(*dc, pen->colour);
    int x0 = from.x + dc->originX, y0 = from.y + dc->originY;
    int x1 = x + dc->originX, y1 = y + dc->originY;
    if (pen->width <= 1) {
        // The dashed styles are drawn as dots, one pixel on and one off.
        DrawThinLine(*dc->surface, clip, x0, y0, x1, y1, colour, pen->dotted());
    } else {
        QueueWideLine(*dc->surface, clip, x0, y0, x1, y1, colour, pen->width);
    }
    TouchDeviceContext(*dc);
    return TRUE;
}
