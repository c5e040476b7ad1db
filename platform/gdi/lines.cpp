// MoveToEx and LineTo: one-pixel lines written at once, wider lines batched
// per pen and filled as one union, row by row.
#include "platform/gdi/lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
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

struct Span {
    int left, right; // inclusive
};

// Writes the union of the spans of one row; spans may be in any order.
class RowFiller {
  public:
    explicit RowFiller(int width) : diff_(static_cast<std::size_t>(width) + 2, 0) {}

    std::uint64_t fill(std::uint8_t* row, std::vector<Span>& spans, std::uint8_t colour) {
        if (spans.empty()) return 0;
        if (spans.size() == 1) {
            std::memset(row + spans[0].left, colour,
                        static_cast<std::size_t>(spans[0].right - spans[0].left + 1));
            return static_cast<std::uint64_t>(spans[0].right - spans[0].left + 1);
        }
        if (spans.size() <= 24) return fillSorted(row, spans, colour);
        return fillCounted(row, spans, colour);
    }

  private:
    static std::uint64_t fillSorted(std::uint8_t* row, std::vector<Span>& spans,
                                    std::uint8_t colour) {
        for (std::size_t i = 1; i < spans.size(); ++i) {
            Span v = spans[i];
            std::size_t j = i;
            for (; j > 0 && spans[j - 1].left > v.left; --j)
                spans[j] = spans[j - 1];
            spans[j] = v;
        }
        std::uint64_t written = 0;
        int curL = spans[0].left, curR = spans[0].right;
        for (std::size_t i = 1; i <= spans.size(); ++i) {
            if (i < spans.size() && spans[i].left <= curR + 1) {
                curR = std::max(curR, spans[i].right);
                continue;
            }
            std::memset(row + curL, colour, static_cast<std::size_t>(curR - curL + 1));
            written += static_cast<std::uint64_t>(curR - curL + 1);
            if (i < spans.size()) {
                curL = spans[i].left;
                curR = spans[i].right;
            }
        }
        return written;
    }

    std::uint64_t fillCounted(std::uint8_t* row, const std::vector<Span>& spans,
                              std::uint8_t colour) {
        int lo = spans[0].left, hi = spans[0].right;
        for (const Span& sp : spans) {
            ++diff_[sp.left];
            --diff_[sp.right + 1];
            lo = std::min(lo, sp.left);
            hi = std::max(hi, sp.right);
        }
        std::uint64_t written = 0;
        int count = 0, runStart = -1;
        for (int x = lo; x <= hi + 1; ++x) {
            count += diff_[x];
            diff_[x] = 0;
            if (count > 0) {
                if (runStart < 0) runStart = x;
            } else if (runStart >= 0) {
                std::memset(row + runStart, colour, static_cast<std::size_t>(x - runStart));
                written += static_cast<std::uint64_t>(x - runStart);
                runStart = -1;
            }
        }
        return written;
    }

    std::vector<std::int32_t> diff_;
};

struct Batch {
    Surface* surface = nullptr;
    PixelClip clip;
    std::uint8_t colour = 0;
    int width = 0;
    std::vector<WideSegment> segments;
};

// The batch that wide lines are added to while its surface still holds it.
std::weak_ptr<Batch> openBatch;

LineStats stats;

bool SameClip(const PixelClip& a, const PixelClip& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

LineStats& WideLineStats() {
    return stats;
}

void DrawThinLine(Surface& s, const PixelClip& clip, int x0, int y0, int x1, int y1,
                  std::uint8_t colour, bool dotted) {
    std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    if (dx == 0 && dy == 0) return;
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    std::int64_t len = std::llabs(major);
    int step = major > 0 ? 1 : -1;
    std::int64_t m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
    std::int64_t lo = xMajor ? clip.left : clip.top, hi = (xMajor ? clip.right : clip.bottom) - 1;
    std::int64_t nlo = xMajor ? clip.top : clip.left, nhi = (xMajor ? clip.bottom : clip.right) - 1;
    // Steps i (0 <= i < len) whose major coordinate lies inside the clip.
    std::int64_t iFirst, iLast;
    if (step > 0) {
        iFirst = std::max<std::int64_t>(0, lo - m0);
        iLast = std::min<std::int64_t>(len - 1, hi - m0);
    } else {
        iFirst = std::max<std::int64_t>(0, m0 - hi);
        iLast = std::min<std::int64_t>(len - 1, m0 - lo);
    }
    if (iFirst > iLast) return;
    // minor(i) = n0 + floor((2 i minor + len) / (2 len)), stepped exactly.
    std::int64_t den = 2 * len;
    std::int64_t num = 2 * iFirst * minor + len;
    std::int64_t q = FloorDiv(num, den);
    std::int64_t r = num - q * den;
    for (std::int64_t i = iFirst; i <= iLast; ++i) {
        std::int64_t m = m0 + step * i, n = n0 + q;
        if (n >= nlo && n <= nhi && (!dotted || (i & 1) == 0)) {
            if (xMajor)
                s.row(static_cast<int>(n))[m] = colour;
            else
                s.row(static_cast<int>(m))[n] = colour;
        }
        r += 2 * minor;
        while (r >= den) {
            r -= den;
            ++q;
        }
        while (r < 0) {
            r += den;
            --q;
        }
    }
}

bool WideLineSpan(const WideSegment& seg, int width, int row, int* left, int* right) {
    std::int64_t ax = seg.x0, ay = seg.y0, bx = seg.x1, by = seg.y1;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t w2 = static_cast<std::int64_t>(width) * width;
    const std::int64_t y = row;
    std::int64_t lo = 0, hi = -1;
    bool any = false;
    auto take = [&](std::int64_t l, std::int64_t h) {
        if (l > h) return;
        if (!any) {
            lo = l;
            hi = h;
            any = true;
        } else {
            lo = std::min(lo, l);
            hi = std::max(hi, h);
        }
    };
    // End discs, exact in integers: 4 (px - cx)^2 + 4 t^2 <= w^2.
    auto disc = [&](std::int64_t cx, std::int64_t cy) {
        std::int64_t t = y - cy;
        std::int64_t room = w2 - 4 * t * t;
        if (room < 0) return;
        std::int64_t k = HalfExtent(room);
        take(cx - k, cx + k);
    };
    disc(ax, ay);
    if (bx != ax || by != ay) disc(bx, by);
    std::int64_t dx = bx - ax, dy = by - ay;
    if (dy == 0) {
        std::int64_t t = y - ay;
        if (4 * t * t <= w2) take(std::min(ax, bx), std::max(ax, bx));
    } else if (dx == 0) {
        if (y >= ay && y <= by) take(ax - width / 2, ax + width / 2);
    } else if (y >= ay - width && y <= by + width) {
        // The band between the end discs: points A + t d + s n with t in
        // [0, 1] and |s| <= r, n the unit normal. Along a row x falls as s
        // grows, so the row's extent comes from the allowed range of s.
        const double r = width / 2.0;
        const double fdx = static_cast<double>(dx), fdy = static_cast<double>(dy);
        const double len = std::sqrt(fdx * fdx + fdy * fdy);
        const double fy = static_cast<double>(y - ay);
        double sA = fy * len / fdx;                          // where t = 0
        double sB = static_cast<double>(y - by) * len / fdx; // where t = 1
        double smin = std::max(-r, std::min(sA, sB));
        double smax = std::min(r, std::max(sA, sB));
        if (smin <= smax) {
            double xc = static_cast<double>(ax) + fy * fdx / fdy;
            double xl = xc - smax * len / fdy, xr = xc - smin * len / fdy;
            // Far-off end points can give values beyond any surface.
            xl = std::max(xl, -4.0e9);
            xr = std::min(xr, 4.0e9);
            take(static_cast<std::int64_t>(std::ceil(xl - kEdgeSlack)),
                 static_cast<std::int64_t>(std::floor(xr + kEdgeSlack)));
        }
    }
    if (!any) return false;
    lo = std::max<std::int64_t>(lo, -0x40000000);
    hi = std::min<std::int64_t>(hi, 0x40000000);
    *left = static_cast<int>(lo);
    *right = static_cast<int>(hi);
    return true;
}

void FillWideLines(Surface& s, const PixelClip& clip, const WideSegment* segments, int count,
                   std::uint8_t colour, int width) {
    if (count <= 0 || clip.left >= clip.right || clip.top >= clip.bottom) return;
    ++stats.fills;
    const int half = width / 2;
    struct Entry {
        int top, bottom, index;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const WideSegment& g = segments[i];
        std::int64_t minX = std::min(g.x0, g.x1) - static_cast<std::int64_t>(half);
        std::int64_t maxX = std::max(g.x0, g.x1) + static_cast<std::int64_t>(half);
        std::int64_t top = std::min(g.y0, g.y1) - static_cast<std::int64_t>(half);
        std::int64_t bottom = std::max(g.y0, g.y1) + static_cast<std::int64_t>(half);
        if (maxX < clip.left || minX >= clip.right) continue;
        top = std::max<std::int64_t>(top, clip.top);
        bottom = std::min<std::int64_t>(bottom, clip.bottom - 1);
        if (top > bottom) continue;
        entries.push_back({static_cast<int>(top), static_cast<int>(bottom), i});
    }
    if (entries.empty()) return;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.top < b.top; });
    RowFiller filler(s.width);
    std::vector<Entry> active;
    std::vector<Span> spans;
    std::size_t next = 0;
    int y = entries[0].top;
    while (next < entries.size() || !active.empty()) {
        if (active.empty() && next < entries.size()) y = std::max(y, entries[next].top);
        while (next < entries.size() && entries[next].top <= y)
            active.push_back(entries[next++]);
        spans.clear();
        for (std::size_t a = 0; a < active.size();) {
            if (active[a].bottom < y) {
                active[a] = active.back();
                active.pop_back();
                continue;
            }
            int l, r;
            if (WideLineSpan(segments[active[a].index], width, y, &l, &r)) {
                l = std::max(l, clip.left);
                r = std::min(r, clip.right - 1);
                if (l <= r) spans.push_back({l, r});
            }
            ++a;
        }
        stats.pixelsWritten += filler.fill(s.row(y), spans, colour);
        ++y;
        if (y >= clip.bottom) break;
    }
}

void QueueWideLine(Surface& s, const PixelClip& clip, int x0, int y0, int x1, int y1,
                   std::uint8_t colour, int width) {
    std::shared_ptr<Batch> open = openBatch.lock();
    if (open && open->surface == &s && s.pending && open->colour == colour &&
        open->width == width && SameClip(open->clip, clip)) {
        open->segments.push_back({x0, y0, x1, y1});
        return;
    }
    s.flushPending();
    auto batch = std::make_shared<Batch>();
    batch->surface = &s;
    batch->clip = clip;
    batch->colour = colour;
    batch->width = width;
    batch->segments.reserve(1024);
    batch->segments.push_back({x0, y0, x1, y1});
    openBatch = batch;
    s.pending = [batch]() {
        FillWideLines(*batch->surface, batch->clip, batch->segments.data(),
                      static_cast<int>(batch->segments.size()), batch->colour, batch->width);
    };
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
        dc->surface->flushPending();
        // The dashed styles are drawn as dots, one pixel on and one off.
        DrawThinLine(*dc->surface, clip, x0, y0, x1, y1, colour,
                     pen->style >= 1 && pen->style <= 4);
    } else {
        QueueWideLine(*dc->surface, clip, x0, y0, x1, y1, colour, pen->width);
    }
    TouchDeviceContext(*dc);
    return TRUE;
}
