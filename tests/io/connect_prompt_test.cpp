// Asking for a missing file name: the program's command-line arguments in turn, then the
// console prompt. The program is this test binary run again with chosen arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/tempdir.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::Keys;

constexpr const char* scenario_variable = "VORNMD_TEST_PROMPT_SCENARIO";

// When this binary is started for the scenario: three OPENs with blank names on units
// 40..42 under the prompting option, each name printed; then the process ends.
__attribute__((constructor)) void prompt_scenario() {
    if (std::getenv(scenario_variable) == nullptr) return;
    for (int32_t unit = 40; unit <= 42; ++unit) {
        Keys k;
        k.key(open_key::file).chars("   ").end();
        int status = test::open_stmt(unit, k, FOR_SF_ERR_HANDLED | FOR_SF_PROMPT_BLANK_NAME);
        lub* u = test::block_of(unit);
        std::printf("<%d %s>", status, status == 0 && u ? u->file_name : "-");
        std::fflush(stdout);
    }
    std::_Exit(0);
}

child_result run_scenario(const test::TempDir& dir, std::vector<std::string> arguments,
                          const std::string& console_input) {
    test::child_options opts = test::clean_child(dir.path());
    opts.env.emplace_back(scenario_variable, "1");
    opts.stdin_data = console_input;
    return test::run_child([arguments] { test::run_this_program_instead(arguments); }, opts);
}

// The full name the library gives a file of the directory: the directory's real path and
// the name joined with the system's separator (as TempDir::path joins them).
std::string full_name(const test::TempDir& dir, const std::string& name) {
    const std::string real = dir.real_path();
    return real + dir.path(name).substr(dir.path().size());
}

const std::string prompt(int unit) {
    return "File name missing or blank - please enter file name\r\nUNIT " + std::to_string(unit) +
           "? ";
}

// The first such OPEN takes argument 1, the next argument 2 (leading blanks stripped; an
// argument that is blank is passed over); then the console is asked, again while the
// answer is blank.
TEST(ConnectPrompt, ArgumentsInTurnThenTheConsole) {
    test::TempDir dir;
    child_result r = run_scenario(dir, {"first.dat", "   ", "  second.dat"}, "  \nthird.dat\n");
    ASSERT_EQ(0, r.exit_code) << r.out << r.err;
    EXPECT_EQ("<0 " + full_name(dir, "first.dat") + "><0 " + full_name(dir, "second.dat") + ">" +
                  prompt(42) + prompt(42) + "<0 " + full_name(dir, "third.dat") + ">",
              r.out);
}

// With no arguments every OPEN prompts; a console whose input has ended gives an error
// instead of prompting for ever.
TEST(ConnectPrompt, NoArgumentsPromptsAndEndedInputFails) {
    test::TempDir dir;
    child_result r = run_scenario(dir, {}, "a.dat\nb.dat\n");
    ASSERT_EQ(0, r.exit_code) << r.out << r.err;
    EXPECT_EQ(prompt(40) + "<0 " + full_name(dir, "a.dat") + ">" + prompt(41) + "<0 " +
                  full_name(dir, "b.dat") + ">" + prompt(42) + "<29 ->",
              r.out);
}

}  // namespace
}  // namespace vornmd
