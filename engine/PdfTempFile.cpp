/*
 * Puts the process id between the stem and the extension of a file name.
 */
#include "PdfTempFile.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

void MakeTempFileName(const char* fixedName, char* out, size_t size) {
    const char* dot = std::strrchr(fixedName, '.');
    const int stem = static_cast<int>(dot ? dot - fixedName : std::strlen(fixedName));
    // A result too long for `out` is cut.
    std::snprintf(out, size, "%.*s-%lu%s", stem, fixedName,
                  static_cast<unsigned long>(GetCurrentProcessId()), dot ? dot : "");
}
