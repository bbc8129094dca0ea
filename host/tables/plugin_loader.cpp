// Loading plug-ins: PlugInMain, set-up, hand-shake, then the stage procedures
// for all plug-ins stage by stage (export tables, import tables, init), and the
// unload procedures at the end. A plug-in that refuses any step is unloaded and
// named in a warning; the others go on.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "host_internal.h"
#include "host_selectors.h"

namespace orvane::host {
namespace {

// `info.extension` borrows a record that LoaderState::extensions owns.
struct PlugIn {
    PlugInInfo info;
    void* module = nullptr;              // dlopen handle; null for an in-process entry
    PlugInHandshakeRecord handshake{};
    bool initialised = false;            // init ran, so unload is due
};

// `infos` holds copies of the info in `plugins`, in the same order; both are filled in RunStages
// and emptied in UnloadPlugIns.
struct LoaderState {
    std::vector<std::unique_ptr<PlugIn>> plugins;
    std::vector<PlugInInfo> infos;
    // Extension ids outlive their plug-ins until the host stops: menu listings
    // and stale items may still name them.
    std::vector<std::unique_ptr<_t_ASExtension>> extensions;
};

LoaderState& S() {
    static LoaderState state;
    return state;
}

// Only the low 16 bits count: 0x00010000 is false and 0x00010001 is true.
bool True(ASBool value) { return (value & 0xFFFF) != 0; }

// PlugInMain, set-up and hand-shake. On failure returns the reason.
std::string Handshake(PlugIn& plugin, PlugInMainProc entry) {
    ASUns32 version = 0;
    PlugInSetupProc setup = nullptr;
    if (!True(entry(Config().offeredHandshakeVersion, &version, &setup, nullptr)) || !setup)
        return "PlugInMain refused";

    // The extension is stored before set-up runs, since set-up receives its address, and it stays
    // valid even if the plug-in is refused later.
    auto ext = std::make_unique<_t_ASExtension>();
    ext->label = plugin.info.label;
    plugin.info.extension = ext.get();
    S().extensions.push_back(std::move(ext));

    // Zeroed, so a callback that set-up leaves alone reads as null in the test below.
    PlugInSetupRecord record{};
    record.version = version;
    record.extensionId = plugin.info.extension;
    record.coreHFT = CoreTable();
    if (!True(setup(version, &record))) return "set-up refused";
    if (!record.handshakeCallback) return "set-up gave no hand-shake procedure";

    auto handshake = reinterpret_cast<PlugInHandshakeProc>(record.handshakeCallback);
    if (!True(handshake(version, &plugin.handshake))) return "hand-shake refused";
    plugin.info.extensionName = AtomName(plugin.handshake.extensionName);
    return "";
}

// Serves a failure at any step: the extension is still null when PlugInMain refused, and the
// module is null for an in-process entry. Menu items go before dlclose, because they may refer to
// code in the module.
void Discard(PlugIn& plugin, const std::string& why, std::string* error) {
    std::string message = "plug-in " + plugin.info.label + ": " + why + "; it is unloaded";
    Warn(message);
    if (error) *error = why;
    if (plugin.info.extension) RemoveMenuItemsOf(plugin.info.extension);
    if (plugin.module) dlclose(plugin.module);
    plugin.module = nullptr;
}

// A stage without a procedure counts as passed.
bool RunStage(ASCallback stage) {
    return !stage || True(reinterpret_cast<PlugInStageProc>(stage)());
}

// Runs the stages over `fresh`, stage by stage, and keeps those that pass.
int RunStages(std::vector<std::unique_ptr<PlugIn>>& fresh, std::string* error) {
    struct Stage {
        ASCallback PlugInHandshakeRecord::*proc;
        const char* name;
    };
    const Stage stages[] = {
        {&PlugInHandshakeRecord::exportHFTsCallback, "exporting its tables failed"},
        {&PlugInHandshakeRecord::importReplaceAndRegisterCallback, "importing tables failed"},
        {&PlugInHandshakeRecord::initCallback, "init failed"},
    };
    // Each stage finishes for the whole batch before the next begins: with A and B the order is A
    // export, B export, A import, B import, A init, B init. So a plug-in can import a table from
    // one that loads after it.
    for (const Stage& stage : stages) {
        for (auto& plugin : fresh) {
            // Refused in an earlier stage; its slot stays behind as null.
            if (!plugin) continue;
            bool isInit = stage.proc == &PlugInHandshakeRecord::initCallback;
            if (RunStage(plugin->handshake.*stage.proc)) {
                // Stays false through the first two stages and turns true only when init passes.
                plugin->initialised = isInit;
                continue;
            }
            // A failed init may have added items already: let it take them back.
            if (isInit) RunStage(plugin->handshake.unloadCallback);
            Discard(*plugin, stage.name, error);
            plugin.reset();
        }
    }
    int kept = 0;
    for (auto& plugin : fresh) {
        if (!plugin) continue;
        // The info is copied first, because the move on the next line leaves `plugin` null.
        S().infos.push_back(plugin->info);
        S().plugins.push_back(std::move(plugin));
        ++kept;
    }
    return kept;
}

// The suffix is case-sensitive and needs something before it: "Foo.API" passes, "Foo.api" and
// ".API" do not. stat follows symbolic links, so a link to a regular file passes too.
bool IsApiFile(const std::string& dir, const std::string& name) {
    const std::string suffix = ".API";
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    struct stat st;
    return stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int LoadPlugInFolder(const std::string& dir) {
    DIR* folder = opendir(dir.c_str());
    if (!folder) {
        Warn("no plug-in folder " + dir);
        return 0;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(folder))
        if (IsApiFile(dir, entry->d_name)) names.push_back(entry->d_name);
    closedir(folder);
    // readdir promises no order; sorting makes the load order, and with it the unload order,
    // repeatable.
    std::sort(names.begin(), names.end());

    std::vector<std::unique_ptr<PlugIn>> fresh;
    for (const std::string& name : names) {
        auto plugin = std::make_unique<PlugIn>();
        plugin->info.label = dir + "/" + name;
        // RTLD_NOW makes unresolved functions fail here and not in a later call; RTLD_LOCAL keeps
        // one plug-in's symbols from resolving another's.
        plugin->module = dlopen(plugin->info.label.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!plugin->module) {
            const char* why = dlerror();
            Warn("plug-in " + plugin->info.label + " cannot be loaded: " + (why ? why : "?"));
            continue;
        }
        auto entry = reinterpret_cast<PlugInMainProc>(dlsym(plugin->module, "PlugInMain"));
        std::string why = entry ? Handshake(*plugin, entry) : "it has no PlugInMain";
        if (!why.empty()) {
            Discard(*plugin, why, nullptr);
            continue;
        }
        fresh.push_back(std::move(plugin));
    }
    RunStages(fresh, nullptr);
    // Counts all loaded plug-ins, including those from earlier calls.
    return static_cast<int>(S().plugins.size());
}

// Takes the same steps as a file from the folder, but `module` stays null, so nothing is passed to
// dlclose.
bool LoadPlugInEntry(PlugInMainProc entry, const std::string& label, std::string* error) {
    auto plugin = std::make_unique<PlugIn>();
    plugin->info.label = label;
    std::string why = entry ? Handshake(*plugin, entry) : "it has no PlugInMain";
    if (!why.empty()) {
        Discard(*plugin, why, error);
        return false;
    }
    std::vector<std::unique_ptr<PlugIn>> fresh;
    fresh.push_back(std::move(plugin));
    return RunStages(fresh, error) == 1;
}

const std::vector<PlugInInfo>& LoadedPlugIns() { return S().infos; }

void UnloadPlugIns() {
    auto& plugins = S().plugins;
    // Last loaded, first unloaded.
    for (auto it = plugins.rbegin(); it != plugins.rend(); ++it) {
        PlugIn& plugin = **it;
        if (plugin.initialised) RunStage(plugin.handshake.unloadCallback);
        // Both the unload procedure and the menu items must be dealt with before dlclose unmaps
        // the plug-in's code.
        RemoveMenuItemsOf(plugin.info.extension);
        if (plugin.module) dlclose(plugin.module);
    }
    plugins.clear();
    S().infos.clear();
}

// Call only after UnloadPlugIns, which still reads the extension pointers.
void ForgetExtensions() { S().extensions.clear(); }

}  // namespace orvane::host
