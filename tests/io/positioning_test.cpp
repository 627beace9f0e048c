// REWIND, ENDFILE and the EOF function: the file's bytes after each (held-back output, a
// partial record, the end-file record of every layout), the end-of-file state they leave,
// and their errors through IOSTAT= and as diagnostics that end the program.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/positioning_support.hpp"
#include "support/tempdir.hpp"
#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

const Layout text{"text", {}, 0, FOR_SF_NEWER_RULES};
const Layout variable{"VARIABLE", {}, 0, 0, false};
constexpr uint32_t record_marker = FOR_SF_BLANK_ZERO;  // the record-marker option

// REWIND of a unit never connected does nothing; on a buffered unit the held-back records
// reach the file first, the first record is read again, and a WRITE then leaves a file of
// exactly that record.
TEST(Rewind, HeldBackOutputThenRewrite) {
    EXPECT_EQ(0, rewind(58));
    EXPECT_FALSE(find_unit(58)->open_flags & open_flag::connected);
    close_plain(58);

    TempDir dir;
    const std::string path = dir.path("held.txt");
    const Layout buffered{"buffered", {{open_key::buffering, "YES"}}, 0, FOR_SF_NEWER_RULES};
    ASSERT_EQ(0, open_layout(10, path, buffered));
    for (const char* r : {"alpha", "beta", "gamma"}) ASSERT_EQ(0, put_record(10, buffered, r));
    EXPECT_EQ("", read_file(path));  // still held back in the buffer
    ASSERT_EQ(0, rewind(10));
    EXPECT_EQ("alpha\r\nbeta\r\ngamma\r\n", read_file(path));
    std::string got;
    ASSERT_EQ(0, get_record(10, buffered, 0, &got));
    EXPECT_EQ("alpha", got);
    ASSERT_EQ(0, rewind(10));
    ASSERT_EQ(0, put_record(10, buffered, "new"));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ("new\r\n", read_file(path));
}

// After REWIND the end-of-file state is gone and the blocked layout expects its 0x4B again;
// the end mark the written records owe is written once.
TEST(Rewind, EndOfFileStateAndTheBlockedLayout) {
    TempDir dir;
    const std::string path = dir.path("blocked.dat");
    const Layout blocked{"blocked", {}, 0, FOR_SF_COMPAT_WIDTHS, false};
    ASSERT_EQ(0, open_layout(10, path, blocked));
    ASSERT_EQ(0, put_record(10, blocked, "abc"));
    ASSERT_EQ(0, rewind(10));
    std::string got;
    ASSERT_EQ(0, get_record(10, blocked, 3, &got));
    EXPECT_EQ("abc", got);
    ASSERT_EQ(-1, get_record(10, blocked, 1, &got));
    ASSERT_EQ(0, rewind(10));
    ASSERT_EQ(0, get_record(10, blocked, 3, &got));
    EXPECT_EQ("abc", got);
    ASSERT_EQ(0, rewind(10));
    ASSERT_EQ(0, put_record(10, blocked, "xy"));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ(bytes({0x4B, 2, 'x', 'y', 2, 0x82}), read_file(path));
}

// ENDFILE without the record-marker option: three records written, REWIND, one read,
// ENDFILE: the file holds that one record; a READ then meets the end of the file, and
// after BACKSPACE a WRITE adds a record after it.
TEST(Endfile, CutsTheFileAtThePosition) {
    for (const Layout* l : {&text, &variable}) {
        SCOPED_TRACE(l->name);
        TempDir dir;
        const std::string path = dir.path("e.dat");
        ASSERT_EQ(0, open_layout(10, path, *l));
        for (const char* r : {"one", "two", "three"}) ASSERT_EQ(0, put_record(10, *l, r));
        ASSERT_EQ(0, rewind(10));
        std::string got;
        ASSERT_EQ(0, get_record(10, *l, 3, &got));
        ASSERT_EQ(0, endfile(10));
        EXPECT_EQ(-1, get_record(10, *l, 3, &got));
        ASSERT_EQ(0, backspace(10));
        ASSERT_EQ(0, put_record(10, *l, "end"));
        ASSERT_EQ(0, close_plain(10));
        const std::string expected = l->formatted ? std::string("one\r\nend\r\n")
                                                  : bytes({3, 0, 0, 0}) + "one" + bytes({3, 0, 0, 0}) +
                                                        bytes({3, 0, 0, 0}) + "end" + bytes({3, 0, 0, 0});
        EXPECT_EQ(expected, read_file(path));
    }
}

// ENDFILE after a record left pending by non-advancing output: the record is written out
// before the file is cut, so nothing written is lost.
TEST(Endfile, AfterAPartialRecord) {
    TempDir dir;
    const std::string path = dir.path("p.txt");
    ASSERT_EQ(0, open_layout(10, path, text));
    ASSERT_EQ(0, put_record(10, text, "whole"));
    Items it;  // WRITE (10, '(A)', ADVANCE='NO') 'part'
    it.chars("NO").chars("part").end();
    Format a("(A)");
    ASSERT_EQ(0, write_seq(10, a, it, FOR_SF_ERR_HANDLED | advance_flags));
    ASSERT_EQ(0, endfile(10));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ("whole\r\npart", read_file(path));
}

// With the record-marker option, ENDFILE writes an end-file record (the data byte 26) in
// the unit's layout, counted as a record, which a READ of the text and VARIABLE layouts
// takes as the end of the file (SEGMENTED too). Unformatted FIXED records cannot be ended (33).
TEST(Endfile, EndFileRecordOfEveryLayout) {
    struct row {
        Layout layout;
        int status;
        std::string file;  // after WRITE 'ab', ENDFILE, CLOSE
        bool reads_as_end;
    };
    const std::vector<row> rows = {
        {{"formatted STREAM_LF", {}, 0, record_marker}, 0, "ab\r\n\x1A\r\n", true},
        {{"formatted, FORTRAN carriage control", {{open_key::carriage_control, "FORTRAN"}}, 0,
          record_marker}, 0, "b\r\n\x1A\r\n", true},
        {{"unformatted VARIABLE", {}, 0, record_marker, false}, 0,
         bytes({2, 0, 0, 0, 'a', 'b', 2, 0, 0, 0, 1, 0, 0, 0, 26, 1, 0, 0, 0}), true},
        {{"unformatted SEGMENTED", {{open_key::record_type, "SEGMENTED"}}, 0, record_marker, false},
         0, bytes({4, 0, 3, 0, 'a', 'b', 1, 0, 26, 0}), true},
        {{"blocked layout", {}, 0, record_marker | FOR_SF_COMPAT_WIDTHS, false}, 0,
         bytes({0x4B, 2, 'a', 'b', 2, 1, 26, 1, 0x82}), false},
        {{"unformatted FIXED, RECL=1", {{open_key::record_type, "FIXED"}}, 1, record_marker, false},
         error_number::endfile_error, std::string("ab\0\0", 4), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.layout.name);
        TempDir dir;
        const std::string path = dir.path("m.dat");
        ASSERT_EQ(0, open_layout(10, path, r.layout));
        ASSERT_EQ(0, put_record(10, r.layout, "ab"));
        ASSERT_EQ(r.status, endfile(10));
        if (r.status == 0) {
            EXPECT_EQ(3, find_unit(10)->record_number);
        }
        ASSERT_EQ(0, close_plain(10));
        EXPECT_EQ(r.file, read_file(path));
        if (!r.reads_as_end) continue;
        ASSERT_EQ(0, open_layout(10, path, r.layout));
        std::string got;
        ASSERT_EQ(0, get_record(10, r.layout, 2, &got));
        EXPECT_EQ(-1, get_record(10, r.layout, 1, &got));
        ASSERT_EQ(0, close_plain(10));
    }
}

// ENDFILE (u, IOSTAT=) where it cannot end the file: 33 for unformatted FIXED sequential
// and direct records, 44 for the end-file record of a formatted SEGMENTED unit; a unit not
// yet connected is connected to its default file first.
TEST(Endfile, UnitsItCannotEnd) {
    TempDir dir;
    const Layout direct{"direct", {{open_key::access, "DIRECT"}}, 4, 0, false};
    ASSERT_EQ(0, open_layout(10, dir.path("d.dat"), direct));
    EXPECT_EQ(error_number::endfile_error, endfile(10));
    ASSERT_EQ(0, close_plain(10));

    child_result r = run_child([] {
        EXPECT_EQ(0, endfile(23));
        EXPECT_TRUE(find_unit(23)->open_flags & open_flag::unformatted);
        EXPECT_EQ(0, close_plain(23));
        EXPECT_TRUE(file_exists("fort.23"));
        EXPECT_EQ("", read_file("fort.23"));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// EOF(u): false before the last record, true after it, after ENDFILE and in the
// end-of-file state; 1 for true on a unit connected in compatibility mode; an
// unconnected unit and a character device are errors 606 and 587.
TEST(EofFunction, TrueAtTheEndOnly) {
    TempDir dir;
    const std::string path = dir.path("f.txt");
    ASSERT_TRUE(write_file(path, "one\r\ntwo\r\n"));
    for (uint32_t compat : {0u, static_cast<uint32_t>(FOR_SF_COMPAT)}) {
        SCOPED_TRACE(compat);
        const int truth = compat ? 1 : -1;
        const Layout l{"text", {}, 0, FOR_SF_NEWER_RULES | compat};
        ASSERT_EQ(0, open_layout(10, path, l));
        EXPECT_EQ(0, eof_of(10));
        std::string got;
        ASSERT_EQ(0, get_record(10, l, 0, &got));
        EXPECT_EQ(0, eof_of(10));
        ASSERT_EQ(0, get_record(10, l, 0, &got));
        EXPECT_EQ(truth, eof_of(10));
        ASSERT_EQ(0, backspace(10));
        EXPECT_EQ(0, eof_of(10));  // the position did not move: the last record reads again
        ASSERT_EQ(0, get_record(10, l, 0, &got));
        EXPECT_EQ("two", got);
        EXPECT_EQ(-1, get_record(10, l, 0, &got));
        EXPECT_EQ(truth, eof_of(10));
        ASSERT_EQ(0, close_plain(10));
    }
    const Layout unformatted{"VARIABLE", {}, 0, 0, false};
    ASSERT_EQ(0, open_layout(10, dir.path("u.dat"), unformatted));
    ASSERT_EQ(0, put_record(10, unformatted, "abc"));
    ASSERT_EQ(0, rewind(10));
    EXPECT_EQ(0, eof_of(10));
    ASSERT_EQ(0, endfile(10));
    EXPECT_EQ(-1, eof_of(10));
    ASSERT_EQ(0, close_plain(10));

    EXPECT_EQ(error_number::unknown_unit, eof_of(59));
    close_plain(59);
    Keys k;
    file_key(k, "NUL").end();
    ASSERT_EQ(0, open_stmt(10, k));
    EXPECT_EQ(error_number::eof_on_terminal, eof_of(10));
    close_plain(10);
}

// Without IOSTAT= a positioning error is shown and ends the program with its number: a
// pipe on standard input cannot be moved by BACKSPACE (264) or REWIND (20).
TEST(Positioning, ErrorsWithoutIostatEndTheProgram) {
    struct Case {
        int (*statement)(int32_t, uint32_t);
        const char* message;
        int status;
    };
    const Case cases[] = {
        {backspace, "zizidi: severe (264): operation requires file to be on disk or tape, unit 5, file ", 264 & 0xFF},
        {rewind, "zizidi: severe (20): REWIND error, unit 5, file ", 20},
        {endfile, "zizidi: severe (33): ENDFILE error, unit 5, file ", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        child_options opts = clean_child();
        opts.stdin_data = "line\n";
        child_result r = run_child([&c] {
            std::string got;
            ASSERT_EQ(0, get_record(5, text, 0, &got));
            c.statement(5, 0);
            std::printf("not reached\n");
        }, opts);
        EXPECT_EQ(c.status, r.exit_code);
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
    }
}

}  // namespace
}  // namespace vornmd
