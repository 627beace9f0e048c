// The next line of a STREAM_LF file that is already read ahead in full is taken without the
// general steps, unless output is owed first: here a line end owed on the file. Both sides
// of that boundary, on lines that came in one read.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/tempdir.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

using test::TempDir;

// A formatted STREAM_LF unit on a file, sharing `node` with any other unit given it.
struct LineUnit {
    LineUnit(const std::string& file, file_node* shared, uint8_t cc = carriage::none)
        : path(file) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
        u = static_cast<lub*>(std::calloc(1, sizeof(lub)));
        u->buffer_base = static_cast<uint8_t*>(std::malloc(512));
        std::memset(u->buffer_base, '#', 512);
        u->buffer_size = 512;
        u->record_length = 80;
        u->recl = 80;
        u->record_type = record_type::stream_lf;
        u->carriage_control = cc;
        u->os_handle = fd + 1;
        u->device_class = device_class::fmt_seq_file;
        u->organization = organization::sequential;
        u->open_flags = open_flag::connected | open_flag::formatted | open_flag::sequential |
                        open_flag::disk_file;
        u->node = shared;
    }
    ~LineUnit() {
        std::free(u->buffer_base);
        std::free(u);
        ::close(fd);
    }
    std::string record() const {
        return std::string(reinterpret_cast<const char*>(u->record_cursor),
                           static_cast<size_t>(u->record_limit - u->record_cursor));
    }
    for_status put(const std::string& text) {
        begin_formatted_record(u);
        std::memcpy(u->record_start, text.data(), text.size());
        u->record_cursor = u->record_start + text.size();
        return write_formatted_record(u);
    }
    std::string contents() const { return test::read_file(path); }

    std::string path;
    int fd = -1;
    lub* u = nullptr;
};

TEST(GetReadAhead, LinesOfOneReadClearTheConsoleMarksAndLoseTheirCarriageReturn) {
    TempDir dir;
    const std::string path = dir.path("l.dat");
    ASSERT_TRUE(test::write_file(path, "one\r\ntwo\nthree\r\n"));
    file_node node{};
    LineUnit reader(path, &node);
    ASSERT_EQ(0u, get_record(reader.u));  // reads the whole file ahead
    EXPECT_EQ("one", reader.record());
    node.line_ended_by_input = 1;
    node.line_open_after_prompt = 1;
    ASSERT_EQ(0u, get_record(reader.u));
    EXPECT_EQ("two", reader.record());
    EXPECT_EQ(0, node.line_ended_by_input);
    EXPECT_EQ(0, node.line_open_after_prompt);
    ASSERT_EQ(0u, get_record(reader.u));
    EXPECT_EQ("three", reader.record());
    EXPECT_EQ(cond::end_of_file, get_record(reader.u));
}

TEST(GetReadAhead, LineEndOwedMeanwhileIsWrittenBeforeTheNextLine) {
    // READ (10) takes "a" and reads "b" ahead; WRITE (11, '(A)') ' X' under FORTRAN
    // control then leaves its line open at the file's end. The next READ pays that line
    // feed first, and still gets "b" from what was read ahead.
    TempDir dir;
    const std::string path = dir.path("shared.dat");
    ASSERT_TRUE(test::write_file(path, "a\nb\n"));
    file_node node{};
    LineUnit reader(path, &node);
    LineUnit writer(path, &node, carriage::fortran);
    ASSERT_EQ(0u, get_record(reader.u));
    EXPECT_EQ("a", reader.record());
    ASSERT_EQ(4, ::lseek(writer.fd, 0, SEEK_END));
    ASSERT_EQ(0u, writer.put(" X"));
    ASSERT_EQ(1, node.line_open_after_cr);
    ASSERT_EQ(0u, get_record(reader.u));
    EXPECT_EQ("b", reader.record());
    EXPECT_EQ(0, node.line_open_after_cr);
    EXPECT_EQ("a\nb\nX\r\n", reader.contents());
}

}  // namespace
}  // namespace vornmd
