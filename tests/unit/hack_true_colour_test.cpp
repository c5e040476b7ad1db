// Colours put in the layouts of true-colour windows a host may give
// dud-hack: each channel widened or narrowed with rounding, in its place.
#include "platform/backend/x11host/true_colour.h"

#include <gtest/gtest.h>

#include <cstdint>

using platform::TrueColour;

TEST(HackTrueColourTest, EachLayoutTakesTheChannelsInItsOwnWidthsAndPlaces) {
    struct Case {
        const char* layout;
        unsigned long r, g, b;
        int depth;
        std::uint32_t rgb, packed;
    } cases[] = {
        {"24-bit", 0xFF0000, 0xFF00, 0xFF, 24, 0x123456, 0x123456},
        {"32-bit, opaque alpha", 0xFF0000, 0xFF00, 0xFF, 32, 0x123456, 0xFF123456},
        {"30-bit, white", 0x3FF00000, 0xFFC00, 0x3FF, 30, 0xFFFFFF, 0x3FFFFFFF},
        {"30-bit, grey 192", 0x3FF00000, 0xFFC00, 0x3FF, 30, 0xC0C0C0,
         (770u << 20) | (770u << 10) | 770u},
        {"30-bit, blue first", 0x3FF, 0xFFC00, 0x3FF00000, 30, 0x0000FF, 0x3FF00000},
        {"16-bit 5-6-5, grey 192", 0xF800, 0x7E0, 0x1F, 16, 0xC0C0C0,
         (23u << 11) | (47u << 5) | 23u}, // the nearest, not the top bits
        {"16-bit 5-6-5, red", 0xF800, 0x7E0, 0x1F, 16, 0xFF0000, 0xF800},
        {"15-bit 5-5-5, black", 0x7C00, 0x3E0, 0x1F, 15, 0x000000, 0},
    };
    for (const Case& c : cases) {
        TrueColour t(c.r, c.g, c.b, c.depth);
        ASSERT_TRUE(t.usable()) << c.layout;
        EXPECT_EQ(t.pack(c.rgb), c.packed) << c.layout;
    }
}

TEST(HackTrueColourTest, MasksThatAreEmptyOrBrokenAreRefused) {
    EXPECT_FALSE(TrueColour(0, 0xFF00, 0xFF, 24).usable());
    EXPECT_FALSE(TrueColour(0xF0F000, 0xFF00, 0xFF, 24).usable()); // bits apart
    EXPECT_TRUE(TrueColour(0xFF0000, 0xFF00, 0xFF, 24).usable());
}
