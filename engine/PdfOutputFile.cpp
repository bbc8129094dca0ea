/*
 * Closes an export's output file and removes it if writing failed.
 */
#include "PdfOutputFile.h"

#include <sys/stat.h>

bool CloseOutputFile(FILE* file, const char* fileName) {
    // Read before fclose, which ends the stream's life.
    const bool written = !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    RemoveOutputFile(fileName);
    return false;
}

void RemoveOutputFile(const char* fileName) {
    struct stat st;
    if (lstat(fileName, &st) == 0 && S_ISREG(st.st_mode)) std::remove(fileName);
}
