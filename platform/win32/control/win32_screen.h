// The primary screen of the Win32 stand-in, as the host and the tests set it.
#pragma once

#include "win32_types.h"

namespace win32 {

// The primary screen: default 1024 x 768 at 32 bits per pixel. The host sets it
// from `--screen WxHxBPP`; SetScreenFromSpec refuses a malformed text or values
// outside 1..32767 pixels and depths other than 1, 4, 8, 16, 24 and 32.
WIN32_API void SetScreen(int width, int height, int bitsPerPixel);
WIN32_API bool SetScreenFromSpec(const char* spec);
WIN32_API int ScreenBitsPerPixel();

}  // namespace win32
