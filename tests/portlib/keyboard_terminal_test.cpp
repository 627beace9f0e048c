// Keyboard input on a terminal (a pseudo-terminal): a key at a time without echo, the two
// codes of keys without a character, the prompt shown and ended first, and the terminal
// given back as it was.
#include <gtest/gtest.h>

#include <termios.h>

#include <string>

#include "format/fmt_support.hpp"
#include "support/terminal.hpp"
#include "vornmd/vornmd.h"

namespace vornmd::test {
namespace {

int key() {
    char c = 0;
    GETCHARQQ(&c, 1);
    return static_cast<unsigned char>(c);
}

void say(const std::string& text) {
    if (write(1, text.data(), text.size()) < 0) _exit(95);
}

// The program on the terminal: a prompt, then keys, then characters written one by one.
void program() {
    // WRITE (6, '(A)', ADVANCE='NO') 'Key? '
    Format f("(A)");
    Items it;
    it.chars("NO").chars("Key? ").end();
    if (write_seq(6, f, it, advance_flags) != 0) _exit(94);
    const int first = key();
    const int waiting = PEEKCHARQQ();  // nothing typed since
    say("<" + std::to_string(first) + " " + std::to_string(waiting) + ">");
    const int up_prefix = key();
    const int waiting_second = PEEKCHARQQ();  // the key's second code
    const int up_code = key();
    const int f1_prefix = key();
    const int f1_code = key();
    struct termios mode;
    const bool restored = tcgetattr(0, &mode) == 0 && (mode.c_lflag & ECHO) && (mode.c_lflag & ICANON);
    say("<" + std::to_string(up_prefix) + " " + std::to_string(waiting_second) + " " +
        std::to_string(up_code) + " " + std::to_string(f1_prefix) + " " + std::to_string(f1_code) +
        (restored ? " restored>" : " raw>"));
    for (char c : std::string("ok\n"))
        if (__msportlib_d_writechar(6, static_cast<unsigned char>(c)) != 0) _exit(96);
}

TEST(GetCharTerminal, KeysWithoutEchoAfterThePrompt) {
    Terminal t;
    ASSERT_TRUE(start_on_terminal(program, &t));
    // The prompt and its line end arrive before anything is typed.
    std::string seen = read_until(t.master, "Key? \r\n", "", 10000);
    EXPECT_EQ("Key? \r\n", seen);
    ASSERT_TRUE(wait_for_raw_mode(t.master, 10000));
    ASSERT_EQ(1, write(t.master, "k", 1));
    seen = read_until(t.master, "<107 0>", seen, 10000);
    EXPECT_EQ("Key? \r\n<107 0>", seen) << "the key was echoed or not taken alone";
    // Up arrow, then F1.
    const char keys[] = "\x1b[A\x1bOP";
    ASSERT_TRUE(wait_for_raw_mode(t.master, 10000));
    ASSERT_EQ(static_cast<ssize_t>(sizeof keys - 1), write(t.master, keys, sizeof keys - 1));
    // The characters written appear as they are written; the line ends with the record's
    // CR LF, whose LF the terminal shows as CR LF.
    seen = read_until(t.master, "ok\r\r\n", seen, 10000);
    EXPECT_EQ("Key? \r\n<107 0><224 1 72 0 59 restored>ok\r\r\n", seen);
    const int status = finish_on_terminal(&t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace vornmd::test
