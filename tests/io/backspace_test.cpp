// BACKSPACE over every record type: after N records written (or read), k BACKSPACEs put the
// unit before record N-k+1, which the next READ delivers byte for byte; records larger
// than the buffer, segments, subrecords and blocks; the end-of-file state; bad units.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/positioning_support.hpp"
#include "support/tempdir.hpp"
#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

constexpr uint32_t blocked_layout = FOR_SF_COMPAT_WIDTHS;

struct Case {
    Layout layout;
    size_t base_length;        // records are about this long
    size_t fixed_length = 0;   // FIXED records: exactly this long
    bool fortran_control = false;  // the first character written is the control character
};

std::vector<Case> every_layout() {
    return {
        {{"formatted STREAM_LF", {}}, 3},
        // (Under the default LIST carriage control a STREAM_CR record also gets a line feed.)
        {{"formatted STREAM_CR", {{open_key::record_type, "STREAM_CR"},
                                  {open_key::carriage_control, "NONE"}}}, 3},
        {{"formatted VARIABLE", {{open_key::record_type, "VARIABLE"}}}, 3},
        {{"formatted FIXED, RECL=12", {{open_key::record_type, "FIXED"}}, 12}, 0, 12},
        {{"formatted, CARRIAGECONTROL='FORTRAN'", {{open_key::carriage_control, "FORTRAN"}}}, 3, 0, true},
        {{"unformatted VARIABLE", {}, 0, 0, false}, 3},
        {{"unformatted VARIABLE, big-endian", {{open_key::convert, "BIG_ENDIAN"}}, 0, 0, false}, 3},
        {{"unformatted SEGMENTED, 8 bytes a segment", {{open_key::record_type, "SEGMENTED"}}, 2, 0, false}, 9},
        {{"unformatted FIXED, RECL=3 (12 bytes)", {{open_key::record_type, "FIXED"}}, 3, 0, false}, 0, 12},
        {{"unformatted STREAM_LF", {{open_key::record_type, "STREAM_LF"}}, 0, 0, false}, 3},
        {{"unformatted STREAM_CR", {{open_key::record_type, "STREAM_CR"}}, 0, 0, false}, 3},
        {{"blocked layout, records across blocks", {}, 0, blocked_layout, false}, 126},
        // Records held back in the buffer reach the file before the unit moves.
        {{"formatted STREAM_LF, buffered", {{open_key::buffering, "YES"}}}, 3},
        {{"unformatted VARIABLE, buffered", {{open_key::buffering, "YES"}}, 0, 0, false}, 3},
        // Records longer than the 512-byte buffer: the file is read back in several windows.
        {{"formatted STREAM_LF, long lines", {}, 0, 0, true, 512}, 700},
        {{"unformatted VARIABLE, long records", {}, 0, 0, false, 512}, 1500},
        {{"unformatted SEGMENTED, long records", {{open_key::record_type, "SEGMENTED"}}, 0, 0, false, 512}, 1100},
        {{"blocked layout, long records", {}, 0, blocked_layout, false, 512}, 1300},
    };
}

// The records a case writes: FIXED ones exactly the record length, the others of
// different lengths, the third one empty.
std::vector<std::string> records_of(const Case& c, int n) {
    std::vector<std::string> records = numbered_records(n, c.base_length);
    if (c.fixed_length != 0)
        for (std::string& r : records) r.resize(c.fixed_length, 'x');
    else if (n >= 3)
        records[2].clear();
    return records;
}

void write_all(const Case& c, const std::vector<std::string>& records) {
    for (const std::string& r : records)
        ASSERT_EQ(0, put_record(10, c.layout, c.fortran_control ? " " + r : r)) << r;
}

// READ (10) of one record, which must be `expected`.
void expect_next(const Case& c, const std::string& expected) {
    std::string got;
    ASSERT_EQ(0, get_record(10, c.layout, expected.size(), &got));
    EXPECT_EQ(expected, got);
}

// WRITE N records; BACKSPACE k times; READ: record N-k+1 (the first after more BACKSPACEs
// than records), then the record after it, or the end of the file.
TEST(Backspace, AfterWritingEveryRecordType) {
    constexpr int n = 5;
    for (const Case& c : every_layout()) {
        const std::vector<std::string> records = records_of(c, n);
        for (int k = 1; k <= n + 1; ++k) {
            SCOPED_TRACE(std::string(c.layout.name) + ", BACKSPACE x" + std::to_string(k));
            TempDir dir;
            ASSERT_EQ(0, open_layout(10, dir.path("f.dat"), c.layout));
            write_all(c, records);
            for (int i = 0; i < k; ++i) ASSERT_EQ(0, backspace(10));
            const int first = k <= n ? n - k : 0;
            expect_next(c, records[first]);
            if (first + 1 < n) {
                expect_next(c, records[first + 1]);
            } else {
                std::string rest;
                EXPECT_EQ(-1, get_record(10, c.layout, 1, &rest));
            }
            ASSERT_EQ(0, close_plain(10));
        }
    }
}

// The same after the records were read: the read-ahead in the buffer is given back first.
TEST(Backspace, AfterReadingEveryRecordType) {
    constexpr int n = 5;
    for (const Case& c : every_layout()) {
        const std::vector<std::string> records = records_of(c, n);
        TempDir dir;
        const std::string path = dir.path("f.dat");
        ASSERT_EQ(0, open_layout(10, path, c.layout));
        write_all(c, records);
        ASSERT_EQ(0, close_plain(10));
        for (int k = 1; k <= n; ++k) {
            SCOPED_TRACE(std::string(c.layout.name) + ", read all, BACKSPACE x" + std::to_string(k));
            ASSERT_EQ(0, open_layout(10, path, c.layout));
            for (const std::string& r : records) expect_next(c, r);
            for (int i = 0; i < k; ++i) ASSERT_EQ(0, backspace(10));
            expect_next(c, records[n - k]);
            ASSERT_EQ(0, close_plain(10));
        }
    }
}

// READ to the end of the file (END=): the first BACKSPACE leaves the end-of-file state and
// the unit at the end; the second moves back over the last record. The blocked layout
// walks back over its end mark and the last record at once.
TEST(Backspace, AfterTheEndOfTheFile) {
    for (const Case& c : every_layout()) {
        SCOPED_TRACE(c.layout.name);
        const std::vector<std::string> records = records_of(c, 3);
        TempDir dir;
        ASSERT_EQ(0, open_layout(10, dir.path("f.dat"), c.layout));
        write_all(c, records);
        ASSERT_EQ(0, rewind(10));
        for (const std::string& r : records) expect_next(c, r);
        std::string none;
        ASSERT_EQ(-1, get_record(10, c.layout, 1, &none));
        ASSERT_EQ(0, backspace(10));
        if (c.layout.flags != blocked_layout) {
            EXPECT_EQ(-1, get_record(10, c.layout, 1, &none));
            ASSERT_EQ(0, backspace(10));
            ASSERT_EQ(0, backspace(10));
        }
        expect_next(c, records[2]);
        ASSERT_EQ(0, close_plain(10));
    }
}

// BACKSPACE at the start of a file changes nothing; after the first record it returns to
// the start; a partly read record (ADVANCE='NO') is read again from its start.
TEST(Backspace, AtTheStartAndInsideARecord) {
    TempDir dir;
    const std::string path = dir.path("t.txt");
    ASSERT_TRUE(write_file(path, "first\r\nsecond\r\n"));
    const Layout text{"text", {}, 0, FOR_SF_NEWER_RULES};
    ASSERT_EQ(0, open_layout(10, path, text));
    ASSERT_EQ(0, backspace(10));
    std::string got;
    ASSERT_EQ(0, get_record(10, text, 0, &got));
    EXPECT_EQ("first", got);
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, get_record(10, text, 0, &got));
    EXPECT_EQ("first", got);

    // READ (10, '(A3)', ADVANCE='NO') part of "second", then BACKSPACE: "second" again.
    char part[3];
    Items it;
    it.chars("NO").chars(part).end();
    Format a3("(A3)");
    ASSERT_EQ(0, read_seq(10, a3, it, FOR_SF_ERR_HANDLED | advance_flags));
    EXPECT_EQ("sec", std::string(part, 3));
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, get_record(10, text, 0, &got));
    EXPECT_EQ("second", got);
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ("first\r\nsecond\r\n", read_file(path));
}

// A WRITE after BACKSPACE replaces the record and ends the file there; a record left
// pending by non-advancing output is written out (without a line end, as at CLOSE) before
// the unit moves, and is the record BACKSPACE steps back over.
TEST(Backspace, WriteAfterBackspaceEndsTheFile) {
    TempDir dir;
    const std::string path = dir.path("w.txt");
    const Layout text{"text", {}, 0, FOR_SF_NEWER_RULES};
    ASSERT_EQ(0, open_layout(10, path, text));
    for (const char* r : {"one", "two", "three"}) ASSERT_EQ(0, put_record(10, text, r));
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, put_record(10, text, "TWO"));
    // WRITE (10, '(A)', ADVANCE='NO') 'tail'; BACKSPACE; READ: the record is "tail".
    Items it;
    it.chars("NO").chars("tail").end();
    Format a("(A)");
    ASSERT_EQ(0, write_seq(10, a, it, FOR_SF_ERR_HANDLED | advance_flags));
    ASSERT_EQ(0, backspace(10));
    std::string got;
    ASSERT_EQ(0, get_record(10, text, 0, &got));
    EXPECT_EQ("tail", got);
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ("one\r\nTWO\r\ntail", read_file(path));
}

// Under FORTRAN carriage control the last line's line feed is still owed when BACKSPACE
// comes: it is written at the end of the file first, and the record written after
// BACKSPACE owes none before it.
TEST(Backspace, OwedLineFeedUnderFortranCarriageControl) {
    TempDir dir;
    const std::string path = dir.path("cc.txt");
    const Layout cc{"FORTRAN", {{open_key::carriage_control, "FORTRAN"}}};
    ASSERT_EQ(0, open_layout(10, path, cc));
    for (const char* r : {" A", " B"}) ASSERT_EQ(0, put_record(10, cc, r));
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, put_record(10, cc, " C"));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ("A\r\nC\r\n", read_file(path));
}

// A VARIABLE record written as three subrecords (leading words negative while more
// follow, trailing words negative after the first) is passed over by one BACKSPACE.
TEST(Backspace, RecordOfThreeSubrecords) {
    TempDir dir;
    const std::string path = dir.path("sub.dat");
    auto word = [](int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        return bytes({static_cast<int>(u & 0xFF), static_cast<int>(u >> 8 & 0xFF),
                      static_cast<int>(u >> 16 & 0xFF), static_cast<int>(u >> 24)});
    };
    const std::string file = word(2) + "r1" + word(2) +
                             word(-3) + "abc" + word(3) + word(-2) + "de" + word(-2) +
                             word(4) + "fghi" + word(-4) +
                             word(2) + "r3" + word(2);
    ASSERT_TRUE(write_file(path, file));
    const Layout variable{"VARIABLE", {}, 0, 0, false};
    ASSERT_EQ(0, open_layout(10, path, variable));
    for (const char* r : {"r1", "abcdefghi", "r3"}) expect_next({variable, 0}, r);
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, backspace(10));
    expect_next({variable, 0}, "abcdefghi");
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, backspace(10));
    expect_next({variable, 0}, "r1");
    ASSERT_EQ(0, close_plain(10));
}

// "BINARY" files step back one byte; the position after OPEN (POSITION='APPEND') is
// unknown, and BACKSPACE finds the last line all the same, also when it is the only one.
TEST(Backspace, BinaryFilesAndUnknownPositions) {
    TempDir dir;
    const std::string bin = dir.path("b.bin");
    const Layout binary{"BINARY", {{open_key::form, "BINARY"}}, 0, 0, false};
    ASSERT_TRUE(write_file(bin, "abcdef"));
    Keys k;
    file_key(k, bin);
    word_key(k, open_key::form, "BINARY").end();
    ASSERT_EQ(0, open_stmt(10, k));
    // READ 'ab', READ 'cd', BACKSPACE, READ: 'de'. (After the first READ alone, BACKSPACE
    // goes back to the start of the file, as for every record type.)
    std::string got;
    ASSERT_EQ(0, get_record(10, binary, 2, &got));
    ASSERT_EQ(0, get_record(10, binary, 2, &got));
    EXPECT_EQ("cd", got);
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, get_record(10, binary, 2, &got));
    EXPECT_EQ("de", got);
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, get_record(10, binary, 3, &got));
    EXPECT_EQ("abc", got);
    ASSERT_EQ(0, close_plain(10));

    for (const std::string& contents : {std::string("only\r\n"), std::string("a\r\nlast\r\n")}) {
        SCOPED_TRACE(contents);
        const std::string path = dir.path("append.txt");
        ASSERT_TRUE(write_file(path, contents));
        const Layout appended{"append", {{open_key::position, "APPEND"}}, 0, FOR_SF_NEWER_RULES};
        ASSERT_EQ(0, open_layout(10, path, appended));
        ASSERT_EQ(0, backspace(10));
        ASSERT_EQ(0, get_record(10, appended, 0, &got));
        EXPECT_EQ(contents.size() == 6 ? "only" : "last", got);
        ASSERT_EQ(0, close_plain(10));
    }
}

// A VARIABLE file whose last length word claims more than the file holds: BACKSPACE is
// error 23 and leaves the file as it was.
TEST(Backspace, DamagedLengthWordIsABackspaceError) {
    TempDir dir;
    const std::string path = dir.path("bad.dat");
    const std::string file = bytes({2, 0, 0, 0, 'o', 'k', 2, 0, 0, 0}) + bytes({1, 'x', 0x40, 0, 0, 0});
    ASSERT_TRUE(write_file(path, file));
    const Layout variable{"VARIABLE", {{open_key::position, "APPEND"}}, 0, 0, false};
    ASSERT_EQ(0, open_layout(10, path, variable));
    EXPECT_EQ(error_number::backspace_error, backspace(10));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ(file, read_file(path));
}

// BACKSPACE (u, IOSTAT=) on units that cannot move: 265 for direct access and relative
// organization, 264 for the console; a unit never connected is left as it is.
TEST(Backspace, UnitsThatCannotBePositioned) {
    TempDir dir;
    const Layout direct{"direct", {{open_key::access, "DIRECT"}}, 4, 0, false};
    ASSERT_EQ(0, open_layout(10, dir.path("d.dat"), direct));
    EXPECT_EQ(error_number::needs_sequential, backspace(10));
    ASSERT_EQ(0, close_plain(10));
    const Layout relative{"relative", {{open_key::organization, "RELATIVE"}}, 4, 0, false};
    ASSERT_EQ(0, open_layout(10, dir.path("r.dat"), relative));
    EXPECT_EQ(error_number::needs_sequential, backspace(10));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ(0, backspace(57));
    EXPECT_FALSE(find_unit(57)->open_flags & open_flag::connected);
    close_plain(57);

    // The console by the name "CON" (standard output, a pipe here).
    child_result r = run_child([] {
        Keys k;
        file_key(k, "CON").end();
        ASSERT_EQ(0, open_stmt(10, k));
        EXPECT_EQ(error_number::needs_disk_or_tape, backspace(10));
        EXPECT_EQ(error_number::rewind_error, rewind(10));
    }, clean_child());
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

}  // namespace
}  // namespace vornmd
