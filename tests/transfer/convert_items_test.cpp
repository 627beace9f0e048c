// The item conversion of unformatted READ and WRITE on units with a CONVERT setting: the
// bytes each setting stores, values read back, and message 95 when a value cannot be
// converted (the statement goes on).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child.hpp"
#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

// WRITE (10) 1_4, 1.0_4, 1.0_8 under each CONVERT value: the record's bytes.
TEST(ConvertItems, BytesOfEachSetting) {
    struct row {
        const char* convert;
        std::string record;  // the data, without the length words
        bool big_endian_words;
    };
    const std::string one_le = bytes({1, 0, 0, 0}), one_be = bytes({0, 0, 0, 1});
    const std::string single_le = bytes({0, 0, 0x80, 0x3F});
    const std::vector<row> rows = {
        {"NATIVE", one_le + single_le + bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), false},
        {"BIG_ENDIAN", one_be + bytes({0x3F, 0x80, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), true},
        {"IBM", one_be + bytes({0x41, 0x10, 0, 0, 0x41, 0x10, 0, 0, 0, 0, 0, 0}), true},
        // A REAL(4) item is copied unconverted under CRAY.
        {"CRAY", one_be + single_le + bytes({0x40, 0x01, 0x80, 0, 0, 0, 0, 0}), true},
        {"ZOLG", one_le + bytes({0x80, 0x40, 0, 0, 0x10, 0x40, 0, 0, 0, 0, 0, 0}), false},
        {"ZOLD", one_le + bytes({0x80, 0x40, 0, 0, 0x80, 0x40, 0, 0, 0, 0, 0, 0}), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.convert);
        TempDir dir;
        const std::string path = dir.path("c.dat");
        const OpenKeys keys{{{open_key::convert, r.convert}}};
        ASSERT_EQ(0, open_unit(10, path, keys));
        int32_t n = 1;
        float s = 1.0f;
        double d = 1.0;
        Items w;
        w.i4(&n).r4(&s).r8(&d).end();
        ASSERT_EQ(0, write_seq(10, w));
        ASSERT_EQ(0, close_plain(10));
        const std::string length = r.big_endian_words ? bytes({0, 0, 0, 16}) : bytes({16, 0, 0, 0});
        EXPECT_EQ(length + r.record + length, read_file(path));

        // READ (10) back: the native values again.
        ASSERT_EQ(0, open_unit(10, path, keys));
        int32_t n2 = 0;
        float s2 = 0;
        double d2 = 0;
        Items rd;
        rd.i4(&n2).r4(&s2).r8(&d2).end();
        ASSERT_EQ(0, read_seq(10, rd));
        EXPECT_EQ(1, n2);
        EXPECT_EQ(1.0f, s2);
        EXPECT_EQ(1.0, d2);
        close_plain(10);
    }
}

// COMPLEX(8) arrays converted half by half; a non-contiguous section too.
TEST(ConvertItems, ComplexAndSectionsUnderIbm) {
    TempDir dir;
    const std::string path = dir.path("z.dat");
    const OpenKeys keys{{{open_key::convert, "IBM"}}};
    ASSERT_EQ(0, open_unit(10, path, keys));
    std::complex<double> z[2] = {{1.0, -2.0}, {0.5, 100.0}};
    int16_t every_other[6] = {1, 0, 2, 0, 3, 0};
    Items w;
    w.array(z).section(every_other, {6}, {{1, 5, 2}}).end();
    ASSERT_EQ(0, write_seq(10, w));
    ASSERT_EQ(0, close_plain(10));
    const std::string file = read_file(path);
    ASSERT_EQ(4 + 32 + 6 + 4u, file.size());
    EXPECT_EQ(bytes({0x41, 0x10, 0, 0, 0, 0, 0, 0, 0xC1, 0x20, 0, 0, 0, 0, 0, 0}), file.substr(4, 16));
    EXPECT_EQ(bytes({0, 1, 0, 2, 0, 3}), file.substr(36, 6));

    ASSERT_EQ(0, open_unit(10, path, keys));
    std::complex<double> back[2];
    int16_t three[3] = {};
    Items r;
    r.array(back).array(three).end();
    ASSERT_EQ(0, read_seq(10, r));
    EXPECT_EQ(z[0], back[0]);
    EXPECT_EQ(z[1], back[1]);
    EXPECT_EQ(3, three[2]);
    close_plain(10);
}

// WRITE (10) 1.0D300 under CONVERT='IBM': message 95 is shown, the statement succeeds and
// the next item is still written.
TEST(ConvertItems, FailedConversionShowsMessage95AndGoesOn) {
    TempDir dir;
    const std::string path = dir.path("f.dat");
    const child_result r = run_child([&] {
        if (open_unit(10, path, {{{open_key::convert, "IBM"}}}) != 0) std::_Exit(3);
        double huge = 1e300;
        int32_t n = 5;
        Items w;
        w.r8(&huge).i4(&n).end();
        if (write_seq(10, w) != 0) std::_Exit(4);
        close_plain(10);
    }, clean_child());
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("(95): floating point conversion failed")) << r.err;
    const std::string file = read_file(path);
    ASSERT_EQ(20u, file.size());
    EXPECT_EQ(bytes({0, 0, 0, 5}), file.substr(12, 4));
}

}  // namespace
}  // namespace vornmd
