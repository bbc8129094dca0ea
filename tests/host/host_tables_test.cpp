#include "host_test_support.h"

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

TEST_F(HostTables, OperationsThePlugInCallsAreFilled) {
    struct Slot {
        const char* table;
        unsigned selector;
    };
    const Slot slots[] = {
        {"Core", ASPushExceptionFrameSEL},        {"Core", ASPopExceptionFrameSEL},
        {"Core", ASAtomFromStringSEL},            {"Core", ASCallbackCreateSEL},
        {"Core", ASExtensionMgrGetHFTSEL},        {"AcroSupport", ASmallocSEL},
        {"AcroSupport", ASreallocSEL},            {"AcroSupport", ASfreeSEL},
        {"AcroSupport", ASGetDefaultFileSysSEL},  {"AcroSupport", ASFileSysDIPathFromPathSEL},
        {"AcroSupport", ASFileSysReleasePathSEL}, {"AcroSupport", ASFileAcquirePathNameSEL},
        {"AcroView", AVAlertSEL},                 {"AcroView", AVAlertNoteSEL},
        {"AcroView", AVAppGetActiveDocSEL},       {"AcroView", AVAppGetNumDocsSEL},
        {"AcroView", AVAppGetMenubarSEL},         {"AcroView", AVDocGetPDDocSEL},
        {"AcroView", AVDocGetPageViewSEL},        {"AcroView", AVDocSetViewModeSEL},
        {"AcroView", AVMenubarAcquireMenuByNameSEL}, {"AcroView", AVMenuReleaseSEL},
        {"AcroView", AVMenuAddMenuItemSEL},       {"AcroView", AVMenuItemNewSEL},
        {"AcroView", AVMenuItemReleaseSEL},       {"AcroView", AVMenuItemRemoveSEL},
        {"AcroView", AVMenuItemSetExecuteProcSEL}, {"AcroView", AVMenuItemSetComputeEnabledProcSEL},
        {"AcroView", AVPageViewGetPageNumSEL},    {"AcroView", AVPageViewZoomToSEL},
        {"AcroView", AVPageViewDrawNowSEL},       {"AcroView", AVPageViewGetPageToDevMatrixSEL},
        {"AcroView", AVPageViewPointToDeviceSEL}, {"AcroView", AVPageViewRectToDeviceSEL},
        {"PDModel", PDDocGetFileSEL},             {"PDModel", PDDocGetNumPagesSEL},
        {"PDModel", PDDocAcquirePageSEL},         {"PDModel", PDDocGetPermissionsSEL},
        {"PDModel", PDDocGetBookmarkRootSEL},     {"PDModel", PDBookmarkIsValidSEL},
        {"PDModel", PDBookmarkGetTitleSEL},       {"PDModel", PDBookmarkHasChildrenSEL},
        {"PDModel", PDBookmarkGetFirstChildSEL},  {"PDModel", PDBookmarkGetNextSEL},
        {"PDModel", PDPageReleaseSEL},            {"PDModel", PDPageGetLayoutBoxSEL},
        {"PDModel", PDPageGetRenderBoxSEL},
    };
    for (const Slot& slot : slots) {
        HFT table = orvane::host::HostTable(slot.table);
        ASSERT_NE(table, nullptr) << slot.table;
        ASSERT_LT(slot.selector, table->count) << slot.table;
        EXPECT_NE(table->procs[slot.selector], nullptr) << slot.table << " " << slot.selector;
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
