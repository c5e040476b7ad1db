// The preview pane's miniature: which windows get a scene larger than
// themselves, and the box filter that shrinks it.
#include "platform/backend/x11host/scene_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// However large the host makes its window, the scene stays within its
// bounds: a window past them gets a scene 1 / e of its size, each pixel
// shown e times across and down, e as small as the bounds allow.
TEST(SceneSize, AWindowPastTheBoundsGetsASmallerSceneShownLarger) {
    struct Case {
        int w, h, screenW, screenH;
        platform::SceneSize size; // width, height, factor, enlargement
    };
    const Case cases[] = {
        {1920, 1080, 1920, 1080, {1920, 1080, 1, 1}},
        {300, 200, 1920, 1080, {1500, 1000, 5, 1}},   // a preview, as before
        {4096, 4096, 4096, 4096, {4096, 4096, 1, 1}}, // exactly the most pixels
        {4097, 4096, 4097, 4096, {2049, 2048, 1, 2}},
        {30000, 30000, 800, 600, {3750, 3750, 1, 8}},  // the reported window: 8 x 8 each
        {32767, 1, 800, 600, {32767, 1, 1, 1}},        // long and thin fits as it is
        {32767, 32767, 800, 600, {4096, 4096, 1, 8}},  // the largest X window
        {100, 100, 30000, 30000, {4000, 4000, 40, 1}}, // a huge screen's preview shrinks less
        {0, 0, 800, 600, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        platform::SceneSize s = platform::ChooseSceneSize(c.w, c.h, c.screenW, c.screenH);
        EXPECT_EQ(s.width, c.size.width) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.size.height) << c.w << "x" << c.h;
        EXPECT_EQ(s.factor, c.size.factor) << c.w << "x" << c.h;
        EXPECT_EQ(s.enlargement, c.size.enlargement) << c.w << "x" << c.h;
        EXPECT_LE(static_cast<long long>(s.width) * s.height, platform::kMaxScenePixels);
        // Shown enlarged, the scene covers the whole window.
        EXPECT_GE(s.width * s.enlargement, std::max(c.w, 1));
        EXPECT_GE(s.height * s.enlargement, std::max(c.h, 1));
    }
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
