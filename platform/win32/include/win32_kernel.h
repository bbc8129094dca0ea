// KERNEL of the Win32 stand-in: global memory, files and the process.
#pragma once

#include "win32_types.h"

// GlobalAlloc flags.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

extern "C" {

// Global memory: a fixed block's handle is its address; a moveable block's
// handle is no address, GlobalLock gives it. GlobalFree answers null when the
// block is freed and the handle when it is no block.
WIN32_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
WIN32_API LPVOID GlobalLock(HGLOBAL block);
WIN32_API BOOL GlobalUnlock(HGLOBAL block);
WIN32_API size_t GlobalSize(HGLOBAL block);
WIN32_API HGLOBAL GlobalFree(HGLOBAL block);

// Files and the process.
WIN32_API BOOL DeleteFileA(LPCSTR path);
#define DeleteFile DeleteFileA
WIN32_API DWORD GetCurrentProcessId(void);

}  // extern "C"
