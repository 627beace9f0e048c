// The record input layer: every record type read back from bytes the record output layer
// wrote, line records, growth, truncation, end-of-file marks, the owed line end, direct
// records and the mapping of read failures.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child.hpp"
#include "support/hand_unit.hpp"
#include "support/tempdir.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

using test::TempDir;

std::string bytes_of(const char* text, size_t n) { return std::string(text, n); }

constexpr for_status too_long = cond::record_too_long;
constexpr for_status no_such_record = cond::no_such_record;

// A unit set up by hand on a file. Units made on one path with one node share the file's
// line state.
struct TestUnit : test::HandUnit {
    TestUnit(const std::string& path, uint8_t type, uint32_t record_length,
             uint32_t buffer_size = 512, uint32_t form = open_flag::formatted,
             file_node* node = nullptr)
        : HandUnit(path, {.type = type, .record_length = record_length,
                          .buffer_size = buffer_size, .form = form, .node = node}) {}
};

using records = std::vector<std::string>;

// ---- Every record type, written by the output layer and read back ----

struct round_trip_case {
    const char* name;
    uint8_t type;
    uint8_t cc;
    uint32_t form;
    uint32_t option_flags;
    uint32_t record_length;
    uint32_t lead;  // unformatted: bytes before the data that the framing fills
    records written;
    std::string file;
    records read;   // the data of each record got, in order
};

TEST(GetRecordTypes, ReadBackWhatTheOutputLayerWrote) {
    const std::string v3 = bytes_of("\x03\0\0\0", 4), v2 = bytes_of("\x02\0\0\0", 4);
    const std::string v3be = bytes_of("\0\0\0\x03", 4), v0 = bytes_of("\0\0\0\0", 4);
    const uint32_t fmt = open_flag::formatted, unf = open_flag::unformatted;
    const round_trip_case cases[] = {
        {"stream_lf", record_type::stream_lf, carriage::none, fmt, 0, 80, 0,
         {"abc", "", "de"}, "abc\r\n\r\nde\r\n", {"abc", "", "de"}},
        {"stream_lf under LIST", record_type::stream_lf, carriage::list, fmt, 0, 80, 0,
         {"abc", "de"}, "abc\r\nde\r\n", {"abc", "de"}},
        {"stream_cr", record_type::stream_cr, carriage::none, fmt, 0, 80, 0,
         {"ab", "c"}, "ab\rc\r", {"ab", "c"}},
        {"fixed", record_type::fixed, carriage::none, fmt, 0, 4, 0,
         {"ab", "wxyz"}, "ab  wxyz", {"ab  ", "wxyz"}},
        {"variable formatted", record_type::variable, carriage::none, fmt, 0, 80, 0,
         {"abc", ""}, v3 + "abc" + v3 + v0 + v0, {"abc", ""}},
        {"variable type 2", record_type::variable_old, carriage::none, fmt, 0, 80, 0,
         {"abc"}, v3 + "abc" + v3, {"abc"}},
        {"variable big-endian", record_type::variable, carriage::none, fmt,
         option_flag::big_endian, 80, 0, {"abc"}, v3be + "abc" + v3be, {"abc"}},
        {"variable unformatted", record_type::variable, carriage::none, unf, 0, 80, 4,
         {"abc", "xy"}, v3 + "abc" + v3 + v2 + "xy" + v2, {"abc", "xy"}},
        {"segmented odd and even", record_type::segmented, carriage::none, unf, 0, 80, 2,
         {"abc", "wxyz"}, bytes_of("\x03\0abc\0\x04\0wxyz", 12), {"abc", "wxyz"}},
        {"fixed unformatted", record_type::fixed, carriage::none, unf, 0, 3, 0,
         {"a", "xyz"}, bytes_of("a\0\0xyz", 6), {bytes_of("a\0\0", 3), "xyz"}},
    };
    for (const round_trip_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("f.dat");
        {
            TestUnit writer(path, c.type, c.record_length, 512, c.form);
            writer->carriage_control = c.cc;
            writer->option_flags = c.option_flags;
            for (const std::string& r : c.written) {
                if (c.form == fmt) ASSERT_EQ(0u, writer.put(r));
                else ASSERT_EQ(0u, writer.put_unformatted(r, c.lead));
            }
            ASSERT_EQ(c.file, writer.contents());
        }
        TestUnit reader(path, c.type, c.record_length, 512, c.form);
        reader->option_flags = c.option_flags;
        for_status last = 0;
        EXPECT_EQ(c.read, reader.read_all(&last));
        EXPECT_EQ(cond::end_of_file, last);
    }
}

TEST(GetRecordTypes, StreamDeliversEachReadWhole) {
    // READ on a STREAM file: one block per read; what is left unconsumed stays the record.
    TempDir dir;
    const std::string path = dir.path("s.dat");
    ASSERT_TRUE(test::write_file(path, "abcdefghij"));
    TestUnit unit(path, record_type::stream, 80, 4);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("abcd", unit.record());
    unit->record_cursor += 3;  // the transfer consumed three bytes
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("d", unit.record());
    unit->record_cursor = unit->record_limit;
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("efgh", unit.record());
    unit->record_cursor = unit->record_limit;
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("ij", unit.record());
    unit->record_cursor = unit->record_limit;
    EXPECT_EQ(cond::end_of_file, get_record(unit.get()));
}

// ---- Line-terminated records ----

struct line_case {
    const char* name;
    uint8_t type;
    uint32_t form;
    std::string file;
    records read;
    for_status last;
};

TEST(GetLines, TerminatorsCarriageReturnsAndTheLastLine) {
    const uint32_t fmt = open_flag::formatted, unf = open_flag::unformatted;
    const line_case cases[] = {
        {"CR LF loses the CR", record_type::stream_lf, fmt, "ab\r\ncd\n", {"ab", "cd"},
         cond::end_of_file},
        {"a CR inside the line stays", record_type::stream_lf, fmt, "a\rb\n", {"a\rb"},
         cond::end_of_file},
        {"last line without terminator", record_type::stream_lf, fmt, "ab\ncd", {"ab", "cd"},
         cond::end_of_file},
        {"only an unterminated line", record_type::stream_lf, fmt, "xyz", {"xyz"},
         cond::end_of_file},
        {"empty file", record_type::stream_lf, fmt, "", {}, cond::end_of_file},
        {"empty lines", record_type::stream_lf, fmt, "\n\r\n\n", {"", "", ""},
         cond::end_of_file},
        {"unformatted needs the terminator", record_type::stream_lf, unf, "ab\ncd", {"ab"},
         cond::end_of_file},
        {"stream_cr", record_type::stream_cr, fmt, "ab\rc\r\nd", {"ab", "c", "\nd"},
         cond::end_of_file},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("l.dat");
        ASSERT_TRUE(test::write_file(path, c.file));
        TestUnit unit(path, c.type, 80, 512, c.form);
        for_status last = 0;
        EXPECT_EQ(c.read, unit.read_all(&last));
        EXPECT_EQ(c.last, last);
    }
}

TEST(GetLines, RecordsComeFromOneReadWithoutCopying) {
    // Three lines delivered by one read of the file: replacing the file's bytes after the
    // first READ changes nothing, and each record lies where the read put it.
    TempDir dir;
    const std::string path = dir.path("l.dat");
    ASSERT_TRUE(test::write_file(path, "one\ntwo\nthree\n"));
    TestUnit unit(path, record_type::stream_lf, 80);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("one", unit.record());
    EXPECT_EQ(unit->buffer_base, unit->record_cursor);
    EXPECT_EQ(10u, unit->readahead_count);
    ASSERT_EQ(14, ::pwrite(unit.fd(), "XXXXXXXXXXXXXX", 14, 0));
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("two", unit.record());
    EXPECT_EQ(unit->buffer_base + 4, unit->record_cursor);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("three", unit.record());
    EXPECT_EQ(0u, unit->readahead_count);
    EXPECT_EQ(cond::end_of_file, get_record(unit.get()));
}

TEST(GetLines, LongLineDoublesTheBuffer) {
    // A line of 10000 characters, then a short one, on a unit whose buffer holds 512.
    TempDir dir;
    const std::string path = dir.path("long.dat");
    std::string line(10000, 'x');
    for (size_t i = 0; i < line.size(); i += 97) line[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(test::write_file(path, line + "\r\nend\n"));
    TestUnit unit(path, record_type::stream_lf, 80, 512);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ(line, unit.record());
    EXPECT_EQ(16384u, unit->buffer_size);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("end", unit.record());
    EXPECT_EQ(cond::end_of_file, get_record(unit.get()));
}

TEST(GetLines, PartialLineReadAheadIsKeptAcrossReads) {
    // The buffer ends in the middle of a line: the piece moves to the front and the rest
    // is read after it.
    TempDir dir;
    const std::string path = dir.path("l.dat");
    ASSERT_TRUE(test::write_file(path, "abcde\nfghij\nk\n"));
    TestUnit unit(path, record_type::stream_lf, 80, 8);
    for_status last = 0;
    EXPECT_EQ((records{"abcde", "fghij", "k"}), unit.read_all(&last));
    EXPECT_EQ(cond::end_of_file, last);
    EXPECT_EQ(8u, unit->buffer_size);
}

// ---- Framed records: growth, too long, truncated ----

TEST(GetFramed, VariableRecordGrowsTheBuffer) {
    // An unformatted VARIABLE record of 2000 bytes on a unit whose buffer holds 512.
    TempDir dir;
    const std::string path = dir.path("v.dat");
    std::string data(2000, 'q');
    data[1999] = 'z';
    const std::string len = bytes_of("\xD0\x07\0\0", 4), one = bytes_of("\x01\0\0\0", 4);
    ASSERT_TRUE(test::write_file(path, len + data + len + one + "k" + one));
    TestUnit unit(path, record_type::variable, 512, 512, open_flag::unformatted);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ(data, unit.record());
    EXPECT_EQ(2012u, unit->buffer_size);
    EXPECT_EQ(2012u, unit->record_length);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("k", unit.record());
    EXPECT_EQ(cond::end_of_file, get_record(unit.get()));
}

TEST(GetFramed, VariableRecordFromAPipeGrowsWithTheData) {
    // The same growth where the input's size is unknown; a damaged length word on a pipe
    // is a truncated record that costs no more memory than the bytes that came.
    const std::string data(5000, 'p');
    const std::string len = bytes_of("\x88\x13\0\0", 4);
    struct {
        const char* name;
        std::string sent;
        for_status status;
        uint32_t buffer_at_most;
    } cases[] = {
        {"whole record", len + data + len, 0, 5012},
        {"damaged length", bytes_of("\x00\x00\x00\x70", 4) + data, cond::read_error, 16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        ASSERT_EQ(static_cast<ssize_t>(c.sent.size()), ::write(fds[1], c.sent.data(), c.sent.size()));
        ::close(fds[1]);
        TestUnit unit(dir.path("unused"), record_type::variable, 512, 512, open_flag::unformatted);
        const plat::handle own = unit->os_handle;
        unit->os_handle = fds[0] + 1;
        unit->open_flags &= ~open_flag::disk_file;
        EXPECT_EQ(c.status, get_record(unit.get()));
        if (c.status == 0) {
            EXPECT_EQ(data, unit.record());
            EXPECT_EQ(5012u, unit->buffer_size);
        }
        EXPECT_LE(unit->buffer_size, c.buffer_at_most);
        unit->os_handle = own;
        ::close(fds[0]);
    }
}

TEST(GetFramed, NegativeLengthMarksAContinuedRecord) {
    // Two subrecords of one record: the first length word is negative.
    TempDir dir;
    const std::string path = dir.path("v.dat");
    const std::string minus2 = bytes_of("\xFE\xFF\xFF\xFF", 4), two = bytes_of("\x02\0\0\0", 4);
    const std::string one = bytes_of("\x01\0\0\0", 4);
    ASSERT_TRUE(test::write_file(path, minus2 + "ab" + two + one + "c" + one));
    TestUnit unit(path, record_type::variable, 80, 512, open_flag::unformatted);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("ab", unit.record());
    EXPECT_NE(0u, unit->record_state & record_state_flag::continued);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("c", unit.record());
    EXPECT_EQ(0u, unit->record_state & record_state_flag::continued);
}

struct framed_failure_case {
    const char* name;
    uint8_t type;
    uint32_t record_length;
    std::string file;
    records read;
    for_status failure;
};

TEST(GetFramed, TooLongAndTruncatedRecords) {
    const framed_failure_case cases[] = {
        {"segment larger than the buffer", record_type::segmented, 64,
         bytes_of("\x00\x02", 2) + std::string(512, 's'), {}, too_long},
        {"fixed record cut short", record_type::fixed, 4, "abcdef", {"abcd"}, cond::read_error},
        {"variable body cut short", record_type::variable, 80,
         bytes_of("\x0A\0\0\0abc", 7), {}, cond::read_error},
        {"variable trailer missing", record_type::variable, 80,
         bytes_of("\x02\0\0\0ab\x02", 7), {}, cond::read_error},
        {"variable header cut short", record_type::variable, 80,
         bytes_of("\x01\0\0\0a\x01\0\0\0\x05\0", 11), {"a"}, cond::read_error},
        {"segment header cut short", record_type::segmented, 80, bytes_of("\x01\0a\0\x02", 5),
         {"a"}, cond::read_error},
        // A length past the end of the file is a truncated record, not a huge buffer.
        {"variable length past the end", record_type::variable, 80,
         bytes_of("\x00\x00\x00\x70xyz", 7), {}, cond::read_error},
    };
    for (const framed_failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("r.dat");
        ASSERT_TRUE(test::write_file(path, c.file));
        TestUnit unit(path, c.type, c.record_length, 512, open_flag::unformatted);
        for_status last = 0;
        EXPECT_EQ(c.read, unit.read_all(&last));
        EXPECT_EQ(c.failure, last);
        EXPECT_EQ(512u, unit->buffer_size);
    }
}

TEST(GetFramed, FixedRecordStraightIntoTheVariable) {
    // READ (10) X with X exactly one record long: the record skips the buffer.
    TempDir dir;
    const std::string path = dir.path("x.dat");
    ASSERT_TRUE(test::write_file(path, "12345678abcdefgh"));
    TestUnit unit(path, record_type::fixed, 8, 8, open_flag::unformatted);
    char x[8] = {};
    unit->direct_target = reinterpret_cast<uint8_t*>(x);
    unit->direct_target_length = 8;
    unit->option_flags |= option_flag::direct_target_allowed;
    ASSERT_EQ(0u, get_record(unit.get()));
    if (fast_paths) {
        EXPECT_NE(0u, unit->option_flags & option_flag::read_into_target);
        EXPECT_EQ("12345678", std::string(x, 8));
        EXPECT_EQ('#', unit->buffer_base[0]);
    } else {
        // The general build reads every record into the buffer, whatever the permission.
        EXPECT_EQ(0u, unit->option_flags & option_flag::read_into_target);
        EXPECT_EQ("12345678", unit.record());
    }
    // Without the permission the record goes to the buffer.
    unit->option_flags &= ~(option_flag::direct_target_allowed | option_flag::read_into_target);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ(0u, unit->option_flags & option_flag::read_into_target);
    EXPECT_EQ("abcdefgh", unit.record());
}

// ---- End-of-file marks ----

struct eof_mark_case {
    const char* name;
    uint8_t type;
    uint32_t form;
    std::string file;
    records before;   // records got before the mark
    records after;    // records got after the end-of-file condition
};

TEST(GetEndMarks, ControlZEndsTheFile) {
    const uint32_t fmt = open_flag::formatted, unf = open_flag::unformatted;
    const std::string one = bytes_of("\x01\0\0\0", 4);
    const eof_mark_case cases[] = {
        {"formatted last line", record_type::stream_lf, fmt, "a\n\x1a\r\n", {"a"}, {}},
        {"formatted, unterminated", record_type::stream_lf, fmt, "a\n\x1a", {"a"}, {}},
        {"segmented count 1", record_type::segmented, unf, bytes_of("\x01\0b\0\x01\0\x1a\0", 8),
         {"b"}, {}},
        {"variable unformatted", record_type::variable, unf, one + "\x1a" + one + one + "c" + one,
         {}, {"c"}},
        {"stream block", record_type::stream, fmt, "\x1a", {}, {}},
    };
    for (const eof_mark_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("z.dat");
        ASSERT_TRUE(test::write_file(path, c.file));
        TestUnit unit(path, c.type, 80, 512, c.form);
        unit->option_flags |= option_flag::position_asis;
        for_status last = 0;
        EXPECT_EQ(c.before, unit.read_all(&last));
        EXPECT_EQ(cond::end_of_file, last);
        EXPECT_EQ(2, unit->record_number);
        EXPECT_EQ(0u, unit->option_flags & option_flag::position_asis);
        // The mark is passed over once: what follows it is read, then the plain end.
        EXPECT_EQ(c.after, unit.read_all(&last));
        EXPECT_EQ(cond::end_of_file, last);
        EXPECT_EQ(2, unit->record_number);
    }
}

TEST(GetEndMarks, ControlZIsDataOnAnUnformattedLineFile) {
    TempDir dir;
    const std::string path = dir.path("z.dat");
    ASSERT_TRUE(test::write_file(path, "\x1a\n"));
    TestUnit unit(path, record_type::stream_lf, 80, 512, open_flag::unformatted);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("\x1a", unit.record());
}

// ---- Work owed before the read ----

TEST(GetOwed, LineEndOwedByAnotherUnitIsWrittenFirst) {
    // WRITE (11, '(A)') ' A' under FORTRAN control leaves "A\r" owing its line feed; a
    // READ on unit 10 of the same file pays it through unit 11 and then reads the line.
    TempDir dir;
    const std::string path = dir.path("shared.dat");
    file_node node{};
    TestUnit writer(path, record_type::stream_lf, 80, 512, open_flag::formatted, &node);
    writer->carriage_control = carriage::fortran;
    writer->unit_number = 11;
    ASSERT_EQ(0u, writer.put(" A"));
    ASSERT_EQ("A\r", writer.contents());
    ASSERT_EQ(1u, node.line_open_after_cr);
    node.line_ended_by_input = 1;
    TestUnit reader(path, record_type::stream_lf, 80, 512, open_flag::formatted, &node);
    ASSERT_EQ(0u, get_record(reader.get()));
    EXPECT_EQ("A\r\n", reader.contents());
    EXPECT_EQ("A", reader.record());
    EXPECT_EQ(0u, node.line_open_after_cr);
    EXPECT_EQ(0u, node.line_ended_by_input);
    // Nothing more is owed: the next READ writes nothing.
    EXPECT_EQ(cond::end_of_file, get_record(reader.get()));
    EXPECT_EQ("A\r\n", reader.contents());
}

TEST(GetOwed, FailedLineEndIsAWriteError) {
    // The unit that owes the line end can no longer write: error 38, its code kept.
    TempDir dir;
    const std::string path = dir.path("shared.dat");
    ASSERT_TRUE(test::write_file(path, "A\r"));
    file_node node{};
    node.line_open_after_cr = 1;
    node.line_open_after_prompt = 1;
    TestUnit reader(path, record_type::stream_lf, 80, 512, open_flag::formatted, &node);
    const int read_only = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(read_only, 0);
    const plat::handle own = reader->os_handle;
    reader->os_handle = read_only + 1;  // no last writer: the line end goes through this unit
    EXPECT_EQ(cond::write_error, get_record(reader.get()));
    EXPECT_NE(0u, reader->system_error);
    EXPECT_EQ(1u, node.line_open_after_cr);
    reader->os_handle = own;
    ::close(read_only);
    EXPECT_EQ("A\r", reader.contents());
}

TEST(GetOwed, HeldBackOutputReachesTheFileBeforeTheRead) {
    // Two records held back in a buffered unit's buffer; a READ on the unit writes them.
    TempDir dir;
    const std::string path = dir.path("h.dat");
    TestUnit unit(path, record_type::stream_lf, 80, 512);
    unit->device_flags |= device_flag::buffered;
    unit->record_limit = unit->buffer_base + unit->record_length;
    ASSERT_EQ(0u, unit.put("one"));
    ASSERT_EQ(0u, unit.put("two"));
    ASSERT_NE(0u, unit->open_flags & open_flag::held_back);
    ASSERT_EQ("", unit.contents());
    EXPECT_EQ(cond::end_of_file, get_record(unit.get()));
    EXPECT_EQ("one\r\ntwo\r\n", unit.contents());
    EXPECT_EQ(0u, unit->open_flags & open_flag::held_back);
}

TEST(GetOwed, BlockedLayoutEndMarkGoesOutFirst) {
    // An unformatted unit in the blocked layout that owes its end mark writes it before
    // reading; the read then finds the end of the file.
    TempDir dir;
    const std::string path = dir.path("b.dat");
    ASSERT_TRUE(test::write_file(path, bytes_of("\x4B\x01z\x01", 4)));
    TestUnit unit(path, record_type::stream, 80, 512, open_flag::unformatted);
    ASSERT_EQ(4, ::lseek(unit.fd(), 0, SEEK_END));
    unit->device_flags |= device_flag::compat_end_mark_owed;
    EXPECT_EQ(cond::end_of_file, get_record(unit.get()));
    EXPECT_EQ(0u, unit->device_flags & device_flag::compat_end_mark_owed);
    EXPECT_EQ(bytes_of("\x4B\x01z\x01\x82", 5), unit.contents());
}

// ---- Direct-access records ----

TEST(GetDirect, RecordsByNumberAndPastTheEnd) {
    TempDir dir;
    const std::string path = dir.path("d.dat");
    {
        // WRITE (10, '(A)', REC=n) for records 1..3 of RECL=4, the last one written short.
        TestUnit writer(path, record_type::fixed, 4, 512);
        writer->open_flags = open_flag::connected | open_flag::formatted | open_flag::direct;
        const char* texts[] = {"r1", "rec2", "r3"};
        for (int i = 0; i < 3; ++i) {
            writer->record_number = i + 1;
            std::memcpy(writer->buffer_base, texts[i], std::strlen(texts[i]));
            writer->record_cursor = writer->buffer_base + std::strlen(texts[i]);
            ASSERT_EQ(0u, write_direct_record(writer.get()));
        }
        ASSERT_EQ("r1  rec2r3  ", writer.contents());
        ASSERT_EQ(0, ::ftruncate(writer.fd(), 10));  // the file ends inside record 3
    }
    TestUnit unit(path, record_type::fixed, 4, 512);
    unit->open_flags = open_flag::connected | open_flag::formatted | open_flag::direct;
    unit->record_number = 1;
    ASSERT_EQ(0u, read_direct_record(unit.get()));
    EXPECT_EQ("r1  ", unit.record());
    unit->record_number = 2;
    ASSERT_EQ(0u, read_direct_record(unit.get()));
    EXPECT_EQ("rec2", unit.record());
    // A short last record is accepted; the bytes the file lacks read as the blanks a
    // formatted record is padded with, not as what record 2 left in the buffer.
    unit->record_number = 3;
    ASSERT_EQ(0u, read_direct_record(unit.get()));
    EXPECT_EQ("r3  ", unit.record());
    // Past the end, and numbers whose byte offset cannot be formed.
    for (int64_t past : {int64_t{4}, int64_t{100000}, int64_t{0}, INT64_MAX}) {
        SCOPED_TRACE(past);
        unit->record_number = past;
        EXPECT_EQ(no_such_record, read_direct_record(unit.get()));
    }
}

TEST(GetDirect, DeletedRecordsOfARelativeFile) {
    TempDir dir;
    const std::string path = dir.path("rel.dat");
    ASSERT_TRUE(test::write_file(path, bytes_of("ok  @del\0del", 12)));
    TestUnit unit(path, record_type::fixed, 4, 512);
    unit->open_flags = open_flag::connected | open_flag::formatted | open_flag::direct |
                       open_flag::default_option;
    unit->organization = organization::relative;
    const for_status expected[] = {0, no_such_record, no_such_record};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        unit->record_number = n;
        EXPECT_EQ(expected[n - 1], read_direct_record(unit.get()));
    }
    // Without the default-option mark the same records are plain data.
    unit->open_flags &= ~open_flag::default_option;
    unit->record_number = 2;
    ASSERT_EQ(0u, read_direct_record(unit.get()));
    EXPECT_EQ("@del", unit.record());
}

TEST(GetDirect, UnformattedRecordIntoTheVariable) {
    // READ (10, REC=2) X with X exactly RECL bytes long.
    TempDir dir;
    const std::string path = dir.path("u.dat");
    ASSERT_TRUE(test::write_file(path, "aaaabbbb"));
    TestUnit unit(path, record_type::fixed, 4, 512, open_flag::unformatted);
    unit->open_flags |= open_flag::direct;
    char x[4] = {};
    unit->direct_target = reinterpret_cast<uint8_t*>(x);
    unit->direct_target_length = 4;
    unit->option_flags |= option_flag::direct_target_allowed;
    unit->record_number = 2;
    ASSERT_EQ(0u, read_direct_record(unit.get()));
    if (fast_paths) {
        EXPECT_EQ("bbbb", std::string(x, 4));
        EXPECT_NE(0u, unit->option_flags & option_flag::read_into_target);
    } else {
        // The general build reads every record into the buffer, whatever the permission.
        EXPECT_EQ("bbbb", unit.record());
        EXPECT_EQ(0u, unit->option_flags & option_flag::read_into_target);
    }
}

TEST(GetDirect, CompatibilityRecordsLoseTheirLineEnd) {
    // Formatted direct records of the compatibility layout carry CR LF in their last bytes.
    TempDir dir;
    const std::string path = dir.path("c.dat");
    ASSERT_TRUE(test::write_file(path, "abc\r\nxyz\r\n"));
    TestUnit unit(path, record_type::fixed, 5, 512);
    unit->open_flags |= open_flag::direct;
    unit->option_flags |= option_flag::compat;
    unit->record_number = 2;
    ASSERT_EQ(0u, read_direct_record(unit.get()));
    EXPECT_EQ("xyz", unit.record());
    // The same records read in sequence.
    ASSERT_EQ(0, ::lseek(unit.fd(), 0, SEEK_SET));
    for_status last = 0;
    EXPECT_EQ((records{"abc", "xyz"}), unit.read_all(&last));
    EXPECT_EQ(cond::end_of_file, last);
}

// ---- Failures ----

TEST(GetFailures, SystemCodesOfAFailedRead) {
    TempDir dir;
    const std::string path = dir.path("e.dat");
    TestUnit unit(path, record_type::stream_lf, 80);
    struct {
        uint32_t code;
        bool on_standard_input;
        for_status expected;
    } cases[] = {
        {plat::win_error::handle_eof, false, cond::end_of_file},
        {plat::win_error::broken_pipe, true, cond::end_of_file},
        {plat::win_error::broken_pipe, false, cond::read_error},
        {plat::win_error::operation_aborted, true, cond::read_error},
        {plat::win_error::access_denied, false, cond::read_error},
    };
    const plat::handle own = unit->os_handle;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        unit->os_handle = c.on_standard_input ? plat::std_handle(plat::std_stream::input) : own;
        EXPECT_EQ(c.expected, read_failure_status(unit.get(), c.code));
        EXPECT_EQ(c.code, unit->system_error);
    }
    unit->os_handle = own;
}

TEST(GetFailures, ReadOnAHandleThatCannotReadLeavesTheReadAhead) {
    TempDir dir;
    const std::string path = dir.path("w.dat");
    ASSERT_TRUE(test::write_file(path, "ab\ncd"));
    TestUnit unit(path, record_type::stream_lf, 80, 512);
    ASSERT_EQ(0u, get_record(unit.get()));
    const int write_only = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(write_only, 0);
    const plat::handle own = unit->os_handle;
    unit->os_handle = write_only + 1;
    EXPECT_EQ(cond::read_error, get_record(unit.get()));
    EXPECT_NE(0u, unit->system_error);
    // The bytes read ahead are still there for the next READ.
    unit->os_handle = own;
    ::close(write_only);
    ASSERT_EQ(0u, get_record(unit.get()));
    EXPECT_EQ("cd", unit.record());
}

TEST(GetFailures, UnknownRecordTypeIsAnInternalFailure) {
    TempDir dir;
    const std::string path = dir.path("t.dat");
    test::child_result r = test::run_child([&] {
        TestUnit unit(path, 9, 80);
        get_record(unit.get());
    });
    EXPECT_NE(0, r.exit_code);
    EXPECT_NE(std::string::npos, r.err.find("internal consistency check failure, file for_get"))
        << r.err;
}

}  // namespace
}  // namespace vornmd
