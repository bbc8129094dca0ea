/*
 * Serves resources from a table in memory, keyed by module, type and name, and identifies loaded
 * libraries through dladdr. RegisterResource fills the table; FindResourceA returns a pointer to
 * an entry as the handle, which LoadResource passes on and LockResource and SizeofResource read.
 * One mutex guards searches and changes of the table. Entries are never deleted: unregistering a
 * module only clears their data pointers, so old handles still point at real entries.
 */
#include "win32_resource.h"
#include "win32_resource_registry.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// An integer id and a string name never compare equal, as on Windows; string
// names compare without regard to case.
struct ResourceKey {
    bool isId = false;
    WORD id = 0;
    std::string text;

    static ResourceKey From(LPCSTR name) {
        ResourceKey key;
        // An integer id is a number of up to 16 bits carried in the pointer itself, so it must be
        // recognised before anything reads it as text.
        if (IS_INTRESOURCE(name)) {
            key.isId = true;
            key.id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        } else if (name) {
            key.text = name;
            // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
            for (char& c : key.text)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return key;
    }
    bool operator==(const ResourceKey& other) const {
        return isId == other.isId && id == other.id && text == other.text;
    }
};

struct Resource {
    HMODULE module;
    ResourceKey type;
    ResourceKey name;
    // Points at the registrant's memory, which is not copied and must outlast its use. Null marks
    // an entry whose module was unregistered.
    const void* data;
    DWORD size;
};

std::mutex g_lock;
std::vector<Resource*>& g_resources = *new std::vector<Resource*>;   // never freed: handles point at its entries

// Takes no lock itself: the caller must hold g_lock. Withdrawn entries are passed over.
Resource* Lookup(HMODULE module, LPCSTR name, LPCSTR type) {
    ResourceKey t = ResourceKey::From(type), n = ResourceKey::From(name);
    for (Resource* r : g_resources)
        if (r->module == module && r->data && r->type == t && r->name == n) return r;
    return nullptr;
}

}  // namespace

extern "C" {

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    // Checked here because a null name would otherwise be read as integer id 0.
    if (!name || !type) return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    return reinterpret_cast<HRSRC>(Lookup(module, name, type));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    return resource;   // the registered entry itself serves as the loaded handle
}

LPVOID LockResource(HGLOBAL data) {
    if (!data) return nullptr;
    // Gives null for a handle whose module has since been unregistered.
    return const_cast<void*>(static_cast<Resource*>(data)->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? reinterpret_cast<Resource*>(resource)->size : 0;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

}  // extern "C"

namespace win32 {

// Registering a live key again updates its entry in place, so handles already given out see the
// new data. After an unregister the same key gets a new entry, and the old handles stay empty.
void RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, const void* data, DWORD size) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (Resource* r = Lookup(module, name, type)) {
        r->data = data;
        r->size = size;
        return;
    }
    g_resources.push_back(new Resource{module, ResourceKey::From(type), ResourceKey::From(name),
                                       data, size});
}

void UnregisterModuleResources(HMODULE module) {
    std::lock_guard<std::mutex> guard(g_lock);
    for (Resource* r : g_resources)
        if (r->module == module) r->data = nullptr;   // handles already given out stay valid
}

}  // namespace win32

extern "C" {

BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
    if (!module) return FALSE;
    *module = nullptr;
    // Only lookup by address is supported; `name` is then an address inside the library, not a
    // string.
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) return FALSE;
    Dl_info info;
    if (!dladdr(name, &info) || !info.dli_fbase) return FALSE;
    *module = static_cast<HMODULE>(info.dli_fbase);
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    Dl_info info;
    // The handle is the library's load address, so dladdr can lead from it back to the file.
    if (!module || !dladdr(module, &info) || !info.dli_fname) return 0;
    size_t n = std::strlen(info.dli_fname);
    // A long path is cut to leave room for the terminator, and the return value is the cut length:
    // with a size of 5, "/a/lib.so" gives "/a/l" and 4.
    if (n >= size) n = size - 1;
    std::memcpy(buffer, info.dli_fname, n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

}  // extern "C"
