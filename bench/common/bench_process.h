// Measuring child processes and comparing what they wrote.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

double Seconds(std::chrono::steady_clock::time_point since);

struct ChildRun {
    bool ok = false;        // exited with status 0
    double seconds = 0;     // wall time
    long peakKiB = 0;       // the child's peak resident memory
    double cpuSeconds = 0;  // user and system time of all its threads
};

// Runs the program without a shell, in `cwd` (or here, when empty), its output
// thrown away.
ChildRun RunChild(std::vector<std::string> args, const std::string& cwd = "");

// Runs `work` in a forked child and answers whether it returned true there. The
// benches make their documents so: a spawned child's peak memory starts at the
// size of the process that spawned it, which must stay small.
bool InChild(const std::function<bool()>& work);

long FileSize(const std::string& path);   // -1 when it cannot be read

// The first byte offset where two files differ, -1 when they hold the same
// bytes, -2 when one cannot be read.
long FirstDifference(const std::string& a, const std::string& b);

// Reports whether `ours` holds the bytes of `reference`; false when not.
bool SameAsReference(const std::string& ours, const std::string& reference);

}  // namespace bench
