// Files and paths as the host offers them: one file object per open document,
// path objects acquired from it, and device-independent path texts in the
// Windows manner, where the Unix root is drive Z: ("/Z/home/ann/report.pdf").
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"

struct _t_ASFile {
    PDDoc doc = nullptr;
    std::string path;      // absolute Unix path
};

struct _t_ASPathName {
    std::string path;      // absolute Unix path
    std::string diPath;    // the device-independent text, once asked for
    bool hasDiPath = false;
};

struct _t_ASFileSys {
    const char* name;
};

namespace orvane::host {
namespace {

_t_ASFileSys g_defaultFileSys{"default"};

struct FileState {
    std::map<PDDoc, std::unique_ptr<_t_ASFile>> files;
    std::set<ASPathName> paths;
};

FileState& S() {
    static FileState state;
    return state;
}

std::string DiPathOf(const std::string& unixPath) {
    return unixPath.empty() || unixPath[0] != '/' ? unixPath : "/Z" + unixPath;
}

ASFile DocGetFile(PDDoc doc) {
    return FileOf(doc);
}

ASPathName FileAcquirePathName(ASFile file) {
    for (auto& entry : S().files) {
        if (entry.second.get() != file) continue;
        ASPathName path = new _t_ASPathName;
        path->path = file->path;
        S().paths.insert(path);
        return path;
    }
    Warn("ASFileAcquirePathName of a file the host does not know");
    return nullptr;
}

ASFileSys GetDefaultFileSys() {
    return &g_defaultFileSys;
}

char* FileSysDIPathFromPath(ASFileSys fileSys, ASPathName path, ASPathName) {
    if (fileSys != &g_defaultFileSys || !S().paths.count(path)) {
        Warn("ASFileSysDIPathFromPath of a path the file system does not know");
        return nullptr;
    }
    // The text belongs to the path object and lives until the path is released.
    path->diPath = DiPathOf(path->path);
    path->hasDiPath = true;
    return path->diPath.data();
}

void FileSysReleasePath(ASFileSys fileSys, ASPathName path) {
    if (!path) return;
    if (fileSys != &g_defaultFileSys || !S().paths.erase(path)) {
        Warn("ASFileSysReleasePath of a path the file system does not know");
        return;
    }
    delete path;
}

}  // namespace

ASFile FileOf(PDDoc doc) {
    if (!IsLiveDocument(doc)) return nullptr;
    auto& slot = S().files[doc];
    if (!slot) {
        slot = std::make_unique<_t_ASFile>();
        slot->doc = doc;
        slot->path = doc->path;
    }
    return slot.get();
}

void ForgetFile(PDDoc doc) { S().files.erase(doc); }

void RegisterFileProcs() {
    Implement<op::PDDocGetFile>(&DocGetFile);
    Implement<op::ASFileAcquirePathName>(&FileAcquirePathName);
    Implement<op::ASGetDefaultFileSys>(&GetDefaultFileSys);
    Implement<op::ASFileSysDIPathFromPath>(&FileSysDIPathFromPath);
    Implement<op::ASFileSysReleasePath>(&FileSysReleasePath);
}

void ResetFiles() {
    for (ASPathName path : S().paths) delete path;
    S().paths.clear();
    S().files.clear();
}

int LivePathObjects() { return static_cast<int>(S().paths.size()); }

}  // namespace orvane::host
