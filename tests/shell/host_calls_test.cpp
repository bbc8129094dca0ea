// The plug-in side of the host interface: a slot the host left empty traps and
// names its table and selector instead of jumping through null.
#include <gtest/gtest.h>

#include "host.h"
#include "host_calls.h"
#include "PlugInMain.h"

namespace {

TEST(HostCallsDeath, AnEmptySlotTrapsNamingTableAndSelector) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            orvane::host::StartHost();
            orvane::host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)");
            // Cos is imported but has nothing in it.
            HostProc<void (*)()>(Cos, 0)();
        },
        "host trap: table Cos has no procedure at selector 0");
    EXPECT_DEATH(
        {
            orvane::host::StartHost();
            orvane::host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)");
            HostProc<void (*)()>(AcroView, AcroViewNUMSELECTORS)();
        },
        "host trap: table AcroView has no procedure at selector 155");
}

}  // namespace

namespace {

class HostFrames : public ::testing::Test {
protected:
    void SetUp() override {
        orvane::host::StartHost();
        ASSERT_TRUE(orvane::host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)"));
    }
    void TearDown() override { orvane::host::StopHost(); }
};

// A guarded call in the plug-in's manner; answers 1 when the host raised.
int GuardedAllocation(void** block) {
    HostExceptionFrame frame;
    ASPushExceptionFrame(&frame, &RestoreFrame);
    if (setjmp(frame) == 0) {
        *block = ASmalloc(64);
        ASPopExceptionFrame();
        return 0;
    }
    ASPopExceptionFrame();
    return 1;
}

TEST_F(HostFrames, RestoreFrameBringsARaiseBackToTheGuardedFunction) {
    void* block = nullptr;
    EXPECT_EQ(GuardedAllocation(&block), 0);
    ASSERT_NE(block, nullptr);
    ASfree(block);
    block = nullptr;
    orvane::host::RaiseInOperation("ASmalloc", 9);
    EXPECT_EQ(GuardedAllocation(&block), 1);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(ASGetErrorCode(), 9);
    EXPECT_EQ(orvane::host::ExceptionFrameDepth(), 0);
    EXPECT_EQ(orvane::host::LiveBlocks(), 0);
}

}  // namespace
