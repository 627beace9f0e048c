// The OPEN statement: status and creation, keyword words and codes, read-only retry,
// record defaults, APPEND over an end-file record, re-OPEN and numeric conversion.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/env.hpp"
#include "support/tempdir.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::clean_child;
using test::Keys;
using test::run_child;
using test::TempDir;

// A seek of 0 bytes from the current place moves nothing and hands back where the operating
// system's handle stands. The result starts at -1, so a seek that stores nothing cannot pass for
// offset 0.
int64_t position_of(const lub* u) {
    int64_t at = -1;
    plat::seek(u->os_handle, 0, plat::seek_from::current, &at);
    return at;
}

// STATUS='NEW' on an existing file (10), 'OLD' on a missing one (29): returned with
// IOSTAT=, reported with the unit and the full name otherwise.
TEST(OpenStatement, StatusNewAndOldErrors) {
    TempDir dir;
    // The report names the file in full, so the expected text is built from the resolved directory
    // name and not from the path the directory was created under.
    const std::string where = dir.real_path();
    test::write_file(dir.path("there.dat"), "x\n");
    struct status_case {
        const char* file;
        const char* status;
        int error;
        const char* text;
    } cases[] = {
        {"there.dat", "NEW", 10, "cannot overwrite existing file"},
        {"absent.dat", "OLD", 29, "file not found"},
    };
    // Both rows run twice, in separate children: once with the error returned to the caller, once
    // with the error ending the program. The second kind cannot run in the test process itself,
    // since it would end the whole run.
    for (const status_case& c : cases) {
        child_result handled = run_child([&] {
            Keys k;
            test::file_key(k, c.file);
            test::word_key(k, open_key::status, c.status).end();
            EXPECT_EQ(c.error, test::open_stmt(10, k));
            EXPECT_FALSE(test::block_of(10)->open_flags & open_flag::connected);
        }, clean_child(dir.path()));
        EXPECT_EQ(0, handled.exit_code) << handled.out << handled.err;

        child_result reported = run_child([&] {
            Keys k;
            test::file_key(k, c.file);
            test::word_key(k, open_key::status, c.status).end();
            // The flags are 0, so FOR_SF_ERR_HANDLED is absent and the OPEN must not come back.
            // That is why the printf below may leave no output, and why the exit code is the error
            // number, 10 or 29.
            test::open_stmt(10, k, 0);
            std::printf("returned\n");
        }, clean_child(dir.path()));
        // For the second row this gives "zizidi: severe (29): file not found, unit 10, file
        // <where>/absent.dat" and a CR LF. Both the unit and the first row's error are 10; the
        // second row tells the two numbers apart.
        std::string message = "zizidi: severe (" + std::to_string(c.error) + "): " + c.text +
                              ", unit 10, file " + where + "/" + c.file + "\r\n";
        EXPECT_NE(std::string::npos, reported.err.find(message)) << reported.err;
        EXPECT_EQ(c.error, reported.exit_code);
        EXPECT_EQ("", reported.out);
    }
    // A refused OPEN has no side effect in either direction: OLD must not create the missing file,
    // and NEW must not empty the one that is there.
    EXPECT_FALSE(test::file_exists(dir.path("absent.dat")));
    EXPECT_EQ("x\n", test::read_file(dir.path("there.dat")));
}

// OPEN (-5, FILE='x.dat', IOSTAT=ios): unit -5 is the internal file of a statement, never a
// unit a file can be connected to (the connection could be neither used nor closed).
TEST(OpenStatement, InternalFileUnitIsInvalid) {
    TempDir dir;
    const std::string path = dir.path("x.dat");
    Keys k;
    test::file_key(k, path).end();
    // The key list is otherwise valid, so the unit number alone causes the error. The path does
    // not exist beforehand, which lets the next check show that the refusal leaves no new file.
    EXPECT_EQ(error_number::invalid_unit, test::open_stmt(FOR_UNIT_INTERNAL, k));
    EXPECT_FALSE(test::file_exists(path));
}

// OPEN (10, FILE='kept.dat', STATUS='REPLACE', ...) that fails: the file is emptied only
// once nothing else can fail, so a refused OPEN leaves the data where it was.
TEST(OpenStatement, FailedReplaceKeepsTheFile) {
    TempDir dir;
    const std::string path = dir.path("kept.dat");
    // A row fails through one cause: a numeric keyword (code not 0) or the environment variable.
    // In the third row code and value are 0, which means that no numeric keyword is added to the
    // list.
    struct failing_case {
        const char* what;
        int code;           // a keyword given as a number
        int32_t value;
        const char* form;
        const char* convert_variable;  // FORT_CONVERT10's value, or null
        int error;
    } cases[] = {
        {"POSITION=7", open_key::position, 7, "FORMATTED", nullptr, error_number::invalid_argument},
        {"BUFFERCOUNT beyond any buffer", open_key::buffer_count, -1, "FORMATTED", nullptr,
         error_number::no_memory},
        {"FORT_CONVERT10 naming no conversion", 0, 0, "UNFORMATTED", "SIDEWAYS",
         error_number::inconsistent_open_close},
    };
    for (const failing_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for every row, so that a row which did empty the file cannot spoil the
        // start of the next one.
        ASSERT_TRUE(test::write_file(path, "precious\n"));
        // The 10 at the end of the variable's name is the unit opened below; a change of unit here
        // needs the same change in the name. The object lives for one pass of the loop, so the
        // setting does not outlast its row.
        test::ScopedEnv convert("FORT_CONVERT10", c.convert_variable);
        Keys k;
        test::file_key(k, path);
        test::word_key(k, open_key::status, "REPLACE");
        test::word_key(k, open_key::form, c.form);
        if (c.code != 0) k.key(static_cast<int8_t>(c.code)).value_i4(c.value);
        k.end();
        EXPECT_EQ(c.error, test::open_stmt(10, k));
        // The unit's block can still be looked up after the failure but must not be marked
        // connected. The next row depends on this: it opens unit 10 again with no CLOSE between,
        // and a connected unit would make that a re-OPEN.
        EXPECT_FALSE(test::block_of(10)->open_flags & open_flag::connected);
        EXPECT_EQ("precious\n", test::read_file(path));
    }
}

// OPEN (10, FILE=device, STATUS='REPLACE'): a device is not emptied, the OPEN succeeds and
// the unit writes to it.
TEST(OpenStatement, ReplaceOnADeviceSucceeds) {
    // NUL and CON are tried on every platform, by these names; the /dev names are added where they
    // exist as device files.
    std::vector<const char*> devices = {"NUL", "CON"};
#ifndef _WIN32
    devices.push_back("/dev/null");
    // On Linux a write to /dev/full fails for lack of space. Nothing is written to the unit here,
    // so both the OPEN and the CLOSE are expected to return 0 for it as well.
    devices.push_back("/dev/full");
#endif
    for (const char* device : devices) {
        child_result r = run_child([&] {
            Keys k;
            test::file_key(k, device);
            test::word_key(k, open_key::status, "REPLACE").end();
            EXPECT_EQ(0, test::open_stmt(10, k));
            EXPECT_TRUE(test::block_of(10)->open_flags & open_flag::connected);
            EXPECT_EQ(0, test::close_plain(10));
        }, clean_child());
        EXPECT_EQ(0, r.exit_code) << device << "\n" << r.out << r.err;
    }
}

// Keyword words are matched in upper case without trailing blanks; unknown words give 45,
// unknown codes and numeric values out of range 48.
TEST(OpenStatement, KeywordWordsAndCodes) {
    TempDir dir;
    child_result r = run_child([&] {
        struct word_case {
            int code;
            const char* word;
            int expected;
        } words[] = {
            {open_key::status, "old  ", 0},      {open_key::status, "OLDX", 45},
            {open_key::access, "sequential", 0}, {open_key::form, "Formatted ", 0},
            {open_key::form, "FORM", 45},        {open_key::disposition, "keep", 0},
            {open_key::recl, "80", 45},          {open_key::share, "denywr", 0},
            {open_key::position, "append", 0},   {open_key::blank, "", 45},
        };
        // The file must exist before the table runs, because STATUS='old' is expected to succeed.
        // It is empty, so POSITION='append' has no record to step over.
        test::write_file("w.dat", "");
        // "old  " passes in lower case and with trailing blanks, while "OLDX" and "FORM" fail:
        // neither a longer word nor the beginning of a listed one is accepted. RECL takes a
        // number, so the word "80" gives 45 too.
        for (const word_case& c : words) {
            Keys k;
            test::file_key(k, "w.dat");
            test::word_key(k, c.code, c.word).end();
            EXPECT_EQ(c.expected, test::open_stmt(21, k)) << c.code << " " << c.word;
            // A successful row is closed so that the next one meets an unconnected unit 21 and is
            // a first OPEN, not a re-OPEN. A failed row has connected nothing.
            if (c.expected == 0) {
                EXPECT_EQ(0, test::close_plain(21));
            }
        }
        // The first four rows use keyword codes that OPEN does not know, with a harmless value of
        // 1. The others use known codes: a value beyond the keyword's range gives 48, except for
        // ignored_54, whose 77 is accepted unchecked. STATUS with the value 1 is the valid
        // counterpart to the refused 9.
        struct code_case {
            int code;
            int32_t value;
            int expected;
        } codes[] = {
            {3, 1, 48},   {1, 1, 48},   {77, 1, 48},  {-5, 1, 48},
            {open_key::status, 9, 48},  {open_key::access, 7, 48},
            {open_key::form, 5, 48},    {open_key::record_type, 8, 48},
            {open_key::carriage_control, 4, 48},  {open_key::share, 6, 48},
            {open_key::ignored_54, 77, 0},        {open_key::status, 1, 0},
        };
        for (const code_case& c : codes) {
            Keys k;
            // The key list is given the address of the number, so the variable has to stay alive
            // until open_stmt has run; it is declared in the loop body for that reason.
            int32_t value = c.value;
            test::file_key(k, "w.dat");
            k.key(static_cast<int8_t>(c.code)).i4(&value).end();
            EXPECT_EQ(c.expected, test::open_stmt(22, k)) << c.code << " = " << c.value;
            if (c.expected == 0) {
                EXPECT_EQ(0, test::close_plain(22));
            }
        }
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// A file without write permission opened with no ACTION is connected read-only and a WRITE
// gives 47; with ACTION='WRITE' the OPEN itself fails with 9.
TEST(OpenStatement, ReadOnlyRetryThenWriteFails) {
    TempDir dir;
    test::write_file(dir.path("ro.dat"), "line\n");
    // Mode 0444 refuses writing to an ordinary user. On POSIX systems root may write regardless,
    // so the results below depend on a run without such rights.
    chmod(dir.path("ro.dat").c_str(), 0444);
    child_result r = run_child([&] {
        Keys k;
        test::file_key(k, "ro.dat").end();
        ASSERT_EQ(0, test::open_stmt(23, k));
        lub* u = test::block_of(23);
        // The fallback marks the unit in two places: read_only among the open flags and
        // readonly_given among the options, although the key list holds no READONLY. Code that
        // tests either flag sees the same kind of unit.
        EXPECT_TRUE(u->open_flags & open_flag::read_only);
        EXPECT_TRUE(u->option_flags & option_flag::readonly_given);
        for_word frame[FOR_FRAME_WORDS] = {};
        // The statement is started directly, without any item. The 47 therefore comes from the
        // start of the WRITE, before data could reach the buffer or the file.
        start_result s = start_statement<family::write_seq_formatted>(frame, 23, FOR_SF_ERR_HANDLED, 0);
        EXPECT_EQ(47, s.status);
        EXPECT_EQ(0, test::close_plain(23));

        // An explicit WRITE intent is never retried; READWRITE only in compatibility mode,
        // which reports the alternative number.
        Keys wo;
        test::file_key(wo, "ro.dat");
        test::word_key(wo, open_key::action, "WRITE").end();
        EXPECT_EQ(9, test::open_stmt(24, wo));
        Keys rw;
        test::file_key(rw, "ro.dat");
        test::word_key(rw, open_key::action, "READWRITE").end();
        // The 600 goes with FOR_SF_COMPAT in the flags; the WRITE case above runs without it and
        // gets 9. Unit 24 can serve both cases because neither OPEN connects it.
        EXPECT_EQ(600, test::open_stmt(24, rw, FOR_SF_ERR_HANDLED | FOR_SF_COMPAT));
        // READONLY with a write intent is contradictory.
        Keys both;
        int32_t yes = 1;
        test::file_key(both, "ro.dat");
        both.key(open_key::readonly).i4(&yes);
        test::word_key(both, open_key::action, "WRITE").end();
        // The file itself would refuse writing with 9, as for unit 24. Getting 46 shows that the
        // contradiction between the two specifiers takes precedence over the file's permissions.
        EXPECT_EQ(46, test::open_stmt(25, both));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    // The five statements above, four OPENs and one WRITE, must leave the content as it was.
    EXPECT_EQ("line\n", test::read_file(dir.path("ro.dat")));
}

// Record layout defaults: formatted 133 bytes (RECL 132) plus the line end, list lines of
// 80; unformatted 2048 (RECL 510 words); direct access without RECL is 37; a RECL of a
// formatted direct unit is its record length.
TEST(OpenStatement, RecordLengthDefaults) {
    TempDir dir;
    child_result r = run_child([&] {
        Keys f;
        test::file_key(f, "f.dat").end();
        ASSERT_EQ(0, test::open_stmt(26, f));
        lub* u = test::block_of(26);
        EXPECT_EQ(132u, u->recl);
        // recl keeps the length as a program would state it, while record_length is the size used
        // inside: 132 against 134 here. line_length is a third, separate value, the 80 at which
        // list-directed lines break.
        EXPECT_EQ(134u, u->record_length);
        EXPECT_EQ(80, u->line_length);
        EXPECT_EQ(record_type::stream_lf, u->record_type);
        EXPECT_EQ(carriage::list, u->carriage_control);
        EXPECT_TRUE(u->open_flags & open_flag::record_may_grow);
        EXPECT_GE(u->buffer_size, 8192u);
        EXPECT_EQ(0, test::close_plain(26));

        Keys uf;
        test::file_key(uf, "u.dat");
        test::word_key(uf, open_key::form, "UNFORMATTED").end();
        ASSERT_EQ(0, test::open_stmt(27, uf));
        // The pointer has to be fetched again for unit 27; the old value belongs to unit 26, which
        // has just been closed.
        u = test::block_of(27);
        EXPECT_EQ(510u, u->recl);
        // RECL counts words of 4 bytes for an unformatted file: 510 * 4 = 2040. A variable record
        // also carries a 4-byte length word before and after its data, which makes 2048.
        EXPECT_EQ(2048u, u->record_length);
        EXPECT_EQ(record_type::variable, u->record_type);
        EXPECT_EQ(device_class::unfmt_seq, u->device_class);
        EXPECT_EQ(0, test::close_plain(27));

        Keys d;
        test::file_key(d, "d.dat");
        test::word_key(d, open_key::access, "DIRECT").end();
        // Direct access finds a record by its number times a fixed length, so there is no default
        // to fall back on. The failure leaves unit 28 free for the valid OPEN that follows.
        EXPECT_EQ(37, test::open_stmt(28, d));

        Keys dr;
        int32_t recl = 40;
        test::file_key(dr, "d.dat");
        test::word_key(dr, open_key::access, "DIRECT");
        test::word_key(dr, open_key::form, "FORMATTED");
        dr.key(open_key::recl).i4(&recl).end();
        ASSERT_EQ(0, test::open_stmt(28, dr));
        u = test::block_of(28);
        // A fixed record has no line end to make room for: 40 stays 40, unlike the sequential 132
        // that became 134. The unit is formatted, so the number counts bytes and is not multiplied
        // by 4.
        EXPECT_EQ(40u, u->record_length);
        EXPECT_EQ(record_type::fixed, u->record_type);
        EXPECT_EQ(device_class::fmt_direct, u->device_class);
        EXPECT_EQ(0, test::close_plain(28));

        int32_t negative = -3;
        Keys bad;
        test::file_key(bad, "f.dat");
        bad.key(open_key::recl).i4(&negative).end();
        // A negative length is treated like a missing one and gives the same 37.
        EXPECT_EQ(37, test::open_stmt(29, bad));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// POSITION='APPEND' on a file whose last record is an end-file record: the next record
// overwrites it. Without one, the next record follows the last.
TEST(OpenStatement, AppendOverAnEndFileRecord) {
    TempDir dir;
    struct append_case {
        const char* before;
        const char* after;
    } cases[] = {
        {"abc\r\n\x1a\r\n", "abc\r\nxyz\r\n"},
        {"abc\n\x1a\n", "abc\nxyz\r\n"},
        {"\x1a\r\n", "xyz\r\n"},
        {"abc\r\n", "abc\r\nxyz\r\n"},
        {"a\x1a\r\n", "a\x1a\r\nxyz\r\n"},  // byte 26 inside a line is data
    };
    // In the first row the end-file record starts at offset 5, right after "abc" and its CR LF,
    // and "xyz" begins there. The second row shows that old line ends are kept: "abc" still ends
    // in LF, while the new record gets CR LF. In the third row the end-file record is the whole
    // file, so writing starts at offset 0.
    for (const append_case& c : cases) {
        test::write_file(dir.path("app.dat"), c.before);
        child_result r = run_child([&] {
            Keys k;
            test::file_key(k, "app.dat");
            test::word_key(k, open_key::position, "APPEND").end();
            ASSERT_EQ(0, test::open_stmt(31, k));
            lub* u = test::block_of(31);
            // After APPEND the record number is the lowest 32-bit value in every row, whether a
            // data line comes before the position or none does. It must not be read as a count of
            // records.
            EXPECT_EQ(-2147483648LL, u->record_number);
            EXPECT_FALSE(u->option_flags & option_flag::position_asis);
            ASSERT_EQ(0u, test::put_record(u, "xyz"));
            EXPECT_EQ(0, test::close_plain(31));
        }, clean_child(dir.path()));
        EXPECT_EQ(0, r.exit_code) << r.out << r.err;
        EXPECT_EQ(std::string(c.after), test::read_file(dir.path("app.dat"))) << c.before;
    }
    // An unformatted VARIABLE end-file record: the length word 1, byte 26, the length word 1.
    test::write_file(dir.path("var.dat"), std::string("\2\0\0\0ab\2\0\0\0\1\0\0\0\x1a\1\0\0\0", 19));
    // The data record takes 4 + 2 + 4 = 10 bytes and the end-file record 4 + 1 + 4 = 9, hence the
    // explicit length 19; the string holds zero bytes and could not be measured by its terminator.
    // The unit must stand at 10, where the end-file record begins. ACCESS='APPEND' is used here in
    // place of POSITION=, so both spellings are covered.
    child_result r = run_child([&] {
        Keys k;
        test::file_key(k, "var.dat");
        test::word_key(k, open_key::form, "UNFORMATTED");
        test::word_key(k, open_key::access, "APPEND").end();
        ASSERT_EQ(0, test::open_stmt(32, k));
        EXPECT_EQ(10, position_of(test::block_of(32)));
        EXPECT_EQ(0, test::close_plain(32));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// Re-OPEN of the same file with only BLANK= changed keeps the connection and position;
// re-OPEN with another file closes the first with its disposition and connects the second.
TEST(OpenStatement, ReopenSameAndDifferentFile) {
    TempDir dir;
    test::write_file(dir.path("one.dat"), "0123456789\n");
    child_result r = run_child([&] {
        Keys k;
        test::file_key(k, "one.dat");
        // DELETE is given on the first OPEN alone. The flag has to survive the re-OPEN that does
        // not mention it, and it takes effect when the third OPEN closes this file.
        test::word_key(k, open_key::disposition, "DELETE").end();
        ASSERT_EQ(0, test::open_stmt(33, k));
        lub* u = test::block_of(33);
        EXPECT_TRUE(u->open_flags & open_flag::blank_null);
        int64_t at = 0;
        // The handle is moved behind the unit's back to an offset that no OPEN would choose. If
        // the re-OPEN closed and opened the file, the offset would be lost even where the system
        // hands out the same handle value again.
        ASSERT_TRUE(plat::seek(u->os_handle, 4, plat::seek_from::begin, &at));
        const plat::handle before = u->os_handle;

        Keys again;
        // The other spelling of the path checks that the two names are compared as files and not
        // as text.
        test::file_key(again, "./one.dat");
        test::word_key(again, open_key::blank, "ZERO").end();
        ASSERT_EQ(0, test::open_stmt(33, again));
        EXPECT_EQ(u, test::block_of(33));
        EXPECT_EQ(before, u->os_handle);
        EXPECT_EQ(4, position_of(u));
        EXPECT_FALSE(u->open_flags & open_flag::blank_null);
        EXPECT_TRUE(u->open_flags & open_flag::delete_at_close);

        // A changeable specifier out of range, and KEEP is still allowed for a plain file.
        Keys bad;
        int32_t blank = 3;
        test::file_key(bad, "one.dat");
        bad.key(open_key::blank).i4(&blank).end();
        // The bad value is refused without harm to the unit: it stays connected to one.dat, which
        // the next OPEN needs in order to have a file to close and delete.
        EXPECT_EQ(48, test::open_stmt(33, bad));
        EXPECT_TRUE(u->open_flags & open_flag::connected);

        Keys other;
        test::file_key(other, "two.dat").end();
        ASSERT_EQ(0, test::open_stmt(33, other));
        // The deletion of one.dat happens inside the OPEN of two.dat, with no CLOSE in between.
        // The new connection must not inherit that disposition, or the plain close below would
        // remove two.dat as well.
        EXPECT_FALSE(test::file_exists("one.dat"));
        EXPECT_NE(nullptr, std::strstr(test::block_of(33)->file_name, "/two.dat"));
        EXPECT_FALSE(test::block_of(33)->open_flags & open_flag::delete_at_close);
        EXPECT_EQ(0, test::close_plain(33));
        EXPECT_TRUE(test::file_exists("two.dat"));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// FORT_CONVERT.ext, then FORT_CONVERT_ext, then FORT_CONVERTn; the later source wins.
TEST(OpenStatement, ConversionFromSpecifierAndEnvironment) {
    TempDir dir;
    // active tells whether data is converted at all. The code alone cannot tell, since BIG_ENDIAN
    // has code 0 just like no conversion, so it is compared for active rows only. In the fourth
    // row the specifier would give big-endian with code 0; the expected little-endian with code 1
    // proves that the variable has won.
    struct convert_case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
        int32_t unit;
        const char* file;
        const char* convert;  // CONVERT= word, or null
        int expected;
        bool active;
        bool big;
        int code;
    } cases[] = {
        {"unit variable NATIVE overrides the extension",
         {{"FORT_CONVERT.DAT", "BIG_ENDIAN"}, {"FORT_CONVERT12", "NATIVE"}}, 12, "x.DAT", nullptr,
         0, false, false, 0},
        {"extension alone", {{"FORT_CONVERT.DAT", "big_endian"}}, 13, "x.DAT", nullptr, 0, true,
         true, 0},
        {"underscore form of the extension", {{"FORT_CONVERT_DAT", "IBM"}}, 13, "y.DAT", nullptr,
         0, true, true, 3},
        {"environment over the specifier", {{"FORT_CONVERT13", "ZOLG"}}, 13, "z.bin", "BIG_ENDIAN",
         0, true, false, 1},
        {"specifier alone", {}, 13, "z.bin", "CRAY", 0, true, true, 4},
        {"a word that is not listed", {{"FORT_CONVERT12", "MIDDLE_ENDIAN"}}, 12, "z.bin", nullptr,
         46, false, false, 0},
    };
    for (const convert_case& c : cases) {
        test::child_options opts = clean_child(dir.path());
        // The variables go into the options of one child, so the settings of a row reach neither
        // the test process nor the other rows.
        for (const auto& e : c.env) opts.env.push_back(e);
        child_result r = run_child([&] {
            Keys k;
            test::file_key(k, c.file);
            test::word_key(k, open_key::form, "UNFORMATTED");
            if (c.convert) test::word_key(k, open_key::convert, c.convert);
            k.end();
            ASSERT_EQ(c.expected, test::open_stmt(c.unit, k));
            // A refused OPEN leaves no connection whose flags could be compared or which could be
            // closed.
            if (c.expected != 0) return;
            lub* u = test::block_of(c.unit);
            EXPECT_EQ(c.active, (u->option_flags & option_flag::conversion_active) != 0);
            EXPECT_EQ(c.big, (u->option_flags & option_flag::big_endian) != 0);
            if (c.active) {
                EXPECT_EQ(c.code, u->convert_code);
            }
            EXPECT_EQ(0, test::close_plain(c.unit));
        }, opts);
        EXPECT_EQ(0, r.exit_code) << c.what << "\n" << r.out << r.err;
    }
    // A numeric CONVERT of 0 is NATIVE, overriding the compile-time big-endian choice.
    child_result r = run_child([&] {
        Keys k;
        int32_t zero = 0;
        test::file_key(k, "n.bin");
        test::word_key(k, open_key::form, "UNFORMATTED");
        k.key(open_key::convert).i4(&zero).end();
        ASSERT_EQ(0, test::open_stmt(14, k, FOR_SF_ERR_HANDLED | (1u << 16)));
        EXPECT_FALSE(test::block_of(14)->option_flags & option_flag::conversion_active);
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// The close-time marks of each DISPOSITION value on a plain, a scratch and a read-only
// unit: the one decision that OPEN, re-OPEN and CLOSE apply.
TEST(Disposition, MarksOfEachValueOnPlainScratchAndReadOnlyUnits) {
    namespace d = open_value::disposition;
    // The three kinds of unit share the connected flag and differ in one more bit at most, so a
    // difference between rows comes from scratch or read_only.
    constexpr uint32_t plain = open_flag::connected, scratch = plain | open_flag::scratch,
                       read_only = plain | open_flag::read_only;
    constexpr uint32_t del = open_flag::delete_at_close, print = open_flag::print_at_close,
                       submit = open_flag::submit_at_close;
    constexpr for_status contradicts = cond::inconsistent_open_close;
    // A scratch unit accepts DELETE, or the value 0 for no disposition, and contradicts the rest.
    // A read-only unit may be printed but refuses the values that delete. The combined values set
    // two marks: print_delete gives del | print. A value that is not listed, 7, is an invalid
    // argument and not a contradiction.
    struct disposition_case {
        uint32_t value;
        uint32_t unit_flags;
        for_status status;
        uint32_t marks;
    } cases[] = {
        {0, scratch, 0, 0},
        {d::keep, plain, 0, 0},              {d::keep, scratch, contradicts, 0},
        {d::del, plain, 0, del},             {d::del, scratch, 0, del},
        {d::del, read_only, contradicts, 0}, {d::print, read_only, 0, print},
        {d::print, scratch, contradicts, 0}, {d::submit, plain, 0, submit},
        {d::submit, scratch, contradicts, 0},
        {d::print_delete, plain, 0, del | print},
        {d::print_delete, scratch, contradicts, 0},
        {d::print_delete, read_only, contradicts, 0},
        {d::submit_delete, plain, 0, del | submit},
        {d::submit_delete, read_only, contradicts, 0},
        {7, plain, cond::invalid_argument, 0},
    };
    for (const disposition_case& c : cases) {
        // Every bit is set beforehand, so the rows that expect 0 also prove that the function
        // stores its result, even when it returns an error.
        uint32_t marks = 0xFFFFFFFFu;
        EXPECT_EQ(c.status, disposition_marks(c.value, c.unit_flags, &marks))
            << c.value << " on " << c.unit_flags;
        EXPECT_EQ(c.marks, marks) << c.value << " on " << c.unit_flags;
    }
}

// Contradictory specifiers give 46; window specifiers 562 and 564.
TEST(OpenStatement, InconsistentSpecifiers) {
    TempDir dir;
    child_result r = run_child([&] {
        struct pair_case {
            int code1;
            const char* word1;
            int code2;
            const char* word2;
            int expected;
        } cases[] = {
            {open_key::status, "SCRATCH", open_key::disposition, "KEEP", 46},
            {open_key::status, "SCRATCH", open_key::disposition, "PRINT", 46},
            {open_key::action, "READ", open_key::disposition, "DELETE", 46},
            {open_key::action, "READ", open_key::access, "APPEND", 46},
            {open_key::access, "APPEND", open_key::status, "NEW", 46},
            {open_key::form, "UNFORMATTED", open_key::delim, "QUOTE", 46},
            {open_key::form, "FORMATTED", open_key::record_type, "SEGMENTED", 46},
            {open_key::access, "SEQUENTIAL", open_key::organization, "INDEXED", 46},
        };
        // All rows use unit 34 with no CLOSE between them, which works because none of them may
        // connect it. The file p.dat never exists, and the check after the child requires that no
        // refused OPEN has created it.
        for (const pair_case& c : cases) {
            Keys k;
            test::file_key(k, "p.dat");
            test::word_key(k, c.code1, c.word1);
            test::word_key(k, c.code2, c.word2).end();
            EXPECT_EQ(c.expected, test::open_stmt(34, k)) << c.word1 << " " << c.word2;
        }
        Keys title;
        // TITLE and IOFOCUS belong to windows, and p.dat is a plain file name. Each is tried with
        // nothing but the file name beside it, so the error can be traced to that one specifier.
        test::file_key(title, "p.dat");
        title.key(open_key::title).chars("window").end();
        EXPECT_EQ(564, test::open_stmt(34, title));
        Keys focus;
        int32_t yes = 1;
        test::file_key(focus, "p.dat");
        focus.key(open_key::iofocus).i4(&yes).end();
        EXPECT_EQ(562, test::open_stmt(34, focus));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    // None of the failed OPENs left a file behind except the ones that opened nothing.
    EXPECT_FALSE(test::file_exists(dir.path("p.dat")));
}

}  // namespace
}  // namespace vornmd
