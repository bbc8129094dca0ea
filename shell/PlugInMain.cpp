// Placeholder until the entry lands.
#include "host_types.h"
extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32, ASUns32*, PlugInSetupProc*, void*) { return 0; }
