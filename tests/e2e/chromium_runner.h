// Headless Chromium for the end-to-end tests: finds the browser, loads one page
// with --dump-dom and gives back what it printed. Every run has its own empty
// profile, a time limit, and leaves no process behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace chromium {

inline bool IsExecutable(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The browser named by ORVANE_CHROMIUM, else the first chromium on the PATH;
// "" when there is none. `why` says what was looked at.
inline std::string Find(std::string* why) {
    if (const char* set = std::getenv("ORVANE_CHROMIUM"); set && *set) {
        *why = std::string("ORVANE_CHROMIUM is '") + set + "', which is not an executable file";
        return IsExecutable(set) ? set : "";
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (const char* name : {"chromium", "chromium-browser"}) {
        std::stringstream in(dirs);
        std::string dir;
        while (std::getline(in, dir, ':')) {
            if (dir.empty()) continue;
            std::string candidate = dir + "/" + name;
            if (IsExecutable(candidate)) return candidate;
        }
    }
    *why = "no chromium on the PATH and ORVANE_CHROMIUM is not set";
    return "";
}

// file:// URL of an absolute path, every byte outside the plain set escaped.
inline std::string FileUrl(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

struct Result {
    bool ok = false;        // exited with status 0 within the time limit
    std::string dom;        // what --dump-dom printed
    std::string log;        // its stderr, for failure messages
    std::string problem;    // why ok is false
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Children of this process that are still there (the browser's orphans, once
// this process is their subreaper).
inline std::vector<pid_t> OwnChildren() {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "children");
        pid_t pid;
        while (in >> pid) pids.push_back(pid);
    }
    return pids;
}

// Loads `url` in headless Chromium with `mode` (what to do once the page has
// loaded). `work` is a folder of the caller's; the profile is made in it and
// removed.
inline Result RunHeadless(const std::string& browser, const std::vector<std::string>& mode,
                          const std::string& url, const std::string& work, std::chrono::seconds limit) {
    Result result;
    const std::string profile = work + "/chromium-profile";
    const std::string out = work + "/chromium.out", err = work + "/chromium.err";
    std::filesystem::remove_all(profile);
    std::filesystem::create_directories(profile);

    std::vector<std::string> args = {browser,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-crash-reporter",
                                     "--user-data-dir=" + profile,
                                     "--disk-cache-dir=" + profile + "/cache",
                                     "--window-size=1280,1400",
                                     "--force-device-scale-factor=1"};
    args.insert(args.end(), mode.begin(), mode.end());
    // The sandbox refuses to start as root; users are not root and keep it.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back(url);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The browser's helpers that outlive it come back to this process, which
    // ends and reaps them, so no run leaves a process behind.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, browser.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        result.problem = "cannot start " + browser + ": " + std::strerror(spawned);
        std::filesystem::remove_all(profile);
        return result;
    }

    // Wait without reaping, so the process group stays ours until it is ended.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    siginfo_t info{};
    bool exited = false;
    while (!exited) {
        info.si_pid = 0;
        if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            exited = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (int round = 0; round < 200; ++round) {
        std::vector<pid_t> left = OwnChildren();
        if (left.empty()) break;
        for (pid_t child : left) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }

    result.dom = ReadAll(out);
    result.log = ReadAll(err);
    if (!exited)
        result.problem = "chromium did not finish within " + std::to_string(limit.count()) + " s";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.problem = "chromium ended with status " + std::to_string(status);
    else
        result.ok = true;
    std::filesystem::remove_all(profile);
    return result;
}

// The DOM once the page has loaded, in `dom`.
inline Result DumpDom(const std::string& browser, const std::string& url, const std::string& work,
                      std::chrono::seconds limit = std::chrono::seconds(120)) {
    return RunHeadless(browser, {"--dump-dom"}, url, work, limit);
}

// A PNG screenshot of the loaded page's 1280 x 1400 window, written to `png`.
inline Result Screenshot(const std::string& browser, const std::string& url, const std::string& work,
                         const std::string& png, std::chrono::seconds limit = std::chrono::seconds(120)) {
    return RunHeadless(browser, {"--hide-scrollbars", "--screenshot=" + png}, url, work, limit);
}

}  // namespace chromium
