#include "run_orvane.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "pdf_fixture.h"

namespace fixture {

std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

OrvaneRun RunOrvane(const std::string& cwd, const std::vector<std::string>& args) {
    const std::string log = TempDir("orvane-run");
    std::string cmd = "cd " + ShellQuote(cwd) + " && ORVANE_PLUGINS= " ORVANE_BIN_DIR "/orvane";
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    cmd += " >" + ShellQuote(log + "/out") + " 2>" + ShellQuote(log + "/err") + " </dev/null";
    const int rc = std::system(cmd.c_str());
    OrvaneRun run;
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = ReadFile(log + "/out");
    run.err = ReadFile(log + "/err");
    std::error_code ignored;
    std::filesystem::remove_all(log, ignored);
    return run;
}

}  // namespace fixture
