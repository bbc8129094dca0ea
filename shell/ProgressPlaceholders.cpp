// Stand-ins for the plug-in entry's module state (shell/PlugInMain.cpp), so the
// progress monitor links before the entry lands; the entry's own definitions
// override these at link time.
#include "host_calls.h"
#include "plugin_state.h"

__attribute__((weak)) ASExtension g_extensionId;
__attribute__((weak)) HFT Core;
