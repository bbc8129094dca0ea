// The plug-in's entry, set-up, hand-shake and menu items, run in-process
// against the host.
#include <gtest/gtest.h>

#include <cstring>

#include "host.h"
#include "host_calls.h"
#include "pdf_fixture.h"
#include "plugin_entry.h"
#include "plugin_state.h"

namespace {

using orvane::host::HostConfig;
using orvane::host::LoadPlugInEntry;

const char* const kTables[] = {"AcroSupport", "Cos",       "PDModel",        "PDFEditWrite",
                               "PDFEditRead", "PDSysFont", "PagePDEContent", "AcroView",
                               "PDSWrite",    "PDSRead",   "Win"};

class PlugInEntry : public ::testing::Test {
protected:
    void TearDown() override {
        orvane::host::StopHost();
        orvane::host::SetWarningSink(nullptr);
    }
    void Start(const HostConfig& config = {}) {
        orvane::host::StartHost(config);
        warnings.clear();
        orvane::host::SetWarningSink([this](const std::string& w) { warnings.push_back(w); });
    }
    bool Load(std::string* error = nullptr) {
        return LoadPlugInEntry(&PlugInMain, "Orvane (linked in)", error);
    }
    std::vector<std::string> Items() {
        std::vector<std::string> out;
        for (const auto& item : orvane::host::MenuItems())
            out.push_back(item.menu + ": " + item.title);
        return out;
    }
    AVDoc OpenDoc(const std::string& name) {
        if (dir.empty()) dir = fixture::TempDir("entry");
        fixture::Pdf pdf;
        pdf.pages.push_back(fixture::TextPage("a page"));
        fixture::WritePdf(pdf, dir + "/" + name);
        return orvane::host::OpenDocument(dir + "/" + name).doc;
    }
    std::vector<std::string> warnings;
    std::string dir;
};

TEST_F(PlugInEntry, PlugInMainAnswersTheSmallerVersion) {
    struct Case {
        ASUns32 offered, answered;
    };
    const Case cases[] = {{0x30000, 0x20000}, {0x20000, 0x20000}, {0x10000, 0x10000},
                          {0, 0},             {0xFFFFFFFFu, 0x20000}, {0x20001, 0x20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        ASUns32 version = 0xAAAAAAAAu;
        PlugInSetupProc setup = nullptr;
        EXPECT_EQ(PlugInMain(c.offered, &version, &setup, nullptr), 1);
        EXPECT_EQ(version, c.answered);
        EXPECT_EQ(setup, &PlugInSetup);
    }
}

TEST_F(PlugInEntry, AnOlderHostIsRefusedAtSetUpANewerOneServed) {
    HostConfig older;
    older.offeredHandshakeVersion = 0x10000;
    Start(older);
    std::string error;
    EXPECT_FALSE(Load(&error));
    EXPECT_EQ(error, "set-up refused");
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(orvane::host::OperationCalls("ASExtensionMgrGetHFT"), 0);

    HostConfig newer;
    newer.offeredHandshakeVersion = 0x30000;
    Start(newer);
    EXPECT_TRUE(Load(&error)) << error;
    ASSERT_EQ(orvane::host::LoadedPlugIns().size(), 1u);
    EXPECT_EQ(orvane::host::LoadedPlugIns()[0].extensionName, "QNBY:Orvane");
}

TEST_F(PlugInEntry, SetUpImportsEveryTableAndStopsAtAMissingOne) {
    Start();
    ASSERT_TRUE(Load());
    EXPECT_EQ(Core, orvane::host::HostTable("Core"));
    EXPECT_EQ(g_extensionId, orvane::host::LoadedPlugIns()[0].extension);
    HFT* slots[] = {&AcroSupport, &Cos, &PDModel, &PDFEditWrite, &PDFEditRead, &PDSysFont,
                    &PagePDEContent, &AcroView, &PDSWrite, &PDSRead, &Win};
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(*slots[i], orvane::host::HostTable(kTables[i])) << kTables[i];

    for (size_t withheld = 0; withheld < 11; ++withheld) {
        SCOPED_TRACE(kTables[withheld]);
        HostConfig config;
        config.withheldTables = {kTables[withheld]};
        Start(config);   // unloads the plug-in of the round before, through its tables
        for (HFT* slot : slots) *slot = nullptr;
        std::string error;
        EXPECT_FALSE(Load(&error));
        EXPECT_EQ(error, "set-up refused");
        // The tables before the missing one stay imported; no other version is tried.
        for (size_t i = 0; i < 11; ++i)
            EXPECT_EQ(*slots[i] != nullptr, i < withheld) << kTables[i];
        EXPECT_EQ(orvane::host::OperationCalls("ASExtensionMgrGetHFT"), long(withheld + 1));
        EXPECT_EQ(orvane::host::OperationCalls("ASCallbackCreate"), 0);
        EXPECT_TRUE(Items().empty());
    }
}

TEST_F(PlugInEntry, SetUpAndHandShakeCheckTheirVersions) {
    Start();
    struct Case {
        ASUns32 version, recordVersion;
        bool ok;
    };
    const Case cases[] = {{0x20000, 0x20000, true}, {0x20000, 0x10000, false},
                          {0x10000, 0x20000, false}, {0x30000, 0x30000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.version << " " << c.recordVersion);
        PlugInSetupRecord record{};
        record.version = c.recordVersion;
        record.extensionId = reinterpret_cast<ASExtension>(0x1234);
        record.coreHFT = orvane::host::HostTable("Core");
        EXPECT_EQ(PlugInSetup(c.version, &record) != 0, c.ok);
        EXPECT_EQ(record.handshakeCallback != nullptr, c.ok);
        if (c.ok) {
            EXPECT_EQ(record.handshakeCallback, reinterpret_cast<void*>(&PlugInHandshake));
        }
    }

    PlugInHandshakeRecord untouched;
    std::memset(&untouched, 0xAA, sizeof untouched);
    PlugInHandshakeRecord record = untouched;
    EXPECT_EQ(PlugInHandshake(0x10000, &record), 0);
    EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);

    EXPECT_EQ(PlugInHandshake(HANDSHAKE_VERSION, &record), 1);
    EXPECT_STREQ(ASAtomGetString(record.extensionName), "QNBY:Orvane");
    EXPECT_EQ(record.exportHFTsCallback, reinterpret_cast<void*>(&PlugInExportTables));
    EXPECT_EQ(record.importReplaceAndRegisterCallback, reinterpret_cast<void*>(&PlugInImportTables));
    EXPECT_EQ(record.initCallback, reinterpret_cast<void*>(&PlugInInit));
    EXPECT_EQ(record.unloadCallback, reinterpret_cast<void*>(&PlugInUnload));
    EXPECT_EQ(record.reserved0, untouched.reserved0);
    EXPECT_EQ(record.reserved1, untouched.reserved1);
}

TEST_F(PlugInEntry, MenuItemsGoWhereTheirMenusAre) {
    struct Case {
        const char* what;
        bool menubar;
        std::vector<std::string> menus;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"every menu", true, {"File", "Extensions", "AboutExtensions"},
         {"Extensions: Convert to ...(Orvane1.7)", "AboutExtensions: Quenby Orvane"}},
        {"no Extensions menu", true, {"File", "AboutExtensions"}, {"AboutExtensions: Quenby Orvane"}},
        {"no AboutExtensions menu", true, {"Extensions"}, {"Extensions: Convert to ...(Orvane1.7)"}},
        {"no menus", true, {}, {}},
        {"no menu bar", false, {"Extensions", "AboutExtensions"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostConfig config;
        config.withMenubar = c.menubar;
        config.menus = c.menus;
        Start(config);
        EXPECT_TRUE(Load());
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(g_exportMenuItem != nullptr, c.items.size() == 2 || (c.items.size() == 1 &&
                                                   c.items[0].rfind("Extensions", 0) == 0));
        // Every menu acquired is released again.
        EXPECT_EQ(orvane::host::OperationCalls("AVMenuRelease"), long(c.items.size()));
        EXPECT_TRUE(warnings.empty());
    }
}

TEST_F(PlugInEntry, ConvertItemComesFirstAndAboutLast) {
    Start();
    // Import the tables the way the plug-in does, then add two items of another
    // owner through the plug-in's own call wrappers.
    PlugInSetupRecord record{HANDSHAKE_VERSION, nullptr, orvane::host::HostTable("Core"), nullptr};
    ASSERT_TRUE(PlugInSetup(HANDSHAKE_VERSION, &record));
    for (const char* menuName : {"Extensions", "AboutExtensions"}) {
        AVMenu menu = AVMenubarAcquireMenuByName(AVAppGetMenubar(), menuName);
        for (const char* title : {"Other A", "Other B"})
            AVMenuAddMenuItem(menu, AVMenuItemNew(title, title, nullptr, 0, 0, 0, nullptr, nullptr),
                              9999);
        AVMenuRelease(menu);
    }
    ASSERT_TRUE(Load());
    const std::vector<std::string> expected = {
        "Extensions: Convert to ...(Orvane1.7)", "Extensions: Other A", "Extensions: Other B",
        "AboutExtensions: Other A", "AboutExtensions: Other B", "AboutExtensions: Quenby Orvane"};
    EXPECT_EQ(Items(), expected);
}

TEST_F(PlugInEntry, UnloadWithoutAConvertItemCallsNothing) {
    HostConfig config;
    config.menus = {"AboutExtensions"};
    Start(config);
    ASSERT_TRUE(Load());
    ASSERT_EQ(g_exportMenuItem, nullptr);
    long before = orvane::host::OperationCalls();
    EXPECT_EQ(PlugInUnload(), 1);
    EXPECT_EQ(orvane::host::OperationCalls(), before);
}

TEST_F(PlugInEntry, UnloadRemovesAndReleasesTheConvertItemOnly) {
    Start();
    ASSERT_TRUE(Load());
    EXPECT_EQ(PlugInUnload(), 1);
    EXPECT_EQ(orvane::host::OperationCalls("AVMenuItemRemove"), 1);
    EXPECT_EQ(orvane::host::OperationCalls("AVMenuItemRelease"), 1);
    const std::vector<std::string> left = {"AboutExtensions: Quenby Orvane"};
    EXPECT_EQ(Items(), left);
    EXPECT_EQ(g_exportMenuItem, nullptr);
    // A second unload (the host's own, at the end) finds nothing to do.
    long before = orvane::host::OperationCalls();
    EXPECT_EQ(PlugInUnload(), 1);
    EXPECT_EQ(orvane::host::OperationCalls(), before);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PlugInEntry, ConvertItemIsEnabledWhileADocumentIsOpen) {
    Start();
    ASSERT_TRUE(Load());
    EXPECT_FALSE(orvane::host::MenuItemEnabled(ORVANE_CONVERT_ITEM_NAME));
    EXPECT_EQ(orvane::host::ChooseMenuItem(ORVANE_CONVERT_ITEM_NAME),
              orvane::host::ChooseResult::Disabled);
    AVDoc a = OpenDoc("a.pdf");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(orvane::host::MenuItemEnabled(ORVANE_CONVERT_ITEM_NAME));
    // Also with no active window: a document is open.
    orvane::host::SetActiveDocument(nullptr);
    EXPECT_TRUE(orvane::host::MenuItemEnabled(ORVANE_CONVERT_ITEM_NAME));
    AVDoc b = OpenDoc("b.pdf");
    orvane::host::CloseDocument(a);
    EXPECT_TRUE(orvane::host::MenuItemEnabled(ORVANE_CONVERT_ITEM_NAME));
    orvane::host::CloseDocument(b);
    EXPECT_FALSE(orvane::host::MenuItemEnabled(ORVANE_CONVERT_ITEM_NAME));
    EXPECT_EQ(IsExportEnabled(nullptr), 0);
    // The About item has no compute-enabled procedure: always enabled.
    EXPECT_TRUE(orvane::host::MenuItemEnabled(ORVANE_ABOUT_ITEM_NAME));
}

}  // namespace
