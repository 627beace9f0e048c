// The short cuts of the formatted item loop against the general course: a format of one
// data descriptor stepped without reading its elements again, numeric scalars passed by
// reference and character scalars as internal files taken without the item decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/fmt_support.hpp"
#include "support/internal.hpp"
#include "support/tempdir.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"

namespace vornmd::test {
namespace {

// A fmt_code built element by element, little-endian as compiled code lays it out.
struct Code {
    std::vector<uint8_t> b;
    Code& u8(int v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Code& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<int>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Code& lng(int op, int32_t r = 0, int32_t w = 0, int d = 0, int e = 0, int vfe = 0) {
        u8(op).u8(vfe).u8(e).u8(d).i32(r).i32(w);
        if (vfe != 0)
            for (int ref = 0; ref < 4; ++ref) u8(0).u8(0).u8(FOR_VFE_KIND_VARIABLE).u8(FOR_TYPE_INT4);
        return *this;
    }
    Code& shrt(int op, int b1 = 0, int b2 = 0, int b3 = 0) { return u8(op).u8(b1).u8(b2).u8(b3); }
};

// The interpreter's state after one step, positions as offsets into the code.
struct Snapshot {
    for_status status;
    int opcode, r, w, d, e, depth, reversion;
    uint32_t marks;
    long current, base;
    bool operator==(const Snapshot&) const = default;
};

std::string show(const Snapshot& s) {
    return "status " + std::to_string(s.status) + " op " + std::to_string(s.opcode) + " r " +
           std::to_string(s.r) + " w " + std::to_string(s.w) + " d " + std::to_string(s.d) +
           " e " + std::to_string(s.e) + " depth " + std::to_string(s.depth) + " rev " +
           std::to_string(s.reversion) + " marks " + std::to_string(s.marks) + " at " +
           std::to_string(s.current) + " base " + std::to_string(s.base);
}

// Steps through `code` as the item loop does, with the stop request and the end-of-list
// mark set in turn; with `general` the recognised single descriptor is forgotten first.
std::vector<Snapshot> steps(const uint8_t* code, bool general, bool* recognised) {
    lub unit{};
    stmt_block block{};
    for_word frame[FOR_FRAME_WORDS] = {};
    int32_t width = 7;
    const for_word table[1] = {reinterpret_cast<for_word>(&width)};
    frame[FOR_FRAME_VFE_TABLE] = reinterpret_cast<for_word>(table);
    uint8_t record[64];
    std::memset(record, ' ', sizeof record);
    unit.record_base = unit.record_start = unit.record_cursor = record;
    unit.record_limit = record + sizeof record;
    unit.statement_block = &block;
    unit.statement_frame = frame;
    block.owner = &unit;
    format_state& f = block.fmt;
    start_format(&f, code);
    *recognised = f.single_end != nullptr;
    if (general) f.single_end = nullptr;
    std::vector<Snapshot> out;
    for (int i = 0; i < 8; ++i) {
        f.marks &= ~(format_mark::stop_request | format_mark::end_of_list);
        if (i % 3 == 1) f.marks |= format_mark::stop_request;
        if (i % 3 == 2) f.marks |= format_mark::end_of_list;
        const for_status s = next_descriptor(&unit);
        out.push_back({s, f.opcode, f.r, f.w, f.d, f.e, f.depth, f.reversion, f.marks,
                       f.current - code, f.base - code});
        if (s != 0) break;
    }
    return out;
}

TEST(SingleDescriptorStep, StepsAsTheElementsAreInterpreted) {
    struct step_case {
        const char* name;
        Code code;
        bool single;  // taken by the single-descriptor step
    };
    auto compiled = [](const char* text) {
        uint8_t* c = nullptr;
        EXPECT_EQ(0u, compile_format(text, std::strlen(text), &c)) << text;
        Code code;
        code.b.assign(c, c + 3 * FOR_FMT_LONG_BYTES);
        release_compiled_format(c);
        return code;
    };
    const step_case cases[] = {
        {"(ES25.16)", compiled("(ES25.16)"), true},
        {"(3I4.2)", compiled("(3I4.2)"), true},
        {"(I) takes minimum digits 1", compiled("(I)"), true},
        {"(Z8)", compiled("(Z8)"), true},
        {"I with minimum digits 0", Code().lng(1).lng(24, 1, 0, 0).lng(2), true},
        {"(E12.4E3)", compiled("(E12.4E3)"), true},
        {"short elements", Code().shrt(54).shrt(86, 2, 5).shrt(55), true},
        {"long start, short D, long end", Code().lng(1).shrt(82, 1, 9, 3).lng(2), true},
        {"short start, long D, short end", Code().shrt(54).lng(33, 1, 6, 2).shrt(55), true},
        {"short A without width", Code().shrt(54).shrt(72, 1).shrt(55), true},
        // Not a single descriptor: left to the interpretation of the elements.
        {"end with a repeat operand", Code().lng(1).lng(36, 1, 3, 1).lng(2, 1), false},
        {"D with a VFE width", Code().lng(1).lng(36, 1, 0, 1, 0, FOR_FMT_VFE_W).lng(2), false},
        {"start with a VFE", Code().lng(1, 0, 0, 0, 0, FOR_FMT_VFE_R).lng(36, 1, 3, 1).lng(2),
         false},
        {"two descriptors", Code().lng(1).lng(36, 1, 3, 1).lng(36, 1, 4, 1).lng(2), false},
        {"a string", Code().lng(1).u8(28).u8(0).u8(2).u8(0).u8('h').u8('i').u8(0).u8(0).lng(2),
         false},
        {"a group", Code().lng(1).lng(3, 2).lng(36, 1, 3, 1).lng(4).lng(2), false},
        {"positioning only", Code().lng(1).lng(11, 1).lng(2), false},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        bool single = false, general_single = false;
        const std::vector<Snapshot> fast = steps(c.code.b.data(), false, &single);
        const std::vector<Snapshot> slow = steps(c.code.b.data(), true, &general_single);
        EXPECT_EQ(c.single && fast_paths, single);  // the general build plans none
        ASSERT_EQ(slow.size(), fast.size());
        for (size_t i = 0; i < slow.size(); ++i)
            EXPECT_EQ(slow[i], fast[i]) << "step " << i << ": " << show(slow[i]) << " / "
                                        << show(fast[i]);
    }
}

TEST(SingleDescriptorStep, StatementsOverRecordsAndBatches) {
    // WRITE (c,'(I3)') 1, 2, 3 with the third item in a second call: the format end is
    // passed twice and the descriptor taken again after each record.
    InternalFile c(4, 3, '#');
    Format f("(I3)");
    Items it;
    c.add_to(it).value_i4(1).value_i4(2).batch().value_i4(3).end();
    ASSERT_EQ(0, for_write_int_fmt(it.frame(), 0, it.desc(0), it.addr(0), f.code()));
    ASSERT_EQ(0, for_write_int_fmt_xmit(it.frame(), it.desc(1), it.addr(1)));
    EXPECT_EQ("  1   2   3 ", c.text());
    // READ (c,'(2I2)') i, j, k: the repeat count, then the format end starts a record.
    InternalFile two(4, 2);
    std::memcpy(two.data(), " 1 2 3 4", 8);
    int32_t i = 0, j = 0, k = 0;
    Format g("(2I2)");
    Items rd;
    two.add_to(rd).i4(&i).i4(&j).i4(&k).end();
    ASSERT_EQ(0, read_int(g, rd));
    EXPECT_EQ(1, i);
    EXPECT_EQ(2, j);
    EXPECT_EQ(3, k);
}

TEST(SingleDescriptorStep, AFormatChangedInPlaceIsTakenAnew) {
    // Statements on one unit whose format stands at one place holding one format, then
    // another: each statement uses what is there. WRITE (u,fmt) 7, 8 (7.0 alone under F).
    struct change_case {
        const char* text;
        const char* records;
    };
    const change_case cases[] = {
        {"(I3)", "  7\n  8\n"}, {"(I5)", "    7\n    8\n"}, {"(I3)", "  7\n  8\n"},
        {"(F4.1)", " 7.0\n"},    {"(I1,I2)", "7 8\n"},         {"(I2)", " 7\n 8\n"},
        {"(2I1)", "78\n"},
    };
    auto items = [](Items& it, const char* text) {
        if (text[1] == 'F') it.value_r8(7.0);
        else it.value_i4(7).value_i4(8);
        it.end();
    };
    std::string expected;
    for (const change_case& c : cases) expected += c.records;
    TempDir dir;
    const std::string path = dir.path("formats.txt");
    constexpr int32_t unit = 21;
    ASSERT_EQ(0, open_file(unit, path));
    alignas(8) uint8_t place[64];
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t* compiled = nullptr;
        ASSERT_EQ(0u, compile_format(c.text, std::strlen(c.text), &compiled));
        std::memcpy(place, compiled, sizeof place);
        release_compiled_format(compiled);
        Items it;
        items(it, c.text);
        EXPECT_EQ(0, for_write_seq_fmt(it.frame(), unit, FOR_SF_ERR_HANDLED, it.desc(),
                                       it.addr(), place));
    }
    // A format given as text is compiled by each statement into storage of its own, which
    // the next statement may well be given again.
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.text);
        const for_text_descriptor text = {static_cast<for_word>(std::strlen(c.text)), c.text};
        Items it;
        items(it, c.text);
        EXPECT_EQ(0, for_write_seq_fmt(it.frame(), unit, FOR_SF_ERR_HANDLED | FOR_SF_FORMAT_TEXT,
                                       it.desc(), it.addr(), &text));
    }
    ASSERT_EQ(0, close_unit(unit));
    EXPECT_EQ(crlf(expected + expected), read_file(path));
}

TEST(ScalarItems, ByReferenceAsTheDecoderTakesThem) {
    // Each type the loop takes directly, written by reference (direct), by value and by
    // reference with mechanism 10 (both through the decoder): the same field each time.
    // G without a width takes its width from the item's length.
    const int32_t types[] = {
        FOR_TYPE_INT1,     FOR_TYPE_UINT1,    FOR_TYPE_INT2,         FOR_TYPE_UINT2,
        FOR_TYPE_INT4,     FOR_TYPE_UINT4,    FOR_TYPE_INT8,         FOR_TYPE_UINT8,
        FOR_TYPE_LOGICAL_INT4, FOR_TYPE_LOGICAL1, FOR_TYPE_LOGICAL2, FOR_TYPE_LOGICAL4,
        FOR_TYPE_LOGICAL8, FOR_TYPE_REAL4,    FOR_TYPE_REAL8,        FOR_TYPE_COMPLEX8,
    };
    const uint8_t bytes[8] = {0x85, 0xFF, 0x12, 0xC0, 0x01, 0x02, 0x03, 0xC1};
    Format sized("(G26.17)"), widthless("(G)");
    for (const Format* f : {&sized, &widthless}) {
        for (const int32_t type : types) {
            SCOPED_TRACE(std::string(f == &sized ? "G26.17" : "G") + " type " +
                         std::to_string(type));
            std::string written[3];
            for (int way = 0; way < 3; ++way) {
                InternalFile c(50, 2);  // a complex value takes two records
                Items it;
                c.add_to(it);
                if (way == 0) it.ref(type, bytes);
                else if (way == 1) it.value(type, bytes, static_cast<size_t>(type_size(type)));
                else it.ref_b(type, bytes);
                it.end();
                ASSERT_EQ(0, write_int(*f, it));
                written[way] = c.text();
            }
            EXPECT_EQ(written[1], written[0]);
            EXPECT_EQ(written[2], written[0]);
            if (type == FOR_TYPE_INT2 && f == &sized) {
                EXPECT_EQ(std::string(22, ' ') + "-123", written[0].substr(0, 26));
            }
        }
    }
}

TEST(ScalarItems, ReadByReferenceAsTheDecoderTakesThem) {
    // READ (c,'(G6.1)') v for each type the loop takes directly: by reference (direct) and
    // by reference with mechanism 10 (through the decoder) the variable gets the same bytes.
    const int32_t types[] = {
        FOR_TYPE_INT1,     FOR_TYPE_UINT1,    FOR_TYPE_INT2,         FOR_TYPE_UINT2,
        FOR_TYPE_INT4,     FOR_TYPE_UINT4,    FOR_TYPE_INT8,         FOR_TYPE_UINT8,
        FOR_TYPE_LOGICAL_INT4, FOR_TYPE_LOGICAL1, FOR_TYPE_LOGICAL2, FOR_TYPE_LOGICAL4,
        FOR_TYPE_LOGICAL8, FOR_TYPE_REAL4,    FOR_TYPE_REAL8,
    };
    Format g("(G6.1)");
    for (const int32_t type : types) {
        const bool logical = type >= FOR_TYPE_LOGICAL_INT4 && type <= FOR_TYPE_LOGICAL8;
        const bool real = type == FOR_TYPE_REAL4 || type == FOR_TYPE_REAL8;
        const std::string text = logical ? "   .T." : real ? "  -1.5" : "    12";
        SCOPED_TRACE(text + " type " + std::to_string(type));
        uint8_t read[2][8];
        for (int way = 0; way < 2; ++way) {
            std::memset(read[way], 0xA5, sizeof read[way]);
            InternalFile c(text);
            Items it;
            c.add_to(it);
            if (way == 0) it.ref(type, read[way]);
            else it.ref_b(type, read[way]);
            it.end();
            ASSERT_EQ(0, read_int(g, it, FOR_SF_ERR_HANDLED));
        }
        EXPECT_EQ(0, std::memcmp(read[0], read[1], sizeof read[0]));
        if (type == FOR_TYPE_INT2) {
            int16_t v;
            std::memcpy(&v, read[0], 2);
            EXPECT_EQ(12, v);
            EXPECT_EQ(0xA5, read[0][2]);  // nothing beyond the item
        }
    }
}

TEST(SingleDescriptorStep, DescriptorsWithoutAWidthTakeTheDefaultOnInput) {
    // READ (c,'(I)') n: twelve characters for an INTEGER(4); READ (c,'(F)') x: 25 for a
    // REAL(8), so the 7 in column 27 is not read; and the same in a format of two.
    InternalFile digits(std::string(9, ' ') + "12345");
    int32_t n = 0;
    Format i("(I)");
    Items ri;
    digits.add_to(ri).i4(&n).end();
    ASSERT_EQ(0, read_int(i, ri, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(123, n);

    InternalFile real(std::string(20, ' ') + "1.5   7");
    double x = 0;
    Format f("(F)");
    Items rf;
    real.add_to(rf).r8(&x).end();
    ASSERT_EQ(0, read_int(f, rf, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(1.5, x);

    InternalFile both(std::string(9, ' ') + "123xyz");
    char two[2] = {0, 0};
    Format ia("(I,A)");
    Items rb;
    both.add_to(rb).i4(&n).chars(two).end();
    ASSERT_EQ(0, read_int(ia, rb, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(123, n);
    EXPECT_EQ("xy", std::string(two, 2));
}

TEST(InternalFileItem, CharacterScalarsByTheirLengthWord) {
    Format a("(A)");
    // WRITE (s,'(A)') 'xy' into CHARACTER*3: the rest of the record is blank.
    char s[8];
    std::memset(s, '#', sizeof s);
    Items it;
    it.chars(s, 3).chars("xy").end();
    ASSERT_EQ(0, write_int(a, it, FOR_SF_ERR_HANDLED));
    EXPECT_EQ("xy ##", std::string(s, 5));
    // A length word of 0, or a negative one, is a record of no characters: error 66 and
    // the variable is not touched.
    for (const int32_t length : {0, -5}) {
        SCOPED_TRACE(length);
        std::memset(s, '#', sizeof s);
        Items none;
        none.chars(s, length).chars("x").end();
        EXPECT_EQ(66, write_int(a, none, FOR_SF_ERR_HANDLED));
        EXPECT_EQ("########", std::string(s, sizeof s));
    }
    // A length the item cannot hold is refused (error 48).
    if (sizeof(for_word) == 8) {
        Items huge;
        huge.raw(FOR_TYPE_CHARACTER, FOR_MECH_CHAR,
                 {static_cast<for_word>(uint64_t{1} << 31), reinterpret_cast<for_word>(s)})
            .chars("x")
            .end();
        EXPECT_EQ(48, write_int(a, huge, FOR_SF_ERR_HANDLED));
    }
    // READ (s,'(I3)') n reads the variable's own characters.
    std::memcpy(s, " 42", 3);
    int32_t n = 0;
    Format i3("(I3)");
    Items rd;
    rd.chars(s, 3).i4(&n).end();
    ASSERT_EQ(0, read_int(i3, rd, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(42, n);
}

}  // namespace
}  // namespace vornmd::test
