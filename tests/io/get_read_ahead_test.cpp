// The next line of a STREAM_LF file that is already read ahead in full is taken without the
// general steps, unless output is owed first: here a line end owed on the file. Both sides
// of that boundary, on lines that came in one read.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/hand_unit.hpp"
#include "support/tempdir.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_get.hpp"

namespace vornmd {
namespace {

using test::HandUnit;
using test::TempDir;

TEST(GetReadAhead, LinesOfOneReadClearTheConsoleMarksAndLoseTheirCarriageReturn) {
    TempDir dir;
    const std::string path = dir.path("l.dat");
    ASSERT_TRUE(test::write_file(path, "one\r\ntwo\nthree\r\n"));
    file_node node{};
    HandUnit reader(path, {.node = &node});
    ASSERT_EQ(0u, get_record(reader.get()));  // reads the whole file ahead
    EXPECT_EQ("one", reader.record());
    node.line_ended_by_input = 1;
    node.line_open_after_prompt = 1;
    ASSERT_EQ(0u, get_record(reader.get()));
    EXPECT_EQ("two", reader.record());
    EXPECT_EQ(0, node.line_ended_by_input);
    EXPECT_EQ(0, node.line_open_after_prompt);
    ASSERT_EQ(0u, get_record(reader.get()));
    EXPECT_EQ("three", reader.record());
    EXPECT_EQ(cond::end_of_file, get_record(reader.get()));
}

TEST(GetReadAhead, LineEndOwedMeanwhileIsWrittenBeforeTheNextLine) {
    // READ (10) takes "a" and reads "b" ahead; WRITE (11, '(A)') ' X' under FORTRAN
    // control then leaves its line open at the file's end. The next READ pays that line
    // feed first, and still gets "b" from what was read ahead.
    TempDir dir;
    const std::string path = dir.path("shared.dat");
    ASSERT_TRUE(test::write_file(path, "a\nb\n"));
    file_node node{};
    HandUnit reader(path, {.node = &node});
    HandUnit writer(path, {.carriage = carriage::fortran, .node = &node});
    ASSERT_EQ(0u, get_record(reader.get()));
    EXPECT_EQ("a", reader.record());
    ASSERT_EQ(4, ::lseek(writer.fd(), 0, SEEK_END));
    ASSERT_EQ(0u, writer.put(" X"));
    ASSERT_EQ(1, node.line_open_after_cr);
    ASSERT_EQ(0u, get_record(reader.get()));
    EXPECT_EQ("b", reader.record());
    EXPECT_EQ(0, node.line_open_after_cr);
    EXPECT_EQ("a\nb\nX\r\n", reader.contents());
}

}  // namespace
}  // namespace vornmd
