// The files an export writes: a file whose writing failed is no result.
#pragma once

#include <cstdio>

// Closes `file`, written under `fileName`. When a write to it failed (the
// stream's error flag) or the close fails, the file is removed, so that no cut
// or empty file passes for a result, and the result is false.
bool CloseOutputFile(FILE* file, const char* fileName);

// Removes `fileName` when it is a file of its own: a device, a pipe or a link
// that the output went through is not the export's to remove.
void RemoveOutputFile(const char* fileName);
