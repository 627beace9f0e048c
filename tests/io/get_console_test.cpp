// The record input layer on a shared standard input: unit 5 from a pipe and from a
// redirected disk file consumes exactly its records, so a program started afterwards reads
// the rest. Every case runs in a child process with its own standard input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/for_open.hpp"

namespace vornmd {
namespace {

using test::child_options;
using test::child_result;
using test::run_child;
using test::TempDir;
using test::unset_env;

void print(const std::string& text) {
    ASSERT_EQ(static_cast<ssize_t>(text.size()), ::write(1, text.data(), text.size()));
}

// READ (5, '(A)') LINE: unit 5 connected implicitly, one record got and printed as [LINE].
// Returns the status of the read.
for_status read_unit_5(lub* unit) {
    for_status status = get_record(unit);
    if (status == 0) {
        print("[" + std::string(reinterpret_cast<const char*>(unit->record_cursor),
                                static_cast<size_t>(unit->record_limit - unit->record_cursor)) +
              "]\n");
    }
    return status;
}

lub* connect_unit_5() {
    lub* unit = nullptr;
    EXPECT_EQ(0u, acquire_unit(5, &unit, nullptr, statement_kind::read));
    if (unit == nullptr) return nullptr;
    EXPECT_EQ(0u, implicit_open(unit, open_access::sequential, open_status::unknown,
                                open_form::formatted));
    return unit;
}

constexpr const char* copy_input_variable = "VORNMD_TEST_COPY_INPUT";

// When this binary is started to copy its input: the standard input, from where it stands
// to its end, onto the standard output; then the process ends.
__attribute__((constructor)) void copy_input_scenario() {
    if (std::getenv(copy_input_variable) == nullptr) return;
    char chunk[4096];
    for (;;) {
        const auto got = ::read(0, chunk, sizeof chunk);
        if (got < 0) std::_Exit(1);
        if (got == 0) std::_Exit(0);
        if (::write(1, chunk, static_cast<size_t>(got)) != got) std::_Exit(1);
    }
}

// The rest of the standard input, read by another program (this one, copying its input).
void run_cat() {
    ASSERT_EQ(0, setenv(copy_input_variable, "1", 1));
    const std::string program = test::this_program();
    const char* argv[] = {program.c_str(), nullptr};
    ASSERT_EQ(0, plat::run_program(argv, true));
    unsetenv(copy_input_variable);
}

child_options no_unit_5_file(const std::string& stdin_data) {
    child_options opts;
    opts.env = {{"FORT5", unset_env}};
    opts.stdin_data = stdin_data;
    return opts;
}

TEST(GetStandardInput, PipeGivesUpNothingBeyondTheRecord) {
    // READ (5, '(A)') twice from a pipe, then a program started by this one reads on.
    child_result r = run_child(
        [] {
            lub* unit = connect_unit_5();
            ASSERT_NE(nullptr, unit);
            ASSERT_EQ(0u, unit->open_flags & open_flag::disk_file);
            ASSERT_EQ(0u, read_unit_5(unit));
            ASSERT_EQ(0u, read_unit_5(unit));
            EXPECT_EQ(0u, unit->readahead_count);
            run_cat();
            release_unit(5, false);
        },
        no_unit_5_file("first line\r\nsecond\nthird\nfourth"));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    EXPECT_EQ("[first line]\n[second]\nthird\nfourth", r.out);
}

TEST(GetStandardInput, PipeLastLineAndEndOfFile) {
    // The last line needs no terminator; the READ after it meets the end of the file.
    child_result r = run_child(
        [] {
            lub* unit = connect_unit_5();
            ASSERT_NE(nullptr, unit);
            ASSERT_EQ(0u, read_unit_5(unit));
            ASSERT_EQ(0u, read_unit_5(unit));
            EXPECT_EQ(cond::end_of_file, read_unit_5(unit));
            release_unit(5, false);
        },
        no_unit_5_file("a\nlast"));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    EXPECT_EQ("[a]\n[last]\n", r.out);
}

TEST(GetStandardInput, RedirectedDiskFileIsRepositionedAfterEachRecord) {
    // prog < input.txt: the input is read in blocks and the position moved back to just
    // after each record, also after a line longer than one block.
    TempDir dir;
    const std::string path = dir.path("input.txt");
    const std::string long_line(600, 'L');
    const std::string first = "line one";
    ASSERT_TRUE(test::write_file(path, first + "\n" + long_line + "\r\nrest\nmore\n"));
    child_result r = run_child(
        [&] {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(0, ::dup2(fd, 0));
            ::close(fd);
            lub* unit = connect_unit_5();
            ASSERT_NE(nullptr, unit);
            ASSERT_NE(0u, unit->open_flags & open_flag::disk_file);
            ASSERT_EQ(0u, read_unit_5(unit));
            EXPECT_EQ(static_cast<off_t>(first.size() + 1), ::lseek(0, 0, SEEK_CUR));
            ASSERT_EQ(0u, get_record(unit));
            EXPECT_EQ(long_line, std::string(reinterpret_cast<char*>(unit->record_cursor),
                                             unit->record_limit - unit->record_cursor));
            EXPECT_EQ(static_cast<off_t>(first.size() + 1 + long_line.size() + 2),
                      ::lseek(0, 0, SEEK_CUR));
            run_cat();
            release_unit(5, false);
        },
        no_unit_5_file(""));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    EXPECT_EQ("[line one]\nrest\nmore\n", r.out);
}

TEST(GetStandardInput, CloseLeavesARedirectedDiskFileAfterTheRecord) {
    // prog < input.txt; READ (5,'(A)') LINE; CLOSE (5): the next program reads the next line.
    TempDir dir;
    const std::string path = dir.path("input.txt");
    ASSERT_TRUE(test::write_file(path, "one\ntwo\n"));
    child_result r = run_child(
        [&] {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(0, ::dup2(fd, 0));
            ::close(fd);
            lub* unit = connect_unit_5();
            ASSERT_NE(nullptr, unit);
            ASSERT_EQ(0u, read_unit_5(unit));
            ASSERT_EQ(0u, disconnect_unit(unit, false, false));
            EXPECT_EQ(static_cast<off_t>(4), ::lseek(0, 0, SEEK_CUR));
            release_unit(5, true);
            run_cat();
        },
        no_unit_5_file(""));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    EXPECT_EQ("[one]\ntwo\n", r.out);
}

TEST(GetStandardInput, TerminalDeliversTypedLines) {
    // READ (5, '(A)') from a terminal: each typed line is a record; a line ended by the
    // end-of-file key instead of Enter still comes whole, and the key alone ends the file.
    child_result r = run_child(
        [] {
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(master, 0);
            ASSERT_EQ(0, ::grantpt(master));
            ASSERT_EQ(0, ::unlockpt(master));
            const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
            ASSERT_GE(slave, 0);
            ASSERT_EQ(0, ::dup2(slave, 0));
            const char typed[] = "typed line\nlast\x04\x04\x04";
            ASSERT_EQ(static_cast<ssize_t>(sizeof typed - 1), ::write(master, typed, sizeof typed - 1));
            lub* unit = connect_unit_5();
            ASSERT_NE(nullptr, unit);
            ASSERT_EQ(0u, read_unit_5(unit));
            ASSERT_EQ(0u, read_unit_5(unit));
            EXPECT_EQ(cond::end_of_file, read_unit_5(unit));
            release_unit(5, false);
        },
        no_unit_5_file(""));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    EXPECT_EQ("[typed line]\n[last]\n", r.out);
}

}  // namespace
}  // namespace vornmd
