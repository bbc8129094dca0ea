#include "host_test_support.h"

#include <cstring>

namespace {

using orvane::host::FailAllocation;
using orvane::host::LiveBlocks;

class HostMemory : public HostTest {
protected:
    ASmallocPROTO malloc_ = TableProc<ASmallocPROTO>("AcroSupport", ASmallocSEL);
    ASreallocPROTO realloc_ = TableProc<ASreallocPROTO>("AcroSupport", ASreallocSEL);
    ASfreePROTO free_ = TableProc<ASfreePROTO>("AcroSupport", ASfreeSEL);
};

TEST_F(HostMemory, LiveBlocksAreCounted) {
    EXPECT_EQ(LiveBlocks(), 0);
    void* a = malloc_(16);
    void* b = malloc_(0);   // a zero-byte block is a block too
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(LiveBlocks(), 2);
    void* c = realloc_(a, 4096);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LiveBlocks(), 2);
    void* d = realloc_(nullptr, 8);   // realloc of null allocates
    EXPECT_EQ(LiveBlocks(), 3);
    free_(c);
    free_(b);
    free_(d);
    free_(nullptr);
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(HostMemory, ReallocKeepsContents) {
    auto* p = static_cast<char*>(malloc_(6));
    std::memcpy(p, "hello", 6);
    p = static_cast<char*>(realloc_(p, 1 << 20));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "hello");
    free_(p);
}

TEST_F(HostMemory, TheNthAllocationFailsOnce) {
    for (long nth : {1L, 2L, 5L}) {
        SCOPED_TRACE(nth);
        FailAllocation(nth);
        std::vector<void*> blocks;
        for (long i = 1; i <= 6; ++i) {
            void* p = malloc_(32);
            EXPECT_EQ(p == nullptr, i == nth) << "allocation " << i;
            if (p) blocks.push_back(p);
        }
        EXPECT_EQ(LiveBlocks(), 5);
        for (void* p : blocks) free_(p);
    }
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(HostMemory, FailedReallocLeavesTheOldBlock) {
    auto* p = static_cast<char*>(malloc_(4));
    std::memcpy(p, "abc", 4);
    FailAllocation(1);
    EXPECT_EQ(realloc_(p, 100), nullptr);
    EXPECT_STREQ(p, "abc");
    EXPECT_EQ(LiveBlocks(), 1);
    free_(p);
    FailAllocation(0);
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(HostMemory, ForeignBlockIsRefusedWithAWarning) {
    int local = 0;
    free_(&local);
    EXPECT_EQ(realloc_(&local, 8), nullptr);
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_EQ(LiveBlocks(), 0);
}

}  // namespace
