// Windows paths on the Unix file system.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "win32_paths.h"

namespace {

// Follows symbolic links, so a link to a folder counts. A path that cannot be examined counts as
// no folder.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Compares byte by byte. The casts matter because tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The existing folder of that name in `folder`: exact first, then ignoring case.
std::string MatchFolder(const std::string& folder, const std::string& name) {
    // The exact name wins, so where "Docs" and "docs" both exist each can still be reached.
    std::string exact = Join(folder, name);
    if (IsDirectory(exact)) return exact;
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (!EqualNoCase(name, entry->d_name)) continue;
            std::string candidate = Join(folder, entry->d_name);
            // A file may match the name too; the search then goes on to a folder.
            if (IsDirectory(candidate)) {
                found = candidate;
                break;
            }
        }
        closedir(dir);
    }
    // With no match the name is kept as given, so a later open fails on the path that was asked
    // for.
    return found.empty() ? exact : found;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

}  // namespace

namespace win32 {

// Resolves the path component by component from the root or the current directory. `*unixPath` is
// written only on success.
bool WindowsPathToUnix(const std::string& windowsPath, std::string* unixPath) {
    if (windowsPath.empty() || !unixPath) return false;
    std::string p = windowsPath;
    for (char& c : p)
        if (c == '\\') c = '/';
    std::string base;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        // Drive Z: stands for the Unix root; any other letter is refused.
        if (std::toupper(static_cast<unsigned char>(p[0])) != 'Z') return false;
        p.erase(0, 2);
        // "Z:name", without a slash after the colon, is relative to the current directory, as is a
        // bare "Z:".
        base = (!p.empty() && p[0] == '/') ? "/" : CurrentDirectory();
    } else {
        base = (p[0] == '/') ? "/" : CurrentDirectory();
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string::npos) slash = p.size();
        std::string part = p.substr(start, slash - start);
        // Dropping empty parts makes repeated and trailing slashes harmless.
        if (!part.empty() && part != ".") parts.push_back(part);
        start = slash + 1;
    }
    std::string path = base;
    std::vector<std::string> stack;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        if (part == "..") {
            // Climbing above the root fails the whole conversion.
            if (path == "/") return false;
            path = path.substr(0, path.find_last_of('/'));
            // Cutting "/a" at its last slash leaves an empty string, which has to become the root
            // again.
            if (path.empty()) path = "/";
            continue;
        }
        // Only the folders on the way are matched ignoring case. The last part is taken as
        // written, since it may name something yet to be created.
        path = last ? Join(path, part) : MatchFolder(path, part);
    }
    *unixPath = path;
    return true;
}

// Gives "Z:\home\a" for "/home/a". A path without a leading slash is anchored at the root of the
// drive, not at the current directory.
std::string UnixPathToWindows(const std::string& unixPath) {
    std::string out = "Z:";
    if (unixPath.empty() || unixPath[0] != '/') out += "\\";
    for (char c : unixPath) out.push_back(c == '/' ? '\\' : c);
    if (out == "Z:") out += "\\";
    return out;
}

}  // namespace win32
