// The exact pixels of pens of many widths drawn through a window's device
// context as the saver draws: turned copies of flattened cubics, pens
// changed between copies, far-off points, a child window's origin and clip.
// The checksums were taken from the straightforward rasteriser; any faster
// way of filling must give the same pixels.
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/pixels/surface.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Draws each table row as a fan of turned cubics, flattened to short lines, and compares a hash of
// the whole top-level surface with the stored value. A small generator seeded from the pen width
// chooses the control points, so a row gives the same picture on every run, and a changed order of
// draws or random calls changes the hash. Lines go through the device context of the window or its
// child, but the pixels are read from the top window's surface after pending lines are flushed.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

// The width also seeds the control points, so rows with equal width, cubics and spread share one
// curve: Width12 and Width12InChild differ only in the window drawn to.
struct Drawing {
    const char* name;
    INT16 width;
    INT16 style;
    int copies;   // turned copies of the curve around the centre
    int cubics;   // per copy
    int spread;   // how far control points lie from the centre
    bool inChild; // drawn in a child window: its origin and clip apply
    std::uint64_t checksum;
};

// GoogleTest prints a failing parameter with this operator; without it the report would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Drawing& d) {
    return os << d.name;
}

// The result depends on byte order as well as values, and the product wraps modulo 2^64. Changing
// either constant invalidates every stored checksum.
std::uint64_t Fnv(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

class GdiLinePixels : public ::testing::TestWithParam<Drawing> {};

TEST_P(GdiLinePixels, MatchTheirChecksum) {
    const Drawing& d = GetParam();
    constexpr INT16 kW = 320, kH = 240;
    platform::UseHeadless(kW, kH, 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = 1;
    wc.lpszClassName = "LinePixels";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top =
        CreateWindowEx(0, "LinePixels", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0, 1, nullptr);
    ASSERT_NE(top, 0);
    HWND target = top;
    if (d.inChild) {
        target = CreateWindowEx(0, "LinePixels", "", WS_CHILD | WS_VISIBLE, 50, 20, 190, 170, top,
                                0, 1, nullptr);
        ASSERT_NE(target, 0);
    }
    HDC dc = GetDC(target);
    ASSERT_NE(dc, 0);
    PatBlt(dc, 0, 0, kW, kH, BLACKNESS);

    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(d.width) * 7919u;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        // The low eight bits are dropped because the low bits of such a generator repeat after
        // short periods.
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    const COLORREF colours[] = {RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    std::vector<float> cx, cy;
    // Neighbouring cubics share an end point, so 4 cubics need 13 points: cubic 0 uses points 0 to
    // 3, cubic 1 points 3 to 6.
    for (int i = 0; i < 3 * d.cubics + 1; ++i) {
        cx.push_back(static_cast<float>(next(2 * d.spread + 1) - d.spread));
        cy.push_back(static_cast<float>(next(2 * d.spread + 1) - d.spread));
    }
    for (int k = 0; k < d.copies; ++k) {
        HPEN pen = CreatePen(d.style, d.width, colours[k % 4]);
        ASSERT_NE(pen, 0);
        HGDIOBJ old = SelectObject(dc, pen);
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(d.copies);
        const float cs = std::cos(a), sn = std::sin(a);
        for (int c = 0; c < d.cubics; ++c) {
            float px[4], py[4];
            for (int q = 0; q < 4; ++q) {
                const float x = cx[3 * c + q], y = cy[3 * c + q];
                px[q] = cs * x + sn * y + kW / 2;
                py[q] = cs * y - sn * x + kH / 2;
            }
            // The casts cut towards zero and need values that fit 16 bits. With a spread of 20000
            // a turned point reaches at most about 28284 from the centre, plus 160, which still
            // fits.
            MoveToEx(dc, static_cast<INT16>(px[0]), static_cast<INT16>(py[0]), nullptr);
            // Step 0 draws a line of length zero at the start point, and step 24 ends on the last
            // control point.
            for (int step = 0; step <= 24; ++step) {
                const float t = static_cast<float>(step) / 24.0f, u = 1.0f - t;
                const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                LineTo(dc, static_cast<INT16>(b0 * px[0] + b1 * px[1] + b2 * px[2] + b3 * px[3]),
                       static_cast<INT16>(b0 * py[0] + b1 * py[1] + b2 * py[2] + b3 * py[3]));
            }
        }
        // The old pen goes back first, since a pen still selected in a context is not deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    ReleaseDC(target, dc);
    platform::Surface& s = *platform::FindWindowRecord(top)->surface;
    // Wide lines may still wait in a batch here, even though the context is released.
    s.flushPending();
    EXPECT_EQ(Fnv(s.pixels()), d.checksum) << std::hex << "actual 0x" << Fnv(s.pixels());
    DestroyWindow(top);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, GdiLinePixels,
    ::testing::Values(
        Drawing{"Width0", 0, PS_SOLID, 6, 4, 150, false, 0xb247e48c6f7ea9acull},
        Drawing{"Width1Dotted", 1, PS_DOT, 6, 4, 150, false, 0x4fd97ba71e33d660ull},
        Drawing{"Width2", 2, PS_SOLID, 8, 4, 150, false, 0x3af8520005f9d903ull},
        Drawing{"Width3", 3, PS_SOLID, 8, 4, 150, false, 0xb0d1e261ea81a8c0ull},
        Drawing{"Width4", 4, PS_SOLID, 8, 4, 150, false, 0x8677cdc2f4679990ull},
        Drawing{"Width7", 7, PS_SOLID, 12, 3, 150, false, 0x7ceccc5bd80b48a8ull},
        Drawing{"Width12", 12, PS_SOLID, 10, 5, 150, false, 0x2c80f0d07a163cd4ull},
        Drawing{"Width12InChild", 12, PS_SOLID, 10, 5, 150, true, 0x338ec354404dc5ddull},
        Drawing{"Width33", 33, PS_SOLID, 32, 10, 150, false, 0x992a7e6ef57b825eull},
        Drawing{"Width200", 200, PS_SOLID, 32, 10, 150, false, 0x7224ff3cea6d2458ull},
        Drawing{"Width200InChild", 200, PS_SOLID, 5, 10, 150, true, 0xdba6eb727220407ull},
        Drawing{"Width60FarPoints", 60, PS_SOLID, 7, 6, 20000, false, 0xd3d0b151f5d71383ull},
        Drawing{"Width1000", 1000, PS_SOLID, 3, 2, 400, false, 0x1491fe83bbcf2383ull}),
    [](const ::testing::TestParamInfo<Drawing>& drawing) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must be
        // unique.
        return std::string(drawing.param.name);
    });

} // namespace
