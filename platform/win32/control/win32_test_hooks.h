// What tests read back of the Win32 stand-in's bookkeeping.
#pragma once

#include "win32_types.h"

namespace win32 {

// GDI objects and device contexts alive now (tests check that a user deletes
// what it made; the stock bitmap is not counted).
WIN32_API int LiveGdiObjects();
WIN32_API int LiveDeviceContexts();

}  // namespace win32
