// National language support: the system ANSI code page and its double-byte lead
// bytes. The host and the tests set the code page (win32_codepage.h).
#pragma once

#include "win32_types.h"

extern "C" {

// The current system ANSI code page.
WIN32_API UINT GetACP(void);
// True when `testChar` is the lead byte of a double-byte character in the
// system ANSI code page (or in `codePage`; 0 names the system one).
WIN32_API BOOL IsDBCSLeadByte(BYTE testChar);
WIN32_API BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

}  // extern "C"
