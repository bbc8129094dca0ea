// The built orvane binary run as a user runs it, for the tests that check the
// command from the outside.
#pragma once

#include <string>
#include <vector>

namespace fixture {

struct OrvaneRun {
    int status = -1;  // the exit code; -1 when it did not exit normally
    std::string out, err;
};

// `s` as one word of a POSIX shell command, quoted so nothing in it is taken
// for syntax.
std::string ShellQuote(const std::string& s);

// Runs orvane with `args` in folder `cwd`, with no plug-in folder taken from
// the environment and no standard input; stdout and stderr are not terminals.
// Nothing is written into `cwd` but what orvane writes itself.
OrvaneRun RunOrvane(const std::string& cwd, const std::vector<std::string>& args);

// As RunOrvane, on a disk that takes no file beyond `maxFileBytes`: a write past
// that fails as on a full disk (RLIMIT_FSIZE, EFBIG).
OrvaneRun RunOrvaneWithFileLimit(const std::string& cwd, const std::vector<std::string>& args,
                                 long maxFileBytes);

// The names in folder `dir`, sorted, without those beginning with '.'.
std::vector<std::string> Files(const std::string& dir);

}  // namespace fixture
