// The host picture converted by changes alone: after a long run of frames,
// each given as the changes PresentChanges finds (drawing here and there, a
// few colours moving, now and then the whole frame), it holds the bytes the
// whole frame's conversion makes, in every channel layout and pixel size a
// host window may have, and nothing past the rows' ends is touched.
#include "platform/backend/x11host/host_pixels.h"
#include "platform/backend/x11host/true_colour.h"
#include "platform/core/present_changes.h"
#include "platform/pixels/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace platform;

TEST(HackHostPixelsTest, ChangesConvertToTheWholeFrameSBytesInEveryLayout) {
    struct Layout {
        const char* name;
        unsigned long r, g, b;
        int depth, bytes;
    } layouts[] = {
        {"24-bit", 0xFF0000, 0xFF00, 0xFF, 24, 4},
        {"24-bit, blue first", 0xFF, 0xFF00, 0xFF0000, 24, 4},
        {"32-bit, opaque alpha", 0xFF0000, 0xFF00, 0xFF, 32, 4},
        {"30-bit", 0x3FF00000, 0xFFC00, 0x3FF, 30, 4},
        {"16-bit 5-6-5", 0xF800, 0x7E0, 0x1F, 16, 2},
        {"15-bit 5-5-5, blue first", 0x1F, 0x3E0, 0x7C00, 15, 2},
    };
    // Six blocks a row, the last one narrower; padded rows, as an XImage's.
    constexpr int kWidth = 331, kHeight = 150, kFrames = 80;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        const TrueColour layout(l.r, l.g, l.b, l.depth);
        ASSERT_TRUE(layout.usable());
        const int pitch = kWidth * l.bytes + 12;
        std::mt19937 random(7);
        Surface s(kWidth, kHeight);
        std::uint32_t colours[256];
        for (std::uint32_t& c : colours)
            c = random() & 0xFFFFFF;
        std::vector<std::uint8_t> held(static_cast<std::size_t>(pitch) * kHeight, 0xA5);
        std::vector<std::uint8_t> whole = held;
        std::vector<std::uint32_t> scratch;
        PresentChanges changes;
        int partial = 0, changedBytes = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            // Spans of a few indices, so that most blocks hold one.
            for (int n = random() % 3; n > 0; --n) {
                const int y = random() % kHeight, x0 = random() % kWidth;
                const int x1 = std::min(kWidth, x0 + 1 + static_cast<int>(random() % 40));
                std::uint8_t* row = s.rowSpan(y, x0, x1);
                std::fill(row + x0, row + x1, static_cast<std::uint8_t>(random() % 8));
            }
            // A few colours move; now and then the background's.
            for (int n = random() % 3; n > 0; --n)
                colours[1 + random() % 7] = random() & 0xFFFFFF;
            if (frame % 16 == 15) colours[0] = random() & 0xFFFFFF;
            Pixel32 table[256];
            FillPixelTable(table, colours, [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
                return layout.pack(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
            });
            const HostPixels heldPixels{held.data(), pitch, l.bytes};
            const std::vector<std::uint8_t> before = held;
            const FrameChanges* c = changes.update(s, colours, frame == 0);
            if (c) {
                ConvertChanged(s.pixels().data(), kWidth, kWidth, kHeight, *c, table, heldPixels,
                               &scratch);
                ++partial;
            } else {
                ConvertWhole(s.pixels().data(), kWidth, kWidth, kHeight, table, heldPixels,
                             &scratch);
            }
            s.clearDamage();
            ConvertWhole(s.pixels().data(), kWidth, kWidth, kHeight, table,
                         {whole.data(), pitch, l.bytes}, &scratch);
            const auto at = std::mismatch(held.begin(), held.end(), whole.begin()).first;
            ASSERT_TRUE(at == held.end())
                << "frame " << frame << (c ? " by changes" : " whole") << ": row "
                << (at - held.begin()) / pitch << ", byte " << (at - held.begin()) % pitch;
            if (c && held != before) ++changedBytes;
        }
        // Most frames went by changes, and those changed the picture.
        EXPECT_GT(partial, kFrames / 2);
        EXPECT_GT(changedBytes, kFrames / 4);
    }
}

} // namespace
