// Files of the KERNEL part: deletion by a Windows path.
#include <unistd.h>

#include <string>

#include "win32_kernel.h"
#include "win32_paths.h"

extern "C" {

BOOL DeleteFileA(LPCSTR path) {
    if (!path) return FALSE;
    std::string unixPath;
    if (!win32::WindowsPathToUnix(path, &unixPath)) return FALSE;
    return unlink(unixPath.c_str()) == 0 ? TRUE : FALSE;
}

}  // extern "C"
