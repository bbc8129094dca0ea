/*
 * Starts programs and measures them, runs work in forked copies of the bench, and compares the
 * files they leave behind. RunChild discards a program's output and reports through ChildRun,
 * while InChild passes back just a yes or no. Both wait for their child before returning, so
 * children run one after another and do not compete for the machine.
 */
#include "bench_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace bench {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Takes `args` by value because argv points into these strings, which must outlive the spawn. The
// list needs at least the program name. If the spawn or the wait fails, the result keeps its
// defaults: not ok, all zeros.
ChildRun RunChild(std::vector<std::string> args, const std::string& cwd) {
    ChildRun run;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Relative paths in the arguments then resolve in `cwd`, so `-o orvane.txt` lands there.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    auto start = std::chrono::steady_clock::now();
    // A name without a slash, such as `pdftotext`, is looked up in PATH.
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage;
    // wait4 gives the usage of this child alone; getrusage with RUSAGE_CHILDREN would mix in
    // earlier ones.
    if (wait4(pid, &status, 0, &usage) < 0) return run;
    run.seconds = Seconds(start);
    run.peakKiB = usage.ru_maxrss;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
    // A child that fails or is killed still has its time and peak filled in, so callers must look
    // at `ok` themselves.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool InChild(const std::function<bool()>& work) {
    const pid_t pid = fork();
    // _exit skips the flushing of stdio buffers copied from the parent, which would otherwise
    // print pending text twice. Changes `work` makes to variables stay in the child; results must
    // go through files.
    if (pid == 0) _exit(work() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long FileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    return size;
}

long FirstDifference(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    long result = -2;
    if (fa && fb) {
        result = -1;
        for (long at = 0;; ++at) {
            const int ca = std::fgetc(fa), cb = std::fgetc(fb);
            // EOF equals no byte value, so a file that is the start of the other differs at its
            // own length: "ab" against "abc" gives 2.
            if (ca != cb) {
                result = at;
                break;
            }
            if (ca == EOF) break;
        }
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return result;
}

bool SameAsReference(const std::string& ours, const std::string& reference) {
    const long at = FirstDifference(ours, reference);
    // An unreadable file (-2) also ends in false, so a missing output cannot pass for a match.
    if (at == -1) {
        std::printf("output: the same bytes as %s\n", reference.c_str());
        return true;
    }
    if (at == -2)
        std::printf("output: cannot compare %s with %s\n", ours.c_str(), reference.c_str());
    else
        std::printf("output: DIFFERS from %s at byte %ld\n", reference.c_str(), at);
    return false;
}

}  // namespace bench
