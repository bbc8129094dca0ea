// KERNEL of the Win32 stand-in: global memory, files and the process.
#pragma once

#include "win32_types.h"

// GlobalAlloc flags.
#define GMEM_FIXED 0x0000
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

extern "C" {

// Global memory: fixed blocks only, the handle is the block's address.
WIN32_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
WIN32_API HGLOBAL GlobalFree(HGLOBAL block);

// Files and the process.
WIN32_API BOOL DeleteFileA(LPCSTR path);
#define DeleteFile DeleteFileA
WIN32_API DWORD GetCurrentProcessId(void);

}  // extern "C"
