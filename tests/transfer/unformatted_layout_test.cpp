// Unformatted sequential records on disk, byte for byte, for every layout, and each read
// back; the blocked layout across buffer boundaries; records larger than the buffer.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

constexpr uint32_t blocked_flags = FOR_SF_ERR_HANDLED | FOR_SF_COMPAT_WIDTHS;

// Each row: OPEN specifiers, the WRITE statements, the file's bytes after CLOSE.
TEST(UnformattedLayout, RecordsOnDisk) {
    struct row {
        const char* statements;
        OpenKeys keys;
        std::vector<std::string> records;  // one WRITE (10) of each string's bytes
        std::string file;
    };
    const std::string abc = "abc", five = "12345";
    const std::string d128 = repeat('x', 128), d129 = repeat('y', 129);
    const std::vector<row> rows = {
        {"WRITE (10) 'abc'", {}, {abc}, bytes({3, 0, 0, 0}) + abc + bytes({3, 0, 0, 0})},
        {"WRITE (10)  (no items)", {}, {""}, bytes({0, 0, 0, 0, 0, 0, 0, 0})},
        {"CONVERT='BIG_ENDIAN'; WRITE (10) 12 bytes", {{{open_key::convert, "BIG_ENDIAN"}}},
         {repeat('z', 12)}, bytes({0, 0, 0, 12}) + repeat('z', 12) + bytes({0, 0, 0, 12})},
        {"RECORDTYPE='SEGMENTED'; WRITE (10) 5 bytes", {{{open_key::record_type, "SEGMENTED"}}},
         {five}, bytes({7, 0, 3, 0}) + five + bytes({0})},
        {"RECORDTYPE='SEGMENTED', RECL=2 (8 bytes a segment); WRITE (10) 10 bytes",
         {{{open_key::record_type, "SEGMENTED"}}, 2},
         {"ABCDEFGHIJ"},
         bytes({10, 0, 1, 0}) + "ABCDEFGH" + bytes({4, 0, 2, 0}) + "IJ"},
        {"RECORDTYPE='FIXED', RECL=2; WRITE (10) 'abc' twice",
         {{{open_key::record_type, "FIXED"}}, 2},
         {abc, abc},
         abc + bytes({0, 0, 0, 0, 0}) + abc + bytes({0, 0, 0, 0, 0})},
        {"FORM='BINARY'; WRITE (10) 'abc', '12345'", {{{open_key::form, "BINARY"}}},
         {abc, five}, abc + five},
        {"RECORDTYPE='STREAM_LF'", {{{open_key::record_type, "STREAM_LF"}}}, {abc},
         abc + "\r\n"},
        {"RECORDTYPE='STREAM_CR'", {{{open_key::record_type, "STREAM_CR"}}}, {abc}, abc + "\r"},
        {"blocked layout: WRITE (10) 'abc'", {{}, 0, 0, blocked_flags}, {abc},
         bytes({0x4B, 3}) + abc + bytes({3, 0x82})},
        {"blocked layout: an empty record", {{}, 0, 0, blocked_flags}, {""},
         bytes({0x4B, 0, 0, 0x82})},
        {"blocked layout: 128 bytes", {{}, 0, 0, blocked_flags}, {d128},
         bytes({0x4B, 128}) + d128 + bytes({128, 0x82})},
        {"blocked layout: 129 bytes", {{}, 0, 0, blocked_flags}, {d129},
         bytes({0x4B, 129}) + repeat('y', 128) + bytes({129, 1, 'y', 1, 0x82})},
        {"blocked layout: two records", {{}, 0, 0, blocked_flags}, {abc, ""},
         bytes({0x4B, 3}) + abc + bytes({3, 0, 0, 0x82})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.statements);
        const std::string file = file_after(r.keys, [&] {
            for (const std::string& record : r.records) {
                Items it;
                if (!record.empty()) it.chars(record.data(), static_cast<int32_t>(record.size()));
                it.end();
                EXPECT_EQ(0, write_seq(10, it));
            }
        });
        EXPECT_EQ(r.file, file);
    }
}

// Array sections: a section whose elements lie back to back goes as one piece, any other
// element by element; the record holds the elements in array element order either way,
// byte-reversed under CONVERT='BIG_ENDIAN', and READ puts them back where they came from.
TEST(UnformattedLayout, ArraySectionsInElementOrder) {
    struct section_case {
        const char* statement;
        std::vector<Triplet> triplets;  // of INTEGER*4 A(4,3)
        std::vector<int32_t> elements;  // the values A(i,j) = 10*i + j, in element order
    };
    const section_case cases[] = {
        {"WRITE (10) A(:,2:3)  (back to back)", {{1, 4}, {2, 3}}, {12, 22, 32, 42, 13, 23, 33, 43}},
        {"WRITE (10) A(2:3,2)  (back to back)", {{2, 3}, {2, 2}}, {22, 32}},
        {"WRITE (10) A(1:3:2,1)", {{1, 3, 2}, {1, 1}}, {11, 31}},
        {"WRITE (10) A(4:1:-1,3)", {{4, 1, -1}, {3, 3}}, {43, 33, 23, 13}},
        {"WRITE (10) A(2:3,1:3)", {{2, 3}, {1, 3}}, {21, 31, 22, 32, 23, 33}},
        {"WRITE (10) A(2:1,1)  (no elements)", {{2, 1}, {1, 1}}, {}},
    };
    for (const bool big_endian : {false, true}) {
        for (const section_case& c : cases) {
            SCOPED_TRACE(std::string(c.statement) + (big_endian ? ", CONVERT='BIG_ENDIAN'" : ""));
            int32_t a[4 * 3];
            for (int j = 1; j <= 3; ++j)
                for (int i = 1; i <= 4; ++i) a[(j - 1) * 4 + (i - 1)] = 10 * i + j;
            auto items = [&](Items& it, int32_t* array) -> Items& {
                return it.section(array, {4, 3}, {c.triplets[0], c.triplets[1]});
            };
            std::string want;
            for (int32_t v : c.elements)
                for (int b = 0; b < 4; ++b)
                    want.push_back(static_cast<char>(v >> (8 * (big_endian ? 3 - b : b))));
            const uint8_t n = static_cast<uint8_t>(want.size());
            const std::string length = big_endian ? bytes({0, 0, 0, n}) : bytes({n, 0, 0, 0});
            OpenKeys keys;
            if (big_endian) keys.words = {{open_key::convert, "BIG_ENDIAN"}};
            TempDir dir;
            const std::string path = dir.path("u.dat");
            ASSERT_EQ(0, open_unit(10, path, keys));
            Items w;
            items(w, a).end();
            EXPECT_EQ(0, write_seq(10, w));
            close_plain(10);
            EXPECT_EQ(length + want + length, read_file(path));
            int32_t back[4 * 3] = {};
            ASSERT_EQ(0, open_unit(10, path, keys));
            Items r;
            items(r, back).end();
            EXPECT_EQ(0, read_seq(10, r));
            close_plain(10);
            for (int k = 0; k < 12; ++k) {
                const bool in_section =
                    std::find(c.elements.begin(), c.elements.end(), a[k]) != c.elements.end();
                EXPECT_EQ(in_section ? a[k] : 0, back[k]) << "element " << k;
            }
        }
    }
}

// WRITE (10) 1_4, 2.5_8 with CONVERT='BIG_ENDIAN': both values and the length words in
// big-endian order; READ back into native values.
TEST(UnformattedLayout, BigEndianItemsRoundTrip) {
    TempDir dir;
    const std::string path = dir.path("be.dat");
    OpenKeys keys{{{open_key::convert, "BIG_ENDIAN"}}};
    ASSERT_EQ(0, open_unit(10, path, keys));
    int32_t n = 1;
    double x = 2.5;
    int16_t small[2] = {0x0102, 0x0304};
    Items w;
    w.i4(&n).r8(&x).array(small).end();
    ASSERT_EQ(0, write_seq(10, w));
    ASSERT_EQ(0, close_plain(10));
    const std::string file = read_file(path);
    const std::string two_and_half = bytes({0x40, 0x04, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(bytes({0, 0, 0, 16, 0, 0, 0, 1}) + two_and_half + bytes({1, 2, 3, 4, 0, 0, 0, 16}), file);

    ASSERT_EQ(0, open_unit(10, path, keys));
    int32_t n2 = 0;
    double x2 = 0;
    int16_t small2[2] = {};
    Items r;
    r.i4(&n2).r8(&x2).array(small2).end();
    ASSERT_EQ(0, read_seq(10, r));
    EXPECT_EQ(1, n2);
    EXPECT_EQ(2.5, x2);
    EXPECT_EQ(0x0102, small2[0]);
    EXPECT_EQ(0x0304, small2[1]);
    close_plain(10);
}

// Every layout: a few records of different sizes written, then read back item by item in
// the same shapes, then one more READ meets the end of the file.
TEST(UnformattedLayout, EveryLayoutReadsBack) {
    struct layout {
        const char* name;
        OpenKeys keys;
        int end_status;  // the READ after the last record (with END=)
    };
    const std::vector<layout> layouts = {
        {"VARIABLE", {}, -1},
        {"VARIABLE big-endian", {{{open_key::convert, "BIG_ENDIAN"}}}, -1},
        {"SEGMENTED", {{{open_key::record_type, "SEGMENTED"}}}, -1},
        {"SEGMENTED, RECL=3", {{{open_key::record_type, "SEGMENTED"}}, 3}, -1},
        {"FIXED, RECL=500", {{{open_key::record_type, "FIXED"}}, 500}, -1},
        {"blocked", {{}, 0, 0, blocked_flags}, -1},
    };
    std::vector<std::vector<int32_t>> records = {{1, 2, 3}, {}, std::vector<int32_t>(300), {7}};
    for (size_t i = 0; i < records[2].size(); ++i) records[2][i] = static_cast<int32_t>(i * 7919);
    for (const layout& l : layouts) {
        SCOPED_TRACE(l.name);
        TempDir dir;
        const std::string path = dir.path("r.dat");
        ASSERT_EQ(0, open_unit(10, path, l.keys));
        for (auto& rec : records) {
            Items it;
            if (!rec.empty()) it.array(rec.data(), rec.size());
            it.end();
            ASSERT_EQ(0, write_seq(10, it));
        }
        ASSERT_EQ(0, close_plain(10));
        ASSERT_EQ(0, open_unit(10, path, l.keys));
        for (auto& rec : records) {
            std::vector<int32_t> got(rec.size() + 1, -1);
            Items it;
            // The first value alone, then the rest in a later batch.
            if (!rec.empty()) it.i4(&got[0]);
            it.batch();
            if (rec.size() > 1) it.array(got.data() + 1, rec.size() - 1);
            it.end();
            ASSERT_EQ(0, read_seq(10, it));
            ASSERT_EQ(0, for_read_seq_xmit(it.frame(), it.desc(1), it.addr(1)));
            got.pop_back();
            EXPECT_EQ(rec, got);
        }
        int32_t extra = 0;
        Items more;
        more.i4(&extra).end();
        EXPECT_EQ(l.end_status, read_seq(10, more, FOR_SF_ERR_HANDLED | FOR_SF_END));
        close_plain(10);
    }
}

// READ (10) of fewer items than the record holds skips the rest of the record, also when
// it continues over several segments or blocks.
TEST(UnformattedLayout, ShortReadsSkipTheRestOfTheRecord) {
    const std::vector<std::pair<const char*, OpenKeys>> layouts = {
        {"VARIABLE", {}},
        {"SEGMENTED, RECL=2", {{{open_key::record_type, "SEGMENTED"}}, 2}},
        {"blocked", {{}, 0, 0, blocked_flags}},
    };
    for (const auto& [name, keys] : layouts) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.path("s.dat");
        ASSERT_EQ(0, open_unit(10, path, keys));
        std::vector<int32_t> big(100);
        for (int i = 0; i < 100; ++i) big[i] = i;
        int32_t last = 4242;
        Items w1, w2;
        w1.array(big.data(), big.size()).end();
        w2.i4(&last).end();
        ASSERT_EQ(0, write_seq(10, w1));
        ASSERT_EQ(0, write_seq(10, w2));
        ASSERT_EQ(0, close_plain(10));
        ASSERT_EQ(0, open_unit(10, path, keys));
        int32_t first = -1, second = -1;
        Items r1, r2;
        r1.i4(&first).end();
        r2.i4(&second).end();
        ASSERT_EQ(0, read_seq(10, r1));
        ASSERT_EQ(0, read_seq(10, r2));
        EXPECT_EQ(0, first);
        EXPECT_EQ(4242, second);
        close_plain(10);
    }
}

// Blocked layout records far larger than the 1024-byte buffer: the buffer goes out in the
// middle of a block and the block's leading byte is rewritten in the file.
TEST(UnformattedLayout, BlockedRecordsAcrossBufferBoundaries) {
    TempDir dir;
    const std::string path = dir.path("b.dat");
    const OpenKeys keys{{}, 0, 0, blocked_flags};
    ASSERT_EQ(0, open_unit(10, path, keys));
    const std::vector<size_t> sizes = {5000, 1023, 1024, 1025, 130, 20000};
    std::vector<std::string> written;
    for (size_t n : sizes) {
        std::string data(n, '\0');
        for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>((i * 31 + n) & 0xFF);
        written.push_back(data);
        Items it;
        it.chars(written.back().data(), static_cast<int32_t>(n)).end();
        ASSERT_EQ(0, write_seq(10, it));
    }
    ASSERT_EQ(0, close_plain(10));

    // The file, parsed by the layout's rules, holds exactly these records.
    const std::string file = read_file(path);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(0x4B, static_cast<uint8_t>(file.front()));
    EXPECT_EQ(0x82, static_cast<uint8_t>(file.back()));
    size_t at = 1;
    for (const std::string& expected : written) {
        std::string record;
        for (;;) {
            ASSERT_LT(at, file.size());
            const uint8_t length = static_cast<uint8_t>(file[at]);
            const size_t n = length == 129 ? 128 : length;
            ASSERT_LE(at + 1 + n + 1, file.size());
            record += file.substr(at + 1, n);
            ASSERT_EQ(length, static_cast<uint8_t>(file[at + 1 + n]));
            at += n + 2;
            if (length != 129) break;
        }
        EXPECT_EQ(expected, record);
    }
    EXPECT_EQ(file.size() - 1, at);

    ASSERT_EQ(0, open_unit(10, path, keys));
    for (const std::string& expected : written) {
        std::string got(expected.size(), '?');
        Items it;
        it.chars(got.data(), static_cast<int32_t>(got.size())).end();
        ASSERT_EQ(0, read_seq(10, it));
        EXPECT_EQ(expected, got);
    }
    close_plain(10);
}

// VARIABLE records beyond the in-memory limit go straight to the file; the record is
// still one ordinary VARIABLE record, and reads back whole or in pieces.
TEST(UnformattedLayout, LargeVariableRecordsWrittenThrough) {
    TempDir dir;
    const std::string path = dir.path("big.dat");
    ASSERT_EQ(0, open_unit(10, path, {}));
    std::vector<double> a(40000);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i) * 0.5;
    int32_t tag = 99;
    Items w;
    w.i4(&tag).array(a.data(), a.size()).i4(&tag).end();
    ASSERT_EQ(0, write_seq(10, w));
    Items w2;
    w2.i4(&tag).end();
    ASSERT_EQ(0, write_seq(10, w2));
    ASSERT_EQ(0, close_plain(10));

    const std::string file = read_file(path);
    const uint32_t length = 4 + 8 * 40000 + 4;
    ASSERT_EQ(length + 8 + 12, file.size());
    uint32_t lead = 0, trail = 0;
    std::memcpy(&lead, file.data(), 4);
    std::memcpy(&trail, file.data() + 4 + length, 4);
    EXPECT_EQ(length, lead);
    EXPECT_EQ(length, trail);

    ASSERT_EQ(0, open_unit(10, path, {}));
    std::vector<double> b(a.size());
    int32_t t1 = 0, t2 = 0, t3 = 0;
    Items r;
    r.i4(&t1).array(b.data(), b.size()).i4(&t2).end();
    ASSERT_EQ(0, read_seq(10, r));
    EXPECT_EQ(a, b);
    EXPECT_EQ(99, t1);
    EXPECT_EQ(99, t2);
    Items r2;
    r2.i4(&t3).end();
    ASSERT_EQ(0, read_seq(10, r2));
    EXPECT_EQ(99, t3);
    close_plain(10);
}

}  // namespace
}  // namespace vornmd
