// What a buffer holding an older frame must convert again: the union of the
// changes of every frame since, or everything when that is not known.
#include "platform/backend/frame_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::FrameChanges;
using platform::FrameHistory;

constexpr int kRows = 3;

// A frame changing the given blocks of each of its three rows, with one
// rectangle tagged by its x.
void AddFrame(FrameHistory& h, std::vector<std::uint64_t> rows, int tag, int height = kRows) {
    rows.resize(static_cast<std::size_t>(height), 0);
    const FrameChanges::Rect rect{tag, 0, 1, 1};
    FrameChanges c;
    c.rows = rows.data();
    c.rects = &rect;
    c.rectCount = 1;
    h.addChanges(c, height);
}

std::vector<std::uint64_t> Rows(const FrameChanges& c) {
    return {c.rows, c.rows + kRows};
}

std::vector<int> Tags(const FrameChanges& c) {
    std::vector<int> tags;
    for (int i = 0; i < c.rectCount; ++i)
        tags.push_back(c.rects[i].x);
    return tags;
}

TEST(FrameHistory, UnitesTheChangesOfEveryFrameSince) {
    FrameHistory h;
    h.addWhole(); // 1
    AddFrame(h, {0b001, 0, 0b100}, 2);
    AddFrame(h, {0b010, 0, 0}, 3);
    AddFrame(h, {0, 0b1, 0}, 4);
    ASSERT_EQ(4u, h.latest());

    struct Case {
        std::uint64_t since;
        std::vector<std::uint64_t> rows;
        std::vector<int> tags;
    } cases[] = {
        {4, {0, 0, 0}, {}},                  // up to date
        {3, {0, 0b1, 0}, {4}},               // the last frame alone
        {2, {0b010, 0b1, 0}, {3, 4}},        // a change of 3 not undone by 4
        {1, {0b011, 0b1, 0b100}, {2, 3, 4}}, // every frame after the whole one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        const FrameChanges* u = h.since(c.since, kRows);
        ASSERT_NE(nullptr, u);
        EXPECT_EQ(c.rows, Rows(*u));
        EXPECT_EQ(c.tags, Tags(*u));
    }
}

TEST(FrameHistory, AnythingNotKnownIsConvertedWhole) {
    FrameHistory h;
    h.addWhole();
    EXPECT_EQ(nullptr, h.since(0, kRows)) << "a whole frame since";
    for (int i = 0; i < 20; ++i)
        AddFrame(h, {1}, i);
    EXPECT_EQ(nullptr, h.since(1, kRows)) << "older than the frames kept";
    EXPECT_NE(nullptr, h.since(h.latest() - 2, kRows));
    EXPECT_EQ(nullptr, h.since(h.latest() + 1, kRows)) << "a frame not yet presented";
    EXPECT_EQ(nullptr, h.since(h.latest() - 1, kRows + 1)) << "another height";
    AddFrame(h, {1}, 99, kRows + 1);
    EXPECT_EQ(nullptr, h.since(h.latest() - 2, kRows)) << "a frame of another height since";
    h.addWhole();
    EXPECT_EQ(nullptr, h.since(h.latest() - 1, kRows));
    ASSERT_NE(nullptr, h.since(h.latest(), kRows));
}

} // namespace
