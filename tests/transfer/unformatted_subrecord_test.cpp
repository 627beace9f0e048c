// A VARIABLE record of more than 2,147,483,647 bytes: written in subrecords with at most a
// small part of it in memory, framed with signed length words, read back whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

// The file is larger than 2 GiB: the 64-bit offset forms of the C library, also on i386.
std::FILE* open_large(const std::string& path) { return fopen64(path.c_str(), "rb"); }
int32_t word_at(std::FILE* f, int64_t at) {
    int32_t w = 0;
    if (fseeko64(f, at, SEEK_SET) != 0 || std::fread(&w, 4, 1, f) != 1) return 0x5EADBEEF;
    return w;
}

// WRITE (10) chunk_1, ..., chunk_9 (nine 256 MiB pieces in nine calls); READ (10) back.
TEST(UnformattedSubrecords, Slow_RecordBeyondTwoGigabytes) {
    TempDir dir;
    const std::string path = dir.path("huge.dat");
    constexpr size_t chunk = size_t{256} << 20;
    constexpr int chunks = 9;
    constexpr int64_t total = int64_t{chunk} * chunks;
    constexpr int64_t first = 2147483647;
    constexpr int64_t second = total - first;
    // Run only where asked for (the project's test command asks): a run killed part way would
    // leave gigabytes behind in the temporary folder.
    const char* wanted = std::getenv("VORNMD_SLOW_TESTS");
    if (wanted == nullptr || std::strcmp(wanted, "1") != 0)
        GTEST_SKIP() << "set VORNMD_SLOW_TESTS=1 to write and read a record of 2.25 GiB";
    // The file is written for real; on a nearly full disk the test cannot run, and filling
    // the disk would fail the tests that run beside it. A gigabyte is left to them.
    const unsigned long long needed = total + 64 + (1ull << 30);
    const unsigned long long available = free_bytes_at(dir.path());
    if (available < needed)
        GTEST_SKIP() << "needs " << needed << " free bytes in " << dir.path() << ", has " << available;
    std::vector<uint32_t> data(chunk / 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint32_t>(i * 2654435761u);

    ASSERT_EQ(0, open_unit(10, path, {}));
    Items w;
    for (int c = 0; c < chunks; ++c) {
        w.contiguous(FOR_TYPE_INT4, data.data(), static_cast<int32_t>(chunk));
        if (c + 1 < chunks) w.batch();
    }
    w.end();
    for (int c = 0; c < chunks; ++c) {
        data[0] = static_cast<uint32_t>(c);  // each piece is told apart by its first word
        const int status = c == 0 ? write_seq(10, w)
                                  : for_write_seq_xmit(w.frame(), w.desc(c), w.addr(c));
        ASSERT_EQ(0, status) << "piece " << c;
    }
    int32_t after = 77;
    Items w2;
    w2.i4(&after).end();
    ASSERT_EQ(0, write_seq(10, w2));
    ASSERT_EQ(0, close_plain(10));

    // Two subrecords: the first announces a successor (negative leading word), the second
    // a predecessor (negative trailing word).
    std::FILE* f = open_large(path);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(-first, word_at(f, 0));
    EXPECT_EQ(first, word_at(f, 4 + first));
    EXPECT_EQ(second, word_at(f, 8 + first));
    EXPECT_EQ(-second, word_at(f, 12 + first + second));
    EXPECT_EQ(4, word_at(f, 16 + total));
    std::fclose(f);

    ASSERT_EQ(0, open_unit(10, path, {}));
    Items r;
    for (int c = 0; c < chunks; ++c) {
        r.contiguous(FOR_TYPE_INT4, data.data(), static_cast<int32_t>(chunk));
        if (c + 1 < chunks) r.batch();
    }
    r.end();
    for (int c = 0; c < chunks; ++c) {
        std::memset(data.data(), 0, 64);
        data.back() = 0;
        const int status = c == 0 ? read_seq(10, r) : for_read_seq_xmit(r.frame(), r.desc(c), r.addr(c));
        ASSERT_EQ(0, status) << "piece " << c;
        EXPECT_EQ(static_cast<uint32_t>(c), data[0]);
        EXPECT_EQ(static_cast<uint32_t>(1 * 2654435761u), data[1]);
        EXPECT_EQ(static_cast<uint32_t>((data.size() - 1) * 2654435761u), data.back());
    }
    int32_t back = 0;
    Items r2;
    r2.i4(&back).end();
    ASSERT_EQ(0, read_seq(10, r2));
    EXPECT_EQ(77, back);
    close_plain(10);
}

// The same framing at a small scale: a continued record (subrecords of 4 and 2 bytes,
// written by another program) reads as one record of 6 bytes.
TEST(UnformattedSubrecords, ContinuedRecordsReadAsOne) {
    TempDir dir;
    const std::string path = dir.path("sub.dat");
    const std::string file = bytes({0xFC, 0xFF, 0xFF, 0xFF}) + "ABCD" + bytes({4, 0, 0, 0}) +
                             bytes({2, 0, 0, 0}) + "EF" + bytes({0xFE, 0xFF, 0xFF, 0xFF}) +
                             bytes({1, 0, 0, 0}) + "G" + bytes({1, 0, 0, 0});
    ASSERT_TRUE(write_file(path, file));
    ASSERT_EQ(0, open_unit(10, path, {}));
    char six[6], one[1];
    Items r1, r2;
    r1.chars(six).end();
    r2.chars(one).end();
    ASSERT_EQ(0, read_seq(10, r1));
    EXPECT_EQ("ABCDEF", std::string(six, 6));
    ASSERT_EQ(0, read_seq(10, r2));
    EXPECT_EQ('G', one[0]);
    close_plain(10);
}

}  // namespace
}  // namespace vornmd
