// The plug-in's entry into the host (PlugInMain.cpp): PlugInMain, set-up,
// hand-shake, the stage procedures and the two menu items. The imported tables,
// the extension id and the exception frames are declared in host_calls.h.
#pragma once

#include "host_types.h"

extern "C" ASBool PlugInMain(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                             PlugInSetupProc* setupProc, void* windowsData);

ASBool PlugInSetup(ASUns32 version, PlugInSetupRecord* record);
ASBool PlugInHandshake(ASUns32 version, PlugInHandshakeRecord* record);
ASBool PlugInExportTables(void);
ASBool PlugInImportTables(void);
ASBool PlugInInit(void);
ASBool PlugInUnload(void);

void AddAboutMenuItem(void);
ASBool IsExportEnabled(void* clientData);
void AboutCommand(void* clientData);

// The convert item's execute procedure: the export command.
void ExportCommand(void* clientData);
// Fills the progress-monitor record that the export command drives.
ASBool InitProgressMonitor(void);

// The convert item while it exists; null before PlugInInit made one.
extern AVMenuItem g_exportMenuItem;

// The texts the host sees.
#define ORVANE_EXTENSION_NAME "QNBY:Orvane"
#define ORVANE_CONVERT_ITEM_NAME "QNBY:Orvane"
#define ORVANE_ABOUT_ITEM_NAME "QNBY:OrvaneAbout"
#define ORVANE_PRODUCT_NAME "Orvane"
#define ORVANE_PRODUCT_VERSION ORVANE_VERSION   // from the build: the project's version
#define ORVANE_CONVERT_ITEM_TITLE "Convert to ...(" ORVANE_PRODUCT_NAME ORVANE_PRODUCT_VERSION ")"
#define ORVANE_ABOUT_ITEM_TITLE "Quenby Orvane"
