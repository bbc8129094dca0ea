#include "orvane_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "win32_paths.h"

namespace orvane::host {
namespace {

// FNV-1a: a file name of fixed length whatever the output's name; two outputs
// whose names hash alike only refuse a run that would not have clashed.
uint64_t Hash(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool SameFile(int fd, const std::string& path) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

std::string OutputLock::LockFile(const std::string& folder, const std::string& key) {
    char name[40];
    std::snprintf(name, sizeof name, ".orvane-lock-%016llx",
                  static_cast<unsigned long long>(Hash(key)));
    return (folder == "/" ? "" : folder) + "/" + name;
}

OutputLock::Claim OutputLock::Acquire(const std::string& folder, const std::string& key) {
    Release();
    const std::string path = LockFile(folder, key);
    // A run that ends removes its lock file while it still holds it; whoever
    // opened that file meanwhile gets a lock on a file without a name, and
    // tries again on the one the name has now.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Read-only is enough for flock, so runs of other users can take it too.
        int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) return Claim::Unlockable;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            close(fd);
            return busy ? Claim::Busy : Claim::Unlockable;
        }
        if (SameFile(fd, path)) {
            m_fd = fd;
            m_path = path;
            return Claim::Held;
        }
        close(fd);
    }
    return Claim::Unlockable;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

bool OutputOfSaveName(const std::string& given, const std::string& format, std::string* folder,
                      std::string* key) {
    std::string typed = Trimmed(given);
    const size_t cut = typed.find_last_of("\\/");
    const std::string leaf = cut == std::string::npos ? typed : typed.substr(cut + 1);
    if (leaf.empty()) return false;
    // The save dialog adds the form's extension to a name without one.
    if (leaf.find('.') == std::string::npos) typed += "." + (format == "text" ? "txt" : format);
    std::string path;
    if (!::win32::WindowsPathToUnix(typed, &path)) return false;
    const size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (format == "text") {
        *key = "text:" + name;
        return true;
    }
    name = name.substr(0, name.rfind('.'));
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    *key = "pages:" + name;
    return true;
}

void OutputLock::Release() {
    if (m_fd < 0) return;
    unlink(m_path.c_str());
    close(m_fd);
    m_fd = -1;
    m_path.clear();
}

}  // namespace orvane::host
