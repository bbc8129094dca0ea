// Helpers of the files that lay out this module's resources: little-endian
// byte building, and the module the resources are registered under.
#pragma once

#include <vector>

#include "windows.h"

namespace resources {

class Bytes {
public:
    void Word(WORD v) {
        data.push_back(static_cast<BYTE>(v & 0xFF));
        data.push_back(static_cast<BYTE>(v >> 8));
    }
    void Dword(DWORD v) {
        Word(static_cast<WORD>(v & 0xFFFF));
        Word(static_cast<WORD>(v >> 16));
    }
    std::vector<BYTE> data;
};

// The module this code is linked into: the plug-in, or a test that links it in.
inline HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

}  // namespace resources
