#pragma once

// Whole processes timed from the outside, as a user meets them: from the start of the process to
// its end, output thrown away, each after an idle pause, paired with a real `cat` of the same
// file in alternating order.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"

extern char** environ;

// A program beside the running benchmark (the build folder's dls, the reader).
inline std::string BesideThisProgram(const std::string& name) {
    char self[4096] = "";
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return name;
    const std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Wall seconds of one run of args; 0 when it could not start or failed. With `ready`, the
// process first prepares (reads what it holds before) and says so on its output; the clock
// starts when it is told to go on, and stops when it has ended.
inline double RunProcess(const std::vector<std::string>& args, bool ready = false) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return 0;
    if (pipe(fromChild) != 0) {
        close(toChild[0]), close(toChild[1]);
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    if (ready)
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    double start = ClockSeconds(CLOCK_MONOTONIC);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    bool ok = spawned == 0;
    if (ok && ready) {
        char line[16] = "";
        ok = read(fromChild[0], line, sizeof line) > 0;
        start = ClockSeconds(CLOCK_MONOTONIC);
        ok = ok && write(toChild[1], "go\n", 3) == 3;
    }
    close(toChild[1]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    const double end = ClockSeconds(CLOCK_MONOTONIC);
    close(fromChild[0]);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? end - start : 0;
}

struct PairedRatios {
    std::vector<double> ratios; // sorted
    std::vector<double> a, b;   // seconds, sorted
    bool ok = true;
    double Min() const { return ratios.empty() ? 0 : ratios.front(); }
    double Median() const { return ratios.empty() ? 0 : ratios[ratios.size() / 2]; }
};

// pairs runs of a beside b, each after a pause (the machine idle, as a user's would be), the
// order alternating so that neither always comes first; one ratio a/b per pair.
inline PairedRatios RunPairs(const std::vector<std::string>& a, bool aReady,
                             const std::vector<std::string>& b, int pairs) {
    PairedRatios r;
    for (int i = 0; i < pairs; ++i) {
        double sa = 0, sb = 0;
        for (int k = 0; k < 2; ++k) {
            usleep(300 * 1000);
            if ((i + k) % 2 == 0)
                sa = RunProcess(a, aReady);
            else
                sb = RunProcess(b);
        }
        if (sa <= 0 || sb <= 0) {
            r.ok = false;
            continue;
        }
        r.ratios.push_back(sa / sb);
        r.a.push_back(sa);
        r.b.push_back(sb);
    }
    for (auto* v : {&r.ratios, &r.a, &r.b})
        std::sort(v->begin(), v->end());
    return r;
}

// The ratios as counters name_x_cat (min) and name_median_x_cat, and the times beside them.
inline void ReportPairs(benchmark::State& state, const std::string& name, const PairedRatios& r) {
    if (!r.ok || r.ratios.empty()) {
        state.SkipWithError(("a process of " + name + " failed").c_str());
        return;
    }
    state.counters[name + "_x_cat"] = r.Min();
    state.counters[name + "_median_x_cat"] = r.Median();
    state.counters[name + "_min_ms"] = r.a.front() * 1e3;
    state.counters["cat_min_ms"] = r.b.front() * 1e3;
    state.counters["pairs"] = static_cast<double>(r.ratios.size());
}
