#include "host_test_support.h"

#include <csetjmp>

#include "host_operations.h"

namespace {

using orvane::host::HostConfig;

const char* const kImported[] = {"AcroSupport", "Cos",            "PDModel",  "PDFEditWrite",
                                 "PDFEditRead", "PDSysFont",      "PagePDEContent",
                                 "AcroView",    "PDSWrite",       "PDSRead",  "Win"};

HFT GetHft(const char* name, ASUns32 version) {
    auto atom = TableProc<ASAtomFromStringPROTO>("Core", ASAtomFromStringSEL);
    auto get = TableProc<ASExtensionMgrGetHFTPROTO>("Core", ASExtensionMgrGetHFTSEL);
    return get(atom(name), version);
}

class HostTables : public HostTest {};

TEST_F(HostTables, EveryImportedTableAnswersByNameAtItsVersion) {
    for (const char* name : kImported) {
        SCOPED_TRACE(name);
        HFT table = GetHft(name, HFT_VERSION);
        ASSERT_NE(table, nullptr);
        EXPECT_STREQ(table->name, name);
        EXPECT_EQ(table->version, HFT_VERSION);
        EXPECT_GE(table->count, 1u);
        // A newer table than the host has is not offered; an older one is.
        EXPECT_EQ(GetHft(name, HFT_VERSION + 0x10000), nullptr);
        EXPECT_EQ(GetHft(name, 0x20000), table);
    }
    EXPECT_EQ(GetHft("NoSuchTable", HFT_VERSION), nullptr);
}

TEST_F(HostTables, WithheldTableIsNotOfferedAndTheOthersAre) {
    for (const char* withheld : kImported) {
        SCOPED_TRACE(withheld);
        HostConfig config;
        config.withheldTables = {withheld};
        Start(config);
        for (const char* name : kImported)
            EXPECT_EQ(GetHft(name, HFT_VERSION) == nullptr, std::string(name) == withheld) << name;
    }
}

// One row of the operation list as a test sees it: where its slot is, and how to
// call what the slot holds through the operation's own prototype.
struct OperationRow {
    const char* table;
    unsigned selector;
    const char* name;
    void (*callWithZeros)(void* proc);
};

// Calls `proc` as a `Result(Args...)` with every argument zero. Only called with
// a raise planned for the operation, so the host raises before reading any of them.
template <typename Result, typename... Args>
void CallAs(Result (*)(Args...), void* proc) {
    reinterpret_cast<Result (*)(Args...)>(proc)(Args{}...);
}

#define ORVANE_TEST_ROW(table, selector, name, result, params, args) \
    {#table, selector, #name, [](void* proc) { CallAs(static_cast<name##PROTO>(nullptr), proc); }},
const OperationRow kOperations[] = {ORVANE_HOST_OPERATIONS(ORVANE_TEST_ROW)};
#undef ORVANE_TEST_ROW

void RestoreFrame(void* frame) { std::longjmp(*static_cast<std::jmp_buf*>(frame), 1); }

// Every operation of the list has its slot filled; a raise asked for inside it
// reaches the frame of its caller, and the call is counted once.
TEST_F(HostTables, EveryOperationIsFilledCountedAndRaisesToItsCaller) {
    auto push = TableProc<ASPushExceptionFramePROTO>("Core", ASPushExceptionFrameSEL);
    auto pop = TableProc<ASPopExceptionFramePROTO>("Core", ASPopExceptionFrameSEL);
    auto errorCode = TableProc<ASGetErrorCodePROTO>("Core", ASGetErrorCodeSEL);
    for (const OperationRow& row : kOperations) {
        SCOPED_TRACE(row.name);
        HFT table = orvane::host::HostTable(row.table);
        ASSERT_NE(table, nullptr);
        ASSERT_LT(row.selector, table->count);
        void* proc = table->procs[row.selector];
        ASSERT_NE(proc, nullptr);

        static std::jmp_buf frame;
        static long callsBefore, callsAtRaise;
        callsBefore = callsAtRaise = 0;
        volatile bool returned = false;
        push(&frame, &RestoreFrame);
        if (setjmp(frame) == 0) {
            callsBefore = orvane::host::OperationCalls(row.name);
            orvane::host::RaiseInOperation(row.name, 0x4711);
            row.callWithZeros(proc);
            returned = true;
            pop();
        } else {
            callsAtRaise = orvane::host::OperationCalls(row.name);
            pop();
        }
        EXPECT_FALSE(returned);
        EXPECT_EQ(callsAtRaise - callsBefore, 1);
        EXPECT_EQ(errorCode(), 0x4711);
        EXPECT_EQ(orvane::host::ExceptionFrameDepth(), 0);
    }
}

TEST_F(HostTables, AtomsAreStableAndSixteenBit) {
    auto atom = TableProc<ASAtomFromStringPROTO>("Core", ASAtomFromStringSEL);
    auto exists = TableProc<ASAtomExistsForStringPROTO>("Core", ASAtomExistsForStringSEL);
    auto text = TableProc<ASAtomGetStringPROTO>("Core", ASAtomGetStringSEL);
    EXPECT_FALSE(exists("host-tables-test-fresh-atom"));
    ASAtom a = atom("host-tables-test-fresh-atom");
    EXPECT_NE(a, 0);
    EXPECT_TRUE(exists("host-tables-test-fresh-atom"));
    EXPECT_EQ(atom("host-tables-test-fresh-atom"), a);
    EXPECT_NE(atom("host-tables-test-other-atom"), a);
    EXPECT_STREQ(text(a), "host-tables-test-fresh-atom");
    EXPECT_EQ(text(0), nullptr);
    EXPECT_EQ(text(0xFFFF), nullptr);
}

void SampleProc() {}

TEST_F(HostTables, CallbackIsTheProcedureItself) {
    auto create = TableProc<ASCallbackCreatePROTO>("Core", ASCallbackCreateSEL);
    void* proc = reinterpret_cast<void*>(&SampleProc);
    EXPECT_EQ(create(nullptr, proc), proc);
}

TEST_F(HostTables, OperationCallsAreCountedByName) {
    auto count = TableProc<AVAppGetNumDocsPROTO>("AcroView", AVAppGetNumDocsSEL);
    long before = orvane::host::OperationCalls();
    count();
    count();
    EXPECT_EQ(orvane::host::OperationCalls("AVAppGetNumDocs"), 2);
    EXPECT_EQ(orvane::host::OperationCalls() - before, 2);
}

}  // namespace
