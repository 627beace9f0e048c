// vornmd-data convert: round trips through every layout and numeric format the library has,
// value by value and byte for byte, and the one-record-beyond-2-GiB file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "tools/data_tool_support.hpp"

namespace vornmd::test {
namespace {

const std::vector<std::string> numeric_formats = {"native", "big-endian", "ibm", "cray",
                                                  "zold", "zolg", "fdx", "fgx"};

std::vector<std::string> layout_options(const char* side, const std::string& layout,
                                        const std::string& convert, int32_t recl) {
    std::vector<std::string> a = {std::string("--") + side + "-layout", layout,
                                  std::string("--") + side + "-convert", convert};
    if (recl != 0) {
        a.push_back(std::string("--") + side + "-recl");
        a.push_back(std::to_string(recl));
    }
    return a;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// For each layout L and format C: the library writes the samples as L, C; the tool converts
// them to the native variable layout, which the library reads back as the same values, and
// converts that back to L, C, which must be the original file's bytes.
TEST(DataConvert, EveryLayoutAndNumericFormatRoundTrips) {
    struct layout_case {
        std::string layout;
        int32_t recl;  // bytes, for the layouts of records of one length
    };
    const std::vector<layout_case> layouts = {
        {"variable", 0}, {"segmented", 0}, {"blocked", 0}, {"fixed", sample_bytes}, {"stream", sample_bytes}};
    for (const layout_case& l : layouts) {
        for (const std::string& c : numeric_formats) {
            SCOPED_TRACE(l.layout + " " + c);
            TempDir dir;
            const std::string original = dir.path("original.dat"), native = dir.path("native.dat"),
                              back = dir.path("back.dat");
            ASSERT_TRUE(write_samples(original, keys_for(l.layout, c, l.recl), samples()));

            child_result r = vornmd_data(join(join({"convert", original, native, "--as", sample_types},
                                                   layout_options("from", l.layout, c, l.recl)),
                                              layout_options("to", "variable", "native", 0)));
            ASSERT_EQ(0, r.exit_code) << r.err;
            EXPECT_NE(std::string::npos, r.out.find("3 records, 108 data bytes")) << r.out;
            EXPECT_EQ(samples(), read_samples(native, {}));

            r = vornmd_data(join(join({"convert", native, back, "--as", sample_types, "--quiet"},
                                      layout_options("from", "variable", "native", 0)),
                                 layout_options("to", l.layout, c, l.recl)));
            ASSERT_EQ(0, r.exit_code) << r.err;
            EXPECT_EQ("", r.out);
            EXPECT_EQ(read_file(original), read_file(back));
        }
    }
}

// Records of bytes between the layouts that frame records of any length: an empty record, one
// that fills a block exactly and one more, one larger than a VARIABLE record kept in memory.
TEST(DataConvert, ByteRecordsKeepTheirBytesAcrossLayouts) {
    std::string large(70000, 'q');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
    const std::vector<std::string> records = {"abc", "", std::string(128, 'x'), std::string(129, 'y'), large};
    struct layout_case {
        std::string layout, convert;
    };
    const std::vector<layout_case> layouts = {{"variable", "native"}, {"variable", "big-endian"},
                                              {"segmented", "native"}, {"blocked", "native"},
                                              {"stream-lf", "native"}, {"stream-cr", "native"}};
    for (const layout_case& from : layouts) {
        TempDir dir;
        const std::string original = dir.path("original.dat");
        ASSERT_TRUE(write_byte_records(original, keys_for(from.layout, from.convert, 0), records));
        for (const layout_case& to : layouts) {
            SCOPED_TRACE(from.layout + " " + from.convert + " -> " + to.layout + " " + to.convert);
            const std::string there = dir.path("there.dat"), back = dir.path("back.dat");
            // Bytes are the same in every numeric format: --as says the records are bytes.
            child_result r = vornmd_data(join(join({"convert", original, there, "--as", "*A", "--quiet"},
                                                   layout_options("from", from.layout, from.convert, 0)),
                                              layout_options("to", to.layout, to.convert, 0)));
            ASSERT_EQ(0, r.exit_code) << r.err;
            r = vornmd_data(join(join({"convert", there, back, "--as", "*A", "--quiet"},
                                      layout_options("from", to.layout, to.convert, 0)),
                                 layout_options("to", from.layout, from.convert, 0)));
            ASSERT_EQ(0, r.exit_code) << r.err;
            EXPECT_EQ(read_file(original), read_file(back));
            std::remove(there.c_str());
            std::remove(back.c_str());
        }
    }
}

// The IBM hexadecimal format, written by the library, converted to IEEE: the file holds the
// format's known encodings, and the values read back equal the reference values.
TEST(DataConvert, IbmFileConvertsToTheReferenceValues) {
    TempDir dir;
    const std::string ibm = dir.path("ibm.dat"), ieee = dir.path("ieee.dat");
    const std::vector<sample> reference = {{7, {1.0, -118.625, 0.1}, {-118.625f, 1.0f}}};
    ASSERT_TRUE(write_samples(ibm, keys_for("variable", "ibm", 0), reference));
    const std::string file = read_file(ibm);
    ASSERT_EQ(8u + sample_bytes, file.size());
    EXPECT_EQ(bytes({0, 0, 0, 7}), file.substr(4, 4));
    EXPECT_EQ(bytes({0x41, 0x10, 0, 0, 0, 0, 0, 0}), file.substr(8, 8));           // 1.0
    EXPECT_EQ(bytes({0xC2, 0x76, 0xA0, 0, 0, 0, 0, 0}), file.substr(16, 8));        // -118.625
    EXPECT_EQ(bytes({0x40, 0x19, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}), file.substr(24, 8));  // 0.1
    EXPECT_EQ(bytes({0xC2, 0x76, 0xA0, 0}), file.substr(32, 4));                    // -118.625

    const child_result r = vornmd_data({"convert", ibm, ieee, "--from-convert", "ibm", "--as", sample_types});
    ASSERT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ(reference, read_samples(ieee, {}));
}

// A change of numeric format without --as would copy numbers as bytes: the tool refuses it.
TEST(DataConvert, NumericFormatChangeNeedsItemTypes) {
    TempDir dir;
    const std::string in = dir.path("in.dat"), out = dir.path("out.dat");
    ASSERT_TRUE(write_samples(in, keys_for("variable", "big-endian", 0), samples()));
    const child_result r = vornmd_data({"convert", in, out, "--from-convert", "big-endian"});
    EXPECT_EQ(2, r.exit_code);
    EXPECT_NE(std::string::npos, r.err.find("say with --as what a record holds")) << r.err;
    EXPECT_FALSE(file_exists(out));
}

// --progress shows the bar on standard error even off a terminal and clears it at the end;
// the summary still goes to standard output.
TEST(DataConvert, ProgressBarOnRequest) {
    TempDir dir;
    const std::string in = dir.path("in.dat"), out = dir.path("out.dat");
    ASSERT_TRUE(write_samples(in, {}, samples()));
    const child_result r = vornmd_data({"convert", in, out, "--progress"});
    ASSERT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ(0u, r.err.find("\r[")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("%  0 / 0 MiB")) << r.err;
    EXPECT_EQ('\r', r.err.back()) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("3 records, 108 data bytes: variable native -> variable native")) << r.out;
    EXPECT_EQ(read_file(in), read_file(out));
}

// A VARIABLE record of more than 2,147,483,647 bytes, written by the library in two
// subrecords, converted to big-endian values and back: the same bytes as the original.
TEST(DataConvert, Slow_RecordBeyondTwoGigabytes) {
    const char* wanted = std::getenv("VORNMD_SLOW_TESTS");
    if (wanted == nullptr || std::strcmp(wanted, "1") != 0)
        GTEST_SKIP() << "set VORNMD_SLOW_TESTS=1 to convert a record of 2.25 GiB twice";
#if defined(__SANITIZE_THREAD__)
    // The tool runs one thread; under the thread checker the conversions take minutes and
    // check nothing the other builds do not.
    GTEST_SKIP() << "the thread checker makes the conversion of 4.5 GiB take minutes";
#endif
    TempDir dir;
    constexpr int slow_run_seconds = 900;
    constexpr size_t chunk = size_t{256} << 20;
    constexpr int chunks = 9;
    constexpr unsigned long long total = 1ull * chunk * chunks;
    // Three files of the record, and a gigabyte left to the tests that run beside this one.
    const unsigned long long needed = 3 * (total + 64) + (1ull << 30);
    const unsigned long long available = free_bytes_at(dir.path());
    if (available < needed)
        GTEST_SKIP() << "needs " << needed << " free bytes in " << dir.path() << ", has " << available;

    const std::string original = dir.path("huge.dat"), big = dir.path("big.dat"), back = dir.path("back.dat");
    {
        std::vector<uint32_t> data(chunk / 4);
        ASSERT_EQ(0, open_unit(10, original, {}));
        Items w;
        for (int c = 0; c < chunks; ++c) {
            w.contiguous(FOR_TYPE_INT4, data.data(), static_cast<int32_t>(chunk));
            if (c + 1 < chunks) w.batch();
        }
        w.end();
        for (int c = 0; c < chunks; ++c) {
            for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint32_t>((c * data.size() + i) * 2654435761u);
            const int status = c == 0 ? write_seq(10, w) : for_write_seq_xmit(w.frame(), w.desc(c), w.addr(c));
            ASSERT_EQ(0, status) << "piece " << c;
        }
        int32_t after = 77;
        Items w2;
        w2.i4(&after).end();
        ASSERT_EQ(0, write_seq(10, w2));
        ASSERT_EQ(0, close_plain(10));
    }
    child_result r = vornmd_data({"convert", original, big, "--to-convert", "big-endian", "--as", "*I4", "--quiet"}, slow_run_seconds);
    ASSERT_EQ(0, r.exit_code) << r.err;
    r = vornmd_data({"info", big}, slow_run_seconds);
    EXPECT_NE(std::string::npos, r.out.find("records: 2, data bytes: 2415919108, 1 in more than one piece")) << r.out;
    r = vornmd_data({"convert", big, back, "--from-convert", "big-endian", "--as", "*I4", "--quiet"}, slow_run_seconds);
    ASSERT_EQ(0, r.exit_code) << r.err;
    std::remove(big.c_str());

    std::FILE* a = std::fopen(original.c_str(), "rb");
    std::FILE* b = std::fopen(back.c_str(), "rb");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    std::vector<char> pa(size_t{1} << 24), pb(size_t{1} << 24);
    unsigned long long compared = 0;
    for (;;) {
        const size_t na = std::fread(pa.data(), 1, pa.size(), a), nb = std::fread(pb.data(), 1, pb.size(), b);
        ASSERT_EQ(na, nb) << "at byte " << compared;
        ASSERT_EQ(0, std::memcmp(pa.data(), pb.data(), na)) << "in the 16 MiB from byte " << compared;
        compared += na;
        if (na == 0) break;
    }
    std::fclose(a);
    std::fclose(b);
    EXPECT_EQ(total + 8 + 8 + 12, compared);
}

}  // namespace
}  // namespace vornmd::test
