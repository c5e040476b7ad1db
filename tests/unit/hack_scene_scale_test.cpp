// The preview pane's miniature: which windows get a scene larger than
// themselves, and the box filter that shrinks it.
#include "platform/backend/x11host/scene_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SceneFactor, SmallWindowsGetTheScreensScene) {
    struct Case {
        int w, h, screenW, screenH, factor;
    };
    const Case cases[] = {
        {1920, 1080, 1920, 1080, 1}, // the full screen
        {1000, 1000, 1920, 1080, 1}, // fits once in height
        {960, 540, 1920, 1080, 2},   // half the screen each way
        {961, 540, 1920, 1080, 1},   // a pixel too wide to fit twice
        {300, 200, 1920, 1080, 5},   // a settings dialog's preview: 6 across, 5 down
        {200, 150, 800, 600, 4},     {4000, 3000, 1920, 1080, 1}, // larger than the screen
        {1, 1, 1920, 1080, 1080},    {0, 10, 1920, 1080, 1},      // nothing to scale
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SceneFactor(c.w, c.h, c.screenW, c.screenH), c.factor)
            << c.w << "x" << c.h << " on " << c.screenW << "x" << c.screenH;
}

TEST(BoxShrinker, EachPixelIsTheRoundedMeanOfItsBlockPerChannel) {
    // Two output pixels from 2 x 2 blocks; the channels must not borrow
    // from each other, nor the blocks.
    const std::vector<std::uint32_t> rows[2] = {
        {0xFF0000, 0x00FF00, 0x000001, 0x000001},
        {0x0000FF, 0x000000, 0x000002, 0xFFFFFF},
    };
    platform::BoxShrinker s;
    s.start(2, 2);
    s.add(rows[0].data());
    s.add(rows[1].data());
    std::uint32_t out[2] = {};
    s.take(out);
    EXPECT_EQ(out[0], 0x404040u); // 255 / 4 = 63.75 rounds to 64 in each
    // Red and green: 255 / 4 -> 64; blue: (1 + 1 + 2 + 255) / 4 = 64.75 -> 65.
    EXPECT_EQ(out[1], 0x404041u);

    // The next block starts from nothing.
    const std::vector<std::uint32_t> white(4, 0xFFFFFF);
    s.add(white.data());
    s.add(white.data());
    s.take(out);
    EXPECT_EQ(out[0], 0xFFFFFFu);
    EXPECT_EQ(out[1], 0xFFFFFFu);
}

TEST(BoxShrinker, FactorOneCopies) {
    const std::vector<std::uint32_t> row = {0x123456, 0xABCDEF, 0};
    platform::BoxShrinker s;
    s.start(3, 1);
    s.add(row.data());
    std::uint32_t out[3] = {1, 1, 1};
    s.take(out);
    EXPECT_EQ(std::vector<std::uint32_t>(out, out + 3), row);
}

} // namespace
