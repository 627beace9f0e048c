// Character access to units between statements: bytes read and written one at a time, the
// position, positioning, the handle and name, committing; each keeping the statements that
// come before and after it right.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "format/fmt_support.hpp"
#include "portlib/port_support.hpp"
#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/diag/last_error.hpp"

namespace vornmd::test {
namespace {

constexpr int32_t unit = 21;

// Every result of __msportlib_d_readchar up to and with the end of the file (-2).
std::vector<int32_t> read_to_end(int32_t u) {
    std::vector<int32_t> got;
    for (int guard = 0; guard < 100; ++guard) {
        got.push_back(__msportlib_d_readchar(u));
        if (got.back() < 0) break;
    }
    return got;
}

// WRITE (u, '(A)') text
int write_line(int32_t u, const char* text) {
    Format f("(A)");
    Items it;
    it.chars(text, static_cast<int32_t>(std::strlen(text))).end();
    return write_seq(u, f, it);
}

// READ (u, '(A)') line
std::string read_line(int32_t u) {
    Format f("(A)");
    char line[12];
    Items it;
    it.chars(line).end();
    if (read_seq(u, f, it) != 0) return "<failed>";
    std::string text(line, sizeof line);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ReadChar, CarriageReturnsOfTextLines) {
    // OPEN (21, FILE=f, FORM=form);  c = __msportlib_d_readchar(21) to the end
    TempDir dir;
    const std::string path = dir.path("chars.dat");
    struct read_case {
        const char* form;
        std::string bytes;
        std::vector<int32_t> got;
    } cases[] = {
        {"FORMATTED", "A\r\nB", {'A', '\n', 'B', -2}},
        {"FORMATTED", "A\rB\r", {'A', '\r', 'B', '\r', -2}},
        {"FORMATTED", "\r\r\n", {'\r', '\n', -2}},
        {"BINARY", "A\r\nB", {'A', '\r', '\n', 'B', -2}},
        {"UNFORMATTED", std::string("\0\xff", 2), {0, 255, -2}},
    };
    for (const read_case& c : cases) {
        ASSERT_TRUE(write_file(path, c.bytes));
        ASSERT_EQ(0, open_file(unit, path, {{open_key::form, c.form}, {open_key::status, "OLD"}}));
        EXPECT_EQ(c.got, read_to_end(unit)) << c.form << " " << c.bytes;
        EXPECT_EQ(0, close_unit(unit));
    }
}

TEST(ReadChar, PositionCountsOnlyTheBytesTaken) {
    TempDir dir;
    const std::string path = dir.path("long.dat");
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(write_file(path, bytes));
    ASSERT_EQ(0, open_file(unit, path, {{open_key::form, "BINARY"}, {open_key::status, "OLD"}}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ('a' + i, __msportlib_d_readchar(unit));
    // A whole buffer was read; the position is still 3.
    EXPECT_EQ(3, __msportlib_d_curpos(unit));
    EXPECT_EQ(3, __msportlib_d_curpos_i8(unit));

    // i = __msportlib_d_fseek(21, offset, origin)
    struct seek_case {
        int32_t offset, origin;
        int32_t position;  // afterwards; -1: the call fails and nothing moves
        int32_t next;      // the byte read there
    } cases[] = {
        {10, 0, 10, 'k'}, {0, 1, 11, 'l'}, {-2, 1, 10, 'k'}, {-1, 2, 999, bytes[999]},
        {5, 3, -1, 0},    {2, -1, -1, 0},
    };
    for (const seek_case& c : cases) {
        const int32_t before = __msportlib_d_curpos(unit);
        if (c.position < 0) {
            EXPECT_EQ(-1, __msportlib_d_fseek(unit, c.offset, c.origin)) << c.origin;
            EXPECT_EQ(before, __msportlib_d_curpos(unit));
            continue;
        }
        EXPECT_EQ(0, __msportlib_d_fseek(unit, c.offset, c.origin)) << c.offset << " " << c.origin;
        EXPECT_EQ(c.position, __msportlib_d_curpos(unit));
        EXPECT_EQ(c.next, __msportlib_d_readchar(unit));
    }
    EXPECT_EQ(-2, __msportlib_d_readchar(unit));
    // The 64-bit entry takes its offset in two halves.
    EXPECT_EQ(0, __msportlib_d_fseek_i8(unit, 500, 0, 0));
    EXPECT_EQ(500, __msportlib_d_curpos_i8(unit));
    EXPECT_EQ(0, close_unit(unit));
}

TEST(ReadChar, StatementsGoOnWhereTheCharactersStop) {
    TempDir dir;
    const std::string path = dir.path("lines.txt");
    ASSERT_TRUE(write_file(path, "line1\nline2\nline3\nline4\n"));
    ASSERT_EQ(0, open_file(unit, path, {{open_key::status, "OLD"}}));
    EXPECT_EQ("line1", read_line(unit));
    std::string taken;
    for (int i = 0; i < 6; ++i) taken.push_back(static_cast<char>(__msportlib_d_readchar(unit)));
    EXPECT_EQ("line2\n", taken);
    EXPECT_EQ("line3", read_line(unit));
    // Back to the start of the second line: the next READ reads it again.
    EXPECT_EQ(0, __msportlib_d_fseek(unit, 6, 0));
    EXPECT_EQ("line2", read_line(unit));
    EXPECT_EQ(0, close_unit(unit));
}

TEST(WriteChar, CharactersBetweenWritesJoinTheRecords) {
    // WRITE 'one'; chars x y; WRITE 'two'; chars z LF; WRITE 'three'; chars e n d; CLOSE
    TempDir dir;
    const std::string path = dir.path("out.txt");
    ASSERT_EQ(0, open_file(unit, path, {{open_key::status, "REPLACE"}}));
    auto put = [](const std::string& chars) {
        for (char c : chars) EXPECT_EQ(0, __msportlib_d_writechar(unit, static_cast<unsigned char>(c)));
    };
    ASSERT_EQ(0, write_line(unit, "one"));
    put("xy");
    ASSERT_EQ(0, write_line(unit, "two"));
    put("z\n");
    ASSERT_EQ(0, write_line(unit, "three"));
    put("end");
    EXPECT_EQ(0, close_unit(unit));
    EXPECT_EQ("one\r\nxytwo\r\nz\r\nthree\r\nend", read_file(path));
}

TEST(WriteChar, SeekThenWriteCutsTheFileAfterTheRecord) {
    TempDir dir;
    const std::string path = dir.path("cut.txt");
    ASSERT_TRUE(write_file(path, "line1\r\nline2\r\nline3\r\n"));
    ASSERT_EQ(0, open_file(unit, path, {{open_key::status, "OLD"}}));
    EXPECT_EQ(0, __msportlib_d_fseek(unit, 7, 0));
    ASSERT_EQ(0, write_line(unit, "XY"));
    EXPECT_EQ(0, close_unit(unit));
    EXPECT_EQ("line1\r\nXY\r\n", read_file(path));
}

TEST(WriteChar, BytesGoStraightToOtherUnits) {
    TempDir dir;
    const std::string path = dir.path("raw.bin");
    ASSERT_EQ(0, open_file(unit, path, {{open_key::form, "BINARY"}, {open_key::status, "REPLACE"}}));
    for (int b : {int{'a'}, int{'\n'}, 0, 255, int{'\r'}}) EXPECT_EQ(0, __msportlib_d_writechar(unit, b));
    EXPECT_EQ(5, __msportlib_d_curpos(unit));
    EXPECT_EQ(0, close_unit(unit));
    EXPECT_EQ(std::string("a\n\0\xff\r", 5), read_file(path));
}

TEST(UnitAccess, HandleNameAndCommit) {
    TempDir dir;
    const std::string path = dir.path("h.txt");
    ASSERT_EQ(0, open_file(unit, path, {{open_key::status, "REPLACE"}}));
    // h = __msportlib_d_gethandle(21, name, length)
    char name[300];
    int32_t length = sizeof name;
    const intptr_t handle = __msportlib_d_gethandle(unit, name, &length);
    EXPECT_NE(-1, handle);
    EXPECT_EQ(static_cast<int32_t>(std::strlen(name)), length);
    EXPECT_NE(std::string::npos, std::string(name).find("h.txt")) << name;
    char small[4] = {'#', '#', '#', '#'};
    int32_t small_length = sizeof small;
    EXPECT_EQ(handle, __msportlib_d_gethandle(unit, small, &small_length));
    EXPECT_EQ(0, small_length);
    EXPECT_EQ('#', small[0]);
    // COMMITQQ(21): the records written are in the file before it is closed.
    ASSERT_EQ(0, write_line(unit, "kept"));
    const int32_t u = unit;
    EXPECT_EQ(1, COMMITQQ(&u));
    EXPECT_EQ("kept\r\n", read_file(path));
    EXPECT_EQ(0, close_unit(unit));
    // A unit never opened.
    const int32_t never = 71;
    EXPECT_EQ(0, COMMITQQ(&never));
    EXPECT_EQ(-1, __msportlib_d_gethandle(never, nullptr, nullptr));
    EXPECT_EQ(-1, __msportlib_d_curpos(never));
    EXPECT_EQ(-1, __msportlib_d_fseek(never, 0, 0));
}

TEST(UnitAccess, UnconnectedUnitFailsQuietly) {
    // c = __msportlib_d_readchar(77): no diagnostic; the error is the thread's last I/O error
    child_result r = run_child([] {
        EXPECT_EQ(-1, __msportlib_d_readchar(77));
        last_error_record record{};
        ASSERT_EQ(0u, read_last_error(&record));
        EXPECT_EQ(77, record.unit);
        EXPECT_EQ(vornmd::error_number::unit_not_connected, static_cast<int>(record.condition & 0xFFFF));
        EXPECT_EQ(-1, __msportlib_d_writechar(78, 'x'));
        EXPECT_FALSE(file_exists("fort.78"));
    });
    EXPECT_EQ(0, r.exit_code) << r.out;
    EXPECT_EQ("", r.err);
}

TEST(UnitAccess, StandardUnitsConnectThemselves) {
    // Units 5 and 6 without OPEN: characters from the input, to the output.
    child_options opts = with_env({{"FORT5", unset_env}, {"FORT6", unset_env}});
    opts.stdin_data = "hi\r\n";
    child_result r = run_child(
        [] {
            const std::vector<int32_t> got = read_to_end(5);
            for (int b : {'a', 'b'}) __msportlib_d_writechar(6, b);
            write_line(6, "cd");
            __msportlib_d_writechar(6, '\n');
            // WRITE (6,'(A)',ADVANCE='NO') 'p: ', then a character: the prompt goes with it
            Format f("(A)");
            Items it;
            it.chars("NO").chars("p: ").end();
            write_seq(6, f, it, advance_flags);
            __msportlib_d_writechar(6, 'x');
            write_line(6, "y");
            std::fflush(stdout);
            EXPECT_EQ((std::vector<int32_t>{'h', 'i', '\n', -2}), got);
        },
        opts);
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("abcd\r\n\r\np: xy\r\n", r.out);
}

TEST(WriteChar, ConsoleLinesUnderFortranCarriageControl) {
    // OPEN (40, FILE='CON', CARRIAGECONTROL='FORTRAN'); WRITE ' one'; chars x y LF;
    // WRITE ' two'; CLOSE: each line as the console shows it, with no line lost or doubled
    child_result r = run_child([] {
        ASSERT_EQ(0, open_file(40, "CON", {{open_key::carriage_control, "FORTRAN"}}));
        ASSERT_EQ(0, write_line(40, " one"));
        for (int b : {int{'x'}, int{'y'}, int{'\n'}}) EXPECT_EQ(0, __msportlib_d_writechar(40, b));
        ASSERT_EQ(0, write_line(40, " two"));
        EXPECT_EQ(0, close_unit(40));
    });
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("one\r\nxy\r\ntwo\r\n", r.out);
}

TEST(UnitAccess, ConsoleByNameReadsTheInput) {
    // OPEN (30, FILE='CON');  c = __msportlib_d_readchar(30)
    child_options opts;
    opts.stdin_data = "q";
    child_result r = run_child(
        [] {
            ASSERT_EQ(0, open_file(30, "CON"));
            const int32_t first = __msportlib_d_readchar(30);
            const int32_t second = __msportlib_d_readchar(30);
            // The handle and position queries and a seek keep the direction chosen last.
            const bool has_handle = __msportlib_d_gethandle(30, nullptr, nullptr) != -1;
            const int32_t seek = __msportlib_d_fseek(30, 0, 0);
            const int32_t position = __msportlib_d_curpos(30);
            std::printf("%d %d %d %d %d", first, second, has_handle, seek, position);
        },
        opts);
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("", r.err);
    // The input is a pipe: it cannot be positioned.
    EXPECT_EQ("113 -2 1 -1 -1", r.out);
}

}  // namespace
}  // namespace vornmd::test
