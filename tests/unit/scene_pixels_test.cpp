// What the saver shows is pinned: whole runs of the scene on the headless
// backend, from a fixed start of the clock (which seeds the generator), give
// frames whose colours hash to the values below. The drawing and presenting
// code is tuned for speed again and again; a change that moves one pixel of
// any of these scenes, or one colour of the palette, fails here.
#include "headless_saver.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/core_internal.h"
#include "platform/platform.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

struct SceneCase {
    const char* name;
    const char* settings; // lines of the settings file
    int width, height;
    std::uint32_t start; // the clock at the start: the seed
    int ticks;
    // FNV-1a of the frame shown after a third of the ticks, after two
    // thirds, and at the end.
    std::uint64_t hashes[3];
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

std::uint64_t Fnv1a(const std::vector<std::uint32_t>& frame) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint32_t p : frame)
        for (int k = 0; k < 4; ++k) {
            h ^= (p >> (8 * k)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    return h;
}

class ScenePixels : public ::testing::TestWithParam<SceneCase>, protected test_support::TempWindir {
  protected:
    ScenePixels() : TempWindir("dud-scene-pixels") {}
};

TEST_P(ScenePixels, FramesHashAsPinned) {
    const SceneCase& c = GetParam();
    writeIni(std::string("[ScreenSaver.Bez]\r\n") + c.settings);
    platform::HeadlessBackend& backend = platform::UseHeadless(c.width, c.height, c.start);
    FrameRun run{1};
    test_support::HeadlessSaver saver;
    ASSERT_NO_FATAL_FAILURE(
        test_support::StartHeadlessSaver(run, c.width / 2, c.height / 2, &saver));
    const HWND hwnd = saver.hwnd;

    std::uint64_t got[3] = {};
    int taken = 0;
    for (int tick = 1; tick <= c.ticks; ++tick) {
        backend.advance(55);
        SendMessage(hwnd, WM_TIMER, saver.state->SaverCanvas.timerMarker, 0);
        platform::PresentChangedWindows();
        if (tick * 3 == c.ticks * (taken + 1)) {
            const auto* shown = backend.window(saver.window->backendWindow);
            ASSERT_NE(shown, nullptr);
            got[taken++] = Fnv1a(shown->frame);
            // A pinned frame of one colour would pin little.
            std::set<std::uint32_t> colours(shown->frame.begin(), shown->frame.end());
            EXPECT_GE(colours.size(), 3u) << "frame " << taken << " of 3 is nearly blank";
        }
    }
    ASSERT_EQ(taken, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(got[k], c.hashes[k])
            << "frame " << k + 1 << " of 3, got 0x" << std::hex << got[k];
    DestroyWindow(hwnd);
}

// Scene lengths are 10 to 49 s, so the longer runs pass a restart. Ticks are
// multiples of three.
INSTANTIATE_TEST_SUITE_P(
    Settings, ScenePixels,
    ::testing::Values(
        SceneCase{"Defaults",
                  "",
                  1920,
                  1080,
                  1000,
                  450,
                  {0x4f538d4a524baa13ull, 0x2dd0eb26acfc38d6ull, 0x32daad920d324b9cull}},
        SceneCase{"DefaultsOddSize",
                  "",
                  1001,
                  603,
                  424242,
                  600,
                  {0xfee52155f9b7a7b9ull, 0xcdae71726ac39736ull, 0xa36c9ce2cc3d8066ull}},
        SceneCase{"ThinPens",
                  "Beziers=20\r\nSymetry=32\r\nTailLength=99\r\nPenWidth=1\r\n",
                  1280,
                  720,
                  7777,
                  240,
                  {0xd97958298fe40596ull, 0x8c21f2ae321fa5bull, 0x6e1705010829997ull}},
        SceneCase{"NoWidthPen",
                  "Beziers=5\r\nSymetry=7\r\nTailLength=10\r\nPenWidth=0\r\n",
                  800,
                  600,
                  31337,
                  300,
                  {0x5cb0fd62ff639560ull, 0xb972cc1f20e08784ull, 0xc1bf9eefe87d3c52ull}},
        SceneCase{"NarrowPens",
                  "Beziers=20\r\nSymetry=32\r\nTailLength=99\r\nPenWidth=12\r\nEffect=0\r\n",
                  1280,
                  720,
                  55555,
                  240,
                  {0x1737f8932df049fbull, 0xd16bab036487754bull, 0x1af4a502f00406a6ull}},
        SceneCase{"MiddlePen",
                  "Beziers=4\r\nSymetry=5\r\nTailLength=3\r\nPenWidth=37\r\nEffect=1\r\n"
                  "Shifted=0\r\n",
                  900,
                  500,
                  2024,
                  300,
                  {0xf7c3b93d96bc6d33ull, 0xefe97cc70ffe109cull, 0x9cbac80a2cdf1dcbull}},
        SceneCase{"WidestPen",
                  "Beziers=3\r\nSymetry=4\r\nTailLength=99\r\nPenWidth=200\r\nEffect=3\r\n"
                  "Tweak=1\r\n",
                  1280,
                  720,
                  999,
                  150,
                  {0xe270644ddade28e0ull, 0x9d122d466cb7be7cull, 0xf42b3bf0658f1e8eull}},
        SceneCase{"SmoothShortTrail",
                  "Beziers=2\r\nSymetry=1\r\nTailLength=1\r\nPenWidth=3\r\nEffect=2\r\n",
                  640,
                  480,
                  65535,
                  900,
                  {0xb07164dbcdcae8e2ull, 0x842675b20baa608bull, 0xec30e6444e68feffull}}),
    [](const ::testing::TestParamInfo<SceneCase>& p) { return std::string(p.param.name); });

} // namespace
