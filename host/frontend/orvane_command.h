// The orvane command as a function, so the binary's main stays a one-liner.
#pragma once

#include <string>
#include <vector>

#include "exit_status.h"

namespace orvane::host {

// `exePath` is the binary's own path (for the default plug-in folder).
int RunOrvane(const std::string& exePath, const std::vector<std::string>& args);

// The plug-in folder: --plugins, else ORVANE_PLUGINS, else plug_ins beside the
// binary, else the installed lib/orvane/plug_ins.
std::string PlugInFolder(const std::string& option, const std::string& exePath);

}  // namespace orvane::host
