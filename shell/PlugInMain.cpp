// Entry, set-up and hand-shake with the host, the stage procedures and the two
// menu items. Everything the plug-in later asks of the host goes through the
// tables imported here.
#include "Aboutdlg.h"
#include "host_calls.h"
#include "PlugInMain.h"

// Brings the plug-in up in stages, each handing the host the procedures for the next. PlugInMain
// names PlugInSetup, which stores the extension id, fills the table globals below and names
// PlugInHandshake; that in turn registers the export, import, init and unload procedures.
// PlugInInit adds the menu items through which the user later reaches ExportCommand and
// AboutCommand. A stage that returns 0 has refused the host.
ASExtension g_extensionId;
HFT Core;
HFT AcroSupport;
HFT Cos;
HFT PDModel;
HFT PDFEditWrite;
HFT PDFEditRead;
HFT PDSysFont;
HFT PagePDEContent;
HFT AcroView;
HFT PDSWrite;
HFT PDSRead;
HFT Win;
AVMenuItem g_exportMenuItem;

// Control resumes at the setjmp that filled the frame, which then returns 1. The function that
// called setjmp must still be running, and C++ destructors must not be due in the frames jumped
// over.
void RestoreFrame(void* frame) { std::longjmp(*static_cast<HostExceptionFrame*>(frame), 1); }

namespace {

// Pairs a table's host name with the address of the global that receives it, so one loop can fill
// them all.
struct ImportedTable {
    const char* name;
    HFT* table;
};

// Every table is imported, also the ones never called: a host that lacks one
// is not a host this plug-in was built for.
const ImportedTable kImportedTables[] = {
    {HFT_NAME_ACROSUPPORT, &AcroSupport},
    {HFT_NAME_COS, &Cos},
    {HFT_NAME_PDMODEL, &PDModel},
    {HFT_NAME_PDFEDITWRITE, &PDFEditWrite},
    {HFT_NAME_PDFEDITREAD, &PDFEditRead},
    {HFT_NAME_PDSYSFONT, &PDSysFont},
    {HFT_NAME_PAGEPDECONTENT, &PagePDEContent},
    {HFT_NAME_ACROVIEW, &AcroView},
    {HFT_NAME_PDSWRITE, &PDSWrite},
    {HFT_NAME_PDSREAD, &PDSRead},
    {HFT_NAME_WIN, &Win},
};

// Reads g_extensionId, so it may be used only after PlugInSetup has stored the id. PlugInSetup
// itself is therefore passed to the host as a plain pointer.
ASCallback Callback(void* proc) { return ASCallbackCreate(g_extensionId, proc); }

}  // namespace

extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(
    ASUns32 appHandshakeVersion, ASUns32* handshakeVersion, PlugInSetupProc* setupProc,
    void* /*windowsData*/) {
    *handshakeVersion = appHandshakeVersion < HANDSHAKE_VERSION ? appHandshakeVersion
                                                                : HANDSHAKE_VERSION;
    *setupProc = &PlugInSetup;
    return 1;
}

// Only an exact version match is accepted, although PlugInMain answers with the lower of the two
// versions.
ASBool PlugInSetup(ASUns32 version, PlugInSetupRecord* record) {
    if (version != HANDSHAKE_VERSION || !record || record->version != HANDSHAKE_VERSION)
        return 0;
    g_extensionId = record->extensionId;
    Core = record->coreHFT;
    // The first missing table ends set-up with 0; globals filled before it keep their values, and
    // no handshake callback is registered.
    for (const ImportedTable& imported : kImportedTables) {
        ASAtom name = ASAtomFromString(imported.name);
        HFT table = ASExtensionMgrGetHFT(name, HFT_VERSION);
        if (!table) return 0;
        *imported.table = table;
    }
    record->handshakeCallback = Callback(reinterpret_cast<void*>(&PlugInHandshake));
    return 1;
}

ASBool PlugInHandshake(ASUns32 version, PlugInHandshakeRecord* record) {
    if (version != HANDSHAKE_VERSION || !record) return 0;
    record->extensionName = ASAtomFromString(ORVANE_EXTENSION_NAME);
    record->exportHFTsCallback = Callback(reinterpret_cast<void*>(&PlugInExportTables));
    record->importReplaceAndRegisterCallback =
        Callback(reinterpret_cast<void*>(&PlugInImportTables));
    record->initCallback = Callback(reinterpret_cast<void*>(&PlugInInit));
    record->unloadCallback = Callback(reinterpret_cast<void*>(&PlugInUnload));
    return 1;
}

ASBool PlugInExportTables(void) { return 1; }

ASBool PlugInImportTables(void) { return 1; }

// Without an "Extensions" menu the convert item is not made and g_exportMenuItem stays null, yet
// the stage still succeeds.
ASBool PlugInInit(void) {
    AVMenubar menubar = AVAppGetMenubar();
    AVMenu menu = menubar ? AVMenubarAcquireMenuByName(menubar, "Extensions") : nullptr;
    if (menu) {
        g_exportMenuItem = AVMenuItemNew(ORVANE_CONVERT_ITEM_TITLE, ORVANE_CONVERT_ITEM_NAME,
                                         nullptr, 0, 0, 0, nullptr, g_extensionId);
        AVMenuItemSetExecuteProc(g_exportMenuItem, Callback(reinterpret_cast<void*>(&ExportCommand)),
                                 nullptr);
        AVMenuItemSetComputeEnabledProc(g_exportMenuItem,
                                        Callback(reinterpret_cast<void*>(&IsExportEnabled)),
                                        nullptr);
        AVMenuAddMenuItem(menu, g_exportMenuItem, 0);
        // Balances the acquire by name above.
        AVMenuRelease(menu);
    }
    AddAboutMenuItem();
    // Must run before the first export, because ExportCommand calls through the handles this
    // stores.
    InitProgressMonitor();
    return 1;
}

void AddAboutMenuItem(void) {
    AVMenubar menubar = AVAppGetMenubar();
    if (!menubar) return;
    AVMenu menu = AVMenubarAcquireMenuByName(menubar, "AboutExtensions");
    if (!menu) return;
    AVMenuItem item = AVMenuItemNew(ORVANE_ABOUT_ITEM_TITLE, ORVANE_ABOUT_ITEM_NAME, nullptr, 0,
                                    0, 0, nullptr, g_extensionId);
    AVMenuItemSetExecuteProc(item, Callback(reinterpret_cast<void*>(&AboutCommand)), nullptr);
    AVMenuAddMenuItem(menu, item, 9999);
    AVMenuRelease(menu);
}

ASBool IsExportEnabled(void* /*clientData*/) { return AVAppGetNumDocs() > 0 ? 1 : 0; }

void AboutCommand(void* /*clientData*/) {
    Aboutdlg box;
    box.DoModal();
}

// The null test covers a run in which PlugInInit made no item, and clearing the handle makes a
// repeated call harmless.
ASBool PlugInUnload(void) {
    if (g_exportMenuItem) {
        AVMenuItemRemove(g_exportMenuItem);
        AVMenuItemRelease(g_exportMenuItem);
        // Released: the handle is the host's no more.
        g_exportMenuItem = nullptr;
    }
    return 1;
}
