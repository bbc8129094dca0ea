// The export command: the convert item's execute procedure, from the menu click
// to the closing note, and the helpers that make its file names.
#pragma once

#include <cstddef>
#include <cstdio>

// The stream of a running text export: opened by ExportCommand before the first
// page, appended to by ExportTextPage, closed after the last page; null between
// runs.
extern FILE* g_textFile;

// The name buffer of a run: at most 99 characters and the terminating NUL.
constexpr size_t kExportNameBufferSize = 100;

void ExportCommand(void* clientData);

// Rewrites a host device-independent path ("/C/Docs/report.pdf") into a Windows
// path ("C:\Docs\report.pdf") in place. A text that lacks the leading '/' grows
// by one character (its first '/' becomes ":\"); the caller leaves room for it.
void HostPathToWindowsPath(char* text);

// Replaces the extension of `name` (a kExportNameBufferSize buffer) with
// `extension`, which brings its own '.', and upper-cases the letters a to z, in
// place; a null name is left alone. The last '.' of the whole name starts the
// old extension, also when it lies in a folder name.
void ReplaceExtension(const char* extension, char* name);

// Cuts `name` at its last '.' in place and writes the name followed by
// `extension` into `output` (kExportNameBufferSize bytes), which it returns.
// A name that the extension would lengthen past 99 characters is cut first, so
// the extension always stands whole at the end.
char* BuildExtensionPath(const char* extension, char* name, char* output);
