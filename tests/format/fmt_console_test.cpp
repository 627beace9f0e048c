// Formatted statements on the console: a prompt left by "$" editing or ADVANCE='NO' is on the
// terminal before the READ that follows waits for input (checked on a pseudo-terminal).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "format/fmt_support.hpp"
#include "support/child.hpp"
#include "support/terminal.hpp"

namespace vornmd::test {
namespace {

// Runs `program` with standard input and output on a new pseudo-terminal. The prompt must
// show before any input is typed; then a line is typed and the program's answer awaited.
void converse(void (*program)()) {
    Terminal t;
    ASSERT_TRUE(start_on_terminal(program, &t));
    // The prompt arrives while the program waits in its READ: nothing has been typed yet.
    std::string seen = read_until(t.master, "Name? ", "", 10000);
    EXPECT_EQ("Name? ", seen);
    int status = 0;
    EXPECT_EQ(0, waitpid(t.pid, &status, WNOHANG)) << "the program did not wait for input";
    const char line[] = "bob\n";
    ASSERT_EQ(static_cast<ssize_t>(sizeof line - 1), write(t.master, line, sizeof line - 1));
    seen = read_until(t.master, "Hi bob", seen, 10000);
    EXPECT_NE(std::string::npos, seen.find("Name? bob")) << seen;
    EXPECT_NE(std::string::npos, seen.find("Hi bob")) << seen;
    status = finish_on_terminal(&t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// READ (5,'(A)') name   then   WRITE (6,'(A,A)') 'Hi ', name
void answer() {
    char name[3];
    Format fr("(A)");
    Items r;
    r.chars(name).end();
    if (read_seq(5, fr, r) != 0) _exit(91);
    Format fw("(A,A)");
    Items w;
    w.chars("Hi ").chars(name).end();
    if (write_seq(6, fw, w) != 0) _exit(92);
}

TEST(ConsoleFormatted, DollarPromptShowsBeforeTheRead) {
    // WRITE (6,'(A,$)') 'Name? '
    converse([] {
        Format f("(A,$)");
        Items it;
        it.chars("Name? ").end();
        if (write_seq(6, f, it) != 0) _exit(93);
        answer();
    });
}

TEST(ConsoleFormatted, NonAdvancingPromptShowsBeforeTheRead) {
    // WRITE (6,'(A)',ADVANCE='NO') 'Name? '
    converse([] {
        Format f("(A)");
        Items it;
        it.chars("NO").chars("Name? ").end();
        if (write_seq(6, f, it, advance_flags) != 0) _exit(94);
        answer();
    });
}

TEST(ConsoleFormatted, AdvancingWriteEndsTheLineANonAdvancingOneLeftOpen) {
    // WRITE (6,'(A)',ADVANCE='NO') 'ab'; WRITE (6,'(A)') 'cd'; WRITE (6,'(A)') 'ef'
    // on a terminal: "cd" ends the line, "ef" stands on a line of its own.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    const std::string slave_name = ptsname(master);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        if (slave < 0) _exit(90);
        dup2(slave, 1);
        close(master);
        Format f("(A)");
        Items no;
        no.chars("NO").chars("ab").end();
        if (write_seq(6, f, no, advance_flags) != 0) _exit(91);
        for (const char* text : {"cd", "ef"}) {
            Items it;
            it.chars(text, 2).end();
            if (write_seq(6, f, it) != 0) _exit(92);
        }
        _exit(0);
    }
    const std::string seen = read_until(master, "ef\r", "", 10000);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The terminal turns each line feed into CR LF, so a record's CR LF arrives as CR CR LF.
    EXPECT_EQ("abcd\r\r\nef\r", seen.substr(0, 10)) << seen;
    close(master);
}

TEST(ConsoleFormatted, PrintToStandardOutput) {
    // PRINT '(I3/F6.2)', 7, 2.5   (unit -1) in a child whose output is a pipe
    const child_result r = run_child([] {
        Format f("(I3/F6.2)");
        Items it;
        it.value_i4(7).value_r8(2.5).end();
        if (write_seq(FOR_UNIT_PRINT, f, it) != 0) std::exit(3);
    }, with_env({{"FOR_PRINT", unset_env}}));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ(crlf("  7\n  2.50\n"), r.out);
}

}  // namespace
}  // namespace vornmd::test
