/*
 * Checks the host's allocator through the "AcroSupport" procedures a plug-in gets. Two hooks of
 * the host make it observable: LiveBlocks counts blocks handed out and not yet freed, and
 * FailAllocation plans a failure. The tests free what they took, so that a count of zero proves
 * nothing was lost, and refused calls show up in the base fixture's warnings.
 */
#include "host_test_support.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
    // Growing replaces the block, so the count stays at 2, and from here on c is the pointer to
    // free, not a.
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
    // Six bytes take in the terminating zero, which the string comparison after the move needs.
    std::memcpy(p, "hello", 6);
    p = static_cast<char*>(realloc_(p, 1 << 20));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "hello");
    free_(p);
}

TEST_F(HostMemory, TheNthAllocationFailsOnce) {
    for (long nth : {1L, 2L, 5L}) {
        SCOPED_TRACE(nth);
        // Counting starts afresh with this call. With nth 2, allocation 2 returns null while 1 and
        // 3 to 6 succeed.
        FailAllocation(nth);
        std::vector<void*> blocks;
        for (long i = 1; i <= 6; ++i) {
            void* p = malloc_(32);
            EXPECT_EQ(p == nullptr, i == nth) << "allocation " << i;
            if (p) blocks.push_back(p);
        }
        // Six requests less one failure. The blocks of the round before must be freed by now, or
        // the second round would count 10.
        EXPECT_EQ(LiveBlocks(), 5);
        for (void* p : blocks) free_(p);
    }
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(HostMemory, FailedReallocLeavesTheOldBlock) {
    auto* p = static_cast<char*>(malloc_(4));
    std::memcpy(p, "abc", 4);
    // A realloc counts as an allocation, so the next one fails. As in C, its null result leaves
    // the old block with its owner, who still has to free it.
    FailAllocation(1);
    EXPECT_EQ(realloc_(p, 100), nullptr);
    EXPECT_STREQ(p, "abc");
    EXPECT_EQ(LiveBlocks(), 1);
    free_(p);
    FailAllocation(0);
    EXPECT_EQ(LiveBlocks(), 0);
}

// Freed blocks are handed out again: each to one owner only, counted live
// again, and a second ASfree of the same block is still refused.
TEST_F(HostMemory, FreedBlocksGoToOneOwnerEach) {
    std::vector<void*> first;
    for (int i = 0; i < 64; ++i) first.push_back(malloc_(255));
    for (void* p : first) free_(p);
    // Must come before the next allocation: once the address has been handed out again, freeing it
    // would be a proper free and give no warning.
    free_(first[0]);   // twice
    EXPECT_EQ(warnings.size(), 1u);
    std::vector<char*> again;
    // Sizes 1, 5, 9 up to 253 make 64 requests, as many as there are freed blocks, and none is
    // larger than the 255 bytes those had.
    for (int size = 1; size <= 255; size += 4) {
        auto* p = static_cast<char*>(malloc_(static_cast<os_size_t>(size)));
        ASSERT_NE(p, nullptr);
        std::memset(p, size & 0xFF, static_cast<size_t>(size));
        again.push_back(p);
    }
    // Sorting brings equal pointers together for adjacent_find. It works on a copy because
    // again[0] must remain the one-byte block filled with 1.
    std::vector<char*> sorted = again;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(LiveBlocks(), static_cast<long>(again.size()));
    // A reused block still grows in place or moves with its contents.
    char* grown = static_cast<char*>(realloc_(again[0], 1000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[0], 1);
    again[0] = grown;
    for (char* p : again) free_(p);
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_EQ(warnings.size(), 1u);
}

// The address of a local never came from the host. Freeing and resizing it give one warning each
// and leave the count alone.
TEST_F(HostMemory, ForeignBlockIsRefusedWithAWarning) {
    int local = 0;
    free_(&local);
    EXPECT_EQ(realloc_(&local, 8), nullptr);
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_EQ(LiveBlocks(), 0);
}

}  // namespace
