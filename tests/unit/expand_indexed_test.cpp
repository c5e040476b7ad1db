// The index-to-pixel loop that every present path shares: each source byte
// becomes its table entry, and nothing outside width x height is written,
// whatever the pitches, widths and alignment of the destination. Both ways
// (the one this processor takes and the one without AVX-512) are checked.
#include "platform/backend/expand_indexed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::ExpandIndexed;
using platform::ExpandIndexedPortable;

using ExpandFn = void (*)(const std::uint8_t*, int, int, int, const platform::Pixel32*, void*, int);
constexpr ExpandFn kWays[] = {ExpandIndexed, ExpandIndexedPortable};
using platform::Pixel32;

struct Shape {
    int width, height, srcPitch, dstPitch, dstOffset;
};

std::ostream& operator<<(std::ostream& os, const Shape& s) {
    return os << s.width << "x" << s.height << " src pitch " << s.srcPitch << " dst pitch "
              << s.dstPitch << " dst offset " << s.dstOffset;
}

std::string ShapeName(const ::testing::TestParamInfo<Shape>& p) {
    std::ostringstream name;
    name << "W" << p.param.width << "H" << p.param.height << "Offset" << p.param.dstOffset;
    return name.str();
}

class ExpandIndexedTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ExpandIndexedTest, EveryIndexBecomesItsEntryAndPaddingIsLeftAlone) {
    const Shape s = GetParam();
    Pixel32 table[256];
    for (int i = 0; i < 256; ++i)
        table[i].bits = 0x01000000u * static_cast<unsigned>(255 - i) + 0x00010203u * i;
    std::vector<std::uint8_t> src(static_cast<std::size_t>(s.srcPitch) * s.height);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<std::uint8_t>(i * 37 + 11);
    constexpr std::uint8_t kGuard = 0xA5;
    for (ExpandFn expand : kWays) {
        std::vector<std::uint8_t> dst(
            static_cast<std::size_t>(s.dstPitch) * s.height + s.dstOffset + 8, kGuard);
        expand(src.data(), s.srcPitch, s.width, s.height, table, dst.data() + s.dstOffset,
               s.dstPitch);
        for (int y = 0; y < s.height; ++y) {
            const std::uint8_t* row =
                dst.data() + s.dstOffset + static_cast<std::size_t>(y) * s.dstPitch;
            for (int x = 0; x < s.width; ++x) {
                std::uint32_t got;
                std::memcpy(&got, row + x * 4, 4);
                ASSERT_EQ(got, table[src[static_cast<std::size_t>(y) * s.srcPitch + x]].bits)
                    << "at " << x << "," << y;
            }
            for (int b = s.width * 4; b < s.dstPitch; ++b)
                ASSERT_EQ(row[b], kGuard) << "row " << y << " padding byte " << b;
        }
        for (int b = 0; b < s.dstOffset; ++b)
            ASSERT_EQ(dst[b], kGuard);
    }
}

// Odd widths and unaligned rows are where a wider loop's head and tail go
// wrong; a pitch wider than the row must skip the source's padding.
INSTANTIATE_TEST_SUITE_P(Shapes, ExpandIndexedTest,
                         ::testing::Values(Shape{1, 1, 1, 4, 0}, Shape{3, 2, 5, 16, 1},
                                           Shape{7, 3, 7, 28, 0}, Shape{16, 2, 16, 64, 2},
                                           Shape{33, 5, 40, 140, 3}, Shape{64, 4, 64, 256, 0},
                                           Shape{255, 2, 256, 1024, 1}, Shape{0, 3, 8, 8, 0}),
                         ShapeName);

TEST(ExpandIndexed, RunsOfOneIndexEndExactlyWhereTheyEnd) {
    // Long runs of one index take a faster way than mixed bytes: a single
    // different byte anywhere in a run, or a run's end, must still show.
    Pixel32 table[256];
    for (int i = 0; i < 256; ++i)
        table[i].bits = 0x00F00000u + static_cast<unsigned>(i);
    constexpr int kWidth = 101;
    for (ExpandFn expand : kWays)
        for (int odd : {-1, 0, 7, 8, 31, 32, 33, 63, 64, 95, 96, 100}) {
            std::vector<std::uint8_t> src(kWidth, 5);
            if (odd >= 0) src[static_cast<std::size_t>(odd)] = 6;
            std::vector<std::uint32_t> dst(kWidth + 1, 0xDEADBEEFu);
            expand(src.data(), kWidth, kWidth, 1, table, dst.data(), kWidth * 4);
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(dst[static_cast<std::size_t>(x)], x == odd ? 0x00F00006u : 0x00F00005u)
                    << "odd byte at " << odd << ", pixel " << x;
            EXPECT_EQ(dst[kWidth], 0xDEADBEEFu) << "nothing past the row";
        }
}

// Only the marked blocks of each row are written, each exactly: runs of
// blocks at the row's ends and in its middle, the last block cut short by
// the width, and rows with nothing marked.
TEST(ExpandChanged, WritesTheMarkedBlocksAndNothingElse) {
    using ChangedFn = void (*)(const std::uint8_t*, int, int, int, const platform::FrameChanges&,
                               const Pixel32*, void*, int);
    constexpr ChangedFn kChangedWays[] = {platform::ExpandChanged, platform::ExpandChangedPortable};
    Pixel32 table[256];
    for (int i = 0; i < 256; ++i)
        table[i].bits = 0x00100000u + static_cast<unsigned>(i) * 3;
    constexpr int kWidth = 300, kHeight = 5; // blocks of 32: the tenth holds 12 pixels
    const std::uint64_t marks[kHeight] = {0, 0b1, 0b1000000110, 0b1111111111, 0b1000000000};
    std::vector<std::uint8_t> src(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 9 : i * 13);
    platform::FrameChanges changes;
    changes.columnShift = 5;
    changes.rows = marks;
    constexpr std::uint32_t kOld = 0xDEADBEEFu;
    for (ChangedFn expand : kChangedWays) {
        std::vector<std::uint32_t> dst(static_cast<std::size_t>(kWidth) * kHeight + 1, kOld);
        expand(src.data(), kWidth, kWidth, kHeight, changes, table, dst.data(), kWidth * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                const bool marked = (marks[y] >> (x >> 5)) & 1;
                ASSERT_EQ(dst[i], marked ? table[src[i]].bits : kOld) << "at " << x << "," << y;
            }
        EXPECT_EQ(dst.back(), kOld) << "nothing past the frame";
    }
}

} // namespace
