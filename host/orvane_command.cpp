/*
 * Carries one command from its arguments to an exit status. RunOrvane settles usage errors and
 * help before the host starts; once StartHost has run, each way out passes through StopHost. A
 * normal run opens the document, loads the plug-ins from the folder PlugInFolder picked, and
 * chooses one menu item by name; the alerts shown then decide the status. A version run opens no
 * document and only lists what the plug-ins registered.
 */
#include "orvane_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "host.h"

namespace orvane::host {
namespace {

// The names of the plug-in's items, as it registers them.
const char kConvertItem[] = "QNBY:Orvane";
const char kAboutItem[] = "QNBY:OrvaneAbout";

// Follows symbolic links, so a link to a folder counts; a path that stat cannot read is simply not
// a folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Works on the text alone: "/usr/bin/orvane" gives "/usr/bin", "/orvane" gives "/", and a bare
// "orvane" gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void PrintVersion(const std::string& folder) {
    std::printf("orvane %s\n", ORVANE_VERSION);
    const auto& plugins = LoadedPlugIns();
    std::printf("plug-ins from %s:%s\n", OneLine(folder).c_str(), plugins.empty() ? " none" : "");
    std::vector<MenuItemInfo> items = MenuItems();
    for (const PlugInInfo& plugin : plugins) {
        // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole label is kept.
        std::string file = plugin.label.substr(plugin.label.rfind('/') + 1);
        std::printf("  %s (%s)\n", OneLine(plugin.extensionName).c_str(), OneLine(file).c_str());
        for (const MenuItemInfo& item : items)
            if (item.owner == plugin.extension)
                std::printf("    %s: \"%s\" (%s)\n", OneLine(item.menu).c_str(),
                            OneLine(item.title).c_str(), OneLine(item.name).c_str());
    }
}

// 0 when the only thing shown was the closing note "OK" (or nothing), 1 when
// anything else was.
int StatusFromAlerts() {
    for (const AlertRecord& alert : AlertsShown())
        if (!(alert.kind == AlertKind::Note && alert.message == "OK")) return kExitAlert;
    return kExitOk;
}

}  // namespace

std::string PlugInFolder(const std::string& option, const std::string& exePath) {
    if (!option.empty()) return option;
    const char* env = std::getenv("ORVANE_PLUGINS");
    // A variable that is set but empty counts as unset.
    if (env && *env) return env;
    std::string beside = FolderOf(exePath) + "/plug_ins";
    if (IsFolder(beside)) return beside;
    std::string installed = FolderOf(exePath) + "/../lib/orvane/plug_ins";
    // With neither folder present the one beside the binary is still returned, so messages have a
    // path to name.
    return IsFolder(installed) ? installed : beside;
}

int RunOrvane(const std::string& exePath, const std::vector<std::string>& args) {
    CommandLine cl;
    std::string usage = ParseCommandLine(args, &cl);
    if (!usage.empty()) {
        std::fprintf(stderr, "orvane: %s\nTry 'orvane --help'.\n", usage.c_str());
        return kExitUsage;
    }
    if (cl.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitOk;
    }

    HostConfig config;
    config.viewWidth = cl.viewWidth;
    StartHost(config);
    std::string folder = PlugInFolder(cl.pluginDir, exePath);

    if (cl.version) {
        // The plug-ins must be loaded first, because PrintVersion reads their names and menu items
        // from the running host.
        LoadPlugInFolder(folder);
        PrintVersion(folder);
        StopHost();
        return kExitOk;
    }

    // Pages count from 1 on the command line and from 0 here: page 3 is passed as 2.
    OpenResult opened = OpenDocument(cl.file, cl.password, cl.currentPage - 1);
    if (!opened.doc) {
        std::fprintf(stderr, "orvane: %s\n", OneLine(opened.error).c_str());
        StopHost();
        return kExitCannotOpen;
    }
    int pages = PageCountOf(DocumentOf(opened.doc));
    // The upper limit is known only once the document is open, so this usage error comes after the
    // host has started and must stop it.
    if (cl.currentPage > pages) {
        std::fprintf(stderr, "orvane: --current-page %d: %s has %d page%s\n", cl.currentPage,
                     OneLine(cl.file).c_str(), pages, pages == 1 ? "" : "s");
        StopHost();
        return kExitUsage;
    }

    LoadPlugInFolder(folder);
    const char* itemName = cl.about ? kAboutItem : kConvertItem;
    int status = kExitOk;
    switch (ChooseMenuItem(itemName)) {
    case ChooseResult::Missing:
        std::fprintf(stderr, "orvane: no menu item %s (is the plug-in in %s?)\n", itemName,
                     OneLine(folder).c_str());
        status = kExitCannotOpen;
        break;
    case ChooseResult::Disabled:
        std::fprintf(stderr, "orvane: the menu item %s is disabled\n", itemName);
        status = kExitCannotOpen;
        break;
    case ChooseResult::Ran:
        status = StatusFromAlerts();
        break;
    }
    StopHost();
    return status;
}

}  // namespace orvane::host
