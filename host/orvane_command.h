// The orvane command as a function, so the binary's main stays a one-liner.
#pragma once

#include <string>
#include <vector>

namespace orvane::host {

enum ExitStatus {
    kExitOk = 0,
    kExitAlert = 1,          // an error alert or message box was shown, or a page unread
    kExitUsage = 2,          // usage error, a refused dialog entry, or the output busy
    kExitCannotOpen = 3,     // document cannot be opened, refused, or item missing/disabled
};

// `exePath` is the binary's own path (for the default plug-in folder).
int RunOrvane(const std::string& exePath, const std::vector<std::string>& args);

// The plug-in folder: --plugins, else ORVANE_PLUGINS, else plug_ins beside the
// binary, else the installed lib/orvane/plug_ins.
std::string PlugInFolder(const std::string& option, const std::string& exePath);

}  // namespace orvane::host
