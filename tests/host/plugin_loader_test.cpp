/*
 * Drives the host's plug-in loader with a fake plug-in inside the test and with modules in a
 * folder, then checks the order of callbacks, the warnings and the clean-up. The fake's entry
 * point hands out a set-up function, which hands out a hand-shake function, which fills in the
 * export, import, init and unload callbacks. They append their names to the shared g_fake, so a
 * test can compare the whole run with one list. Set-up has to run before hand-shake and init,
 * because it stores the core table and the extension id that those two use.
 */
#include "host_test_support.h"

#include <fstream>

namespace {

using orvane::host::HostConfig;
using orvane::host::LoadPlugInEntry;

// A plug-in written in the test: it records what the host calls and answers
// as the test tells it.
struct Fake {
    // Callback names in the order they ran; comparing the whole list catches missing, repeated and
    // misplaced calls alike.
    std::vector<std::string> calls;
    // What FakeMain writes back to the host, which must then hand this number to FakeSetup.
    ASUns32 answerVersion = HANDSHAKE_VERSION;
    // Setting one of these to false makes the matching callback return 0 after it has logged its
    // name.
    bool setupOk = true, handshakeOk = true, initOk = true;
    // The version as an argument and as a field of the set-up record are kept apart, so a test can
    // check both.
    ASUns32 setupVersion = 0, setupRecordVersion = 0;
    // Null until FakeSetup runs; FakeHandshake reads its atom procedure through this table.
    HFT core = nullptr;
    ASExtension id = nullptr;
    AVMenuItem item = nullptr;
};
// The callbacks reach the host as plain function pointers and carry no state of their own, so what
// they share lives here.
Fake g_fake;

ASBool FakeExport() { g_fake.calls.push_back("export"); return 1; }
ASBool FakeImport() { g_fake.calls.push_back("import"); return 1; }
// The menu item is added before the result is decided. With initOk false the host therefore has an
// item to remove although init failed, which the refusal test relies on.
ASBool FakeInit() {
    g_fake.calls.push_back("init");
    // Adds an item, so the host must take it away when the plug-in goes.
    AVMenubar bar = TableProc<AVAppGetMenubarPROTO>("AcroView", AVAppGetMenubarSEL)();
    auto acquire = TableProc<AVMenubarAcquireMenuByNamePROTO>("AcroView", AVMenubarAcquireMenuByNameSEL);
    auto make = TableProc<AVMenuItemNewPROTO>("AcroView", AVMenuItemNewSEL);
    auto add = TableProc<AVMenuAddMenuItemPROTO>("AcroView", AVMenuAddMenuItemSEL);
    auto releaseMenu = TableProc<AVMenuReleasePROTO>("AcroView", AVMenuReleaseSEL);
    AVMenu menu = acquire(bar, "File");
    // The extension id is passed as the owner; the first test finds it again in the host's list of
    // menu items.
    g_fake.item = make("Fake item", "TEST:FakeItem", nullptr, 0, 0, 0, nullptr, g_fake.id);
    add(menu, g_fake.item, 0);
    releaseMenu(menu);
    return g_fake.initOk ? 1 : 0;
}
ASBool FakeUnload() { g_fake.calls.push_back("unload"); return 1; }

// A refusal returns before the record is filled in, so the host has no unload callback to run in
// that case.
ASBool FakeHandshake(ASUns32, PlugInHandshakeRecord* record) {
    g_fake.calls.push_back("handshake");
    if (!g_fake.handshakeOk) return 0;
    auto atom = reinterpret_cast<ASAtomFromStringPROTO>(g_fake.core->procs[ASAtomFromStringSEL]);
    record->extensionName = atom("TEST:Fake");
    record->exportHFTsCallback = reinterpret_cast<void*>(&FakeExport);
    record->importReplaceAndRegisterCallback = reinterpret_cast<void*>(&FakeImport);
    record->initCallback = reinterpret_cast<void*>(&FakeInit);
    record->unloadCallback = reinterpret_cast<void*>(&FakeUnload);
    return 1;
}

// What the host passed is recorded before the refusal check, so it can be inspected even when
// set-up returns 0.
ASBool FakeSetup(ASUns32 version, PlugInSetupRecord* record) {
    g_fake.calls.push_back("setup");
    g_fake.setupVersion = version;
    g_fake.setupRecordVersion = record->version;
    g_fake.core = record->coreHFT;
    g_fake.id = record->extensionId;
    if (!g_fake.setupOk) return 0;
    record->handshakeCallback = reinterpret_cast<void*>(&FakeHandshake);
    return 1;
}

ASBool FakeMain(ASUns32, ASUns32* version, PlugInSetupProc* setup, void* windowsData) {
    // The expected lists contain plain "main", so a non-null windowsData would make the comparison
    // fail.
    g_fake.calls.push_back(windowsData ? "main with data" : "main");
    *version = g_fake.answerVersion;
    *setup = &FakeSetup;
    return 1;
}

class PlugInLoader : public HostTest {
protected:
    // The constructor runs before the body of each test, so no calls or flags carry over from the
    // test before.
    PlugInLoader() { g_fake = Fake{}; }
};

TEST_F(PlugInLoader, RunsTheProtocolInOrderAndUnloadsAtTheEnd) {
    std::string error;
    ASSERT_TRUE(LoadPlugInEntry(&FakeMain, "fake", &error)) << error;
    const std::vector<std::string> loading = {"main", "setup", "handshake", "export", "import", "init"};
    EXPECT_EQ(g_fake.calls, loading);
    EXPECT_EQ(g_fake.setupVersion, HANDSHAKE_VERSION);
    EXPECT_EQ(g_fake.setupRecordVersion, HANDSHAKE_VERSION);
    EXPECT_EQ(g_fake.core, orvane::host::HostTable("Core"));
    ASSERT_EQ(orvane::host::LoadedPlugIns().size(), 1u);
    EXPECT_EQ(orvane::host::LoadedPlugIns()[0].extensionName, "TEST:Fake");
    EXPECT_EQ(orvane::host::LoadedPlugIns()[0].extension, g_fake.id);
    ASSERT_EQ(orvane::host::MenuItems().size(), 1u);
    EXPECT_EQ(orvane::host::MenuItems()[0].owner, g_fake.id);

    orvane::host::UnloadPlugIns();
    EXPECT_EQ(g_fake.calls.back(), "unload");
    // One more call than after loading: unload ran once and nothing else was called again.
    EXPECT_EQ(g_fake.calls.size(), loading.size() + 1);
    EXPECT_TRUE(orvane::host::LoadedPlugIns().empty());
    // Its item went with it, so nothing can call into code that is gone.
    EXPECT_TRUE(orvane::host::MenuItems().empty());
}

// Stops the protocol at three points. After a refused set-up or hand-shake the host holds no
// unload callback, so none is expected; a failed init comes after the hand-shake supplied one, so
// there the list ends in "unload".
TEST_F(PlugInLoader, RefusalsUnloadThePlugInWithAWarning) {
    struct Case {
        const char* what;
        void (*arrange)();
        const char* reason;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"set-up refuses", [] { g_fake.setupOk = false; }, "set-up refused", {"main", "setup"}},
        {"hand-shake refuses", [] { g_fake.handshakeOk = false; }, "hand-shake refused",
         {"main", "setup", "handshake"}},
        {"init fails", [] { g_fake.initOk = false; }, "init failed",
         {"main", "setup", "handshake", "export", "import", "init", "unload"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round ended with StopHost, so the host has to be started again for this
        // one.
        Start(HostConfig{});
        g_fake = Fake{};
        // Must follow the reset above, which would otherwise turn the cleared flag back to true.
        c.arrange();
        std::string error;
        EXPECT_FALSE(LoadPlugInEntry(&FakeMain, "fake", &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(g_fake.calls, c.calls);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("plug-in fake"), std::string::npos) << warnings[0];
        EXPECT_TRUE(orvane::host::LoadedPlugIns().empty());
        EXPECT_TRUE(orvane::host::MenuItems().empty());
        orvane::host::StopHost();
        // The list is compared a second time because stopping the host could still call a plug-in
        // left registered; for the failed init, "unload" must not appear twice.
        EXPECT_EQ(g_fake.calls, c.calls) << "nothing is called after the refusal";
    }
}

TEST_F(PlugInLoader, OfferedVersionReachesPlugInMainAndTheAnswerGoesToSetUp) {
    HostConfig config;
    config.offeredHandshakeVersion = 0x30000;
    Start(config);
    // The offer is 0x30000 and the answer 0x20000, so the check below can tell the plug-in's
    // answer from the host's offer.
    g_fake.answerVersion = 0x20000;
    ASSERT_TRUE(LoadPlugInEntry(&FakeMain, "fake"));
    EXPECT_EQ(g_fake.setupVersion, 0x20000u);
}

TEST_F(PlugInLoader, LoadsTheBuiltPlugInFromItsFolder) {
    EXPECT_EQ(orvane::host::LoadPlugInFolder(ORVANE_PLUGIN_DIR), 1);
    ASSERT_EQ(orvane::host::LoadedPlugIns().size(), 1u);
    EXPECT_EQ(orvane::host::LoadedPlugIns()[0].extensionName, "QNBY:Orvane");
    std::vector<std::string> items;
    // Joining menu, name and title lets one comparison check the placement, the wording and the
    // order of the items.
    for (const auto& item : orvane::host::MenuItems())
        items.push_back(item.menu + "|" + item.name + "|" + item.title);
    const std::vector<std::string> expected = {
        "Extensions|QNBY:Orvane|Convert to ...(Orvane1.7)",
        "AboutExtensions|QNBY:OrvaneAbout|Quenby Orvane",
    };
    EXPECT_EQ(items, expected);
    // No document is open: the convert item is disabled.
    EXPECT_EQ(orvane::host::ChooseMenuItem("QNBY:Orvane"), orvane::host::ChooseResult::Disabled);
    AVDoc doc = Open(WritePages({fixture::TextPage("a")}));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(orvane::host::MenuItemEnabled("QNBY:Orvane"));
    // An unknown name is reported as Missing, which keeps it apart from an item that exists but is
    // disabled.
    EXPECT_EQ(orvane::host::ChooseMenuItem("QNBY:Nothing"), orvane::host::ChooseResult::Missing);
    orvane::host::UnloadPlugIns();
    EXPECT_TRUE(orvane::host::MenuItems().empty());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PlugInLoader, ABrokenModuleIsNamedAndTheOthersGoOn) {
    std::string dir = Dir() + "/plug_ins";
    ASSERT_EQ(system(("mkdir -p " + dir + " && cp " ORVANE_PLUGIN_DIR "/Orvane.API " + dir).c_str()), 0);
    // This file has the plug-in extension but cannot be loaded, while readme.txt lacks the
    // extension. The single warning below shows that the text file was passed over without a
    // complaint.
    std::ofstream(dir + "/Broken.API") << "not a shared object";
    std::ofstream(dir + "/readme.txt") << "ignored";
    // The result counts the plug-ins that loaded, so the broken module does not add to it.
    EXPECT_EQ(orvane::host::LoadPlugInFolder(dir), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Broken.API"), std::string::npos) << warnings[0];
}

TEST_F(PlugInLoader, MissingFolderIsAWarning) {
    EXPECT_EQ(orvane::host::LoadPlugInFolder(Dir() + "/none"), 0);
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
