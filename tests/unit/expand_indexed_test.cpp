// The index-to-pixel loop that every present path shares: each source byte
// becomes its table entry, and nothing outside width x height is written,
// whatever the pitches, widths and alignment of the destination. Every way
// this processor can take (not only the one chosen for it) is checked.
#include "platform/backend/expand_indexed.h"

#include "platform/backend/expand_ways.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::ExpandWay;
using platform::Pixel32;

// Every way this processor can take, and for the ways that can write around
// the caches both kinds of stores, whatever the size.
struct Way {
    ExpandWay way;
    platform::ExpandStores stores;
};
std::ostream& operator<<(std::ostream& os, const Way& w) {
    os << platform::ExpandWayName(w.way);
    if (w.stores == platform::ExpandStores::Streamed) os << " streamed";
    return os;
}
std::vector<Way> Ways() {
    std::vector<Way> ways;
    for (ExpandWay way : platform::kExpandWays) {
        if (!platform::CanExpandBy(way)) continue;
        if (platform::ExpandWayStreams(way)) {
            ways.push_back({way, platform::ExpandStores::Cached});
            ways.push_back({way, platform::ExpandStores::Streamed});
        } else {
            ways.push_back({way, platform::ExpandStores::BySize});
        }
    }
    return ways;
}
void Expand(const Way& w, const std::uint8_t* src, int srcPitch, int width, int height,
            const Pixel32* table, void* dst, int dstPitch) {
    platform::ExpandIndexedBy(w.way, w.stores, src, srcPitch, width, height, table, dst, dstPitch);
}

// Tables whose entries differ in each of their four bytes, so that a byte
// taken from the wrong channel, or from a neighbour's entry, shows; the top
// byte either differs too or is one value for all (an opaque alpha), which
// may be taken apart.
enum class Top { Varies, Opaque };
struct Table {
    Pixel32 at[256];
    explicit Table(Top top) {
        for (unsigned i = 0; i < 256; ++i) {
            const unsigned hi = top == Top::Opaque ? 0xFFu : (i * 7 + 3) & 0xFF;
            at[i].bits = hi << 24 | (255 - i) << 16 | (i ^ 0x5Au) << 8 | i;
        }
    }
};

struct Shape {
    int width, height, srcPitch, dstPitch, dstOffset;
};

std::ostream& operator<<(std::ostream& os, const Shape& s) {
    return os << s.width << "x" << s.height << " src pitch " << s.srcPitch << " dst pitch "
              << s.dstPitch << " dst offset " << s.dstOffset;
}

std::string ShapeName(const ::testing::TestParamInfo<Shape>& p) {
    std::ostringstream name;
    name << "W" << p.param.width << "H" << p.param.height << "Pitch" << p.param.srcPitch << "Offset"
         << p.param.dstOffset;
    return name.str();
}

class ExpandIndexedTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ExpandIndexedTest, EveryIndexBecomesItsEntryAndPaddingIsLeftAlone) {
    const Shape s = GetParam();
    // Neighbours differ and every 256 bytes hold every index once.
    std::vector<std::uint8_t> src(static_cast<std::size_t>(s.srcPitch) * s.height);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<std::uint8_t>(i * 37 + 11);
    constexpr std::uint8_t kGuard = 0xA5;
    for (Top top : {Top::Varies, Top::Opaque}) {
        const Table table(top);
        for (const Way& way : Ways()) {
            SCOPED_TRACE(::testing::PrintToString(way));
            SCOPED_TRACE(top == Top::Opaque ? "opaque" : "top byte varies");
            std::vector<std::uint8_t> dst(
                static_cast<std::size_t>(s.dstPitch) * s.height + s.dstOffset + 8, kGuard);
            Expand(way, src.data(), s.srcPitch, s.width, s.height, table.at,
                   dst.data() + s.dstOffset, s.dstPitch);
            for (int y = 0; y < s.height; ++y) {
                const std::uint8_t* row =
                    dst.data() + s.dstOffset + static_cast<std::size_t>(y) * s.dstPitch;
                for (int x = 0; x < s.width; ++x) {
                    std::uint32_t got;
                    std::memcpy(&got, row + x * 4, 4);
                    ASSERT_EQ(got, table.at[src[static_cast<std::size_t>(y) * s.srcPitch + x]].bits)
                        << "at " << x << "," << y;
                }
                for (int b = s.width * 4; b < s.dstPitch; ++b)
                    ASSERT_EQ(row[b], kGuard) << "row " << y << " padding byte " << b;
            }
            for (int b = 0; b < s.dstOffset; ++b)
                ASSERT_EQ(dst[b], kGuard);
            for (std::size_t b = dst.size() - 8; b < dst.size(); ++b)
                ASSERT_EQ(dst[b], kGuard) << "past the frame";
        }
    }
}

// Odd widths and unaligned rows are where a wider loop's head and tail go
// wrong (widths around the 16 and 64 pixels that one step converts); a pitch
// wider than the row must skip the source's padding, and rows without
// padding may be taken as one.
INSTANTIATE_TEST_SUITE_P(Shapes, ExpandIndexedTest,
                         ::testing::Values(Shape{1, 1, 1, 4, 0}, Shape{1, 3, 2, 8, 1},
                                           Shape{3, 2, 5, 16, 1}, Shape{7, 3, 7, 28, 0},
                                           Shape{15, 2, 17, 64, 3}, Shape{16, 2, 16, 64, 2},
                                           Shape{33, 5, 40, 140, 3}, Shape{63, 3, 64, 256, 1},
                                           Shape{64, 4, 64, 256, 0}, Shape{65, 3, 65, 260, 0},
                                           Shape{65, 2, 70, 272, 12}, Shape{40, 4, 41, 172, 20},
                                           Shape{127, 3, 128, 516, 36}, Shape{255, 2, 256, 1024, 1},
                                           Shape{1921, 3, 1925, 1921 * 4 + 12, 8},
                                           Shape{1921, 2, 1925, 1921 * 4 + 13, 2},
                                           Shape{1921, 2, 1921, 1921 * 4, 0}, Shape{0, 3, 8, 8, 0}),
                         ShapeName);

TEST(ExpandIndexed, RunsOfOneIndexEndExactlyWhereTheyEnd) {
    // Long runs of one index take a faster way than mixed bytes: a single
    // different byte anywhere in a run, or a run's end, must still show.
    const Table table(Top::Varies);
    constexpr int kWidth = 161;
    for (const Way& way : Ways())
        for (int odd : {-1, 0, 7, 8, 31, 32, 33, 63, 64, 95, 96, 127, 128, 159, 160}) {
            std::vector<std::uint8_t> src(kWidth, 5);
            if (odd >= 0) src[static_cast<std::size_t>(odd)] = 6;
            std::vector<std::uint32_t> dst(kWidth + 1, 0xDEADBEEFu);
            Expand(way, src.data(), kWidth, kWidth, 1, table.at, dst.data(), kWidth * 4);
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(dst[static_cast<std::size_t>(x)], table.at[x == odd ? 6 : 5].bits)
                    << way << ": odd byte at " << odd << ", pixel " << x;
            EXPECT_EQ(dst[kWidth], 0xDEADBEEFu) << "nothing past the row";
        }
}

// A size that is not positive (a window not yet laid out, a bad caller)
// writes nothing, where a wider loop's head or tail could run backwards.
TEST(ExpandIndexed, WritesNothingForASizeThatIsNotPositive) {
    const Table table(Top::Varies);
    const std::vector<std::uint8_t> src(64, 7);
    std::vector<std::uint64_t> rows(4, ~0ull);
    platform::FrameChanges changes;
    changes.rows = rows.data();
    for (const auto& [width, height] : {std::pair{-5, 3}, std::pair{3, -5}, std::pair{-64, -1}}) {
        std::vector<std::uint32_t> dst(64, 0xDEADBEEFu);
        platform::ExpandIndexed(src.data(), 8, width, height, table.at, dst.data(), 32);
        platform::ExpandChanged(src.data(), 8, width, height, changes, table.at, dst.data(), 32);
        for (std::uint32_t px : dst)
            ASSERT_EQ(px, 0xDEADBEEFu) << width << "x" << height;
    }
}

// A frame may end at the end of its memory: the last row's tail reads no
// byte past the frame (a page that cannot be read follows it here).
TEST(ExpandIndexed, ReadsNothingPastTheSource) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* end = static_cast<std::uint8_t*>(map) + page;
    ASSERT_EQ(mprotect(end, page, PROT_NONE), 0);
    const Table table(Top::Varies);
    for (int width : {1, 15, 63, 65, 127, 1921}) {
        const int height = 2;
        std::uint8_t* src = end - static_cast<std::ptrdiff_t>(width) * height;
        for (int i = 0; i < width * height; ++i)
            src[i] = static_cast<std::uint8_t>(i * 37 + 11);
        for (const Way& way : Ways()) {
            std::vector<std::uint32_t> dst(static_cast<std::size_t>(width) * height);
            Expand(way, src, width, width, height, table.at, dst.data(), width * 4);
            EXPECT_EQ(dst.back(), table.at[src[width * height - 1]].bits)
                << way << " width " << width;
        }
    }
    munmap(map, 2 * page);
}

// Only the marked blocks of each row are written, each exactly: runs of
// blocks at the row's ends and in its middle, the last block cut short by
// the width, and rows with nothing marked; blocks of 32 and of 64 pixels.
TEST(ExpandChanged, WritesTheMarkedBlocksAndNothingElse) {
    const Table table(Top::Varies);
    constexpr int kHeight = 6;
    struct Case {
        int width, srcPitch, columnShift;
        std::uint64_t marks[kHeight];
    };
    const Case cases[] = {
        // blocks of 32: the tenth holds 12 pixels
        {300, 300, 5, {0, 0b1, 0b1000000110, 0b1111111111, 0b1000000000, 0b0101010101}},
        // blocks of 64: the 31st holds 1 pixel
        {1921, 1930, 6, {0, 1ull << 30, 0b1110, ~0ull >> 33, (1ull << 31) - 1, 0x5555'5555}},
    };
    constexpr std::uint32_t kOld = 0xDEADBEEFu;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> src(static_cast<std::size_t>(c.srcPitch) * kHeight);
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 9 : i * 13);
        platform::FrameChanges changes;
        changes.columnShift = c.columnShift;
        changes.rows = c.marks;
        for (const Way& way : Ways()) {
            SCOPED_TRACE(::testing::PrintToString(way));
            std::vector<std::uint32_t> dst(static_cast<std::size_t>(c.width) * kHeight + 1, kOld);
            platform::ExpandChangedBy(way.way, way.stores, src.data(), c.srcPitch, c.width, kHeight,
                                      changes, table.at, dst.data(), c.width * 4);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * c.width + x;
                    const bool marked = (c.marks[y] >> (x >> c.columnShift)) & 1;
                    ASSERT_EQ(dst[i],
                              marked
                                  ? table.at[src[static_cast<std::size_t>(y) * c.srcPitch + x]].bits
                                  : kOld)
                        << "width " << c.width << " at " << x << "," << y;
                }
            EXPECT_EQ(dst.back(), kOld) << "nothing past the frame";
        }
    }
}

// The entry points take the way chosen for this processor, the fastest it has.
TEST(ExpandIndexed, TakesTheFastestWayThisProcessorHas) {
    EXPECT_EQ(platform::ChosenExpandWay(), Ways().back().way);
}

} // namespace
