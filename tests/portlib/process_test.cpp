// Other programs run by RUNQQ (as argument vectors, no command interpreter) and SYSTEMQQ (the
// command interpreter), sleeping and beeping.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "portlib/port_support.hpp"
#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd::test {
namespace {

constexpr const char* echo_scenario = "VORNMD_TEST_ECHO_ARGUMENTS";
constexpr int echo_exit_code = 7;

// When this binary is started for the scenario: each argument after the program's name in
// brackets, then the process ends with its own exit code.
__attribute__((constructor)) void echo_arguments() {
    if (std::getenv(echo_scenario) == nullptr) return;
    int count = 0;
    char** vector = nullptr;
    plat::crt_arguments(&count, &vector);
    for (int i = 1; i < count; ++i) std::printf("[%s]", vector[i]);
    std::fflush(stdout);
    std::_Exit(echo_exit_code);
}

int32_t run(const std::string& program, const std::string& command_line) {
    return RUNQQ(program.data(), length_of(program), command_line.data(), length_of(command_line));
}

TEST(RunProgram, CommandLineBecomesArgumentsWithoutAShell) {
    // status = RUNQQ(program, 'one "two words" it''s a;b ; touch ran.flag $HOME `x` | y')
    TempDir dir;
    child_options opts;
    opts.env = {{echo_scenario, "1"}};
    opts.cwd = dir.path();
    child_result r = run_child(
        [] {
            const std::string line = "one \"two words\" it's a;b ; touch ran.flag $HOME `x` | y  ";
            std::printf("<%d>", run(this_program(), line));
        },
        opts);
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("[one][two words][it's][a;b][;][touch][ran.flag][$HOME][`x`][|][y]<7>", r.out);
    EXPECT_FALSE(file_exists(dir.path("ran.flag")));
}

TEST(RunProgram, EmptyCommandLineAndProgramsThatCannotStart) {
    child_options opts;
    opts.env = {{echo_scenario, "1"}};
    child_result r = run_child([] { std::printf("<%d>", run(this_program(), "   ")); }, opts);
    EXPECT_EQ("<7>", r.out) << r.err;
    EXPECT_EQ(-1, run("vornmd-no-such-program-here", "x"));
    EXPECT_EQ(-1, run("   ", "x"));
}

TEST(RunCommand, TheInterpreterRunsTheCommand) {
    // ok = SYSTEMQQ('exit 3'): the command ran, whatever its own status
    const std::string command = "exit 3";
    EXPECT_EQ(1, SYSTEMQQ(command.data(), length_of(command)));
}

TEST(SleepAndBeep, EachTakesItsTime) {
    using clock = std::chrono::steady_clock;
    const int32_t ms = 30, no_tone = 0, negative = -5;
    auto start = clock::now();
    SLEEPQQ(&ms);
    EXPECT_GE(clock::now() - start, std::chrono::milliseconds(ms));
    start = clock::now();
    BEEPQQ(&no_tone, &ms);
    EXPECT_GE(clock::now() - start, std::chrono::milliseconds(ms));
    SLEEPQQ(&negative);  // nothing to wait for
}

}  // namespace
}  // namespace vornmd::test
