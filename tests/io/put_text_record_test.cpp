// A STREAM_LF record under LIST carriage control, the usual text file, takes a short way out
// unless a line is owed on its file or the record is non-advancing; both sides of that
// boundary, and a record that needs the buffer to grow first, checked byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/tempdir.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

using test::TempDir;

// A formatted sequential unit on a temporary file, its node shared when given.
struct TextUnit {
    TextUnit(const TempDir& dir, const char* name, uint8_t type, uint8_t cc,
             uint32_t buffer_size = 256, file_node* shared = nullptr)
        : path(dir.path(name)) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        u = static_cast<lub*>(std::calloc(1, sizeof(lub)));
        u->buffer_base = static_cast<uint8_t*>(std::malloc(buffer_size));
        std::memset(u->buffer_base, '#', buffer_size);
        u->buffer_size = buffer_size;
        u->record_length = buffer_size;
        u->recl = buffer_size;
        u->record_type = type;
        u->carriage_control = cc;
        u->os_handle = fd + 1;
        u->device_class = device_class::fmt_seq_file;
        u->open_flags = open_flag::connected | open_flag::formatted | open_flag::sequential |
                        open_flag::disk_file;
        u->node = shared != nullptr ? shared : &own_node;
    }
    ~TextUnit() {
        std::free(u->buffer_base);
        std::free(u);
        ::close(fd);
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
    file_node own_node{};
};

TEST(PutTextRecord, LineOwedByAFortranUnitIsPaidOnceThenRecordsGoPlain) {
    // Unit 10 (FORTRAN control) leaves its line open; unit 11 (STREAM_LF, LIST) on the same
    // file pays the line feed before its first record only.
    TempDir dir;
    TextUnit fortran(dir, "t.dat", record_type::stream, carriage::fortran);
    TextUnit text(dir, "other.dat", record_type::stream_lf, carriage::list, 256, fortran.u->node);
    ::close(text.fd);
    text.fd = ::dup(fortran.fd);
    text.u->os_handle = text.fd + 1;
    ASSERT_EQ(0u, fortran.put(" A"));
    EXPECT_EQ(1, fortran.own_node.line_open_after_cr);
    ASSERT_EQ(0u, text.put("B"));
    ASSERT_EQ(0u, text.put("C"));
    EXPECT_EQ("A\r\nB\r\nC\r\n", fortran.contents());
    EXPECT_EQ(0, fortran.own_node.line_open_after_cr);
    EXPECT_EQ(0, fortran.own_node.line_open_after_prompt);
    EXPECT_EQ(text.u, fortran.own_node.last_writer);
}

TEST(PutTextRecord, NonadvancingRecordHasNoLineEndAndTheNextOneHas) {
    TempDir dir;
    TextUnit text(dir, "t.dat", record_type::stream_lf, carriage::list);
    text.u->option_flags |= option_flag::nonadvancing_pending;
    ASSERT_EQ(0u, text.put("Name? "));
    EXPECT_EQ(0u, text.u->option_flags & option_flag::nonadvancing_pending);
    ASSERT_EQ(0u, text.put("x"));
    EXPECT_EQ("Name? x\r\n", text.contents());
    EXPECT_EQ(text.u, text.own_node.last_writer);
}

TEST(PutTextRecord, FullRecordGrowsTheBufferForItsLineEndOrIsError66) {
    TempDir dir;
    for (const bool may_grow : {true, false}) {
        SCOPED_TRACE(may_grow ? "may grow" : "RECL given");
        TextUnit text(dir, "t.dat", record_type::stream_lf, carriage::list, 12);
        if (may_grow) text.u->open_flags |= open_flag::record_may_grow;
        // The record fills its limit: its CR LF and the spare bytes after it do not fit.
        begin_formatted_record(text.u);
        const size_t room = static_cast<size_t>(text.u->record_limit - text.u->record_start);
        std::memset(text.u->record_start, 'a', room);
        text.u->record_cursor = text.u->record_start + room;
        if (may_grow) {
            ASSERT_EQ(0u, write_formatted_record(text.u));
            EXPECT_GT(text.u->buffer_size, 12u);
            EXPECT_EQ(std::string(room, 'a') + "\r\n", text.contents());
        } else {
            EXPECT_EQ(cond::record_overflow, write_formatted_record(text.u));
            EXPECT_EQ("", text.contents());
        }
    }
}

}  // namespace
}  // namespace vornmd
