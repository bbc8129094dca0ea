// What the orvane command's exit status says; the command, its scripted user and
// the tests all name them.
#pragma once

namespace orvane::host {

enum ExitStatus {
    kExitOk = 0,
    kExitAlert = 1,          // an error alert or message box was shown, or a page unread
    kExitUsage = 2,          // usage error, a refused dialog entry, or the output busy
    kExitCannotOpen = 3,     // document cannot be opened, refused, or item missing/disabled
};

}  // namespace orvane::host
