// Runs a piece of test code in a child process and collects its exit code, stdout and stderr.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The thread checker runs a signal's handler later, out of the signal's own frame, and
// reports the allocations a diagnostic makes there as unsafe: tests of what a fault's handler
// shows are skipped under it.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_CHECKER() \
    GTEST_SKIP() << "the thread checker defers signal handlers and refuses their allocations"
#else
#define SKIP_UNDER_THREAD_CHECKER()
#endif

namespace vornmd::test {

// An environment value that removes the variable in the child instead of setting it.
inline constexpr const char* unset_env = "\x01unset";

struct child_options {
    // Applied in the child before body runs; a value equal to unset_env removes the variable.
    std::vector<std::pair<std::string, std::string>> env;
    std::string stdin_data;  // fed to the child's standard input, which is then closed
    std::string cwd;         // working directory of the child; empty keeps the parent's
    int timeout_seconds = 30;  // a child still running then is killed and the test fails
};

// Options that only set the child's environment.
inline child_options with_env(std::vector<std::pair<std::string, std::string>> env) {
    child_options options;
    options.env = std::move(env);
    return options;
}

// Options whose environment holds none of the switches that change how and where a
// diagnostic is shown (FORT0, the log file, the display switch, the debug exception, the
// dump flags, the traceback's forms), then the `extra` variables. The traceback is
// switched off, so that a diagnostic is its line alone (the frames differ from build to
// build); a test of the traceback gives FOR_DISABLE_STACK_TRACE as unset_env in `extra`.
inline child_options quiet_diagnostics(
    std::vector<std::pair<std::string, std::string>> extra = {}) {
    child_options options;
    for (const char* name : {"FORT0", "FOR_DIAGNOSTIC_LOG_FILE", "FOR_DISABLE_DIAGNOSTIC_DISPLAY",
                             "FOR_GENERATE_DEBUG_EXCEPTION", "FOR__IS_DEBUGGER_PRESENT",
                             "f77_dump_flag", "qelfort_dump_flag",
                             "FOR_ENABLE_VERBOSE_STACK_TRACE", "FOR_FULL_SRC_FILE_SPEC"})
        options.env.emplace_back(name, unset_env);
    options.env.emplace_back("FOR_DISABLE_STACK_TRACE", "1");
    for (auto& variable : extra) options.env.push_back(std::move(variable));
    return options;
}

struct child_result {
    int exit_code;  // the exit status (low 8 bits), or 128 + signal when killed; -1 on timeout
    std::string out;
    std::string err;
    // Windows only (0 elsewhere): the whole 32-bit exit code, such as 0xC0000018.
    unsigned system_exit_code = 0;
};

// Forks; the child applies opts, runs body and, if body returns, flushes stdio and exits
// with status 0 (status 125 when body raised a GoogleTest failure inside the child, whose
// report then stands in `out`). The parent feeds stdin and reads both outputs until the
// child ends.
child_result run_child(std::function<void()> body, const child_options& opts = {});

// The path that starts this test program again (for run_program and the like).
std::string this_program();

// Inside a child body: this test program run again with these arguments (and the child's
// environment, directory and standard streams) in place of the child; the program's exit
// status becomes the child's.
[[noreturn]] void run_this_program_instead(const std::vector<std::string>& arguments);

// Inside a child body: another program run with these arguments in place of the child
// (POSIX only: the programs that tests start this way are not built for Windows).
[[noreturn]] void run_program_instead(const std::string& program,
                                      const std::vector<std::string>& arguments);

}  // namespace vornmd::test
