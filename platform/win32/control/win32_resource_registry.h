// The resource table of each module: what a resource compiler would link into it
// is registered here when the module loads, and dropped when it unloads.
#pragma once

#include "win32_types.h"

namespace win32 {

// Adds a resource to `module`'s table. The bytes are not copied: they must live as
// long as the module (static data of the module itself). Registering the same
// type and name again replaces the entry; registering null data takes it away.
WIN32_API void RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, const void* data,
                                DWORD size);

// Drops every resource of `module` (when it is unloaded).
WIN32_API void UnregisterModuleResources(HMODULE module);

}  // namespace win32
