// A STREAM_LF record under LIST carriage control, the usual text file, takes a short way out
// unless a line is owed on its file or the record is non-advancing; both sides of that
// boundary, and a record that needs the buffer to grow first, checked byte for byte.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/hand_unit.hpp"
#include "support/tempdir.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

using test::TempDir;

// A formatted sequential unit on a fresh file of the folder, its node shared when given.
struct TextUnit : test::HandUnit {
    TextUnit(const TempDir& dir, const char* name, uint8_t type, uint8_t cc,
             uint32_t buffer_size = 256, file_node* shared = nullptr)
        : HandUnit(dir.path(name), {.type = type, .carriage = cc, .record_length = buffer_size,
                                    .buffer_size = buffer_size, .node = shared,
                                    .truncate = true}) {}
};

TEST(PutTextRecord, LineOwedByAFortranUnitIsPaidOnceThenRecordsGoPlain) {
    // Unit 10 (FORTRAN control) leaves its line open; unit 11 (STREAM_LF, LIST) on the same
    // file pays the line feed before its first record only.
    TempDir dir;
    TextUnit fortran(dir, "t.dat", record_type::stream, carriage::fortran);
    TextUnit text(dir, "other.dat", record_type::stream_lf, carriage::list, 256, &fortran.node());
    text.share_descriptor_of(fortran);
    ASSERT_EQ(0u, fortran.put(" A"));
    EXPECT_EQ(1, fortran.node().line_open_after_cr);
    ASSERT_EQ(0u, text.put("B"));
    ASSERT_EQ(0u, text.put("C"));
    EXPECT_EQ("A\r\nB\r\nC\r\n", fortran.contents());
    EXPECT_EQ(0, fortran.node().line_open_after_cr);
    EXPECT_EQ(0, fortran.node().line_open_after_prompt);
    EXPECT_EQ(text.get(), fortran.node().last_writer);
}

TEST(PutTextRecord, NonadvancingRecordHasNoLineEndAndTheNextOneHas) {
    TempDir dir;
    TextUnit text(dir, "t.dat", record_type::stream_lf, carriage::list);
    text->option_flags |= option_flag::nonadvancing_pending;
    ASSERT_EQ(0u, text.put("Name? "));
    EXPECT_EQ(0u, text->option_flags & option_flag::nonadvancing_pending);
    ASSERT_EQ(0u, text.put("x"));
    EXPECT_EQ("Name? x\r\n", text.contents());
    EXPECT_EQ(text.get(), text.node().last_writer);
}

TEST(PutTextRecord, FullRecordGrowsTheBufferForItsLineEndOrIsError66) {
    TempDir dir;
    for (const bool may_grow : {true, false}) {
        SCOPED_TRACE(may_grow ? "may grow" : "RECL given");
        TextUnit text(dir, "t.dat", record_type::stream_lf, carriage::list, 12);
        if (may_grow) text->open_flags |= open_flag::record_may_grow;
        // The record fills its limit: its CR LF and the spare bytes after it do not fit.
        begin_formatted_record(text.get());
        const size_t room = static_cast<size_t>(text->record_limit - text->record_start);
        std::memset(text->record_start, 'a', room);
        text->record_cursor = text->record_start + room;
        if (may_grow) {
            ASSERT_EQ(0u, write_formatted_record(text.get()));
            EXPECT_GT(text->buffer_size, 12u);
            EXPECT_EQ(std::string(room, 'a') + "\r\n", text.contents());
        } else {
            EXPECT_EQ(cond::record_overflow, write_formatted_record(text.get()));
            EXPECT_EQ("", text.contents());
        }
    }
}

}  // namespace
}  // namespace vornmd
