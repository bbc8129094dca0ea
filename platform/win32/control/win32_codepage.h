// Control of the system ANSI code page of the Win32 stand-in, for the host and
// the tests: 1252 unless set otherwise (the host's --codepage, tests).
// Double-byte code pages (932, 936, 949, 950) answer IsDBCSLeadByte from their
// lead-byte ranges. Conversions go through iconv; a character the code page
// cannot hold becomes its best fit, a look-alike the code page holds (U+2212
// minus gives '-'), as in Windows, and '?' when it has none.
#pragma once

#include <string>

#include "winnls.h"

namespace orvane::win32 {

// Sets the system ANSI code page; false (and no change) for a code page that
// Windows never uses as one (874, 932, 936, 949, 950 and 1250 to 1258 are) or
// that iconv cannot convert to.
WIN32_API bool SetSystemCodePage(UINT codePage);

// Converts UTF-32 code points to the system ANSI code page; every character
// the code page cannot hold becomes its best fit or, without one, one '?'.
WIN32_API std::string UnicodeToAnsi(const char32_t* text, size_t length);
// Converts one code point; its best fit or "?" when the code page cannot hold it.
WIN32_API std::string UnicodeCharToAnsi(char32_t ch);
// The character that the single byte `b` stands for in the system ANSI code
// page; 0 for a lead byte of a double-byte character or an undefined byte.
WIN32_API char32_t AnsiByteToUnicode(BYTE b);

}  // namespace orvane::win32
