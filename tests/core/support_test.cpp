// The child-process runner and the section builder of the compiled-code simulator.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/child.hpp"
#include "support/env.hpp"
#include "support/items.hpp"
#include "support/tempdir.hpp"

using namespace vornmd::test;

TEST(ChildRunner, CollectsExitCodeAndBothStreams) {
    auto r = run_child([] {
        std::fputs("to out", stdout);
        std::fputs("to err", stderr);
        // std::exit flushes stdio, so "to out" reaches the pipe without a newline; _exit would
        // drop it.
        std::exit(3);
    });
    EXPECT_EQ(3, r.exit_code);
    EXPECT_EQ("to out", r.out);
    EXPECT_EQ("to err", r.err);

    EXPECT_EQ(0, run_child([] { std::printf("buffered, no newline"); }).exit_code);
    // An exit status keeps only its low eight bits, so -1 arrives as 255.
    EXPECT_EQ(255, run_child([] { _exit(-1); }).exit_code);
    // Death by a signal is reported as 128 plus the signal number, as shells do.
    EXPECT_EQ(128 + SIGABRT, run_child([] { std::abort(); }).exit_code);
}

TEST(ChildRunner, OutputLargerThanAPipeAndInputAreNotDeadlocked) {
    child_options opts;
    // 1048576 + 3 = 1048579 bytes, more than a pipe holds by default, so the runner must feed the
    // input while the child is still reading.
    opts.stdin_data = std::string(1 << 20, 'x') + "END";
    auto r = run_child(
        [] {
            std::string in;
            char buf[4096];
            ssize_t n;
            while ((n = read(0, buf, sizeof buf)) > 0) in.append(buf, static_cast<size_t>(n));
            // Writing this to stdout and then stderr blocks the child unless both pipes are
            // drained.
            std::string big(300000, 'o');
            (void)!write(1, big.data(), big.size());
            (void)!write(2, big.data(), big.size());
            std::printf("%zu %s", in.size(), in.substr(in.size() - 3).c_str());
        },
        opts);
    EXPECT_EQ(0, r.exit_code);
    // The 11 extra characters are "1048579 END": 7 + 1 + 3. printf's buffer is flushed at exit,
    // after the raw writes, so they come last.
    EXPECT_EQ(300000u + 11u, r.out.size());
    EXPECT_EQ("1048579 END", r.out.substr(300000));
    EXPECT_EQ(300000u, r.err.size());
}

TEST(ChildRunner, ChildThatIgnoresItsInputStillEnds) {
    child_options opts;
    opts.stdin_data = std::string(1 << 20, 'x');
    // The read end closes with input still unsent; the runner must survive the failed write and
    // still report 4.
    EXPECT_EQ(4, run_child([] { _exit(4); }, opts).exit_code);
}

TEST(ChildRunner, HungChildIsKilledAndFailsTheTest) {
    child_options opts;
    opts.timeout_seconds = 1;
    child_result r{};
    // Passes only if the statement raises exactly one non-fatal failure containing this text; that
    // failure is caught here and does not fail the test.
    EXPECT_NONFATAL_FAILURE(r = run_child([] { for (;;) pause(); }, opts), "still running");
    // No real exit gives -1, since statuses run from 0 to 255.
    EXPECT_EQ(-1, r.exit_code);
}

TEST(ChildRunner, AppliesEnvironmentAndDirectory) {
    ScopedEnv inherited("VORNMD_SUPPORT_GONE", "present");
    TempDir dir;
    child_options opts;
    opts.env = {{"VORNMD_SUPPORT_SET", "value"}, {"VORNMD_SUPPORT_GONE", unset_env}};
    opts.cwd = dir.path();
    auto r = run_child(
        [] {
            const char* gone = std::getenv("VORNMD_SUPPORT_GONE");
            std::printf("%s|%s", std::getenv("VORNMD_SUPPORT_SET"), gone ? gone : "(none)");
            // The relative name puts the file in the temporary directory only if the child really
            // runs there.
            std::FILE* f = std::fopen("here.txt", "w");
            std::fputs("made in child", f);
            std::fclose(f);
        },
        opts);
    EXPECT_EQ(0, r.exit_code);
    EXPECT_EQ("value|(none)", r.out);
    EXPECT_EQ("made in child", read_file(dir.path("here.txt")));
    // The child's unset must not leak into the parent.
    EXPECT_STREQ("present", std::getenv("VORNMD_SUPPORT_GONE"));
}

TEST(ScopedEnvTest, RestoresPreviousValueOrAbsence) {
    // Start from absence, so that the outer guard has an absence to restore.
    unsetenv("VORNMD_SUPPORT_SCOPED");
    {
        ScopedEnv a("VORNMD_SUPPORT_SCOPED", "one");
        {
            ScopedEnv b("VORNMD_SUPPORT_SCOPED", nullptr);
            EXPECT_EQ(nullptr, std::getenv("VORNMD_SUPPORT_SCOPED"));
        }
        EXPECT_STREQ("one", std::getenv("VORNMD_SUPPORT_SCOPED"));
    }
    EXPECT_EQ(nullptr, std::getenv("VORNMD_SUPPORT_SCOPED"));
}

TEST(ItemsBuilder, SectionWithNegativeStepStartsAtItsFirstElement) {
    // a(10:1:-3) of INTEGER a(10): elements 10, 7, 4, 1
    int32_t a[10] = {};
    Items it;
    it.section(a, {10}, {{10, 1, -3}}).end();
    const for_word* w = it.addr();
    ASSERT_EQ(FOR_MECH_BOUNDED, it.desc()[1]);
    EXPECT_EQ(1u, w[0]);
    // The first element of the section is a(10), which is a[9] in C; the next word keeps the start
    // of the whole array.
    EXPECT_EQ(reinterpret_cast<for_word>(&a[9]), w[1]);
    EXPECT_EQ(reinterpret_cast<for_word>(a), w[2]);
    EXPECT_EQ(1, static_cast<for_sword>(w[3]));
    EXPECT_EQ(4, static_cast<for_sword>(w[4]));
    // The step is in bytes: -3 elements of 4 bytes.
    EXPECT_EQ(-12, static_cast<for_sword>(w[5]));
}

TEST(ItemsBuilder, BatchesSplitTheStreamAndTheAddressList) {
    int32_t n = 0;
    double x = 0;
    Items it;
    it.i4(&n).batch().r8(&x).end();
    ASSERT_EQ(2u, it.batches());
    // The integer item fills entries 0 and 1, so the batch marker follows at 2.
    EXPECT_EQ(FOR_TYPE_BATCH, it.desc(0)[2]);
    EXPECT_EQ(FOR_TYPE_REAL8, it.desc(1)[0]);
    // Addresses count from 0 again in each batch.
    EXPECT_EQ(reinterpret_cast<for_word>(&x), it.addr(1)[0]);
}
