// The plug-in's entry, set-up, hand-shake and menu items, run in-process
// against the host.
#include <gtest/gtest.h>

#include <cstring>

#include "host.h"
#include "host_calls.h"
#include "pdf_fixture.h"
#include "Progress.h"
#include "PlugInMain.h"

namespace {

using orvane::host::HostConfig;
using orvane::host::LoadPlugInEntry;

// The order matters here. The tests pair an index in this list with an entry of their own slot
// arrays and of g_others, and they expect the plug-in to ask for the tables in this order. Core is
// left out because it comes in the set-up record and is not looked up by name.
const char* const kTables[] = {"AcroSupport", "Cos",       "PDModel",        "PDFEditWrite",
                               "PDFEditRead", "PDSysFont", "PagePDEContent", "AcroView",
                               "PDSWrite",    "PDSRead",   "Win"};

// There is no SetUp here: a test picks its HostConfig, calls Start, and then Load. Calling Start
// again in the same test begins a new round.
class PlugInEntry : public ::testing::Test {
protected:
    void TearDown() override {
        // The host stops before the sink is removed, so a warning raised while stopping still
        // reaches a living fixture. The sink holds this fixture's address and must be gone before
        // the fixture is destroyed.
        orvane::host::StopHost();
        orvane::host::SetWarningSink(nullptr);
    }
    // The list is cleared after the host has started, so anything reported while the round before
    // was wound up is dropped and warnings covers this round alone.
    void Start(const HostConfig& config = {}) {
        orvane::host::StartHost(config);
        warnings.clear();
        orvane::host::SetWarningSink([this](const std::string& w) { warnings.push_back(w); });
    }
    // The entry is passed as a function address, so the plug-in runs inside the test program and
    // its globals can be examined directly. The error text is optional.
    bool Load(std::string* error = nullptr) {
        return LoadPlugInEntry(&PlugInMain, "Orvane (linked in)", error);
    }
    // Each item becomes "menu: title" in the order the host lists them, so comparing two vectors
    // checks positions as well as presence.
    std::vector<std::string> Items() {
        std::vector<std::string> out;
        for (const auto& item : orvane::host::MenuItems())
            out.push_back(item.menu + ": " + item.title);
        return out;
    }
    // Writes a one-page PDF and opens it in the host. The folder is made on the first call and
    // reused, so documents opened in one test need different names. The caller checks the result
    // for null.
    AVDoc OpenDoc(const std::string& name) {
        if (dir.empty()) dir = fixture::TempDir("entry");
        fixture::Pdf pdf;
        pdf.pages.push_back(fixture::TextPage("a page"));
        fixture::WritePdf(pdf, dir + "/" + name);
        return orvane::host::OpenDocument(dir + "/" + name).doc;
    }
    std::vector<std::string> warnings;
    // Empty until the first OpenDoc, which takes that as the sign to make the folder.
    std::string dir;
};

// The answer is the smaller of the offered version and 0x20000. The comparison has to be unsigned:
// 0xFFFFFFFF must give 0x20000, while read as a signed number it would be -1 and win. The entry
// returns 1 even for an offer of 0, because refusing a version is left to set-up.
TEST_F(PlugInEntry, PlugInMainAnswersTheSmallerVersion) {
    struct Case {
        ASUns32 offered, answered;
    };
    const Case cases[] = {{0x30000, 0x20000}, {0x20000, 0x20000}, {0x10000, 0x10000},
                          {0, 0},             {0xFFFFFFFFu, 0x20000}, {0x20001, 0x20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        // The filler equals none of the expected answers, so a version the entry failed to write
        // would show.
        ASUns32 version = 0xAAAAAAAAu;
        PlugInSetupProc setup = nullptr;
        EXPECT_EQ(PlugInMain(c.offered, &version, &setup, nullptr), 1);
        EXPECT_EQ(version, c.answered);
        EXPECT_EQ(setup, &PlugInSetup);
    }
}

// With 0x10000 offered, the entry answers 0x10000 and PlugInSetup turns it down. With 0x30000
// offered, the entry answers 0x20000, which set-up accepts, so the newer host gets a working
// plug-in.
TEST_F(PlugInEntry, AnOlderHostIsRefusedAtSetUpANewerOneServed) {
    HostConfig older;
    older.offeredHandshakeVersion = 0x10000;
    Start(older);
    std::string error;
    EXPECT_FALSE(Load(&error));
    EXPECT_EQ(error, "set-up refused");
    EXPECT_TRUE(Items().empty());
    // No lookup at all shows that the version is checked before the first table is requested.
    EXPECT_EQ(orvane::host::OperationCalls("ASExtensionMgrGetHFT"), 0);

    HostConfig newer;
    newer.offeredHandshakeVersion = 0x30000;
    Start(newer);
    EXPECT_TRUE(Load(&error)) << error;
    ASSERT_EQ(orvane::host::LoadedPlugIns().size(), 1u);
    EXPECT_EQ(orvane::host::LoadedPlugIns()[0].extensionName, "QNBY:Orvane");
}

// First a full load is compared table by table with the host's own, then one table at a time is
// withheld to see where the import stops.
TEST_F(PlugInEntry, SetUpImportsEveryTableAndStopsAtAMissingOne) {
    Start();
    ASSERT_TRUE(Load());
    EXPECT_EQ(Core, orvane::host::HostTable("Core"));
    EXPECT_EQ(g_extensionId, orvane::host::LoadedPlugIns()[0].extension);
    // Same order as kTables, so one index gives both a table's name and the plug-in global that
    // holds it.
    HFT* slots[] = {&AcroSupport, &Cos, &PDModel, &PDFEditWrite, &PDFEditRead, &PDSysFont,
                    &PagePDEContent, &AcroView, &PDSWrite, &PDSRead, &Win};
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(*slots[i], orvane::host::HostTable(kTables[i])) << kTables[i];

    // With index 2 withheld, for example, AcroSupport and Cos are imported, PDModel fails, and the
    // rest stay null. That makes three lookups, the failed one included, hence withheld + 1.
    for (size_t withheld = 0; withheld < 11; ++withheld) {
        SCOPED_TRACE(kTables[withheld]);
        HostConfig config;
        config.withheldTables = {kTables[withheld]};
        Start(config);   // unloads the plug-in of the round before, through its tables
        // The globals outlive a round, so they are cleared by hand; otherwise a pointer from the
        // last round would pass for a fresh import. This must come after Start, which still needs
        // the old tables for unloading.
        for (HFT* slot : slots) *slot = nullptr;
        std::string error;
        EXPECT_FALSE(Load(&error));
        EXPECT_EQ(error, "set-up refused");
        // The tables before the missing one stay imported; no other version is tried.
        for (size_t i = 0; i < 11; ++i)
            EXPECT_EQ(*slots[i] != nullptr, i < withheld) << kTables[i];
        EXPECT_EQ(orvane::host::OperationCalls("ASExtensionMgrGetHFT"), long(withheld + 1));
        // Set-up makes the hand-shake callback only once the tables are in, so a failed import
        // leaves none behind.
        EXPECT_EQ(orvane::host::OperationCalls("ASCallbackCreate"), 0);
        EXPECT_TRUE(Items().empty());
    }
}

// Calls the two procedures directly, without the entry's negotiation in front. Both the version
// argument and the one in the record must be exactly 0x20000; even a matching pair of 0x30000 is
// refused.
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
        // Zeroed for each case, so a null hand-shake callback after a refusal means set-up did not
        // write it.
        PlugInSetupRecord record{};
        record.version = c.recordVersion;
        record.extensionId = reinterpret_cast<ASExtension>(0x1234);
        record.coreHFT = orvane::host::HostTable("Core");
        EXPECT_EQ(PlugInSetup(c.version, &record) != 0, c.ok);
        EXPECT_EQ(record.handshakeCallback != nullptr, c.ok);
        if (c.ok) {
            // The host's callback for a procedure is expected to be the procedure's own address,
            // which is why plain addresses can be compared here and below.
            EXPECT_EQ(record.handshakeCallback, reinterpret_cast<void*>(&PlugInHandshake));
        }
    }

    PlugInHandshakeRecord untouched;
    // Filling the raw bytes, padding included, lets memcmp prove that a refused hand-shake writes
    // nothing to the record.
    std::memset(&untouched, 0xAA, sizeof untouched);
    PlugInHandshakeRecord record = untouched;
    EXPECT_EQ(PlugInHandshake(0x10000, &record), 0);
    EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);

    // Comes after the loop because the hand-shake makes its atom and callbacks through the Core
    // table, which the successful set-up has put in place.
    EXPECT_EQ(PlugInHandshake(HANDSHAKE_VERSION, &record), 1);
    EXPECT_STREQ(ASAtomGetString(record.extensionName), "QNBY:Orvane");
    EXPECT_EQ(record.exportHFTsCallback, reinterpret_cast<void*>(&PlugInExportTables));
    EXPECT_EQ(record.importReplaceAndRegisterCallback, reinterpret_cast<void*>(&PlugInImportTables));
    EXPECT_EQ(record.initCallback, reinterpret_cast<void*>(&PlugInInit));
    EXPECT_EQ(record.unloadCallback, reinterpret_cast<void*>(&PlugInUnload));
    // The reserved fields must still hold the 0xAA filler after a successful hand-shake: the
    // plug-in leaves them to the host.
    EXPECT_EQ(record.reserved0, untouched.reserved0);
    EXPECT_EQ(record.reserved1, untouched.reserved1);
}

// A missing menu or menu bar costs the plug-in the item that belongs there, but the load still
// succeeds and no warning is raised.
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
        // The global is set only when the convert item was added. Searching from position 0 makes
        // rfind a "starts with" test, so "AboutExtensions: Quenby Orvane" does not match although
        // it contains "Extensions" further in.
        EXPECT_EQ(g_exportMenuItem != nullptr, c.items.size() == 2 || (c.items.size() == 1 &&
                                                   c.items[0].rfind("Extensions", 0) == 0));
        // Every menu acquired is released again.
        EXPECT_EQ(orvane::host::OperationCalls("AVMenuRelease"), long(c.items.size()));
        EXPECT_TRUE(warnings.empty());
    }
}

// The convert item is added at index 0 and the About item at 9999, which lies past the end and so
// puts it last.
TEST_F(PlugInEntry, ConvertItemComesFirstAndAboutLast) {
    Start();
    // Import the tables the way the plug-in does, then add two items of another
    // owner through the plug-in's own call wrappers.
    PlugInSetupRecord record{HANDSHAKE_VERSION, nullptr, orvane::host::HostTable("Core"), nullptr};
    // The menu wrappers below go through the AcroView table, so set-up has to run before them.
    // Load then runs the whole protocol again.
    ASSERT_TRUE(PlugInSetup(HANDSHAKE_VERSION, &record));
    // Both menus need items beforehand: in an empty menu, index 0 and index 9999 would give the
    // same listing.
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

// Without an Extensions menu there is no convert item, and the null global tells unload to leave
// the host alone. The total over all operations is compared, so a stray call of another kind would
// show too.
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

// Calls the unload procedure directly while the host still runs, so its effect on the menus can be
// read. The About item is left in its menu.
TEST_F(PlugInEntry, UnloadRemovesAndReleasesTheConvertItemOnly) {
    Start();
    ASSERT_TRUE(Load());
    EXPECT_EQ(PlugInUnload(), 1);
    EXPECT_EQ(orvane::host::OperationCalls("AVMenuItemRemove"), 1);
    EXPECT_EQ(orvane::host::OperationCalls("AVMenuItemRelease"), 1);
    const std::vector<std::string> left = {"AboutExtensions: Quenby Orvane"};
    EXPECT_EQ(Items(), left);
    // Setting the global back to null is what makes a repeated unload harmless; otherwise the item
    // would be removed and released twice.
    EXPECT_EQ(g_exportMenuItem, nullptr);
    // A second unload (the host's own, at the end) finds nothing to do.
    long before = orvane::host::OperationCalls();
    EXPECT_EQ(PlugInUnload(), 1);
    EXPECT_EQ(orvane::host::OperationCalls(), before);
    EXPECT_TRUE(warnings.empty());
}

// What counts is whether a document is open, not which one is active. Closing a while b is open
// leaves the item enabled; closing b as well disables it.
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
    // The same answer straight from the procedure, with the null data pointer the item is
    // registered with.
    EXPECT_EQ(IsExportEnabled(nullptr), 0);
    // The About item has no compute-enabled procedure: always enabled.
    EXPECT_TRUE(orvane::host::MenuItemEnabled(ORVANE_ABOUT_ITEM_NAME));
}


// A host of its own that writes down every call the plug-in makes, with its
// arguments, to show the order of the whole protocol.
namespace recording_host {

std::vector<std::string> g_calls;
// An atom is a position in this list plus one, so 0 stands for no text.
std::vector<std::string> g_atoms;
// Slots that Install does not fill stay null, and the plug-in's call wrapper traps on a null slot.
// A call this host does not foresee therefore ends the run instead of going unrecorded.
void* g_coreProcs[CoreNUMSELECTORS];
void* g_viewProcs[AcroViewNUMSELECTORS];
const HostFunctionTable g_core = {"Core", HFT_VERSION, CoreNUMSELECTORS, g_coreProcs};
const HostFunctionTable g_view = {"AcroView", HFT_VERSION, AcroViewNUMSELECTORS, g_viewProcs};
// Stand beside kTables by index. The entry at AcroView's index is filled but not handed out, since
// GetHFT answers g_view for that name.
HostFunctionTable g_others[11];
// The handles here are arbitrary distinct numbers. This host only compares them and writes them
// down; they must not be dereferenced.
ASExtension const kExtension = reinterpret_cast<ASExtension>(0x7E57);
AVMenubar const kMenubar = reinterpret_cast<AVMenubar>(0xB0);
AVMenuItem const kItems[] = {reinterpret_cast<AVMenuItem>(0x17E1), reinterpret_cast<AVMenuItem>(0x17E2)};
int g_itemsMade = 0;

// Turns an address into a fixed name, since real addresses differ between runs and could not be
// compared with the expected text. An address it does not know becomes "?", which matches no
// expected line.
std::string Ptr(const void* p) {
    if (!p) return "null";
    struct Named {
        const void* address;
        const char* name;
    };
    const Named names[] = {
        {reinterpret_cast<void*>(&PlugInHandshake), "PlugInHandshake"},
        {reinterpret_cast<void*>(&PlugInExportTables), "PlugInExportTables"},
        {reinterpret_cast<void*>(&PlugInImportTables), "PlugInImportTables"},
        {reinterpret_cast<void*>(&PlugInInit), "PlugInInit"},
        {reinterpret_cast<void*>(&PlugInUnload), "PlugInUnload"},
        {reinterpret_cast<void*>(&ExportCommand), "ExportCommand"},
        {reinterpret_cast<void*>(&IsExportEnabled), "IsExportEnabled"},
        {reinterpret_cast<void*>(&AboutCommand), "AboutCommand"},
        {reinterpret_cast<void*>(&ProgressBegin), "ProgressBegin"},
        {reinterpret_cast<void*>(&ProgressEnd), "ProgressEnd"},
        {reinterpret_cast<void*>(&ProgressSetDuration), "ProgressSetDuration"},
        {reinterpret_cast<void*>(&ProgressSetValue), "ProgressSetValue"},
        {reinterpret_cast<void*>(&ProgressGetDuration), "ProgressGetDuration"},
        {reinterpret_cast<void*>(&ProgressGetValue), "ProgressGetValue"},
        {kExtension, "ext"},
        {kMenubar, "menubar"},
        {kItems[0], "item1"},
        {kItems[1], "item2"},
    };
    for (const Named& n : names)
        if (n.address == p) return n.name;
    // These two are the menu handles AcquireMenu gives out, and the numbers must agree with it.
    if (p == reinterpret_cast<void*>(0xE1)) return "Extensions";
    if (p == reinterpret_cast<void*>(0xA1)) return "AboutExtensions";
    return "?";
}

void Log(const std::string& call) { g_calls.push_back(call); }

// Adds an entry on each call, even for a text seen before. That is enough here because atoms are
// turned back into text and not compared with each other. The first text, "AcroSupport", becomes
// atom 1.
ASAtom AtomFromString(const char* text) {
    Log(std::string("ASAtomFromString ") + text);
    g_atoms.push_back(text);
    return static_cast<ASAtom>(g_atoms.size());
}
// Not logged, so GetHFT and the test itself can read an atom without disturbing the record. The
// pointer holds only until the next atom is added, as the vector may then move its strings.
const char* AtomGetString(ASAtom atom) {
    return atom >= 1 && atom <= g_atoms.size() ? g_atoms[atom - 1].c_str() : "";
}
// The requested version is written down but not checked, so a wrong one shows up in the comparison
// at the end. A version of 0x40000 is logged as "0x40000".
HFT GetHFT(ASAtom name, ASUns32 version) {
    std::string table = AtomGetString(name);
    char v[16];
    std::snprintf(v, sizeof v, "%#x", version);
    Log("ASExtensionMgrGetHFT " + table + " " + v);
    // Must come before the loop: kTables also contains AcroView, and the loop would answer with an
    // entry that has no procedures.
    if (table == "AcroView") return &g_view;
    for (size_t i = 0; i < 11; ++i)
        if (table == kTables[i]) return &g_others[i];
    return nullptr;
}
// Answers the procedure itself, so Ptr can still name it when it comes back in a later call such
// as AVMenuItemSetExecuteProc.
ASCallback CallbackCreate(ASExtension owner, void* proc) {
    Log("ASCallbackCreate " + Ptr(owner) + " " + Ptr(proc));
    return proc;
}
AVMenubar GetMenubar() {
    Log("AVAppGetMenubar");
    return kMenubar;
}
// Any name but the two known ones gives a null menu.
AVMenu AcquireMenu(AVMenubar bar, const char* name) {
    Log("AVMenubarAcquireMenuByName " + Ptr(bar) + " " + name);
    std::string n = name;
    return reinterpret_cast<AVMenu>(n == "Extensions" ? 0xE1 : n == "AboutExtensions" ? 0xA1 : 0);
}
// Logs the arguments in the order received, the shortcut as a number so that an unset one reads 0
// instead of putting a NUL character into the text.
AVMenuItem ItemNew(const char* title, const char* name, AVMenu submenu, ASBool longOnly, char shortcut,
                   ASInt32 flags, AVIcon icon, ASExtension owner) {
    Log(std::string("AVMenuItemNew ") + title + " " + name + " " + Ptr(submenu) + " " + std::to_string(longOnly) +
        " " + std::to_string(int(shortcut)) + " " + std::to_string(flags) + " " + Ptr(icon) + " " + Ptr(owner));
    // The first item made is item1 and the second item2. The remainder keeps the index inside the
    // array if more are requested.
    return kItems[g_itemsMade++ % 2];
}
void SetExecute(AVMenuItem item, ASCallback proc, void* data) {
    Log("AVMenuItemSetExecuteProc " + Ptr(item) + " " + Ptr(proc) + " " + Ptr(data));
}
void SetComputeEnabled(AVMenuItem item, ASCallback proc, void* data) {
    Log("AVMenuItemSetComputeEnabledProc " + Ptr(item) + " " + Ptr(proc) + " " + Ptr(data));
}
void AddItem(AVMenu menu, AVMenuItem item, ASInt32 index) {
    Log("AVMenuAddMenuItem " + Ptr(menu) + " " + Ptr(item) + " " + std::to_string(index));
}
void ReleaseMenu(AVMenu menu) { Log("AVMenuRelease " + Ptr(menu)); }
void RemoveItem(AVMenuItem item) { Log("AVMenuItemRemove " + Ptr(item)); }
void ReleaseItem(AVMenuItem item) { Log("AVMenuItemRelease " + Ptr(item)); }

// Clears the record and fills the slots. The procedures are stored as untyped pointers, so the
// compiler cannot check them: each must have the signature the plug-in's wrapper for that selector
// uses.
void Install() {
    g_calls.clear();
    g_atoms.clear();
    g_itemsMade = 0;
    // With no selectors and no procedures, these tables can be imported but not called.
    for (size_t i = 0; i < 11; ++i) g_others[i] = {kTables[i], HFT_VERSION, 0, nullptr};
    g_coreProcs[ASAtomFromStringSEL] = reinterpret_cast<void*>(&AtomFromString);
    g_coreProcs[ASAtomGetStringSEL] = reinterpret_cast<void*>(&AtomGetString);
    g_coreProcs[ASExtensionMgrGetHFTSEL] = reinterpret_cast<void*>(&GetHFT);
    g_coreProcs[ASCallbackCreateSEL] = reinterpret_cast<void*>(&CallbackCreate);
    g_viewProcs[AVAppGetMenubarSEL] = reinterpret_cast<void*>(&GetMenubar);
    g_viewProcs[AVMenubarAcquireMenuByNameSEL] = reinterpret_cast<void*>(&AcquireMenu);
    g_viewProcs[AVMenuItemNewSEL] = reinterpret_cast<void*>(&ItemNew);
    g_viewProcs[AVMenuItemSetExecuteProcSEL] = reinterpret_cast<void*>(&SetExecute);
    g_viewProcs[AVMenuItemSetComputeEnabledProcSEL] = reinterpret_cast<void*>(&SetComputeEnabled);
    g_viewProcs[AVMenuAddMenuItemSEL] = reinterpret_cast<void*>(&AddItem);
    g_viewProcs[AVMenuReleaseSEL] = reinterpret_cast<void*>(&ReleaseMenu);
    g_viewProcs[AVMenuItemRemoveSEL] = reinterpret_cast<void*>(&RemoveItem);
    g_viewProcs[AVMenuItemReleaseSEL] = reinterpret_cast<void*>(&ReleaseItem);
}

}  // namespace recording_host

// Takes the place of the host and runs the stages in order: set-up, hand-shake, export tables,
// import tables, init, unload. The fixture is not used, so the calls go to the recording tables.
TEST(PlugInProtocol, EveryCallInItsOrder) {
    using namespace recording_host;
    Install();
    PlugInSetupRecord setup{HANDSHAKE_VERSION, kExtension, &g_core, nullptr};
    ASSERT_EQ(PlugInSetup(HANDSHAKE_VERSION, &setup), 1);
    PlugInHandshakeRecord handshake{};
    ASSERT_EQ(PlugInHandshake(HANDSHAKE_VERSION, &handshake), 1);
    EXPECT_STREQ(AtomGetString(handshake.extensionName), "QNBY:Orvane");
    ASSERT_EQ(PlugInExportTables(), 1);
    ASSERT_EQ(PlugInImportTables(), 1);
    ASSERT_EQ(PlugInInit(), 1);
    EXPECT_EQ(g_exportMenuItem, kItems[0]);
    ASSERT_EQ(PlugInUnload(), 1);

    std::vector<std::string> expected;
    // For each table the plug-in makes the name's atom and then looks it up, which gives 22 lines
    // for the 11 tables. The 30 lines of rest bring the total to 52.
    for (const char* table : kTables) {
        expected.push_back(std::string("ASAtomFromString ") + table);
        expected.push_back(std::string("ASExtensionMgrGetHFT ") + table + " 0x40000");
    }
    // The export and import stages add no line of their own: the hand-shake's last callback is
    // followed directly by init's first menu call.
    const char* const rest[] = {
        "ASCallbackCreate ext PlugInHandshake",
        "ASAtomFromString QNBY:Orvane",
        "ASCallbackCreate ext PlugInExportTables",
        "ASCallbackCreate ext PlugInImportTables",
        "ASCallbackCreate ext PlugInInit",
        "ASCallbackCreate ext PlugInUnload",
        // Init: the convert item, the About item, the progress monitor.
        "AVAppGetMenubar",
        "AVMenubarAcquireMenuByName menubar Extensions",
        "AVMenuItemNew Convert to ...(Orvane1.7) QNBY:Orvane null 0 0 0 null ext",
        "ASCallbackCreate ext ExportCommand",
        "AVMenuItemSetExecuteProc item1 ExportCommand null",
        "ASCallbackCreate ext IsExportEnabled",
        "AVMenuItemSetComputeEnabledProc item1 IsExportEnabled null",
        "AVMenuAddMenuItem Extensions item1 0",
        "AVMenuRelease Extensions",
        "AVAppGetMenubar",
        "AVMenubarAcquireMenuByName menubar AboutExtensions",
        "AVMenuItemNew Quenby Orvane QNBY:OrvaneAbout null 0 0 0 null ext",
        "ASCallbackCreate ext AboutCommand",
        "AVMenuItemSetExecuteProc item2 AboutCommand null",
        "AVMenuAddMenuItem AboutExtensions item2 9999",
        "AVMenuRelease AboutExtensions",
        "ASCallbackCreate ext ProgressBegin",
        "ASCallbackCreate ext ProgressEnd",
        "ASCallbackCreate ext ProgressSetDuration",
        "ASCallbackCreate ext ProgressSetValue",
        "ASCallbackCreate ext ProgressGetDuration",
        "ASCallbackCreate ext ProgressGetValue",
        // Unload: the convert item only.
        "AVMenuItemRemove item1",
        "AVMenuItemRelease item1",
    };
    expected.insert(expected.end(), std::begin(rest), std::end(rest));
    // Comparing whole vectors catches an extra, missing or misplaced call as well as a wrong
    // argument.
    EXPECT_EQ(g_calls, expected);
    // Written as a number rather than a sizeof, so a change in the structure's layout would not
    // pass unnoticed.
    EXPECT_EQ(g_progressMonitor.size, 28u);

    // The plug-in's tables must not point at this host once it is gone.
    EXPECT_EQ(g_exportMenuItem, nullptr);
    for (HFT* slot : {&Core, &AcroSupport, &Cos, &PDModel, &PDFEditWrite, &PDFEditRead, &PDSysFont,
                      &PagePDEContent, &AcroView, &PDSWrite, &PDSRead, &Win})
        *slot = nullptr;
    // The made-up handle must not remain as the owner for whatever runs next in this process.
    g_extensionId = nullptr;
}

}  // namespace
