// Windows paths on the Unix file system: `\` and `/` both separate, drive Z: is
// the Unix root, a path without a drive is relative to the current directory (or,
// when it begins with a separator, to the root of drive Z:), and existing folders
// are matched without regard to case. Other drive letters do not exist.
#pragma once

#include <string>

#include "win32_types.h"

namespace win32 {

// Resolves `windowsPath` to a Unix path. The last component is kept as written
// (a file that does not exist yet keeps its case); every folder before it is
// matched against the existing entries, exactly first, then without regard to
// case. Fails (false, `unixPath` untouched) for an empty path, another drive,
// or an embedded NUL-free text that leads above the root.
WIN32_API bool WindowsPathToUnix(const std::string& windowsPath, std::string* unixPath);

// The Windows form of an absolute Unix path: "/home/ann/a.txt" -> "Z:\home\ann\a.txt".
WIN32_API std::string UnixPathToWindows(const std::string& unixPath);

}  // namespace win32
