// Unformatted READ and WRITE failures: too much data, damaged files of every layout, direct
// records out of range or missing, mismatched connections; and direct-access records.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

constexpr uint32_t blocked_flags = FOR_SF_ERR_HANDLED | FOR_SF_COMPAT_WIDTHS;

// The IOSTAT= value of READ (10) n, m (two INTEGER(4)) from a file holding `file`.
int read_two_from(const std::string& file, const OpenKeys& keys, uint32_t flags = FOR_SF_ERR_HANDLED) {
    TempDir dir;
    const std::string path = dir.path("bad.dat");
    if (!write_file(path, file)) return -1000;
    if (open_unit(10, path, keys) != 0) return -1001;
    int32_t n = 0, m = 0;
    Items it;
    it.i4(&n).i4(&m).end();
    const int status = read_seq(10, it, flags);
    close_plain(10);
    return status;
}

TEST(UnformattedErrors, DamagedAndShortFiles) {
    struct row {
        const char* what;
        OpenKeys keys;
        std::string file;
        int iostat;
    };
    const std::string le4 = bytes({4, 0, 0, 0}), le8 = bytes({8, 0, 0, 0});
    const std::string eight = "ABCDEFGH";
    const std::vector<row> rows = {
        {"VARIABLE: 4-byte record, 8 bytes wanted", {}, le4 + "ABCD" + le4, 67},
        {"VARIABLE: the file ends inside the data", {}, le8 + "ABC", 39},
        {"VARIABLE: the leading word points far past the end",
         {}, bytes({0xF0, 0xFF, 0xFF, 0x7F}) + eight, 39},
        {"VARIABLE: the file ends inside the leading word", {}, bytes({8, 0}), 39},
        {"VARIABLE: a continued subrecord with nothing after it",
         {}, bytes({0xFC, 0xFF, 0xFF, 0xFF}) + "ABCD" + le4, 39},
        {"SEGMENTED: first control word 0", {{{open_key::record_type, "SEGMENTED"}}},
         bytes({10, 0, 0, 0}) + eight, 35},
        {"SEGMENTED: last segment too short", {{{open_key::record_type, "SEGMENTED"}}},
         bytes({6, 0, 3, 0}) + "ABCD", 67},
        {"SEGMENTED: the count word points past the end", {{{open_key::record_type, "SEGMENTED"}}},
         bytes({100, 0, 3, 0}) + "ABCD", 39},
        {"blocked: a 4-byte record, 8 bytes wanted", {{}, 0, 0, blocked_flags},
         bytes({0x4B, 4}) + "ABCD" + bytes({4, 0x82}), 620},
        {"blocked: the file does not start with 0x4B", {{}, 0, 0, blocked_flags},
         bytes({0x4C, 8}) + eight + bytes({8, 0x82}), 605},
        {"blocked: a wrong closing byte", {{}, 0, 0, blocked_flags},
         bytes({0x4B, 8}) + eight + bytes({7, 0x82}), 605},
        {"blocked: a length byte above 130", {{}, 0, 0, blocked_flags},
         bytes({0x4B, 200}) + eight, 605},
        {"blocked: the file ends inside a block", {{}, 0, 0, blocked_flags},
         bytes({0x4B, 8, 'A', 'B'}), 39},
        {"FIXED RECL=2: a record shorter than the record length",
         {{{open_key::record_type, "FIXED"}}, 2}, "ABC", 39},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.iostat, read_two_from(r.file, r.keys));
    }
}

// READ (10, IOSTAT=ios) i, j, k on a record of two values fails, and leaves the file at the
// next record: the READ after it takes that record's values. Written by the library itself in
// each layout: WRITE (10) 1, 2 and WRITE (10) 3, 4, 5.
TEST(UnformattedErrors, TooMuchDataStillEndsAtTheRecordsEnd) {
    struct layout {
        const char* what;
        OpenKeys keys;
        int iostat;
    };
    const layout layouts[] = {
        {"VARIABLE", {}, 67},
        {"SEGMENTED", {{{open_key::record_type, "SEGMENTED"}}}, 67},
        {"blocked", {{}, 0, 0, blocked_flags}, 620},
    };
    for (const layout& l : layouts) {
        SCOPED_TRACE(l.what);
        TempDir dir;
        const std::string path = dir.path("two.dat");
        ASSERT_EQ(0, open_unit(10, path, l.keys));
        int32_t one = 1, two = 2, three = 3, four = 4, five = 5;
        Items first, second;
        first.i4(&one).i4(&two).end();
        second.i4(&three).i4(&four).i4(&five).end();
        ASSERT_EQ(0, write_seq(10, first));
        ASSERT_EQ(0, write_seq(10, second));
        close_plain(10);
        ASSERT_EQ(0, open_unit(10, path, l.keys));
        int32_t i = 0, j = 0, k = 0;
        Items three_items;
        three_items.i4(&i).i4(&j).i4(&k).end();
        EXPECT_EQ(l.iostat, read_seq(10, three_items));
        Items again;
        again.i4(&i).i4(&j).i4(&k).end();
        EXPECT_EQ(0, read_seq(10, again));
        EXPECT_EQ(3, i);
        EXPECT_EQ(4, j);
        EXPECT_EQ(5, k);
        close_plain(10);
    }
}

// A VARIABLE record is read by its leading word: a trailing word that differs from it (files
// of other writers) is passed over, and the records read as their leading words say.
TEST(UnformattedErrors, TrailingWordIsNotChecked) {
    TempDir dir;
    const std::string path = dir.path("t.dat");
    const std::string le4 = bytes({4, 0, 0, 0}), le8 = bytes({8, 0, 0, 0});
    ASSERT_TRUE(write_file(path, le8 + "ABCDEFGH" + le4 + le4 + "IJKL" + bytes({9, 9, 9, 9})));
    ASSERT_EQ(0, open_unit(10, path, {}));
    char a[8], b[4];
    Items first, second;
    first.chars(a).end();
    second.chars(b).end();
    EXPECT_EQ(0, read_seq(10, first));
    EXPECT_EQ(0, read_seq(10, second));
    EXPECT_EQ("ABCDEFGH", std::string(a, 8));
    EXPECT_EQ("IJKL", std::string(b, 4));
    close_plain(10);
}

// The end of the data: END= takes the end-file conditions of every layout (24, and 613 of
// the blocked layout's end mark).
TEST(UnformattedErrors, EndOfFileGoesToEnd) {
    const uint32_t with_end = FOR_SF_ERR_HANDLED | FOR_SF_END;
    EXPECT_EQ(-1, read_two_from("", {}, with_end));
    EXPECT_EQ(-1, read_two_from(bytes({1, 0, 0, 0, 26, 1, 0, 0, 0}), {}, with_end));
    EXPECT_EQ(-1, read_two_from(bytes({0x4B, 0x82}), {{}, 0, 0, blocked_flags}, with_end));
    EXPECT_EQ(-1, read_two_from(bytes({1, 0, 26, 0}),
                                {{{open_key::record_type, "SEGMENTED"}}}, with_end));
}

// WRITE (10) past the record length of a unit whose records may not grow: error 66.
TEST(UnformattedErrors, RecordOverflow) {
    for (const char* type : {"FIXED", "VARIABLE"}) {
        SCOPED_TRACE(type);
        TempDir dir;
        ASSERT_EQ(0, open_unit(10, dir.path("o.dat"), {{{open_key::record_type, type}}, 1}));
        int32_t a = 1, b = 2;
        Items it;
        it.i4(&a).i4(&b).end();
        EXPECT_EQ(66, write_seq(10, it));
        close_plain(10);
    }
}

// Sequential statements on a formatted or direct unit, WRITE on a read-only unit.
TEST(UnformattedErrors, ConnectionMismatch) {
    TempDir dir;
    int32_t n = 1;
    Items it;
    it.i4(&n).end();
    ASSERT_EQ(0, open_unit(10, dir.path("f.txt"), {{{open_key::form, "FORMATTED"}}}));
    EXPECT_EQ(31, write_seq(10, it));
    close_plain(10);
    ASSERT_EQ(0, open_unit(10, dir.path("d.dat"), {{{open_key::access, "DIRECT"}}, 1}));
    EXPECT_EQ(31, read_seq(10, it));
    close_plain(10);
    ASSERT_TRUE(write_file(dir.path("r.dat"), ""));
    ASSERT_EQ(0, open_unit(10, dir.path("r.dat"), {{{open_key::action, "READ"}}}));
    EXPECT_EQ(47, write_seq(10, it));
    close_plain(10);
}

// Direct access: records at (n - 1) x RECL, padding, record numbers out of range (25),
// records past the end (36), too much data (66, 67), the associated variable.
TEST(UnformattedDirect, RecordsAndRanges) {
    TempDir dir;
    const std::string path = dir.path("d.dat");
    ASSERT_EQ(0, open_unit(10, path, {{{open_key::access, "DIRECT"}}, 2, 5}));
    int32_t a = 0x11111111, b = 0x22222222, c = 0x33;
    Items w3, w1;
    w3.i4(&a).i4(&b).end();
    w1.i4(&c).end();
    EXPECT_EQ(0, write_dir(10, w3, 3));   // WRITE (10, REC=3) a, b
    EXPECT_EQ(0, write_dir(10, w1, 1));   // WRITE (10, REC=1) c
    EXPECT_EQ(25, write_dir(10, w1, 0));  // REC=0
    EXPECT_EQ(25, write_dir(10, w1, 6));  // beyond MAXREC=5
    Items w_long;
    w_long.i4(&a).i4(&b).i4(&c).end();
    EXPECT_EQ(66, write_dir(10, w_long, 2));
    ASSERT_EQ(0, close_plain(10));
    const std::string file = read_file(path);
    EXPECT_EQ(bytes({0x33, 0, 0, 0, 0, 0, 0, 0}) + repeat('\0', 8) +
                  bytes({0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22}),
              file);

    ASSERT_EQ(0, open_unit(10, path, {{{open_key::access, "DIRECT"}}, 2}));
    int32_t x = 0, y = 0, z = 0;
    Items r2, r3;
    r2.i4(&x).i4(&y).end();
    r3.i4(&x).i4(&y).i4(&z).end();
    EXPECT_EQ(0, read_dir(10, r2, 3));
    EXPECT_EQ(a, x);
    EXPECT_EQ(b, y);
    EXPECT_EQ(67, read_dir(10, r3, 1));
    EXPECT_EQ(36, read_dir(10, r2, 4));
    EXPECT_EQ(25, read_dir(10, r2, 0));
    // The 64-bit record number form: record 2^32 + 1 lies past the end of the file.
    EXPECT_EQ(36, for_read_dir_i8(r2.frame(), 10, FOR_SF_ERR_HANDLED, r2.desc(), r2.addr(),
                                  (int64_t{1} << 32) + 1));
    close_plain(10);
}

// A whole record of exactly RECL bytes moves straight between the variable and the file.
TEST(UnformattedDirect, WholeRecordItems) {
    TempDir dir;
    const std::string path = dir.path("w.dat");
    ASSERT_EQ(0, open_unit(10, path, {{{open_key::access, "DIRECT"}}, 4}));
    double v[2] = {1.5, -2.25}, back[2] = {};
    Items w, r;
    w.array(v).end();
    r.array(back).end();
    ASSERT_EQ(0, write_dir(10, w, 2));
    ASSERT_EQ(0, read_dir(10, r, 2));
    EXPECT_EQ(1.5, back[0]);
    EXPECT_EQ(-2.25, back[1]);
    close_plain(10);
    EXPECT_EQ(32u, read_file(path).size());
}

// FORM='BINARY' direct records: an item list longer than the record runs on into the
// following records.
TEST(UnformattedDirect, BinaryItemsRunOn) {
    TempDir dir;
    const std::string path = dir.path("bin.dat");
    OpenKeys keys{{{open_key::access, "DIRECT"}, {open_key::form, "BINARY"}}, 4};
    ASSERT_EQ(0, open_unit(10, path, keys));
    const std::string text = "0123456789";
    Items w;
    w.chars(text.data(), 10).end();
    ASSERT_EQ(0, write_dir(10, w, 1));
    std::string back(10, '?');
    Items r;
    r.chars(back.data(), 10).end();
    ASSERT_EQ(0, read_dir(10, r, 1));
    EXPECT_EQ(text, back);
    close_plain(10);
    EXPECT_EQ(text + bytes({0, 0}), read_file(path));
}

// The last record of a file that ends early: the bytes it lacks read as the zeros an
// unformatted record is padded with, never as what the heap held (it is dirtied first) or
// the previous record left in the buffer, and the same when the record goes straight into
// a variable of its length.
TEST(UnformattedDirect, ShortLastRecordReadsTheMissingBytesAsZeros) {
    TempDir dir;
    const std::string path = dir.path("short.dat");
    ASSERT_TRUE(write_file(path, repeat('\x11', 12) + bytes({1, 0, 0, 0, 2})));
    std::vector<void*> blocks;
    for (int i = 0; i < 32; ++i) {
        blocks.push_back(std::malloc(8192));
        std::memset(blocks.back(), 0x5A, 8192);
    }
    for (void* b : blocks) std::free(b);
    ASSERT_EQ(0, open_unit(10, path, {{{open_key::access, "DIRECT"}}, 3}));
    // READ (10, REC=2) i, j, k   (after READ (10, REC=1) i, j, k, and before it)
    for (int record : {2, 1, 2}) {
        int32_t i = -1, j = -1, k = -1;
        Items r;
        r.i4(&i).i4(&j).i4(&k).end();
        EXPECT_EQ(0, read_dir(10, r, record));
        if (record == 2) EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), (std::vector<int32_t>{i, j, k}));
    }
    // READ (10, REC=2) a   with INTEGER a(3)
    int32_t a[3] = {-1, -1, -1};
    Items whole;
    whole.array(a).end();
    EXPECT_EQ(0, read_dir(10, whole, 2));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), (std::vector<int32_t>{a[0], a[1], a[2]}));
    close_plain(10);
}

// A relative file connected with deletion marks: each record starts with a blank; a
// record never written (mark 0) is missing (36). The associated variable receives the
// number of the record after the one transferred.
TEST(UnformattedDirect, DeletionMarksAndAssociatedVariable) {
    TempDir dir;
    const std::string path = dir.path("rel.dat");
    int32_t next = 0;
    Keys k;
    file_key(k, path);
    word_key(k, open_key::form, "UNFORMATTED");
    word_key(k, open_key::access, "DIRECT");
    word_key(k, open_key::organization, "RELATIVE");
    k.key(open_key::recl).value_i4(1);
    k.key(open_key::assoc_variable).i4(&next);
    k.end();
    ASSERT_EQ(0, open_stmt(10, k, FOR_SF_ERR_HANDLED | FOR_SF_BLANK_ZERO));
    int32_t v = 0x01020304, back = 0;
    Items w, r;
    w.i4(&v).end();
    r.i4(&back).end();
    ASSERT_EQ(0, write_dir(10, w, 2));  // WRITE (10'2) v
    EXPECT_EQ(3, next);
    EXPECT_EQ(36, read_dir(10, r, 1));  // READ (10'1): never written
    ASSERT_EQ(0, read_dir(10, r, 2));
    EXPECT_EQ(v, back);
    EXPECT_EQ(3, next);
    close_plain(10);
    EXPECT_EQ(repeat('\0', 5) + bytes({' ', 4, 3, 2, 1}), read_file(path));
}

}  // namespace
}  // namespace vornmd
