// Global memory blocks: zero-filled, at one address while they live, checked
// handles, and the knob that makes an allocation fail.
#include "platform/memory/memory.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class MemoryTest : public ::testing::Test {
  protected:
    void TearDown() override {
        platform::FailGlobalAllocAfter(-1);
        for (HGLOBAL h : made_)
            GlobalFree(h);
    }
    HGLOBAL Alloc(DWORD bytes) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        if (h) made_.push_back(h);
        return h;
    }
    std::vector<HGLOBAL> made_;
};

TEST_F(MemoryTest, BlocksAreZeroFilledAndKeepTheirAddress) {
    // A freed block's bytes are dirtied, then a new one must still read zero.
    HGLOBAL first = GlobalAlloc(GMEM_FIXED, 4096);
    ASSERT_NE(first, 0);
    std::memset(GlobalLock(first), 0xAB, 4096);
    GlobalUnlock(first);
    EXPECT_EQ(GlobalFree(first), 0);
    for (UINT flags : {GMEM_FIXED, GHND}) {
        HGLOBAL h = GlobalAlloc(flags, 4096);
        ASSERT_NE(h, 0);
        made_.push_back(h);
        auto* p = static_cast<unsigned char*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ(p[i], 0) << i;
        EXPECT_EQ(GlobalLock(h), p);
        EXPECT_EQ(GlobalUnlock(h), TRUE);  // still locked once
        EXPECT_EQ(GlobalUnlock(h), FALSE); // now unlocked
        EXPECT_EQ(GlobalUnlock(h), FALSE); // nothing to unlock
        EXPECT_EQ(GlobalLock(h), p);
    }
}

TEST_F(MemoryTest, StaleAndForeignHandlesFail) {
    HGLOBAL h = Alloc(16);
    ASSERT_NE(h, 0);
    made_.clear();
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalFree(h), h); // failure answers the handle
    EXPECT_EQ(GlobalLock(0), nullptr);
    // A freed handle is not handed out again at once.
    HGLOBAL next = Alloc(16);
    EXPECT_NE(next, h);
    EXPECT_EQ(Alloc(0), 0);
    EXPECT_EQ(Alloc(0xFFFFFFFFu), 0);
}

TEST_F(MemoryTest, InjectedFailureHitsExactlyTheChosenAllocation) {
    int live = platform::LiveGlobalBlocks();
    platform::FailGlobalAllocAfter(2);
    EXPECT_NE(Alloc(8), 0);
    EXPECT_NE(Alloc(8), 0);
    EXPECT_EQ(Alloc(8), 0);
    EXPECT_NE(Alloc(8), 0); // the fault fires once
    EXPECT_EQ(platform::LiveGlobalBlocks(), live + 3);
    platform::FailGlobalAllocAfter(0);
    EXPECT_EQ(Alloc(8), 0);
    platform::FailGlobalAllocAfter(-1);
    EXPECT_NE(Alloc(8), 0);
}

} // namespace
