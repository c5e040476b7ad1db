// The rectangles damaged for a frame's changes cover every changed pixel
// inside the buffer, never reach outside it, are few, and stay near the
// changes.
#include "platform/backend/damage_rects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::FrameChanges;
using Rect = FrameChanges::Rect;

constexpr int kW = 100, kH = 80, kMost = 4;

std::vector<Rect> Damaged(const std::vector<Rect>& rects) {
    FrameChanges c;
    c.rects = rects.data();
    c.rectCount = static_cast<int>(rects.size());
    std::vector<Rect> out;
    platform::DamageRects(c, kW, kH, kMost, &out);
    return out;
}

// Pixels of the buffer inside any of the rectangles.
std::vector<bool> Inside(const std::vector<Rect>& rects) {
    std::vector<bool> in(kW * kH, false);
    for (const Rect& r : rects)
        for (int y = std::max(0, r.y); y < std::min(kH, r.y + r.height); ++y)
            for (int x = std::max(0, r.x); x < std::min(kW, r.x + r.width); ++x)
                in[y * kW + x] = true;
    return in;
}

TEST(DamageRects, CoverTheChangesWithinTheBufferInFewRectangles) {
    const struct {
        const char* name;
        std::vector<Rect> rects;
        std::size_t most; // rectangles damaged at most
    } cases[] = {
        {"few, one partly outside, one wholly",
         {{90, 70, 20, 20}, {0, 0, 5, 5}, {200, 0, 5, 5}},
         2},
        {"many, scattered over every strip",
         {{0, 0, 3, 3},
          {50, 10, 10, 30},
          {97, 21, 3, 3},
          {10, 40, 1, 1},
          {60, 79, 40, 1},
          {-5, 60, 10, 10}},
         kMost},
        {"many, in one corner",
         {{0, 0, 2, 2}, {4, 0, 2, 2}, {0, 4, 2, 2}, {4, 4, 2, 2}, {8, 8, 2, 2}},
         kMost},
        {"none", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> out = Damaged(c.rects);
        EXPECT_LE(out.size(), c.most);
        for (const Rect& r : out) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_GT(r.width, 0);
            EXPECT_GT(r.height, 0);
            EXPECT_LE(r.x + r.width, kW);
            EXPECT_LE(r.y + r.height, kH);
        }
        const std::vector<bool> want = Inside(c.rects), got = Inside(out);
        for (int i = 0; i < kW * kH; ++i)
            ASSERT_TRUE(!want[i] || got[i]) << "pixel " << i % kW << "," << i / kW;
    }
    // Changes in one corner are damaged there, not across the buffer.
    const std::vector<bool> corner = Inside(Damaged(cases[2].rects));
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (x >= 10 || y >= kH / kMost) {
                EXPECT_FALSE(corner[y * kW + x]) << x << "," << y;
            }
        }
    }
}

} // namespace
