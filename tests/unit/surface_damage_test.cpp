// The two forms of a surface's damage read as one: runs of rows marked per
// block of columns show up in the rows' bits exactly, in every band of 64
// rows they reach (the last one short), and taking the damage away takes the
// runs with it.
#include "platform/pixels/surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using platform::Surface;

namespace {

struct ColumnRun {
    int block, top, bottom;
};

TEST(SurfaceDamage, ColumnRunsReadAsTheBitsOfTheirRows) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<ColumnRun> runs;
    } cases[] = {
        {"one row", 640, 200, {{3, 70, 70}}},
        {"within a band", 640, 200, {{0, 1, 62}, {9, 5, 5}}},
        {"across bands", 640, 200, {{4, 60, 131}, {2, 0, 199}}},
        {"into the short last band", 640, 200, {{7, 190, 199}}},
        {"overlapping in one block", 640, 200, {{5, 10, 40}, {5, 30, 90}}},
        {"last of 64 blocks", 4096, 70, {{63, 0, 69}, {62, 64, 64}}},
        {"blocks of 128 columns", 5000, 130, {{39, 3, 129}, {0, 64, 127}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(c.width, c.height);
        for (int b = 0; b < s.blockCount(); ++b) // stale runs, all of every block
            s.markColumnRun(b, 0, c.height - 1);
        s.clearDamage();
        EXPECT_EQ(s.damage(), std::vector<std::uint64_t>(static_cast<std::size_t>(c.height), 0))
            << "runs outlive the damage taken";
        s.markSpan(2, 0, 1); // a row mark of the ordinary kind stays
        std::vector<std::uint64_t> expect(static_cast<std::size_t>(c.height), 0);
        expect[2] = 1;
        for (const ColumnRun& r : c.runs) {
            s.markColumnRun(r.block, r.top, r.bottom);
            for (int y = r.top; y <= r.bottom; ++y)
                expect[y] |= 1ull << r.block;
        }
        EXPECT_EQ(s.damage(), expect);
        EXPECT_EQ(s.damage(), expect) << "read again";
        s.markColumnRun(1, c.height - 1, c.height - 1);
        expect[c.height - 1] |= 2;
        EXPECT_EQ(s.damage(), expect) << "a run marked after a read";
    }
}

} // namespace
