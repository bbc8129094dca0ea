// Cursors: the system arrow and the cursors of a module's resources (a cursor
// group naming one image: hot spot, then a monochrome bitmap of XOR and AND
// masks, as resource compilers write them). There is one mouse cursor for the
// whole screen; the driver reads it back.
#pragma once

#include "win32_types.h"

#define IDC_ARROW MAKEINTRESOURCE(32512)

extern "C" {

// With a null instance: a system cursor (the arrow only). Otherwise the cursor
// group `name` of that module. Null when there is none or it is malformed.
// Loading the same cursor again gives the same handle, which is never freed.
WIN32_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Sets the screen's cursor (null: none) and returns the previous one.
WIN32_API HCURSOR SetCursor(HCURSOR cursor);
WIN32_API HCURSOR GetCursor(void);

}  // extern "C"

#define LoadCursor LoadCursorA
