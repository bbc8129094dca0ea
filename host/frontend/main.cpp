// orvane: opens a PDF in a document window of our own host and drives the
// Orvane plug-in as a user would.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "orvane_command.h"

int main(int argc, char** argv) {
    char self[PATH_MAX];
    ssize_t got = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exePath = got > 0 ? std::string(self, static_cast<size_t>(got)) : argv[0];
    std::vector<std::string> args(argv + 1, argv + argc);
    return orvane::host::RunOrvane(exePath, args);
}
