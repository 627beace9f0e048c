// The record output layer: framing of every record type, carriage control and the shared
// line state, held-back output, truncation, growth and write errors, checked byte for byte.
// Files past 2 GiB need wide offsets on the 32-bit build too.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child.hpp"
#include "support/hand_unit.hpp"
#include "support/tempdir.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

using test::TempDir;

// The explicit length keeps NUL bytes inside the literal: bytes_of("\x03\0\0\0", 4) yields four
// bytes, while the constructor from a plain C string would stop after the first.
std::string bytes_of(const char* text, size_t n) { return std::string(text, n); }

// A unit set up by hand on a fresh file of the folder.
struct PutUnit : test::HandUnit {
    // Units made in one folder with the default name open the same path, so tests that need two
    // files at once pass a name of their own. With truncate set, a test can compare the whole file
    // with just what it wrote.
    PutUnit(const TempDir& dir, uint8_t type, uint8_t cc, uint32_t record_length,
            uint32_t buffer_size = 512, const char* name = "out.dat")
        : HandUnit(dir.path(name), {.type = type, .carriage = cc, .record_length = record_length,
                                    .buffer_size = buffer_size, .truncate = true}) {}
};

// ---- Record types and carriage controls without FORTRAN control ----

struct framing_case {
    const char* name;
    uint8_t type;
    uint8_t cc;
    // Assigned whole before each record, so it replaces the flags the unit had instead of adding
    // to them.
    uint32_t option_flags;
    std::vector<std::string> records;
    std::string expected;
};

TEST(PutFraming, EveryRecordTypeWithListAndNoneControl) {
    const std::string v3le = bytes_of("\x03\0\0\0", 4), v3be = bytes_of("\0\0\0\x03", 4);
    // Under LIST control the line feed is part of a VARIABLE record's data, so "abc" is framed by
    // length words of 4, not 3.
    const std::string v4le = bytes_of("\x04\0\0\0", 4);
    // Padding and line ends add up separately for sequential FIXED records. With a record length
    // of 9, "abc" gets 6 blanks and "abcdefg" gets 2; under LIST, "ab" gets 7 blanks and then a
    // line feed as a tenth byte.
    const framing_case cases[] = {
        {"stream_lf none", record_type::stream_lf, carriage::none, 0, {"abc", "de"}, "abc\r\nde\r\n"},
        {"stream_lf list", record_type::stream_lf, carriage::list, 0, {"abc", "de"}, "abc\r\nde\r\n"},
        {"stream_lf nonadvancing", record_type::stream_lf, carriage::none,
         option_flag::nonadvancing_pending, {"Name? "}, "Name? "},
        {"stream_cr none", record_type::stream_cr, carriage::none, 0, {"ab", "c"}, "ab\rc\r"},
        {"stream_cr list", record_type::stream_cr, carriage::list, 0, {"ab"}, "ab\r\n"},
        {"stream none", record_type::stream, carriage::none, 0, {"ab", "c"}, "abc"},
        {"stream list", record_type::stream, carriage::list, 0, {"ab", "c"}, "ab\nc\n"},
        {"fixed none", record_type::fixed, carriage::none, 0, {"abc", "abcdefg"}, "abc      abcdefg  "},
        {"fixed list", record_type::fixed, carriage::list, 0, {"ab"}, "ab       \n"},
        {"variable none", record_type::variable, carriage::none, 0, {"abc"}, v3le + "abc" + v3le},
        {"variable type 2", record_type::variable_old, carriage::none, 0, {"abc"}, v3le + "abc" + v3le},
        {"variable big-endian", record_type::variable, carriage::none, option_flag::big_endian,
         {"abc"}, v3be + "abc" + v3be},
        {"variable list", record_type::variable, carriage::list, 0, {"abc"}, v4le + "abc\n" + v4le},
        {"unset control", record_type::stream, carriage::unset, 0, {"xy"}, "xy"},
    };
    for (const framing_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // FIXED pads up to the record length, so 9 shows up in the expected bytes; for the other
        // types the length is merely large enough for the data.
        PutUnit unit(dir, c.type, c.cc, c.type == record_type::fixed ? 9 : 20);
        for (const std::string& record : c.records) {
            // Set inside the loop because writing a record clears the non-advancing mark, so one
            // setting ahead of the loop would reach the first record alone.
            unit->option_flags = c.option_flags;
            ASSERT_EQ(0u, unit.put(record));
        }
        EXPECT_EQ(c.expected, unit.contents());
    }
}

TEST(PutFraming, NonadvancingMarkIsConsumedByTheRecord) {
    // WRITE (10, '(A,$)') 'Name? ' then WRITE (10, '(A)') 'x' on a STREAM_LF file.
    TempDir dir;
    PutUnit unit(dir, record_type::stream_lf, carriage::list, 80);
    // The mark applies to one record. "Name? " goes out bare, put() clears the mark, and "x" then
    // gets its usual CR LF, so both end up on one line.
    unit->option_flags |= option_flag::nonadvancing_pending;
    ASSERT_EQ(0u, unit.put("Name? "));
    EXPECT_EQ(0u, unit->option_flags & option_flag::nonadvancing_pending);
    ASSERT_EQ(0u, unit.put("x"));
    EXPECT_EQ("Name? x\r\n", unit.contents());
}

// ---- FORTRAN carriage control ----

struct fortran_case {
    const char* name;
    std::vector<std::string> records;  // first character: the control character
    std::string expected;
    // They decide how the next record starts. After a carriage return or a prompt a line feed is
    // owed; it is written by the record that follows, not by the one that left the line open.
    uint8_t line_open_after_cr, line_open_after_prompt;  // marks after the last record
};

TEST(PutFortranControl, ControlCharactersOnAStreamFile) {
    // Each line ends in a bare carriage return and the next record supplies the line feed. " A"
    // writes "A\r" and " B" then writes "\nB\r". "+X" skips the owed line feed, so X lands on top
    // of A, and "0B" writes the owed one plus another. "$Q? " pays what is owed but adds no
    // carriage return, which leaves the prompt mark set instead of the other.
    const fortran_case cases[] = {
        {"two lines, the last line feed owed", {" A", " B"}, "A\r\nB\r", 1, 0},
        {"overprint pays no line feed", {" A", "+X"}, "A\rX\r", 1, 0},
        {"form feed without the owed line feed", {" A", "1P"}, "A\r\fP\r", 1, 0},
        {"double space", {" A", "0B"}, "A\r\n\nB\r", 1, 0},
        {"prompt leaves the line open", {"$Name? "}, "Name? ", 0, 1},
        {"line after a prompt", {"$Name? ", " next"}, "Name? \nnext\r", 1, 0},
        {"prompt after a line", {" A", "$Q? "}, "A\r\nQ? ", 0, 1},
        {"NUL control writes the data alone", {" A", std::string("\0abc", 4)}, "A\rabc", 0, 1},
        {"empty record is a blank line", {"", " A"}, "\r\nA\r", 1, 0},
        {"other characters act as blank", {"xA", "9B"}, "A\r\nB\r", 1, 0},
    };
    for (const fortran_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // FORTRAN control takes the place of the CR LF that STREAM_LF records get under LIST or no
        // control, which is why no row shows a CR LF closing its last record.
        PutUnit unit(dir, record_type::stream_lf, carriage::fortran, 80);
        for (const std::string& record : c.records) ASSERT_EQ(0u, unit.put(record));
        EXPECT_EQ(c.expected, unit.contents());
        EXPECT_EQ(c.line_open_after_cr, unit.node().line_open_after_cr);
        EXPECT_EQ(c.line_open_after_prompt, unit.node().line_open_after_prompt);
        // The node belongs to the file, not to the unit, so it also records which unit wrote last.
        EXPECT_EQ(unit.get(), unit.node().last_writer);
    }
}

TEST(PutFortranControl, CompatibilityRowsForDoubleSpaceAndFormFeed) {
    // With the compat flag, double space adds CR LF where the plain table adds a line feed: after
    // "A\r" the second record writes the owed "\n", then "\r\n", then "B\r". A form feed pays the
    // owed line feed first and is followed by "\r \r" before the data.
    const fortran_case cases[] = {
        {"double space", {" A", "0B"}, "A\r\n\r\nB\r", 1, 0},
        {"double space first", {"0B"}, "\r\nB\r", 1, 0},
        {"form feed with the owed line feed", {" A", "1P"}, "A\r\n\f\r \rP\r", 1, 0},
        {"form feed first", {"1P"}, "\f\r \rP\r", 1, 0},
    };
    for (const fortran_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PutUnit unit(dir, record_type::stream_lf, carriage::fortran, 80);
        // Must be set before the first put(), because two of the rows check what the very first
        // record of a file writes.
        unit->option_flags |= option_flag::compat;
        for (const std::string& record : c.records) ASSERT_EQ(0u, unit.put(record));
        EXPECT_EQ(c.expected, unit.contents());
    }
}

TEST(PutFortranControl, OtherRecordTypesFrameTheTranslatedLine) {
    TempDir dir;
    {
        // VARIABLE: the length words count the line-control bytes and the carriage return.
        PutUnit unit(dir, record_type::variable, carriage::fortran, 80, 512, "v.dat");
        ASSERT_EQ(0u, unit.put(" abc"));
        ASSERT_EQ(0u, unit.put("0d"));
        // Both records come to 4 bytes, so one word serves for all four lengths: "abc\r" is 3 + 1,
        // and "\n\nd\r" is the owed line feed, the extra one, the data and the carriage return.
        const std::string w4 = bytes_of("\x04\0\0\0", 4);
        EXPECT_EQ(w4 + "abc\r" + w4 + w4 + "\n\nd\r" + w4, unit.contents());
    }
    {
        // FIXED: the record is padded first; line-control bytes go before its data.
        PutUnit unit(dir, record_type::fixed, carriage::fortran, 6, 512, "f.dat");
        ASSERT_EQ(0u, unit.put(" abc"));
        ASSERT_EQ(0u, unit.put("0x"));
        ASSERT_EQ(0u, unit.put("+y"));
        // The record length of 6 counts the control character. " abc" is padded to 6, loses the
        // control character and gains a carriage return, so it is 6 bytes again. "0x" has two line
        // feeds in front and takes 8 bytes, so FIXED records under FORTRAN control need not be
        // equally long in the file.
        EXPECT_EQ("abc  \r\n\nx    \ry    \r", unit.contents());
    }
    {
        // STREAM_CR gets no carriage return of its own under FORTRAN control.
        PutUnit unit(dir, record_type::stream_cr, carriage::fortran, 80, 512, "c.dat");
        ASSERT_EQ(0u, unit.put(" a"));
        EXPECT_EQ("a\r", unit.contents());
    }
}

// ---- The line state shared by the units on one file ----

TEST(PutLineState, ListUnitPaysTheLineFeedOwedByAFortranUnit) {
    // Unit 10 (FORTRAN control) and unit 11 (LIST) write to the same file.
    TempDir dir;
    PutUnit fortran_unit(dir, record_type::stream, carriage::fortran, 80);
    PutUnit list_unit(dir, record_type::stream, carriage::list, 80, 512, "other.dat");
    // Both steps are needed to act as two units on one file: the shared node carries the line
    // marks, and the shared descriptor sends the bytes to the same place at one common position.
    // The second unit's own file, other.dat, plays no part in the result.
    list_unit->node = fortran_unit->node;
    list_unit.share_descriptor_of(fortran_unit);
    // The five records write "A\r", "\nB\n", "P", "\nC\n" and "D\n". The line feed in front of B
    // pays for the carriage return and the one in front of C pays for the prompt. "$P" and D find
    // nothing owed, because a LIST record closes its own line.
    ASSERT_EQ(0u, fortran_unit.put(" A"));
    ASSERT_EQ(0u, list_unit.put("B"));
    ASSERT_EQ(0u, fortran_unit.put("$P"));
    ASSERT_EQ(0u, list_unit.put("C"));
    ASSERT_EQ(0u, list_unit.put("D"));
    // A line feed is paid once for the carriage return and once for the prompt, no more.
    EXPECT_EQ("A\r\nB\nP\nC\nD\n", fortran_unit.contents());
    EXPECT_EQ(0, fortran_unit.node().line_open_after_cr);
    EXPECT_EQ(0, fortran_unit.node().line_open_after_prompt);
    EXPECT_EQ(list_unit.get(), fortran_unit.node().last_writer);
}

TEST(PutLineState, ConsoleRulesFollowTheInputState) {
    TempDir dir;
    const uint32_t rules[] = {0, option_flag::newer_rules};
    for (uint32_t rule : rules) {
        SCOPED_TRACE(rule != 0 ? "newer console rules" : "plain table");
        // Both passes open the same out.dat, so the exact comparison below depends on the file
        // being truncated when the unit is set up.
        PutUnit unit(dir, record_type::stream, carriage::fortran, 80);
        unit->device_class = device_class::fmt_seq_device;
        unit->option_flags |= rule;
        ASSERT_EQ(0u, unit.put(" Q"));
        // The first record left "Q\r" with a line feed owed. The newer rules drop that line feed,
        // since the typed input has already moved the console to a new line; the plain table pays
        // it regardless. The mark is used up by the next record in either case.
        unit.node().line_ended_by_input = 1;  // the user's typed input ended the line
        ASSERT_EQ(0u, unit.put(" next"));
        EXPECT_EQ(rule != 0 ? "Q\rnext\r" : "Q\r\nnext\r", unit.contents());
        EXPECT_EQ(0, unit.node().line_ended_by_input);
    }
    {
        // Input was asked for after a pending prompt: no carriage return, the owed line
        // feed only, and the console line counts as ended by the input.
        PutUnit unit(dir, record_type::stream, carriage::fortran, 80);
        unit->device_class = device_class::fmt_seq_device;
        unit->option_flags |= option_flag::newer_rules;
        ASSERT_EQ(0u, unit.put(" Q"));
        // A pending record is treated as a prompt: " Answer: " pays the line feed owed after "Q\r"
        // but gets no carriage return of its own. Neither open-line mark stays set, so the next
        // record will owe nothing.
        unit.node().record_pending = 1;
        ASSERT_EQ(0u, unit.put(" Answer: "));
        EXPECT_EQ("Q\r\nAnswer: ", unit.contents());
        EXPECT_EQ(0, unit.node().line_open_after_cr);
        EXPECT_EQ(0, unit.node().line_open_after_prompt);
        EXPECT_EQ(1, unit.node().line_ended_by_input);
    }
}

TEST(PutLineState, PendingConsoleRecordHasNoLineEndUnderListControl) {
    TempDir dir;
    PutUnit unit(dir, record_type::stream_lf, carriage::list, 80);
    unit->device_class = device_class::fmt_seq_device;
    // The pending mark suppresses the CR LF that STREAM_LF would otherwise add under LIST, and the
    // line is noted as ended by input. Once the mark is cleared below, "x" gets its CR LF and that
    // note is taken back.
    unit.node().record_pending = 1;
    ASSERT_EQ(0u, unit.put("Name? "));
    EXPECT_EQ(1, unit.node().line_ended_by_input);
    unit.node().record_pending = 0;
    ASSERT_EQ(0u, unit.put("x"));
    EXPECT_EQ(0, unit.node().line_ended_by_input);
    EXPECT_EQ("Name? x\r\n", unit.contents());
}

TEST(PutLineState, UnitWithoutFileNodeWritesTheTable) {
    TempDir dir;
    PutUnit unit(dir, record_type::stream, carriage::fortran, 80);
    // Output has to work with a null node. The open-line marks live in the node, so " B" writes
    // "B\r" as if it were the first record, where a unit with a node would write "\nB\r".
    unit->node = nullptr;
    ASSERT_EQ(0u, unit.put(" A"));
    ASSERT_EQ(0u, unit.put(" B"));
    EXPECT_EQ("A\rB\r", unit.contents());  // no state to remember the owed line feed in
}

// ---- Unformatted and direct records ----

TEST(PutUnformatted, FramingOfEveryRecordType) {
    struct unformatted_case {
        const char* name;
        uint8_t type;
        uint32_t option_flags;
        // Room left ahead of the data for the leading length: 2 bytes for SEGMENTED, 4 for
        // VARIABLE, 0 for types without one. It has to agree with the record type, since the
        // writer fills the length in there.
        uint32_t lead;
        std::string data;
        std::string expected;
    };
    // The lengths count the data alone. "xyz" is stored with length 3 even where SEGMENTED adds a
    // zero byte to make the record even, and VARIABLE repeats the same 3 after the data. FIXED
    // fills up to the record length of 6 with zero bytes, not with blanks as formatted records do.
    const unformatted_case cases[] = {
        {"fixed pads with zero bytes", record_type::fixed, 0, 0, "ab", bytes_of("ab\0\0\0\0", 6)},
        {"segmented even", record_type::segmented, 0, 2, "wxyz", bytes_of("\x04\0wxyz", 6)},
        {"segmented odd gets a pad byte", record_type::segmented, 0, 2, "xyz",
         bytes_of("\x03\0xyz\0", 6)},
        {"variable little-endian", record_type::variable, 0, 4, "xyz",
         bytes_of("\x03\0\0\0xyz\x03\0\0\0", 11)},
        {"variable big-endian", record_type::variable, option_flag::big_endian, 4, "xyz",
         bytes_of("\0\0\0\x03xyz\0\0\0\x03", 11)},
        {"stream", record_type::stream, 0, 0, "xyz", "xyz"},
        {"stream_lf", record_type::stream_lf, 0, 0, "xyz", "xyz\r\n"},
        {"stream_cr", record_type::stream_cr, 0, 0, "xyz", "xyz\r"},
    };
    for (const unformatted_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PutUnit unit(dir, c.type, carriage::none, 6);
        // Swaps formatted for unformatted and keeps the other open flags, so that the unit does
        // not carry both.
        unit->open_flags = (unit->open_flags & ~open_flag::formatted) | open_flag::unformatted;
        unit->option_flags = c.option_flags;
        ASSERT_EQ(0u, unit.put_unformatted(c.data, c.lead));
        EXPECT_EQ(c.expected, unit.contents());
    }
}

TEST(PutUnformatted, SubrecordLengthWordsCarryTheirSigns) {
    TempDir dir;
    PutUnit unit(dir, record_type::variable, carriage::none, 64);
    unit->open_flags = (unit->open_flags & ~open_flag::formatted) | open_flag::unformatted;
    // The data starts at offset 4 to leave room for the leading length word, and the cursor stands
    // one past the last data byte. The length follows from the two: 6 - 4 = 2.
    std::memcpy(unit->buffer_base + 4, "ab", 2);
    unit->record_cursor = unit->buffer_base + 6;
    // The second argument makes the leading word negative and the third the trailing word. This
    // piece is therefore framed by -2 and +2, and the next one, with the arguments reversed, by +1
    // and -1.
    ASSERT_EQ(0u, write_unformatted_subrecord(unit.get(), true, false));
    std::memcpy(unit->buffer_base + 4, "c", 1);
    unit->record_cursor = unit->buffer_base + 5;
    ASSERT_EQ(0u, write_unformatted_subrecord(unit.get(), false, true));
    // The literal is split because a hex escape takes in every hex digit that follows: "\xffab"
    // would be read as a single escape. The 19 bytes are 4 + 2 + 4 for the first piece and 4 + 1 +
    // 4 for the second.
    EXPECT_EQ(bytes_of("\xfe\xff\xff\xff" "ab" "\x02\0\0\0" "\x01\0\0\0" "c" "\xff\xff\xff\xff", 19),
              unit.contents());
}

TEST(PutDirect, RecordsArePaddedAndPlacedByNumber) {
    TempDir dir;
    {
        // WRITE (10, '(A)', REC=3) 'ab' on RECL=5, then record 1.
        PutUnit unit(dir, record_type::fixed, carriage::none, 5, 512, "fmt.dat");
        // Replaces the flags altogether, so the unit is no longer a sequential one and the record
        // number decides where the data goes.
        unit->open_flags = open_flag::connected | open_flag::formatted | open_flag::direct;
        // Record 3 starts at (3 - 1) * 5 = 10. Record 1 is written afterwards at offset 0, and
        // record 2, which is not written at all, reads back as five zero bytes from the gap.
        unit->record_number = 3;
        std::memcpy(unit->buffer_base, "ab", 2);
        unit->record_cursor = unit->buffer_base + 2;
        ASSERT_EQ(0u, write_direct_record(unit.get()));
        unit->record_number = 1;
        std::memcpy(unit->buffer_base, "12345", 5);
        unit->record_cursor = unit->buffer_base + 5;
        ASSERT_EQ(0u, write_direct_record(unit.get()));
        EXPECT_EQ(bytes_of("12345\0\0\0\0\0ab   ", 15), unit.contents());
    }
    {
        PutUnit unit(dir, record_type::fixed, carriage::none, 4, 512, "unf.dat");
        unit->open_flags = open_flag::connected | open_flag::unformatted | open_flag::direct;
        // The record starts at (2 - 1) * 4 = 4, and its padding is zero bytes because the unit is
        // unformatted; the formatted record above was padded with blanks.
        unit->record_number = 2;
        std::memcpy(unit->buffer_base, "z", 1);
        unit->record_cursor = unit->buffer_base + 1;
        ASSERT_EQ(0u, write_direct_record(unit.get()));
        EXPECT_EQ(bytes_of("\0\0\0\0z\0\0\0", 8), unit.contents());
    }
    {
        // LIST control ends a padded record with a line feed; compatibility with CR LF.
        PutUnit unit(dir, record_type::fixed, carriage::list, 5, 512, "list.dat");
        // Direct records must keep their exact length, or the positions of later records would no
        // longer match. The line end therefore replaces padding instead of following it: "ab"
        // becomes "ab", two blanks and a line feed, and with compat "xy" becomes "xy", one blank
        // and CR LF. A full record has no padding to give up and gets no line end.
        unit->open_flags = open_flag::connected | open_flag::formatted | open_flag::direct;
        std::memcpy(unit->buffer_base, "ab", 2);
        unit->record_cursor = unit->buffer_base + 2;
        ASSERT_EQ(0u, write_direct_record(unit.get()));
        unit->record_number = 2;
        std::memcpy(unit->buffer_base, "12345", 5);
        unit->record_cursor = unit->buffer_base + 5;
        ASSERT_EQ(0u, write_direct_record(unit.get()));  // full: nothing replaced
        unit->record_number = 3;
        unit->option_flags |= option_flag::compat;
        std::memcpy(unit->buffer_base, "xy", 2);
        unit->record_cursor = unit->buffer_base + 2;
        ASSERT_EQ(0u, write_direct_record(unit.get()));
        EXPECT_EQ("ab  \n12345xy \r\n", unit.contents());
    }
}

TEST(PutDirect, PositionBeyondFourGigabytesUsesWideArithmetic) {
    // Record 4194305 of RECL=1024 starts at byte 4 GiB; a 32-bit product would wrap to 0.
    TempDir dir;
    PutUnit unit(dir, record_type::fixed, carriage::none, 1024, 1024);
    unit->open_flags = open_flag::connected | open_flag::unformatted | open_flag::direct;
    unit->record_number = 4194305;
    // A record without data is still written at its full length of 1024 bytes, which is why the
    // file ends 1024 bytes past the 4 GiB mark. Checking the end position avoids reading a file of
    // that size.
    unit->record_cursor = unit->buffer_base;
    ASSERT_EQ(0u, write_direct_record(unit.get()));
    EXPECT_EQ(4294967296LL + 1024, static_cast<long long>(::lseek(unit.fd(), 0, SEEK_END)));
}

// ---- Truncation, held-back output, growth, errors ----

TEST(PutTruncation, RecordAfterRewindBecomesTheWholeFile) {
    TempDir dir;
    PutUnit unit(dir, record_type::stream_lf, carriage::list, 80);
    ASSERT_EQ(0u, unit.put("first record"));
    ASSERT_EQ(0u, unit.put("second record"));
    ASSERT_EQ(0, ::lseek(unit.fd(), 0, SEEK_SET));  // REWIND
    // The old contents are 14 + 15 = 29 bytes. The new record overwrites the first 5, and the cut
    // after it removes the other 24. Both flags are cleared by that write; if the truncation flag
    // stayed set, each later record would cut the file again.
    unit->open_flags |= open_flag::truncate_after_write | open_flag::end_seen;
    ASSERT_EQ(0u, unit.put("new"));
    EXPECT_EQ("new\r\n", unit.contents());
    EXPECT_EQ(0u, unit->open_flags & (open_flag::truncate_after_write | open_flag::end_seen));
    ASSERT_EQ(0u, unit.put("more"));  // the cut happens once
    EXPECT_EQ("new\r\nmore\r\n", unit.contents());
}

TEST(PutHeldBack, ShortRecordsReachAPipeInOneWrite) {
    // On a buffered unit each record is held back while the next still fits; the flush
    // writes them together. Each write into a pipe is one packet-mode read at the far end.
    int pipe_fds[2];
    // O_DIRECT keeps each write a separate packet. On an ordinary pipe one read may return several
    // writes joined together, and the count of reads would prove nothing.
    ASSERT_EQ(0, ::pipe2(pipe_fds, O_DIRECT));
    TempDir dir;
    // The three records take 5 + 5 + 7 = 17 of the 100 bytes, which leaves ample room for another
    // of up to 20, so none of them is written before the explicit flush.
    PutUnit unit(dir, record_type::stream_lf, carriage::list, 20, 100);
    // The handle field holds the descriptor plus one.
    unit->os_handle = pipe_fds[1] + 1;
    unit->device_flags |= device_flag::buffered;
    unit->open_flags &= ~open_flag::disk_file;
    ASSERT_EQ(0u, unit.put("one"));
    ASSERT_EQ(0u, unit.put("two"));
    ASSERT_EQ(0u, unit.put("three"));
    EXPECT_NE(0u, unit->open_flags & open_flag::held_back);
    // A call with no data just writes what is held back. Success is 1 here, unlike the record
    // functions, which return 0.
    ASSERT_EQ(1, low_level_write(unit.get(), nullptr, 0));
    EXPECT_EQ(0u, unit->open_flags & open_flag::held_back);
    EXPECT_EQ(nullptr, unit->record_base);
    ::close(pipe_fds[1]);
    // The write end has to be closed before the loop below: read() returns 0 at the end of a pipe
    // when no writer is left, and would otherwise wait for more.
    std::vector<std::string> reads;
    // In packet mode the part of a packet that does not fit the read buffer is lost, so this must
    // be larger than the 17 bytes expected.
    char chunk[256];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0) reads.emplace_back(chunk, n);
    ::close(pipe_fds[0]);
    ASSERT_EQ(1u, reads.size());
    EXPECT_EQ("one\r\ntwo\r\nthree\r\n", reads[0]);
    unit->os_handle = 0;
}

TEST(PutHeldBack, FullBufferWritesHeldRecordsWithTheNewOne) {
    TempDir dir;
    // The sizes are chosen to meet the boundary. After "two" 38 of the 48 bytes are free and the
    // records stay held; after "three" 31 are free, which is too few although the record length is
    // 20. The room asked for is thus larger than the record length alone, and changing either
    // number can move the point of the flush.
    PutUnit unit(dir, record_type::stream_lf, carriage::list, 20, 48);
    unit->device_flags |= device_flag::buffered;
    ASSERT_EQ(0u, unit.put("one"));
    ASSERT_EQ(0u, unit.put("two"));
    EXPECT_EQ("", unit.contents());  // both held back
    ASSERT_EQ(0u, unit.put("three"));  // no room for a further record after it
    EXPECT_EQ("one\r\ntwo\r\nthree\r\n", unit.contents());
    EXPECT_EQ(0u, unit->open_flags & open_flag::held_back);
    // Output that does not come from the record buffer first writes what is held back.
    ASSERT_EQ(0u, unit.put("four"));
    // The "!" comes from outside the record buffer. Writing it ahead of the held "four\r\n" would
    // put the file out of order, so the held bytes go first.
    ASSERT_EQ(1, low_level_write(unit.get(), "!", 1));
    EXPECT_EQ("one\r\ntwo\r\nthree\r\nfour\r\n!", unit.contents());
}

TEST(PutGrowth, RecordsGrowOnlyWhereAllowed) {
    TempDir dir;
    struct growth_case {
        const char* name;
        uint8_t type;
        bool may_grow;
        for_status expected;
    };
    const growth_case cases[] = {
        {"stream_lf may grow", record_type::stream_lf, true, 0},
        {"variable may grow", record_type::variable, true, 0},
        {"fixed refuses", record_type::fixed, true, cond::no_memory},
        {"segmented refuses", record_type::segmented, true, cond::no_memory},
        {"RECL given refuses", record_type::stream_lf, false, cond::no_memory},
    };
    for (const growth_case& c : cases) {
        SCOPED_TRACE(c.name);
        PutUnit unit(dir, c.type, carriage::list, 16, 16);
        if (c.may_grow) unit->open_flags |= open_flag::record_may_grow;
        begin_formatted_record(unit.get());
        // Kept as an offset because growing may move the buffer, which would leave a saved pointer
        // dangling.
        const ptrdiff_t limit = unit->record_limit - unit->buffer_base;
        // A refusal comes back as no_memory even though no allocation has failed: the type or the
        // missing record_may_grow flag rules growth out. In that case the sizes must stay at 16;
        // otherwise all three sizes and the limit rise by the full 100.
        EXPECT_EQ(c.expected, grow_record(unit.get(), 100));
        if (c.expected == 0) {
            EXPECT_EQ(116u, unit->buffer_size);
            EXPECT_EQ(116u, unit->record_length);
            EXPECT_EQ(116u, unit->recl);
            EXPECT_EQ(limit + 100, unit->record_limit - unit->buffer_base);
        } else {
            EXPECT_EQ(16u, unit->buffer_size);
            EXPECT_EQ(16u, unit->record_length);
        }
    }
}

TEST(PutGrowth, GrowthKeepsTheRecordAndItsPointers) {
    TempDir dir;
    PutUnit unit(dir, record_type::variable, carriage::none, 12, 12);
    unit->open_flags |= open_flag::record_may_grow;
    begin_formatted_record(unit.get());
    std::memcpy(unit->record_start, "abcdefgh", 8);
    // The data begins at offset 4, after the leading length word, and so ends at 12, the very end
    // of the buffer. The trailing word has nowhere to go until write_formatted_record() grows the
    // buffer, and the growth must carry the data and the cursor over.
    unit->record_cursor = unit->record_start + 8;  // the 4 spare bytes are missing
    ASSERT_EQ(0u, write_formatted_record(unit.get()));
    EXPECT_GE(unit->buffer_size, 12u + 512u);
    const std::string w8 = bytes_of("\x08\0\0\0", 4);
    EXPECT_EQ(w8 + "abcdefgh" + w8, unit.contents());

    // Room after the limit is used without moving the buffer; RECL in 4-byte units.
    PutUnit words(dir, record_type::variable, carriage::none, 40, 200, "w.dat");
    words->open_flags = (words->open_flags & ~open_flag::formatted) | open_flag::unformatted |
                        open_flag::record_may_grow;
    words->recl = 8;
    words->record_limit = words->buffer_base + 40;
    const uint8_t* before = words->buffer_base;
    // The 5 bytes asked for are rounded up to two 4-byte units: RECL goes from 8 to 10 and the
    // record length from 40 to 48. That still fits in the 200-byte buffer, so pointers into it
    // stay valid.
    ASSERT_EQ(0u, grow_record(words.get(), 5));
    EXPECT_EQ(before, words->buffer_base);
    EXPECT_EQ(48u, words->record_length);
    EXPECT_EQ(10u, words->recl);
    EXPECT_EQ(48, words->record_limit - words->buffer_base);
}

TEST(PutGrowth, OverflowingRecordThatCannotGrowIsError66) {
    TempDir dir;
    {
        PutUnit unit(dir, record_type::stream_lf, carriage::none, 12, 12);
        begin_formatted_record(unit.get());
        std::memcpy(unit->record_start, "abcdefghijk", 11);
        // 11 data bytes and CR LF need 13 bytes in a buffer of 12. The unit lacks record_may_grow,
        // so the record is refused before any of it reaches the file.
        unit->record_cursor = unit->record_start + 11;
        EXPECT_EQ(cond::record_overflow, write_formatted_record(unit.get()));
        EXPECT_EQ("", unit.contents());
    }
    {
        // Unformatted VARIABLE: the trailing length word has no room.
        PutUnit unit(dir, record_type::variable, carriage::none, 12, 12);
        unit->open_flags = (unit->open_flags & ~open_flag::formatted) | open_flag::unformatted;
        // The leading word and the data take 4 + 6 = 10 of the 12 bytes, which leaves 2 for a
        // trailing word of 4.
        EXPECT_EQ(cond::record_overflow, unit.put_unformatted("abcdef", 4));
        EXPECT_EQ("", unit.contents());
    }
    {
        // Unformatted FIXED filling the whole buffer lacks only the spare bytes: written.
        PutUnit unit(dir, record_type::fixed, carriage::none, 8, 8);
        unit->open_flags = (unit->open_flags & ~open_flag::formatted) | open_flag::unformatted;
        EXPECT_EQ(0u, unit.put_unformatted("abcdefgh", 0));
        EXPECT_EQ("abcdefgh", unit.contents());
    }
}

TEST(PutBegin, RecordStartsAfterItsRoomsAndBeyondHeldBackOutput) {
    struct begin_case {
        const char* name;
        uint8_t type;
        uint8_t cc;
        ptrdiff_t start, limit;  // offsets from the record base, record_length 40
    };
    // The limit keeps back what follows the data: 2 bytes for CR LF, 4 for a trailing length word,
    // and 4 + 1 for that word plus a carriage return, hence 35. FORTRAN control adds 4 bytes in
    // front, after any leading length word (4 + 4 = 8). With the control character's own byte that
    // makes 5, the size of "\n\f\r \r", the longest line control in the tables above. FIXED
    // reserves nothing on either side.
    const begin_case cases[] = {
        {"stream_lf list", record_type::stream_lf, carriage::list, 0, 38},
        {"stream none", record_type::stream, carriage::none, 0, 40},
        {"variable none", record_type::variable, carriage::none, 4, 36},
        {"stream_lf fortran", record_type::stream_lf, carriage::fortran, 4, 38},
        {"variable fortran", record_type::variable, carriage::fortran, 8, 35},
        {"fixed fortran", record_type::fixed, carriage::fortran, 0, 40},
    };
    for (const begin_case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PutUnit unit(dir, c.type, c.cc, 40, 200);
        // Starting 50 bytes in shows that the rooms are measured from the record base. Measured
        // from the buffer base, the new record would overwrite the held ones.
        unit->record_base = unit->buffer_base + 50;  // after held-back records
        // A leftover value that begin_formatted_record() has to reset to null, so that the extent
        // of an earlier record does not carry over to this one.
        unit->record_high = unit->buffer_base + 7;
        begin_formatted_record(unit.get());
        EXPECT_EQ(c.start, unit->record_start - unit->record_base);
        EXPECT_EQ(unit->record_start, unit->record_cursor);
        EXPECT_EQ(c.limit, unit->record_limit - unit->record_base);
        EXPECT_EQ(nullptr, unit->record_high);
        // The area is blank from start to limit, so positions that a format skips come out as
        // blanks and not as bytes of an earlier record.
        EXPECT_EQ(std::string(static_cast<size_t>(c.limit - c.start), ' '),
                  std::string(reinterpret_cast<char*>(unit->record_start),
                              static_cast<size_t>(c.limit - c.start)));
        if (c.cc == carriage::fortran) {
            EXPECT_EQ(unit->record_start, fortran_control_byte(unit.get()));
        }
    }
}

TEST(PutErrors, RefusedWriteIsError38WithTheSystemCode) {
    TempDir dir;
    {
        PutUnit unit(dir, record_type::stream_lf, carriage::list, 80);
        // Opened without O_CREAT, so the unit above must have created the file first. Writing
        // through a read-only descriptor fails whatever the file's permissions are.
        const int read_only = ::open(dir.path("out.dat").c_str(), O_RDONLY);
        unit->os_handle = read_only + 1;
        EXPECT_EQ(cond::write_error, unit.put("x"));
        EXPECT_NE(0u, unit->system_error);
        ::close(read_only);
    }
    {
        // A pipe whose reader is gone (the signal would end the test, so it is ignored).
        void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);
        int pipe_fds[2];
        ASSERT_EQ(0, ::pipe(pipe_fds));
        ::close(pipe_fds[0]);
        PutUnit unit(dir, record_type::stream_lf, carriage::list, 80);
        unit->os_handle = pipe_fds[1] + 1;
        unit->open_flags &= ~open_flag::disk_file;
        EXPECT_EQ(cond::write_error, unit.put("x"));
        // The system's broken-pipe error is stored under its Windows code, the numbering that
        // system_error uses here.
        EXPECT_EQ(plat::win_error::broken_pipe, unit->system_error);
        ::close(pipe_fds[1]);
        ::signal(SIGPIPE, previous);
    }
    {
        // The direct write reports a refused seek the same way.
        PutUnit unit(dir, record_type::fixed, carriage::none, 4);
        unit->open_flags = open_flag::connected | open_flag::unformatted | open_flag::direct;
        unit->record_number = 0;  // position -4
        unit->record_cursor = unit->buffer_base;
        EXPECT_EQ(cond::write_error, write_direct_record(unit.get()));
        EXPECT_EQ(plat::win_error::negative_seek, unit->system_error);
    }
}

TEST(PutErrors, FormattedSegmentedRecordIsAnInternalError) {
    // The internal error ends the process, so it is raised in a child whose exit code and error
    // output can be checked.
    test::child_result r = test::run_child([] {
        TempDir dir;
        PutUnit unit(dir, record_type::segmented, carriage::list, 80);
        unit.put("x");
    });
    EXPECT_NE(0, r.exit_code);
    // The expected text stops before the line number, so edits to the writer's source do not break
    // the test.
    EXPECT_NE(std::string::npos,
              r.err.find("(8): internal consistency check failure, file for_put, line "))
        << r.err;
}

// ---- Read-ahead given back before output ----

TEST(PutPrepare, ReadAheadIsGivenBackOnADiskFile) {
    TempDir dir;
    PutUnit unit(dir, record_type::stream_lf, carriage::list, 80);
    ASSERT_EQ(10, ::write(unit.fd(), "line1\nrest", 10));
    // A READ consumed "line1\n"; the other 4 bytes were read ahead.
    unit->open_flags |= open_flag::readahead_pending;
    // The three read-ahead fields must agree: 4 bytes remain between next at 6 and end at 10. The
    // descriptor stands at 10 after the write, so giving them back moves it to 6.
    unit->readahead_next = unit->buffer_base + 6;
    unit->readahead_count = 4;
    unit->readahead_end = unit->buffer_base + 10;
    ASSERT_EQ(0u, prepare_for_output(unit.get(), 0));
    EXPECT_EQ(6, ::lseek(unit.fd(), 0, SEEK_CUR));
    EXPECT_EQ(0u, unit->open_flags & open_flag::readahead_pending);
    EXPECT_EQ(0u, unit->readahead_count);
    // Cursor and limit both return to the buffer base, so no input is left that output could
    // mistake for its own data.
    EXPECT_EQ(unit->buffer_base, unit->record_cursor);
    EXPECT_EQ(unit->buffer_base, unit->record_limit);

    // Nothing read ahead and no back-off: the position stays.
    ASSERT_EQ(0u, prepare_for_output(unit.get(), 0));
    EXPECT_EQ(6, ::lseek(unit.fd(), 0, SEEK_CUR));

    // STREAM: the unconsumed part of the current record, less the back-off count.
    unit->record_type = record_type::stream;
    unit->open_flags |= open_flag::readahead_pending;
    unit->record_cursor = unit->buffer_base + 1;
    unit->record_limit = unit->buffer_base + 4;
    ASSERT_EQ(10, ::lseek(unit.fd(), 10, SEEK_SET));
    // The record has 4 - 1 = 3 bytes left; less the back-off of 1, the descriptor moves back 2,
    // from 10 to 8.
    ASSERT_EQ(0u, prepare_for_output(unit.get(), 1));
    EXPECT_EQ(8, ::lseek(unit.fd(), 0, SEEK_CUR));
}

}  // namespace
}  // namespace vornmd
