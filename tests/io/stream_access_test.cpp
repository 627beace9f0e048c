// Stream access: an unformatted stream file is a string of bytes that writes overwrite in
// place, a formatted one holds text records; POS= moves to a byte on READ and WRITE and
// INQUIRE tells where the program stands; the unit answers INQUIRE as a stream unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "format/fmt_support.hpp"
#include "io/connect_support.hpp"
#include "support/specifiers.hpp"
#include "support/tempdir.hpp"
#include "zizidi/diag/conditions.hpp"

namespace vornmd {
namespace {

using namespace test;

// OPEN (unit, FILE=path, ACCESS='STREAM', FORM=form, STATUS=status, IOSTAT=).
int open_stream(int32_t unit, const std::string& path, const char* form, const char* status) {
    Keys k;
    file_key(k, path);
    word_key(k, open_key::access, "STREAM");
    if (form != nullptr) word_key(k, open_key::form, form);
    word_key(k, open_key::status, status);
    k.end();
    return open_stmt(unit, k, FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES);
}

// WRITE (unit[, POS=pos]) the bytes of `text`.
int write_bytes(int32_t unit, const std::string& text, int64_t pos = 0) {
    Items it;
    it.chars(text.data(), static_cast<int32_t>(text.size())).end();
    return write_seq_unf(unit, it, Specifiers().pos(pos));
}

// READ (unit[, POS=pos]) `length` bytes; the status (IOSTAT= and END= given).
int read_bytes(int32_t unit, size_t length, std::string* out, int64_t pos = 0) {
    out->assign(length, '?');
    Items it;
    it.chars(out->data(), static_cast<int32_t>(length)).end();
    return read_seq_unf(unit, it, Specifiers().pos(pos));
}

// INQUIRE (unit, POS=p): p, or -7 when the variable was left alone.
int64_t inquire_pos(int32_t unit) {
    int64_t pos = -7;
    Keys k;
    k.key(open_key::position_in_file).i8(&pos).end();
    EXPECT_EQ(0, for_inquire(k.frame(), unit, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
    return pos;
}

// INQUIRE (unit, <code>=text) for one CHARACTER specifier, trailing blanks dropped.
std::string inquire_word(int32_t unit, int code) {
    char text[24];
    Keys k;
    k.key(static_cast<int8_t>(code)).chars(text).end();
    EXPECT_EQ(0, for_inquire(k.frame(), unit, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
    std::string t(text, sizeof text);
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(StreamAccess, UnformattedWritesOverwriteInPlaceAndPositionsAddressBytes) {
    TempDir dir;
    const std::string path = dir.path("s.bin");
    ASSERT_TRUE(write_file(path, "abcdefghij"));
    // OPEN (30, FILE='s.bin', ACCESS='STREAM', STATUS='OLD'): unformatted by default.
    ASSERT_EQ(0, open_stream(30, path, nullptr, "OLD"));
    // WRITE (30) 'XY' at the start leaves the rest of the file: no record framing, no cut.
    EXPECT_EQ(0, write_bytes(30, "XY"));
    EXPECT_EQ(3, inquire_pos(30));
    // WRITE (30, POS=6) '!'
    EXPECT_EQ(0, write_bytes(30, "!", 6));
    EXPECT_EQ(7, inquire_pos(30));
    // READ (30, POS=1) four bytes, then the next three where the first READ stopped.
    std::string got;
    EXPECT_EQ(0, read_bytes(30, 4, &got, 1));
    EXPECT_EQ("XYcd", got);
    EXPECT_EQ(0, read_bytes(30, 3, &got));
    EXPECT_EQ("e!g", got);
    EXPECT_EQ(8, inquire_pos(30));
    // READ (30, POS=9) past the end: end of file after the two bytes there.
    EXPECT_EQ(-1, read_bytes(30, 4, &got, 9));
    EXPECT_EQ(0, close_plain(30));
    EXPECT_EQ("XYcde!ghij", read_file(path));
}

TEST(StreamAccess, InquireAnswersAsAStreamUnit) {
    TempDir dir;
    ASSERT_EQ(0, open_stream(31, dir.path("u.bin"), "UNFORMATTED", "REPLACE"));
    ASSERT_EQ(0, open_stream(32, dir.path("f.txt"), "FORMATTED", "REPLACE"));
    struct answer_case {
        int32_t unit;
        int code;
        const char* word;
    } cases[] = {
        {31, open_key::access, "STREAM"},     {31, open_key::form, "UNFORMATTED"},
        {31, open_key::stream, "YES"},        {31, open_key::sequential, "NO"},
        {31, open_key::unformatted, "YES"},   {31, open_key::formatted, "NO"},
        {31, open_key::binary, "NO"},         {31, open_key::record_type, "STREAM"},
        {32, open_key::access, "STREAM"},     {32, open_key::form, "FORMATTED"},
        {32, open_key::stream, "YES"},        {32, open_key::record_type, "STREAM_LF"},
    };
    for (const answer_case& c : cases)
        EXPECT_EQ(c.word, inquire_word(c.unit, c.code)) << c.unit << " " << c.code;
    EXPECT_EQ(0, close_plain(31));
    EXPECT_EQ(0, close_plain(32));

    // A sequential unit is no stream unit, and has no stream position to tell.
    ASSERT_EQ(0, open_file(33, dir.path("q.txt"), {{open_key::status, "REPLACE"}}));
    EXPECT_EQ("NO", inquire_word(33, open_key::stream));
    EXPECT_EQ(-7, inquire_pos(33));
    EXPECT_EQ(0, close_plain(33));
    EXPECT_EQ("UNKNOWN", inquire_word(33, open_key::stream));
}

TEST(StreamAccess, FormattedRecordsAndPositionsWithinThem) {
    TempDir dir;
    const std::string path = dir.path("f.txt");
    ASSERT_EQ(0, open_stream(34, path, "FORMATTED", "REPLACE"));
    static const Format a("(A)");
    Items first;
    first.chars("hello").end();
    ASSERT_EQ(0, write_seq(34, a, first, FOR_SF_ERR_HANDLED));
    Items second;
    second.chars("world").end();
    ASSERT_EQ(0, write_seq(34, a, second, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(15, inquire_pos(34));  // two records of five characters and CR LF

    // READ (34, '(A)', POS=9) starts in the middle of the second record.
    char text[5];
    Items in;
    in.chars(text).end();
    ASSERT_EQ(0, read_seq_fmt(34, a.code(), in, Specifiers().pos(9)));
    EXPECT_EQ("orld ", std::string(text, sizeof text));

    // WRITE (34, '(A)', POS=3) 'XY': the record written there ends the file.
    Items over;
    over.chars("XY").end();
    ASSERT_EQ(0, write_seq_fmt(34, a.code(), over, Specifiers().pos(3)));
    EXPECT_EQ(0, close_plain(34));
    EXPECT_EQ("heXY\r\n", read_file(path));
}

// POS= belongs to stream units; a position below the first byte is no position.
TEST(StreamAccess, PositionErrors) {
    TempDir dir;
    ASSERT_EQ(0, open_file(35, dir.path("seq.txt"), {{open_key::status, "REPLACE"}}));
    static const Format a("(A)");
    Items it;
    it.chars("x").end();
    EXPECT_EQ(error_number::mixed_access, write_seq_fmt(35, a.code(), it, Specifiers().pos(1)));
    EXPECT_EQ(0, close_plain(35));

    ASSERT_EQ(0, open_stream(36, dir.path("s.bin"), nullptr, "REPLACE"));
    EXPECT_EQ(error_number::invalid_argument, write_bytes(36, "a", -4));
    EXPECT_EQ(0, write_bytes(36, "abc"));
    EXPECT_EQ(0, close_plain(36));
    EXPECT_EQ("abc", read_file(dir.path("s.bin")));
}

}  // namespace
}  // namespace vornmd
