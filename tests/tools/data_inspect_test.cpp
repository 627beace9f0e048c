// vornmd-data info and dump, damaged files, and the command line's own errors.
#include <filesystem>

#include <gtest/gtest.h>

#include "tools/data_tool_support.hpp"

namespace vornmd::test {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files in a directory, by name.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each layout written by the library is recognised by its framing alone, with the records'
// count and lengths, and then read through the library as the guess says.
TEST(DataInfo, GuessesTheLayoutOfEachFile) {
    struct row {
        std::string layout, convert;
        std::vector<std::string> info_options;
        std::string guess, sureness;
    };
    const std::vector<row> rows = {
        {"variable", "native", {}, "layout: variable, little-endian length words (gfortran's layout) (--layout variable --convert native)", "sureness: certain:"},
        {"variable", "big-endian", {}, "layout: variable, big-endian length words (--layout variable --convert big-endian)", "sureness: certain:"},
        {"blocked", "native", {}, "layout: blocked (one-byte length marks) (--layout blocked --convert native)", "sureness: certain:"},
        {"segmented", "native", {}, "layout: segmented (--layout segmented --convert native)", "sureness: likely:"},
        // Equal slices of 36 bytes: the fixed layout fits, and is no more than likely.
        {"fixed", "native", {"--recl", "36"}, "layout: fixed (--layout fixed --convert native)", "sureness: likely:"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.layout + " " + r.convert);
        TempDir dir;
        const std::string file = dir.path("data.dat");
        ASSERT_TRUE(write_samples(file, keys_for(r.layout, r.convert, sample_bytes), samples()));
        std::vector<std::string> args = {"info", file};
        args.insert(args.end(), r.info_options.begin(), r.info_options.end());
        const child_result c = vornmd_data(args);
        EXPECT_EQ(0, c.exit_code) << c.err;
        EXPECT_TRUE(has(c.out, r.guess + "\n")) << c.out;
        EXPECT_TRUE(has(c.out, r.sureness)) << c.out;
        EXPECT_TRUE(has(c.out, "records: 3, data bytes: 108\n")) << c.out;
        EXPECT_TRUE(has(c.out, "32-63 bytes: 3\n")) << c.out;
        EXPECT_TRUE(has(c.out, "first records' lengths: 36 36 36\n")) << c.out;
        EXPECT_TRUE(has(c.out, "read through the library: 3 records\n")) << c.out;
    }
}

// Records of several lengths: the histogram by powers of two, the records in subrecords counted.
TEST(DataInfo, HistogramOfRecordLengths) {
    TempDir dir;
    const std::string file = dir.path("data.dat");
    ASSERT_TRUE(write_byte_records(file, {}, {"", "a", "abc", "abcd", std::string(1000, 'z')}));
    const child_result c = vornmd_data({"info", file, "--first", "3"});
    EXPECT_EQ(0, c.exit_code) << c.err;
    EXPECT_TRUE(has(c.out, "records: 5, data bytes: 1008\n")) << c.out;
    // Each line: the lengths of a power-of-two range, right-aligned, and how many records.
    EXPECT_TRUE(has(c.out, "record lengths:\n"
                           "                        0 bytes: 1\n"
                           "                        1 bytes: 1\n"
                           "                      2-3 bytes: 1\n"
                           "                      4-7 bytes: 1\n"
                           "                 512-1023 bytes: 1\n")) << c.out;
    EXPECT_TRUE(has(c.out, "first records' lengths: 0 1 3\n")) << c.out;
}

// DUMP: the chosen records' stored bytes in hexadecimal, and their values as the numeric
// format gives them, plainly and under a FORMAT.
TEST(DataDump, BytesAndTypedValues) {
    TempDir dir;
    const std::string file = dir.path("be.dat");
    ASSERT_TRUE(write_samples(file, keys_for("variable", "big-endian", 0), samples()));
    child_result c = vornmd_data({"dump", file, "--convert", "big-endian", "--as", sample_types, "--records", "2:2"});
    ASSERT_EQ(0, c.exit_code) << c.err;
    EXPECT_EQ("record 2 at byte 44: 36 bytes\n"
              "  00000000  00 00 00 02 00 00 00 00  00 00 00 00 40 19 00 00  |............@...|\n"
              "  00000010  00 00 00 00 c3 b8 00 00  00 00 00 00 3f 00 00 00  |............?...|\n"
              "  00000020  35 80 00 00                                       |5...|\n"
              "  @0        I4(1) = 2\n"
              "  @4        R8(1) = 0\n"
              "  @12       R8(2) = 6.25\n"
              "  @20       R8(3) = -1.7293822569102705e+18\n"
              "  @28       R4(1) = 0.5\n"
              "  @32       R4(2) = 9.536743e-07\n",
              c.out);
    c = vornmd_data({"dump", file, "--convert", "big-endian", "--as", sample_types, "--records", ":2",
                     "--format", "(I3, 3F8.2, 2F6.1)"});
    ASSERT_EQ(0, c.exit_code) << c.err;
    // -2**-100 rounds to a zero shown without its sign; 2**100 overflows its field.
    EXPECT_TRUE(has(c.out, "\n    1    1.50    0.00********1024.1  -3.0\n")) << c.out;
    EXPECT_TRUE(has(c.out, "\n    2    0.00    6.25********   0.5   0.0\n")) << c.out;
    EXPECT_FALSE(has(c.out, "record 3")) << c.out;
}

// Damaged files: the error names the record and its byte offset, the status is 1, and
// neither an output file nor a temporary one is left; a file already there stays as it was.
TEST(DataDamage, ErrorNamesRecordAndOffsetAndLeavesNoOutput) {
    struct row {
        const char* damage;
        std::string layout;
        std::function<void(std::string&)> spoil;
        std::string message;
    };
    // Each sample record of the VARIABLE layout is 44 bytes (36 and two length words).
    const std::vector<row> rows = {
        {"the file cut short", "variable", [](std::string& f) { f.resize(f.size() - 3); },
         "record 3 at byte 88: the length word at byte 88 gives 36 bytes, the file has 37 after it"},
        {"a length word too large", "variable", [](std::string& f) { f[44 + 2] = 0x10; },
         "record 2 at byte 44: the length word at byte 44 gives 1048612 bytes, the file has 84 after it"},
        {"a block's closing mark", "blocked", [](std::string& f) { f[1 + 36 + 1] = 35; },
         "record 1 at byte 1: the block at byte 1 opens with 36 and closes with 35"},
        {"a segment's control word", "segmented", [](std::string& f) { f[40 + 2] = 0; },
         "record 2 at byte 40: the segment at byte 40 has the control word 0, expected 1 or 3"},
        {"a record the item list does not fit", "variable", [](std::string& f) { f = f.substr(0, 44) + bytes({4, 0, 0, 0, 1, 2, 3, 4, 4, 0, 0, 0}); },
         "record 2 at byte 44: the item list takes 36 bytes, the record holds 4"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.damage);
        TempDir dir;
        const std::string in = dir.path("in.dat"), out = dir.path("out.dat");
        ASSERT_TRUE(write_samples(in, keys_for(r.layout, "native", 0), samples()));
        std::string file = read_file(in);
        r.spoil(file);
        ASSERT_TRUE(write_file(in, file));
        child_result c = vornmd_data({"convert", in, out, "--from-layout", r.layout, "--as", sample_types});
        EXPECT_EQ(1, c.exit_code);
        EXPECT_EQ("vornmd-data: error: " + r.message + "\n", c.err);
        EXPECT_EQ(std::vector<std::string>{"in.dat"}, names_in(dir.path()));

        ASSERT_TRUE(write_file(out, "kept"));
        c = vornmd_data({"convert", in, out, "--from-layout", r.layout, "--as", sample_types});
        EXPECT_EQ(1, c.exit_code);
        EXPECT_EQ("kept", read_file(out));
        EXPECT_EQ((std::vector<std::string>{"in.dat", "out.dat"}), names_in(dir.path()));
    }
}

// A file that no layout fits: info says why each one does not, with status 1.
TEST(DataDamage, InfoOnAFileNoLayoutFits) {
    TempDir dir;
    const std::string file = dir.path("noise.dat");
    ASSERT_TRUE(write_file(file, bytes({0x10, 0, 0, 0, 1, 2})));
    const child_result c = vornmd_data({"info", file});
    EXPECT_EQ(1, c.exit_code);
    EXPECT_TRUE(has(c.out, "layout: none of the layouts fits\n")) << c.out;
    EXPECT_TRUE(has(c.out, "  variable, little-endian length words (gfortran's layout): record 1 at byte 0: "
                           "the length word at byte 0 gives 16 bytes, the file has 2 after it\n")) << c.out;
}

// The command line: help with status 0, every mistake with status 2 and a message.
TEST(DataCommandLine, HelpAndUsageErrors) {
    child_result c = vornmd_data({"--help"});
    EXPECT_EQ(0, c.exit_code);
    EXPECT_TRUE(has(c.out, "convert")) << c.out;
    c = vornmd_data({"convert", "--help"});
    EXPECT_EQ(0, c.exit_code);
    EXPECT_TRUE(has(c.out, "--from-layout")) << c.out;

    struct row {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<row> rows = {
        {{}, "A subcommand is required"},
        {{"convert", "in.dat"}, "OUT is required"},
        {{"dump", "x.dat", "--layout", "zigzag"}, "'zigzag' is not a layout"},
        {{"dump", "x.dat", "--convert", "vax"}, "'vax' is not a numeric format"},
        {{"dump", "x.dat", "--as", "I4,Q8"}, "--as: 'Q8' is not an item type"},
        {{"dump", "x.dat", "--as", "*R8,I4"}, "--as: '*R8' fills the rest of the record, so it must come last"},
        {{"dump", "x.dat", "--records", "5:2"}, "--records 5:2: expected a:b"},
        {{"dump", "x.dat", "--format", "(F8.2)"}, "--format prints typed values: say their types with --as"},
        {{"convert", "a", "b", "--from-layout", "fixed"}, "the fixed layout needs its record length"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.message);
        c = vornmd_data(r.args);
        EXPECT_EQ(2, c.exit_code);
        EXPECT_TRUE(has(c.err, r.message)) << c.err;
    }
}

}  // namespace
}  // namespace vornmd::test
