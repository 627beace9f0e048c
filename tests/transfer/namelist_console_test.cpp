// NAMELIST statements seen from outside: the "?" and "=?" listings on the TYPE unit while a
// READ takes its input from a pipe, and the diagnostics of errors without IOSTAT=, which end
// the program with the error's number.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "transfer/namelist_support.hpp"

namespace vornmd {
namespace {

using test::Group;

// READ (5, NML=G) for NAMELIST /G/ I, J from standard input; the values are printed after.
void read_from_standard_input(uint32_t flags) {
    int32_t i = 1, j = 2;
    Group g("G");
    g.var("I").i4(&i);
    g.var("J").i4(&j);
    g.end();
    const int status = for_read_seq_nml(g.frame(), 5, flags, g.desc(), g.addr());
    std::fflush(stdout);
    // Beside the listing, on a line of its own.
    std::fprintf(stderr, "status %d I=%d J=%d\n", status, i, j);
}

// "?" lists the names, "=?" the names and values (as they stand), and the READ goes on.
TEST(NamelistConsole, QueriesListTheGroupOnTheTypeUnit) {
    struct row {
        const char* what;
        uint32_t flags;
        const char* typed;
        std::string listing;
        const char* values;  // after the READ
    };
    const row rows[] = {
        {"before the header", 0, " ?\n =?\n $G I = 5 $END\n",
         test::records({" $G", " I,", " J", " $END", " $G",
                        " I       =" + test::field("1", 12) + ",",
                        " J       =" + test::field("2", 12), " $END"}),
         "I=5 J=2"},
        {"among the values", 0, " $G I = 7 ? =? J = 8 $END\n",
         test::records({" $G", " I,", " J", " $END", " $G",
                        " I       =" + test::field("7", 12) + ",",
                        " J       =" + test::field("2", 12), " $END"}),
         "I=7 J=8"},
        {"free-form, in column 1", FOR_SF_NEWER_RULES, "?\n&G I = 5, J = 8 /\n",
         test::records({" &G", " I,", " J", " /"}), "I=5 J=8"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        test::child_options opts = test::clean_child();
        opts.stdin_data = r.typed;
        const uint32_t flags = r.flags;
        const test::child_result result =
            test::run_child([flags] { read_from_standard_input(FOR_SF_ERR_HANDLED | flags); }, opts);
        EXPECT_EQ(0, result.exit_code) << result.err;
        EXPECT_EQ(r.listing, result.out);
        EXPECT_NE(std::string::npos, result.err.find("status 0 " + std::string(r.values)))
            << result.err;
    }
}

// Without IOSTAT= an error of NAMELIST input is shown with its number, the unit and the
// file, and the program ends with the number as its status.
TEST(NamelistConsole, ErrorsWithoutIostatEndTheProgram) {
    struct row {
        const char* input;
        int number;
        const char* text;
    };
    const row rows[] = {
        {" $G I 3 $END\n", 17, "syntax error in NAMELIST input"},
        {" $G I = 1*3 $END\n", 18, "too many values for NAMELIST variable"},
        {" $G Q = 3 $END\n", 19, "invalid reference to variable in NAMELIST input"},
        {" $G I = 'x' $END\n", 64, "input conversion error"},
        {" $G I = 3\n", 24, "end-of-file during read"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.input);
        test::TempDir dir;
        const std::string path = dir.path("in.nml");
        ASSERT_TRUE(test::write_file(path, r.input));
        const test::child_result result = test::run_child([&path] {
            test::Keys k;
            test::file_key(k, path).end();
            if (test::open_stmt(10, k) != 0) return;
            int32_t i = 0;
            Group g("G");
            g.var("I").i4(&i);
            g.end();
            for_read_seq_nml(g.frame(), 10, 0, g.desc(), g.addr());
            std::printf("not reached\n");
        }, test::clean_child());
        EXPECT_EQ(r.number, result.exit_code);
        EXPECT_EQ("", result.out);
        const std::string message = "zizidi: severe (" + std::to_string(r.number) + "): " +
                                    r.text + ", unit 10, file " + path;
        EXPECT_NE(std::string::npos, result.err.find(message)) << result.err;
    }
}

// A WRITE on a unit that cannot take it reports the first number and ends the program.
TEST(NamelistConsole, WriteToAReadOnlyUnitEndsTheProgram) {
    test::TempDir dir;
    const std::string path = dir.path("ro.nml");
    ASSERT_TRUE(test::write_file(path, ""));
    const test::child_result result = test::run_child([&path] {
        test::Keys k;
        test::file_key(k, path);
        test::word_key(k, open_key::action, "READ").end();
        if (test::open_stmt(10, k) != 0) return;
        int32_t i = 0;
        Group g("G");
        g.var("I").i4(&i);
        g.end();
        for_write_seq_nml(g.frame(), 10, 0, g.desc(), g.addr());
    }, test::clean_child());
    EXPECT_EQ(47, result.exit_code);
    EXPECT_NE(std::string::npos,
              result.err.find("zizidi: severe (47): write to READONLY file, unit 10, file " + path))
        << result.err;
}

}  // namespace
}  // namespace vornmd
