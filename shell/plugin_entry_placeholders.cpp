// Stand-ins, overridden at link time by the real definitions as they land.
#include "plugin_entry.h"

__attribute__((weak)) void ExportCommand(void* /*clientData*/) {}
