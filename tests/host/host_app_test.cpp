/*
 * Drives the host's menu bar, menu items and alerts through the procedures in its "AcroView"
 * table, as a plug-in would, and checks the outcome through the host's own view of them. The menu
 * tests acquire a menu, make an item, add it and then act on it, while the alert test listens at
 * the sink. Menus and items are handles, and releasing one once too often shows up in the warnings
 * the base fixture collects.
 */
#include "host_test_support.h"

namespace {

// A lookup that fails here records a test failure and leaves the pointer null; it does not stop
// the construction.
class HostMenus : public HostTest {
public:
    AVAppGetMenubarPROTO menubar = TableProc<AVAppGetMenubarPROTO>("AcroView", AVAppGetMenubarSEL);
    AVMenubarAcquireMenuByNamePROTO acquire =
        TableProc<AVMenubarAcquireMenuByNamePROTO>("AcroView", AVMenubarAcquireMenuByNameSEL);
    AVMenuReleasePROTO releaseMenu = TableProc<AVMenuReleasePROTO>("AcroView", AVMenuReleaseSEL);
    AVMenuItemNewPROTO make = TableProc<AVMenuItemNewPROTO>("AcroView", AVMenuItemNewSEL);
    AVMenuAddMenuItemPROTO add = TableProc<AVMenuAddMenuItemPROTO>("AcroView", AVMenuAddMenuItemSEL);
    AVMenuItemRemovePROTO remove = TableProc<AVMenuItemRemovePROTO>("AcroView", AVMenuItemRemoveSEL);
    AVMenuItemReleasePROTO releaseItem =
        TableProc<AVMenuItemReleasePROTO>("AcroView", AVMenuItemReleaseSEL);
    AVMenuItemSetExecuteProcPROTO setExecute =
        TableProc<AVMenuItemSetExecuteProcPROTO>("AcroView", AVMenuItemSetExecuteProcSEL);
    AVMenuItemSetComputeEnabledProcPROTO setEnabled = TableProc<AVMenuItemSetComputeEnabledProcPROTO>(
        "AcroView", AVMenuItemSetComputeEnabledProcSEL);

    // The same string serves as title and name, so Names() and ChooseMenuItem find the item under
    // the text passed in.
    AVMenuItem Item(const char* name) {
        return make(name, name, nullptr, 0, 0, 0, nullptr, nullptr);
    }
    // Reads the host's list instead of calling a table procedure. Its order is the order in the
    // menu, so a comparison checks positions too.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const auto& item : orvane::host::MenuItems()) out.push_back(item.menu + "/" + item.name);
        return out;
    }
};

TEST_F(HostMenus, ItemsStandAtTheirIndex) {
    AVMenu menu = acquire(menubar(), "File");
    ASSERT_NE(menu, nullptr);
    // An unknown name and a null name both give null, and without a warning: the list of warnings
    // is still empty further down.
    EXPECT_EQ(acquire(menubar(), "Tools"), nullptr);
    EXPECT_EQ(acquire(menubar(), nullptr), nullptr);
    AVMenuItem a = Item("a"), b = Item("b"), c = Item("c"), d = Item("d");
    // The menu grows from a, to a b, to a c b, to a c b d.
    add(menu, a, 0);
    add(menu, b, 9999);   // after all others
    add(menu, c, 1);      // between
    add(menu, d, -1);     // a negative index appends too
    EXPECT_EQ(Names(), (std::vector<std::string>{"File/a", "File/c", "File/b", "File/d"}));
    add(menu, a, 9999);   // adding again moves it
    EXPECT_EQ(Names(), (std::vector<std::string>{"File/c", "File/b", "File/d", "File/a"}));
    remove(c);
    remove(c);            // already out: nothing happens
    // Removing took c out of the menu but left the handle acquired, so this release is the one
    // still due. The later one is the surplus.
    releaseItem(c);
    EXPECT_EQ(Names(), (std::vector<std::string>{"File/b", "File/d", "File/a"}));
    releaseMenu(menu);
    EXPECT_TRUE(warnings.empty());
    releaseMenu(menu);    // not acquired any more
    releaseItem(c);       // released twice
    EXPECT_EQ(warnings.size(), 2u);
}

// The host takes plain function pointers, so the procedures report through globals. These outlive
// a test, hence the resets before they are relied on.
int g_runs = 0;
void* g_data = nullptr;
bool g_enabled = false;
void Execute(void* data) {
    ++g_runs;
    g_data = data;
}
ASBool ComputeEnabled(void*) { return g_enabled ? 1 : 0; }

TEST_F(HostMenus, ChoosingAnItemAsksItsComputeEnabledProcedure) {
    g_runs = 0;
    AVMenu menu = acquire(menubar(), "Extensions");
    AVMenuItem item = Item("TEST:Go");
    add(menu, item, 0);
    // Giving the menu back early does no harm: the item stays in it and can still be chosen.
    releaseMenu(menu);
    int token = 0;
    // The address of token is just a recognisable value that must reach Execute unchanged.
    setExecute(item, reinterpret_cast<void*>(&Execute), &token);
    EXPECT_EQ(orvane::host::ChooseMenuItem("TEST:Go"), orvane::host::ChooseResult::Ran);
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(g_data, &token);
    setEnabled(item, reinterpret_cast<void*>(&ComputeEnabled), nullptr);
    g_enabled = false;
    EXPECT_EQ(orvane::host::ChooseMenuItem("TEST:Go"), orvane::host::ChooseResult::Disabled);
    g_enabled = true;
    EXPECT_EQ(orvane::host::ChooseMenuItem("TEST:Go"), orvane::host::ChooseResult::Ran);
    // Two runs, not three: the disabled choice did not call Execute.
    EXPECT_EQ(g_runs, 2);
    remove(item);
    EXPECT_EQ(orvane::host::ChooseMenuItem("TEST:Go"), orvane::host::ChooseResult::Missing);
}

TEST_F(HostMenus, HostWithoutMenuBar) {
    orvane::host::HostConfig config;
    config.withMenubar = false;
    // Starts a host again after the one from the constructor. The procedure pointers taken earlier
    // stay in use and must answer for the new configuration.
    Start(config);
    EXPECT_EQ(menubar(), nullptr);
    EXPECT_EQ(acquire(nullptr, "File"), nullptr);
}

TEST_F(HostMenus, AlertsGoToTheSinkInOrder) {
    std::vector<orvane::host::AlertRecord> seen;
    // Replaces the silent sink that Start installed. It refers to the local list, so it may be
    // used while this body runs; TearDown takes it out.
    orvane::host::SetAlertSink([&](const orvane::host::AlertRecord& r) { seen.push_back(r); });
    auto alert = TableProc<AVAlertPROTO>("AcroView", AVAlertSEL);
    auto note = TableProc<AVAlertNotePROTO>("AcroView", AVAlertNoteSEL);
    EXPECT_EQ(alert(1, "Couldn't create text file x.txt.", "OK", nullptr, nullptr, 0), 1);
    note("OK");
    // A null note is recorded with an empty message, not dropped, which makes the count three.
    note(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, orvane::host::AlertKind::Alert);
    EXPECT_EQ(seen[0].icon, 1);
    EXPECT_EQ(seen[0].message, "Couldn't create text file x.txt.");
    EXPECT_EQ(seen[1].kind, orvane::host::AlertKind::Note);
    EXPECT_EQ(seen[1].message, "OK");
    EXPECT_EQ(seen[2].message, "");
    EXPECT_EQ(orvane::host::AlertsShown().size(), 3u);
}

}  // namespace
