// Names of the temporary BMP files in the current directory (the output folder).
#pragma once

#include <cstddef>

// The run's own form of a fixed temporary name: "pdfimage.tmp" becomes
// "pdfimage-<process id>.tmp". Within one run it is the same name every time;
// two runs writing into one folder at once never share a temporary file.
void MakeTempFileName(const char* fixedName, char* out, size_t size);
