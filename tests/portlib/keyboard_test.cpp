// Keyboard input without Fortran I/O when the input is not a terminal: keys are the bytes of
// the input, and GETSTRQQ reads its line through unit 5.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "portlib/port_support.hpp"
#include "support/child.hpp"

namespace vornmd::test {
namespace {

child_options with_input(const std::string& input) {
    child_options opts;
    opts.env = {{"FORT5", unset_env}};
    opts.stdin_data = input;
    return opts;
}

int key() {
    char c = '#';
    GETCHARQQ(&c, 1);
    return static_cast<unsigned char>(c);
}

TEST(GetChar, BytesOfAPipeThenNul) {
    // c = GETCHARQQ(), then PEEKCHARQQ() while keys wait, GETCHARQQ() to the end and past
    // it, and PEEKCHARQQ() at the end
    child_result r = run_child(
        [] {
            const int first = key();
            const int waiting = PEEKCHARQQ();
            const int second = key();
            const int third = key();
            const int past_the_end = key();
            std::printf("%d %d %d %d %d %d", first, waiting, second, third, past_the_end,
                        PEEKCHARQQ());
            // A longer result variable is padded with blanks.
            char two[2] = {'#', '#'};
            GETCHARQQ(two, 2);
            std::printf(" [%d %d]", two[0], two[1]);
        },
        with_input("a\r\x01"));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("97 1 13 1 0 0 [0 32]", r.out);
}

std::string get_str(int32_t length) {
    CharVar buffer(static_cast<size_t>(length));
    const int32_t n = GETSTRQQ(buffer.data(), buffer.length());
    return std::to_string(n) + "[" + buffer.bytes + "]";
}

TEST(GetStr, StoresTwoFewerThanTheBufferAndDropsTheNext) {
    // CHARACTER(10) line;  n = GETSTRQQ(line)  with 'abcdefghijkl' typed
    child_result r = run_child(
        [] {
            std::printf("%s", get_str(10).c_str());
            std::printf(" %s", get_str(10).c_str());  // the rest of the line, without the 'i'
            std::printf(" %s", get_str(6).c_str());   // a CR LF line end
            std::printf(" %s", get_str(200).c_str()); // a long buffer: at most 125
            std::printf(" %s", get_str(4).c_str());   // the rest of that line
            std::printf(" %s", get_str(4).c_str());
            std::printf(" %s", get_str(4).c_str());   // at the end of the input
        },
        with_input("abcdefghijkl\nxy\r\n" + std::string(130, 'z') + "\n"));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("8[abcdefgh  ] 3[jkl       ] 2[xy    ] 125[" + std::string(125, 'z') +
                  std::string(75, ' ') + "] 2[zz  ] 1[z   ] 0[    ]",
              r.out);
}

}  // namespace
}  // namespace vornmd::test
