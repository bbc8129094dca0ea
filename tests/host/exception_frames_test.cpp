/*
 * Checks that a raise jumps to the most recently pushed exception frame and leaves its code for
 * ASGetErrorCode. A caller pushes a frame, runs setjmp on the same buffer, and pops once on either
 * path, because a raise does not pop. Guarded keeps that order for the tests.
 */
#include "host_test_support.h"

#include <csetjmp>

namespace {

using orvane::host::ExceptionFrameDepth;
using orvane::host::RaiseInOperation;

// The frame must be a jmp_buf whose setjmp caller is still running. The 1 makes setjmp return
// nonzero, which selects the raised branch.
void RestoreFrame(void* frame) { std::longjmp(*static_cast<std::jmp_buf*>(frame), 1); }

class HostExceptions : public HostTest {
public:
    ASPushExceptionFramePROTO push = TableProc<ASPushExceptionFramePROTO>("Core", ASPushExceptionFrameSEL);
    ASPopExceptionFramePROTO pop = TableProc<ASPopExceptionFramePROTO>("Core", ASPopExceptionFrameSEL);
    ASRaisePROTO raise = TableProc<ASRaisePROTO>("Core", ASRaiseSEL);
    ASGetErrorCodePROTO errorCode = TableProc<ASGetErrorCodePROTO>("Core", ASGetErrorCodeSEL);
    ASmallocPROTO malloc_ = TableProc<ASmallocPROTO>("AcroSupport", ASmallocSEL);
    ASfreePROTO free_ = TableProc<ASfreePROTO>("AcroSupport", ASfreeSEL);
};

// Runs `body` guarded by one frame; answers 1 when the host raised.
template <typename Body>
int Guarded(HostExceptions& t, Body body) {
    // Each lambda type gets its own instantiation and so its own buffer. A body that calls Guarded
    // with its own type would overwrite it.
    static std::jmp_buf frame;
    volatile int raised = 0;
    t.push(&frame, &RestoreFrame);
    // A raise runs no destructors on its way out, so body must hold no objects that need them.
    if (setjmp(frame) == 0) {
        body();
        t.pop();
    } else {
        t.pop();
        raised = 1;
    }
    return raised;
}

TEST_F(HostExceptions, RaiseJumpsToTheTopFrameWithItsError) {
    EXPECT_EQ(Guarded(*this, [&] { raise(42); }), 1);
    EXPECT_EQ(errorCode(), 42);
    EXPECT_EQ(ExceptionFrameDepth(), 0);
    EXPECT_EQ(Guarded(*this, [] {}), 0);
    EXPECT_EQ(ExceptionFrameDepth(), 0);
}

TEST_F(HostExceptions, NestedFramesRaiseToTheInnerOne) {
    static std::jmp_buf outer;
    volatile int innerRaised = 0, outerRaised = 0;
    push(&outer, &RestoreFrame);
    if (setjmp(outer) == 0) {
        innerRaised = Guarded(*this, [&] { raise(7); });
        EXPECT_EQ(ExceptionFrameDepth(), 1);
        pop();
    } else {
        pop();
        outerRaised = 1;
    }
    EXPECT_EQ(innerRaised, 1);
    EXPECT_EQ(outerRaised, 0);
    EXPECT_EQ(ExceptionFrameDepth(), 0);
}

TEST_F(HostExceptions, TestsCanMakeAnOperationRaise) {
    // The second allocation raises; the first goes through and is freed after.
    void* first = nullptr;
    RaiseInOperation("ASmalloc", 5, 2);
    int raised = Guarded(*this, [&] {
        first = malloc_(8);
        malloc_(8);
        ADD_FAILURE() << "the second allocation returned";
    });
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(errorCode(), 5);
    ASSERT_NE(first, nullptr);
    free_(first);
    EXPECT_EQ(orvane::host::LiveBlocks(), 0);
    // The raise happens once.
    EXPECT_EQ(Guarded(*this, [&] { free_(malloc_(8)); }), 0);
}

TEST_F(HostExceptions, PopWithoutPushIsAWarningOnly) {
    pop();
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(ExceptionFrameDepth(), 0);
}

TEST(HostExceptionsDeath, RaiseWithoutAFrameStopsTheHostWithAMessage) {
    // This style runs the test program anew for the child. There is no fixture here, so the dying
    // statement starts the host itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            orvane::host::StartHost();
            TableProc<ASRaisePROTO>("Core", ASRaiseSEL)(3);
        },
        "raised with no exception frame");
}

}  // namespace
