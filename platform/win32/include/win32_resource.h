// Resources compiled into a module. A module (the host or a plug-in) registers
// its resources at load time; FindResourceA and friends then find them by the
// module handle, the type and the name (an integer id or a string).
#pragma once

#include "win32_types.h"

extern "C" {
WIN32_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
WIN32_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WIN32_API LPVOID LockResource(HGLOBAL data);
WIN32_API DWORD SizeofResource(HMODULE module, HRSRC resource);
WIN32_API BOOL FreeResource(HGLOBAL data);

// The module (the host executable or a loaded plug-in) that contains an address;
// its handle is the module's load address. Only FROM_ADDRESS lookups exist here.
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004
WIN32_API BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);
// The file of a module, bounded to `size` bytes with its NUL; 0 when unknown.
WIN32_API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
}

#define FindResource FindResourceA
