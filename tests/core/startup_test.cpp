// Start-up and global state: the reentrancy switch, yes/no environment switches, the
// command-line splitter, per-thread blocks and one-time initialization.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/child.hpp"
#include "support/env.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"

namespace vornmd {
namespace {

// Tests the run-time library's process-wide state, partly in this process and partly in fresh
// ones. The mode, the seeds and the SIGINT handler are shared by the whole program, so a test that
// changes one puts it back before it ends; mode 2 is what the tests expect to find. What is
// settled at process start, such as the error mode or the command line, is checked by running this
// program again through probe_passes, with one disabled probe test that exits with 77 when it
// passes. The splitter tests go through split, which copies the words and frees the splitter's
// memory.
TEST(Reentrancy, InquiryReturnsThreadedAndChangesNothing) {
    int inquire = 3;
    EXPECT_EQ(2, for_set_reentrancy(&inquire));
    // If the first inquiry had stored its 3 as the mode, this one would return 3.
    EXPECT_EQ(2, for_set_reentrancy(&inquire));
    EXPECT_EQ(2, reentrancy_mode());
}

// Goes from 2 to 0 and back; the second call returns the 0 that the first one stored and leaves
// mode 2 for the tests that follow.
TEST(Reentrancy, SettingReturnsThePreviousMode) {
    int none = 0, threaded = 2;
    EXPECT_EQ(2, for_set_reentrancy(&none));
    EXPECT_EQ(0, reentrancy_mode());
    EXPECT_EQ(0, for_set_reentrancy(&threaded));
    EXPECT_EQ(2, reentrancy_mode());
}

TEST(CheckEnvName, YesAndNoValues) {
    struct Case {
        const char* value;  // null: the variable is not set
        int expected;
    };
    // A value made of digits alone counts by its number, so 007 is yes and 00 is no; a sign, a
    // leading blank or a trailing letter makes it no.
    const Case cases[] = {
        {"yes", 1}, {"T", 1}, {"true", 1}, {"Y", 1}, {"1", 1}, {"17", 1}, {"007", 1},
        {"0", 0},   {"00", 0}, {"no", 0},  {"false", 0}, {"", 0}, {"1x", 0}, {"-1", 0},
        {" 1", 0},  {nullptr, 0},
    };
    for (const Case& c : cases) {
        test::ScopedEnv env("VORNMD_TEST_SWITCH", c.value);
        EXPECT_EQ(c.expected, for_check_env_name("VORNMD_TEST_SWITCH"))
            << "value " << (c.value ? c.value : "(unset)");
    }
    EXPECT_EQ(0, for_check_env_name(nullptr));
}

std::vector<std::string> split(const char* line) {
    int count = -1;
    char** vector = split_command_line(line, &count);
    EXPECT_NE(nullptr, vector);
    std::vector<std::string> words;
    if (vector == nullptr) return words;
    for (int i = 0; i < count; ++i) words.emplace_back(vector[i]);
    EXPECT_EQ(nullptr, vector[count]);
    // The text is freed through the first word's pointer, the pointer array by itself. With no
    // words, vector[0] is the closing null pointer, which free accepts.
    std::free(vector[0]);
    std::free(vector);
    return words;
}

// Runs this test program again, `environment` (for env(1)) and `arguments` added, running
// only the disabled probe test named; true when the probe ran and passed (it ends with 77).
bool probe_passes(const std::string& environment, const char* probe, const std::string& arguments) {
    char program[4096];
    // env looks up a name without a slash in PATH, so the full path is needed to be sure that this
    // same program runs.
    if (plat::full_path_name(argument_vector()[0], program, sizeof program) == 0) return false;
    // The shell reads this line: `environment` and `arguments` go in unquoted, and callers must
    // quote them for the shell themselves.
    std::string command = "env " + environment + " '" + program +
                          "' --gtest_also_run_disabled_tests --gtest_filter=" + probe + " " + arguments +
                          " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // The exit code is in bits 8 to 15 of the status: exit(77) gives 0x4D00, and the shift gives
    // back 77. A status of -1 means that no child could be started.
    return status != -1 && ((status >> 8) & 0xFF) == 77;
}

// After a failure this returns and gtest ends the run with its own code. A filter that matches no
// test does not give 77 either, so 77 proves that the probe ran to its end.
void end_probe() {
    if (!::testing::Test::HasFailure()) std::exit(77);
}

TEST(CommandLineSplitter, QuotedSections) {
    using words = std::vector<std::string>;
    // An empty quoted section adds nothing; blanks inside a section are kept.
    EXPECT_EQ((words{"prog", "a b", "cd"}), split("prog \"a b\" c\"\"d"));
    // Two quotes inside a section store one quote and close the section.
    EXPECT_EQ((words{"xx\"y"}), split("x\"x\"\"y\""));
    // Tabs and newlines separate words as blanks do, and runs of them at either end add no empty
    // words.
    EXPECT_EQ((words{"a", "b", "c"}), split("  a\tb \n c  "));
    // A section that is never closed reaches to the end of the line.
    EXPECT_EQ((words{"open end"}), split("\"open end"));
    // A quoted section alone still makes one empty word, while a line of blanks makes none.
    EXPECT_EQ((words{""}), split("\"\""));
    EXPECT_EQ(words{}, split("   "));
    EXPECT_EQ(words{}, split(""));
}

TEST(CommandLineSplitter, GrowsPastItsFirstRoom) {
    std::string line;
    for (int i = 0; i < 25; ++i) line += "w" + std::to_string(i) + " ";
    std::vector<std::string> words = split(line.c_str());
    ASSERT_EQ(25u, words.size());
    EXPECT_EQ("w0", words[0]);
    // The first and the last word are both compared, since a pointer stored before the growth must
    // still lead to its word afterwards.
    EXPECT_EQ("w24", words[24]);
    // A one-word line without blanks needs its NUL beyond the line's own length.
    EXPECT_EQ(std::vector<std::string>{"prog"}, split("prog"));
}

TEST(CommandLineSplitter, SplitsThePlatformCommandLineIntoTheArguments) {
    int count = 0;
    char** vector = nullptr;
    plat::crt_arguments(&count, &vector);
    std::vector<std::string> expected(vector, vector + count);
    EXPECT_EQ(expected, split(plat::command_line()));
}

// Runs only in the process that ArgumentsWithBlanksAndQuotesSurviveTheCommandLine starts.
TEST(CommandLineSplitter, DISABLED_CommandLineProbe) {
    int count = 0;
    char** vector = nullptr;
    plat::crt_arguments(&count, &vector);
    std::vector<std::string> expected(vector, vector + count);
    // The program name and the four added arguments make at least 5. The checks count from the
    // end, so the gtest options in between do not matter.
    ASSERT_GE(count, 5);
    EXPECT_EQ("a b", expected[count - 4]);
    EXPECT_EQ("say \"hi\" now", expected[count - 3]);
    EXPECT_EQ("", expected[count - 2]);
    EXPECT_EQ("\"", expected[count - 1]);
    EXPECT_EQ(expected, split(plat::command_line())) << plat::command_line();
    end_probe();
}

TEST(CommandLineSplitter, ArgumentsWithBlanksAndQuotesSurviveTheCommandLine) {
    // Once the shell has removed its single quotes, the probe gets four arguments: one with a
    // blank, one with inner quotes, an empty one and a lone double quote.
    EXPECT_TRUE(probe_passes("", "CommandLineSplitter.DISABLED_CommandLineProbe",
                             "'a b' 'say \"hi\" now' '' '\"'"));
}

TEST(Startup, RanAtLoadAndCapturedTheArguments) {
    // A further call with null pointers returns 1, and the arguments must still be there after it.
    EXPECT_EQ(1, for_rtl_init_(nullptr, nullptr));
    ASSERT_GE(argument_count(), 1);
    ASSERT_NE(nullptr, argument_vector());
    EXPECT_NE(nullptr, std::strstr(argument_vector()[0], "test_core"));
    EXPECT_NE(nullptr, exception_context_record());
}

// Runs only in the processes that NoErrorDialogsSwitchSetsTheErrorMode starts.
TEST(Startup, DISABLED_ErrorModeProbe) {
    const char* expected = std::getenv("VORNMD_EXPECTED_ERROR_MODE");
    ASSERT_NE(nullptr, expected);
    // Base 0 lets strtoul read both "0x8003" and "0" as they are written in the cases.
    EXPECT_EQ(std::strtoul(expected, nullptr, 0), plat::get_error_mode());
    end_probe();
}

TEST(Startup, NoErrorDialogsSwitchSetsTheErrorMode) {
    struct Case {
        const char* environment;
        const char* mode;
    };
    const Case cases[] = {
        {"FOR_NOERROR_DIALOGS=yes", "0x8003"}, {"FOR_NOERROR_DIALOGS=T", "0x8003"},
        {"FOR_NOERROR_DIALOGS=17", "0x8003"},  {"FOR_NOERROR_DIALOGS=0", "0"},
        {"FOR_NOERROR_DIALOGS=1x", "0"},       {"FOR_NOERROR_DIALOGS=", "0"},
        {"-u FOR_NOERROR_DIALOGS", "0"},
    };
    for (const Case& c : cases) {
        // env takes its options before the assignments, so the expected mode comes after a
        // possible "-u".
        std::string environment = std::string(c.environment) + " VORNMD_EXPECTED_ERROR_MODE=" + c.mode;
        EXPECT_TRUE(probe_passes(environment, "Startup.DISABLED_ErrorModeProbe", "")) << c.environment;
    }
    // A probe that finds the wrong mode fails.
    EXPECT_FALSE(probe_passes("FOR_NOERROR_DIALOGS=yes VORNMD_EXPECTED_ERROR_MODE=0",
                              "Startup.DISABLED_ErrorModeProbe", ""));
}

TEST(ThreadState, NewThreadCopiesTheProcessBlockAsItIsNow) {
    thread_state* process = process_thread_state();
    // The seeds are kept here because the process block outlives this test; they are put back at
    // the end.
    const uint32_t initial[2] = {process->random_seed[0], process->random_seed[1]};
    process->random_seed[0] = 12345;
    process->random_seed[1] = 67890;
    uint32_t seen[2] = {0, 0};
    thread_state* theirs = nullptr;
    // This thread's block exists before the worker's, so a freed worker block cannot come
    // back at the same address and pass for this one.
    thread_state* main_copy = nullptr;
    ASSERT_EQ(0u, get_thread_state(&main_copy));
    std::thread worker([&] {
        thread_state* mine = nullptr;
        ASSERT_EQ(0u, get_thread_state(&mine));
        seen[0] = mine->random_seed[0];
        seen[1] = mine->random_seed[1];
        // The copy is private: changing it leaves the process block alone.
        mine->random_seed[0] = 1;
        theirs = mine;
    });
    worker.join();
    // Only the addresses are compared, because the worker's block may be gone once its thread has
    // ended.
    EXPECT_NE(theirs, main_copy);
    EXPECT_EQ(12345u, seen[0]);
    EXPECT_EQ(67890u, seen[1]);
    EXPECT_EQ(12345u, process->random_seed[0]);
    process->random_seed[0] = initial[0];
    process->random_seed[1] = initial[1];
}

TEST(ThreadState, ModeZeroSharesTheProcessBlock) {
    int none = 0, threaded = 2;
    for_set_reentrancy(&none);
    thread_state* state = nullptr;
    EXPECT_EQ(0u, get_thread_state(&state));
    EXPECT_EQ(process_thread_state(), state);
    // Back in mode 2, the same thread gets a block of its own again.
    for_set_reentrancy(&threaded);
    EXPECT_EQ(0u, get_thread_state(&state));
    EXPECT_NE(process_thread_state(), state);
}

TEST(ThreadState, ProcessBlockStartsWithTheGeneratorSeeds) {
    // Checked in a child whose process block nobody has changed.
    test::child_result r = test::run_child([] {
        thread_state* process = process_thread_state();
        // The verdict leaves the child as its exit code, 3 for wrong seeds.
        if (process->random_seed[0] != 2147483562u || process->random_seed[1] != 2147483398u)
            std::exit(3);
    });
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// Does nothing; its address differs from SIG_DFL and SIG_IGN, so the test can tell that exactly
// this handler came back.
void interrupt_handler(int) {}

TEST(ThreadState, ChangingTheBlockIgnoresInterruptsInTheSignallingModes) {
    struct Case {
        int mode;
        bool ignored;
    };
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        int mode = c.mode, threaded = 2;
        for_set_reentrancy(&mode);
        auto previous = std::signal(SIGINT, interrupt_handler);
        thread_state* state = nullptr;
        ASSERT_EQ(0u, get_thread_state_for_change(&state));
        // signal() tells the current handler only by replacing it, so the next line puts it
        // straight back.
        auto during = std::signal(SIGINT, SIG_IGN);
        std::signal(SIGINT, during);
        EXPECT_EQ(c.ignored, during == SIG_IGN) << "mode " << c.mode;
        // Mode 0 left the signal alone, so there is nothing to restore.
        if (c.mode != 0) restore_signals(&state->saved_signals);
        // Checks that the test's handler is back and, in the same call, reinstalls the one from
        // before the test.
        EXPECT_EQ(&interrupt_handler, std::signal(SIGINT, previous)) << "mode " << c.mode;
        for_set_reentrancy(&threaded);
    }
}

// At namespace scope because the lambdas below capture nothing.
once_control counting_once = {0, 0};
std::atomic<int> initializer_runs{0};

TEST(RunOnce, ConcurrentCallersRunTheInitializerOnce) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            run_once(&counting_once, [] {
                initializer_runs.fetch_add(1);
                // The pause keeps the first caller inside the initializer while the other threads
                // arrive.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            });
            // Every caller returns only after the work is done.
            EXPECT_EQ(1, initializer_runs.load());
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(1, initializer_runs.load());
    EXPECT_EQ(0, counting_once.lock);
    EXPECT_EQ(1, counting_once.done);
}

TEST(GlobalLock, AcquireReleaseAndHandOver) {
    volatile int32_t word = 0;
    ASSERT_EQ(0u, global_lock_acquire(&word));
    EXPECT_EQ(1, word);
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        EXPECT_EQ(0u, global_lock_acquire(&word));
        taken.store(true);
        global_lock_release(&word);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A waiter that starts late cannot fail this check, since `taken` is false then too.
    EXPECT_FALSE(taken.load());
    global_lock_release(&word);
    waiter.join();
    EXPECT_TRUE(taken.load());
    // The waiter's own release has brought the word back from 1 to 0.
    EXPECT_EQ(0, word);
}

}  // namespace
}  // namespace vornmd
