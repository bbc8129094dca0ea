/*
 * Builds a quoted shell command for orvane, runs it with both outputs sent to files in a temporary
 * folder, and reads them back with the exit code. Both public runners go through Run and differ
 * only in the file size limit. Files lets a test see what the command left behind.
 */
#include "run_orvane.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "pdf_fixture.h"

namespace fixture {

// A single quote cannot be escaped inside single quotes, so it closes them, adds \' and opens them
// again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

namespace {

// Runs `cmd` through the shell; with `maxFileBytes` > 0 under that limit on the
// size of every file written, a write past it failing (EFBIG) instead of the
// signal that would end the process.
int RunShell(const std::string& cmd, long maxFileBytes) {
    if (maxFileBytes <= 0) return std::system(cmd.c_str());
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const rlim_t bytes = static_cast<rlim_t>(maxFileBytes);
        struct rlimit limit = {bytes, bytes};
        signal(SIGXFSZ, SIG_IGN);   // stays ignored across exec
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        // _exit skips static destructors and stdio buffers copied from the parent.
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}

OrvaneRun Run(const std::string& cwd, const std::vector<std::string>& args, long maxFileBytes) {
    // Outside `cwd`, so the captured output does not show up among orvane's files. A file limit
    // applies to these two files as well.
    const std::string log = TempDir("orvane-run");
    std::string cmd = "cd " + ShellQuote(cwd) + " && ORVANE_PLUGINS= " ORVANE_BIN_DIR "/orvane";
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    cmd += " >" + ShellQuote(log + "/out") + " 2>" + ShellQuote(log + "/err") + " </dev/null";
    const int rc = RunShell(cmd, maxFileBytes);
    OrvaneRun run;
    // RunShell's -1 does not count as a normal exit either, so a failed fork also gives -1.
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = ReadFile(log + "/out");
    run.err = ReadFile(log + "/err");
    std::error_code ignored;
    std::filesystem::remove_all(log, ignored);
    return run;
}

}  // namespace

OrvaneRun RunOrvane(const std::string& cwd, const std::vector<std::string>& args) {
    return Run(cwd, args, 0);
}

OrvaneRun RunOrvaneWithFileLimit(const std::string& cwd, const std::vector<std::string>& args,
                                 long maxFileBytes) {
    return Run(cwd, args, maxFileBytes);
}

std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') out.push_back(e->d_name);
    closedir(d);
    // readdir promises no order.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace fixture
