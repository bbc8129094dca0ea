/*
 * Runs one orvane command from its arguments to its exit status. The arguments become a
 * CommandLine, which sets the emulated Windows code page and screen, the host's configuration and
 * the answers of a scripted user. Control then passes to the plug-in through its menu item: while
 * that call runs, the scripted user answers the dialogs and prints the alerts. The status is
 * worked out afterwards from the alerts recorded, the pages left unread and the files found on
 * disk. The host has to be started before documents or plug-ins are loaded, and each path that
 * started it stops it again.
 */
#include "orvane_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "host.h"
#include "orvane_script.h"
#include "win32_codepage.h"
#include "windows.h"
#include "win32_screen.h"

namespace orvane::host {
namespace {

// The names of the plug-in's items, as it registers them.
const char kConvertItem[] = "QNBY:Orvane";
const char kAboutItem[] = "QNBY:OrvaneAbout";

// Follows links, so a link to a folder counts; a path that cannot be examined counts as no folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/usr/bin/orvane" gives "/usr/bin", "/orvane" gives "/", and a bare "orvane" gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Expects the plug-ins to be loaded already. Each menu item is listed under the plug-in whose
// extension owns it.
void PrintVersion(const std::string& folder) {
    std::printf("orvane %s\n", ORVANE_VERSION);
    const auto& plugins = LoadedPlugIns();
    std::printf("plug-ins from %s:%s\n", OneLine(folder).c_str(), plugins.empty() ? " none" : "");
    std::vector<MenuItemInfo> items = MenuItems();
    for (const PlugInInfo& plugin : plugins) {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole label is kept.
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

// A run that left out pages it was asked for did not do its work, whatever
// the closing note says.
int UnreadablePagesStatus(PDDoc doc, std::string* why) {
    std::vector<int> pages = UnreadablePages(doc);
    if (pages.empty()) return kExitOk;
    std::string list;
    // Indices are 0-based and people count from 1: {2, 4} reads "pages 3, 5 could not be read and
    // are missing from the output".
    for (int index : pages) list += (list.empty() ? "" : ", ") + std::to_string(index + 1);
    *why = (pages.size() == 1 ? "page " : "pages ") + list + " could not be read and " +
           (pages.size() == 1 ? "is" : "are") + " missing from the output";
    return kExitAlert;
}

// The system settings of one run, given back when it ends (the same process
// may run the command again, as the tests do).
class SystemSettings {
public:
    // Reads the current values, so it has to be constructed before the run changes any of them.
    SystemSettings()
        : m_codePage(GetACP()), m_width(GetSystemMetrics(SM_CXSCREEN)),
          m_height(GetSystemMetrics(SM_CYSCREEN)), m_bits(::win32::ScreenBitsPerPixel()) {
        // getcwd allocates the buffer here, hence the free. If it fails, m_cwd stays empty and the
        // destructor leaves the folder alone.
        char* cwd = getcwd(nullptr, 0);
        if (cwd) m_cwd = cwd;
        std::free(cwd);
    }
    ~SystemSettings() {
        // The save dialog leaves the current directory at the chosen folder.
        if (!m_cwd.empty() && chdir(m_cwd.c_str()) != 0)
            std::fprintf(stderr, "orvane: cannot return to %s\n", m_cwd.c_str());
        orvane::win32::SetSystemCodePage(m_codePage);
        ::win32::SetScreen(m_width, m_height, m_bits);
    }
    // A copy would put the settings back a second time, at the end of its own life.
    SystemSettings(const SystemSettings&) = delete;
    SystemSettings& operator=(const SystemSettings&) = delete;

private:
    std::string m_cwd;
    UINT m_codePage;
    int m_width, m_height, m_bits;
};

// pageCount is 0 when no document was opened. hasOutput travels beside output because without it
// the script keeps the name the save dialog offers.
ScriptedAnswers AnswersOf(const CommandLine& cl, int pageCount) {
    ScriptedAnswers answers;
    answers.pageCount = pageCount;
    answers.currentPage = cl.currentPage;
    answers.format = cl.format;
    answers.pages = cl.pages;
    answers.firstPage = cl.firstPage;
    answers.lastPage = cl.lastPage;
    answers.hasOutput = cl.hasOutput;
    answers.output = cl.output;
    return answers;
}

// The Terminal style redraws one line with escape sequences, which would litter a file or pipe, so
// those get whole lines.
ProgressStyle ProgressStyleOf(const CommandLine& cl) {
    if (cl.quiet) return ProgressStyle::None;
    return isatty(fileno(stderr)) ? ProgressStyle::Terminal : ProgressStyle::Lines;
}

}  // namespace

// An empty ORVANE_PLUGINS counts as unset. The option and the variable are returned unchecked; if
// neither default folder exists, the one beside the binary is still returned, so messages can name
// it.
std::string PlugInFolder(const std::string& option, const std::string& exePath) {
    if (!option.empty()) return option;
    const char* env = std::getenv("ORVANE_PLUGINS");
    if (env && *env) return env;
    std::string beside = FolderOf(exePath) + "/plug_ins";
    if (IsFolder(beside)) return beside;
    std::string installed = FolderOf(exePath) + "/../lib/orvane/plug_ins";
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

    // Declared before the first change, so every return below restores the settings, including the
    // refusal of a code page.
    SystemSettings settings;
    if (!orvane::win32::SetSystemCodePage(static_cast<UINT>(cl.codepage))) {
        std::fprintf(stderr, "orvane: --codepage %d: not a Windows ANSI code page this system can convert to\n"
                             "Try 'orvane --help'.\n", cl.codepage);
        return kExitUsage;
    }
    ::win32::SetScreen(cl.screenWidth, cl.screenHeight, cl.screenBitsPerPixel);

    HostConfig config;
    config.viewWidth = cl.viewWidth;
    config.jobs = cl.jobs > 0 ? cl.jobs : DefaultPageJobs();
    StartHost(config);
    std::string folder = PlugInFolder(cl.pluginDir, exePath);

    if (cl.version) {
        LoadPlugInFolder(folder);
        PrintVersion(folder);
        StopHost();
        return kExitOk;
    }

    // The About item needs no document; without one the host opens none.
    int pages = 0;
    OpenResult opened;
    if (!cl.file.empty()) {
        // The option counts from 1, the host from 0: --current-page 3 opens index 2.
        opened = OpenDocument(cl.file, cl.password, cl.currentPage - 1);
        if (!opened.doc) {
            std::fprintf(stderr, "orvane: %s\n", OneLine(opened.error).c_str());
            StopHost();
            return kExitCannotOpen;
        }
        pages = PageCountOf(DocumentOf(opened.doc));
    }
    // Parsing never opens the file, so this upper bound can only be checked now: of 5 pages, 5
    // passes and 6 is a usage error.
    if (!cl.file.empty() && cl.currentPage > pages) {
        std::fprintf(stderr, "orvane: --current-page %d: %s has %d page%s\n", cl.currentPage,
                     OneLine(cl.file).c_str(), pages, pages == 1 ? "" : "s");
        StopHost();
        return kExitUsage;
    }

    LoadPlugInFolder(folder);
    const char* itemName = cl.about ? kAboutItem : kConvertItem;
    int status = kExitOk;
    // Has to exist before the menu item is chosen: its constructor installs the agent that answers
    // dialogs and lists the starting folder, against which FilesWritten later compares.
    ScriptedUser user(AnswersOf(cl, pages), stderr, ProgressStyleOf(cl));
    SetAlertSink([&user](const AlertRecord& alert) { user.ShowAlert(alert); });
    SetWarningSink([&user](const std::string& warning) { user.Say("orvane: warning: " + warning); });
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
        if (cl.about) {
            status = StatusFromAlerts();
            break;
        }
        std::string why;
        status = ExportRunStatus(user, AlertsShown(), &why);
        // Asked only after an otherwise good run, so a refusal or an alert keeps its own status
        // and reason.
        if (status == kExitOk) status = UnreadablePagesStatus(DocumentOf(opened.doc), &why);
        if (!why.empty()) user.Say("orvane: " + why);
        // Where the output went, from what the folders hold now.
        std::vector<std::string> written = user.FilesWritten();
        if (!cl.quiet) user.Say(WrittenLine(written));
        // Even a closing "OK" does not count as success when no file was written or changed.
        // Without --quiet, WrittenLine has already said so.
        if (written.empty() && status == kExitOk) {
            status = kExitAlert;
            if (cl.quiet) user.Say("orvane: the run wrote no file");
        }
        break;
    }
    user.Finish();
    // Counted before the host stops, while what the plug-in still holds is live. A leftover only
    // warns; the status stays as it is.
    std::string left = LeftAcquired();
    if (!left.empty()) user.Say("orvane: warning: " + left);
    // Both sinks hold a reference to the local user, so they are removed before it goes out of
    // scope.
    SetAlertSink(nullptr);
    SetWarningSink(nullptr);
    StopHost();
    return status;
}

}  // namespace orvane::host
