// ShellExecute: hands a document or web address to the user's opener. The
// opener runs as a grandchild, so nothing waits for a browser to close and no
// child is left unreaped; a pipe closed by the successful exec tells whether
// the opener could be started at all.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "user_private.h"
#include "win32_shell.h"

namespace {

const char kDefaultOpener[] = "xdg-open";

HINSTANCE Result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

std::string Opener() {
    const char* named = std::getenv("ORVANE_BROWSER");
    return named && *named ? named : kDefaultOpener;
}

// In the grandchild: the opener with the address as its one argument. Only
// async-signal-safe calls from here on.
[[noreturn]] void RunOpener(const char* opener, const char* file, int reportFd) {
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        close(devNull);
    }
    char* const argv[] = {const_cast<char*>(opener), const_cast<char*>(file), nullptr};
    execvp(opener, argv);
    int error = errno;
    ssize_t written = write(reportFd, &error, sizeof error);
    (void)written;
    _exit(127);
}

// True when the opener started (its exec succeeded).
bool Launch(const std::string& opener, const char* file) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        pid_t grandchild = fork();
        if (grandchild == 0) RunOpener(opener.c_str(), file, report[1]);
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return forked && got == 0;
}

}  // namespace

extern "C" HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, INT) {
    if (verb && std::strcmp(verb, "open") != 0) return Result(SE_ERR_NOASSOC);
    if (!file || !*file || (parameters && *parameters)) return Result(SE_ERR_NOASSOC);
    return Result(Launch(Opener(), file) ? 42 : SE_ERR_FNF);
}
