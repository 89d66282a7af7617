// SPDX-License-Identifier: MIT
// Runs of shell commands and of the built programs under caps on output, time and memory.
#ifndef CAPPED_RUN_H
#define CAPPED_RUN_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "sanitizer.h"
#include "scratch_folder.h"

// The most a run may write to any one file, the seconds it may take and the
// address space each of its processes may have, far above what a test needs; a
// test that means a run to write more says so.
struct Caps {
    long output_bytes = 16L << 20;
    int seconds = 60;
#ifdef UNDER_ADDRESS_SANITIZER
    int megabytes = 0;  // its shadow memory would count; its own limit holds instead
#else
    int megabytes = 4096;
#endif
};

// How a run of a shell command ended.
struct Ended {
    int status = -1;   // its exit status, or 128 and the signal that ended it
    long peak_kb = 0;  // the largest resident size of the run, in KB
};

// Runs `command` with the shell in the folder `dir`, under `caps` (capped.sh
// sets them): every run of a program in the tests goes through here.
inline Ended run_capped(const std::string& dir, const std::string& command, const Caps& caps = {}) {
    const std::string bytes = std::to_string(caps.output_bytes);
    const std::string seconds = std::to_string(caps.seconds);
    const std::string megabytes = std::to_string(caps.megabytes);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0)
            execl(CAPPED_RUN, CAPPED_RUN, bytes.c_str(), seconds.c_str(), megabytes.c_str(), "/bin/sh", "-c",
                  command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int wait_status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &wait_status, 0, &usage) != pid) throw std::runtime_error("no run");
    return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status), usage.ru_maxrss};
}

// How a program is started: time() answers `second`; `shell` runs before it in
// the same shell (limits, traps), `environment` and `preload` are for it alone.
struct Launch {
    const char* program = GRAMMAR_BINARY;
    long second = 1700000000;
    std::string stdout_to = "> out";  // the shell redirections of its streams
    std::string stderr_to = "2> err";
    std::string stdin_from = "< /dev/null";
    std::string shell;
    std::string environment;
    std::string preload;  // libraries preloaded besides fake_time
    std::string arguments;
    Caps caps;
};

// The shell command that starts the program as `how` says.
inline std::string program_command(const Launch& how) {
    return how.shell + " FAKE_TIME=" + std::to_string(how.second) + " LD_PRELOAD='" FAKE_TIME_LIBRARY " " +
           how.preload + "' " + how.environment + " '" + how.program + "' " + how.arguments + " " +
           how.stdout_to + " " + how.stderr_to + " " + how.stdin_from;
}

// What one run of a built program wrote, and how it ended.
struct Outcome {
    std::string out, err;
    int status = -1;   // its exit status, or 128 and the signal that ended it
    long peak_kb = 0;  // the largest resident size of the run, in KB
};

// Runs the program in `dir`, by default with no input, its standard output in
// dir/out and its standard error in dir/err.
inline Outcome run_program(const std::string& dir, const Launch& how = {}) {
    const Ended ended = run_capped(dir, program_command(how), how.caps);
    return {read_whole_file(dir + "/out"), read_whole_file(dir + "/err"), ended.status, ended.peak_kb};
}

#endif
