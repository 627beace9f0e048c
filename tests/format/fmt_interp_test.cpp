// The format interpreter on a hand-built unit and record: the sequence of descriptors it
// returns, groups and reversion, edit modes, positioning in both modes, short elements,
// variable format expressions with the stop request, and invalid formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/child.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/format/for_fmt_comp.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"

namespace vornmd {
namespace {

constexpr for_status e60 = 0xC000003Cu, e62 = 0xC000003Eu, e66 = 0xC0000042u,
                     e68 = 0xC0000044u;

// A VFE reference as compiled code writes it: table index, kind, type code.
struct VfeRef {
    int index = 0, kind = 0, type = FOR_TYPE_INT4;
};

// A fmt_code built element by element, little-endian as compiled code lays it out.
struct Code {
    std::vector<uint8_t> b;
    Code& u8(int v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Code& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Code& i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        return u16(static_cast<int>(u & 0xFFFF)).u16(static_cast<int>(u >> 16));
    }
    Code& lng(int op, int32_t r = 0, int32_t w = 0, int d = 0, int e = 0) {
        return u8(op).u8(0).u8(e).u8(d).i32(r).i32(w);
    }
    using Ref = VfeRef;
    // A long element whose flagged operands come from VFE table entries (index, kind).
    Code& vfe(int op, int flags, Ref r_ref, Ref w_ref = {}, Ref d_ref = {}, Ref e_ref = {}) {
        u8(op).u8(flags).u8(0).u8(0).i32(0).i32(0);
        for (const Ref& ref : {r_ref, w_ref, d_ref, e_ref}) u16(ref.index).u8(ref.kind).u8(ref.type);
        return *this;
    }
    Code& shrt(int op, int b1 = 0, int b2 = 0, int b3 = 0) { return u8(op).u8(b1).u8(b2).u8(b3); }
    Code& str(const std::string& text) {
        u8(28).u8(0).u16(static_cast<int>(text.size()));
        for (char c : text) u8(c);
        while (b.size() % 4 != 0) u8(0xEE);  // padding is never examined
        return *this;
    }
    Code& start() { return lng(1); }
    Code& end() { return lng(2); }
};

// A unit with a record buffer, a statement block and a frame whose VFE table the test fills.
struct Interp {
    lub unit{};
    stmt_block block{};
    for_word frame[FOR_FRAME_WORDS] = {};
    std::vector<for_word> vfe_table = std::vector<for_word>(16, 0);
    uint8_t* compiled = nullptr;
    Code code;

    explicit Interp(uint32_t record_bytes = 40, uint8_t positioning = fmt_positioning::plain) {
        uint8_t* buffer = static_cast<uint8_t*>(std::malloc(record_bytes));
        std::memset(buffer, ' ', record_bytes);
        unit.buffer_base = unit.record_base = unit.record_start = unit.record_cursor = buffer;
        unit.record_limit = buffer + record_bytes;
        unit.buffer_size = unit.record_length = record_bytes;
        unit.record_type = record_type::variable;
        unit.open_flags = open_flag::connected | open_flag::formatted | open_flag::record_may_grow;
        unit.statement_block = &block;
        unit.statement_frame = frame;
        block.owner = &unit;
        block.fmt.positioning = positioning;
        frame[FOR_FRAME_VFE_TABLE] = reinterpret_cast<for_word>(vfe_table.data());
    }
    ~Interp() {
        std::free(unit.buffer_base);
        release_compiled_format(compiled);
    }
    void text(const char* format) {
        EXPECT_EQ(0u, compile_format(format, std::strlen(format), &compiled)) << format;
        start_format(&block.fmt, compiled);
    }
    void use(const Code& c) {
        code = c;
        start_format(&block.fmt, code.b.data());
    }
    for_status step() { return next_descriptor(&unit); }
    format_state& f() { return block.fmt; }
    int column() const { return static_cast<int>(unit.record_cursor - unit.record_start) + 1; }
    int record_room() const { return static_cast<int>(unit.record_limit - unit.record_start); }

    // Steps until `data_items` data descriptors have been returned (with 0: until the format
    // end), as a statement would:
    // each returned field or string advances the position by its width. Tokens: the
    // descriptor's letter and width ("I3"), "@column" when asked, "'text'", "/", ":", "$",
    // "Q", and "|" for the format end.
    std::string trace(int data_items, bool columns = false) {
        std::string out;
        int seen = 0;
        for (int guard = 0; guard < 1000; ++guard) {
            const for_status s = step();
            if (s != 0) return out + "error " + std::to_string(s & 0xFFFF);
            if (!out.empty()) out += ' ';
            const format_state& st = block.fmt;
            std::string token = name(st.opcode);
            if (st.opcode == fmt_op::string) token = "'" + std::string(st.text, st.w) + "'";
            else if (st.opcode == fmt_op::slash && st.r != 0) token += std::to_string(st.r);
            else if (st.opcode >= fmt_op::a && st.opcode != fmt_op::string) {
                token += std::to_string(st.w);
                ++seen;
            }
            if (columns) token += "@" + std::to_string(column());
            out += token;
            if (st.opcode >= fmt_op::a && st.w > 0) unit.record_cursor += st.w;
            if (data_items == 0 ? st.opcode == fmt_op::format_end : seen == data_items) break;
        }
        return out;
    }
    static std::string name(uint8_t op) {
        switch (op) {
        case fmt_op::format_end: return "|";
        case fmt_op::q: return "Q";
        case fmt_op::dollar: return "$";
        case fmt_op::colon: return ":";
        case fmt_op::slash: return "/";
        case fmt_op::a: case fmt_op::aw: return "A";
        case fmt_op::i: case fmt_op::iw: case fmt_op::iwm: return "I";
        case fmt_op::f: case fmt_op::fw: return "F";
        case fmt_op::e: case fmt_op::ew: case fmt_op::ewe: return "E";
        default: return "op" + std::to_string(op);
        }
    }
};

TEST(FormatInterpreter, ReversionResumesAtTheLastOutermostGroup) {
    struct Case {
        const char* format;
        int items;
        const char* expected;
    } cases[] = {
        // WRITE (*,'(I2,2(I3,I4))') seven items: the sixth and seventh use I3, I4 again.
        {"(I2,2(I3,I4))", 7, "I2 I3 I4 I3 I4 | I3 I4"},
        // No group at depth 1: back to the format start.
        {"(I1,'x',I2)", 4, "I1 'x' I2 | I1 'x' I2"},
        // The reversion point is the last group met at depth 1, with its own count.
        {"(I1,2(I2),3(I3,2(I4)))", 16,
         "I1 I2 I2 I3 I4 I4 I3 I4 I4 I3 I4 I4 | I3 I4 I4 I3"},
        {"(Q,$,:,/,3/,A)", 1, "Q $ : / /3 A0"},
        // The unlimited group is entered again instead of ending the format.
        {"(A,*(I2,'x'))", 4, "A0 I2 'x' I2 'x' I2"},
    };
    for (const Case& c : cases) {
        Interp it;
        it.text(c.format);
        EXPECT_EQ(c.expected, it.trace(c.items)) << c.format;
    }
}

// WRITE (*, '(I1, *(I2, 1X))') with more items than a 16-bit group count holds: the
// unlimited group never reaches the format end, so the record is never ended by reversion.
TEST(FormatInterpreter, UnlimitedGroupOutlastsEveryGroupCount) {
    Interp it(8);
    it.text("(I1,*(I2,1X))");
    ASSERT_EQ(0u, it.step());
    EXPECT_EQ(fmt_op::iwm, it.f().opcode);
    for (int item = 0; item < 70000; ++item) {
        it.unit.record_cursor = it.unit.record_start;  // the record never fills up
        ASSERT_EQ(0u, it.step()) << item;
        ASSERT_EQ(fmt_op::iwm, it.f().opcode) << item;
        ASSERT_EQ(2, it.f().w) << item;
    }
    EXPECT_EQ(1, it.f().depth);
}

TEST(FormatInterpreter, EditModesAndScaleFactorSurviveReversion) {
    // WRITE (*,'(SP,2P,2(I1),SS,-1P,BZ,I2)'): after the format end the group 2(I1) runs
    // again with SS, -1P and BZ still in force.
    Interp it;
    it.text("(SP,2P,2(I1),SS,-1P,BZ,I2)");
    struct Expect {
        int w;
        uint32_t modes;
        int scale;
    } expected[] = {{1, edit_mode::sp, 2},
                    {1, edit_mode::sp, 2},
                    {2, edit_mode::ss | edit_mode::bz, -1},
                    {0, edit_mode::ss | edit_mode::bz, -1},  // format end
                    {1, edit_mode::ss | edit_mode::bz, -1}};
    for (const Expect& e : expected) {
        ASSERT_EQ(0u, it.step());
        EXPECT_EQ(e.w, it.f().w);
        EXPECT_EQ(e.modes, it.f().modes);
        EXPECT_EQ(e.scale, it.f().scale);
    }

    // Each mode excludes its partners.
    Interp m;
    m.text("(BN,I1,BZ,I1,SP,SS,I1,S,I1,SP,I1)");
    const uint32_t modes[] = {edit_mode::bn, edit_mode::bz, edit_mode::bz | edit_mode::ss,
                              edit_mode::bz | edit_mode::s, edit_mode::bz | edit_mode::sp};
    for (uint32_t want : modes) {
        ASSERT_EQ(0u, m.step());
        EXPECT_EQ(want, m.f().modes);
    }
}

TEST(FormatInterpreter, MarksForDataAndTheEmptyFormat) {
    // "()" is marked so the statement can call a format with items an infinite loop.
    Interp empty;
    empty.text("()");
    ASSERT_EQ(0u, empty.step());
    EXPECT_EQ(fmt_op::format_end, empty.f().opcode);
    EXPECT_TRUE(empty.f().marks & format_mark::empty_format);
    EXPECT_FALSE(empty.f().marks & format_mark::data_seen);

    // A format of strings returns no data descriptor between two format ends.
    Interp strings;
    strings.text("('abc',1X)");
    const std::string first = strings.trace(0);
    EXPECT_EQ("'abc' | 'abc' |", first + " " + strings.trace(0));
    EXPECT_FALSE(strings.f().marks & (format_mark::data_seen | format_mark::empty_format));

    // Data seen since the format start; cleared when the format start runs again.
    Interp data;
    data.text("(I1)");
    ASSERT_EQ(0u, data.step());
    EXPECT_TRUE(data.f().marks & format_mark::data_seen);
    ASSERT_EQ(0u, data.step());
    EXPECT_EQ(fmt_op::format_end, data.f().opcode);
    EXPECT_TRUE(data.f().marks & format_mark::data_seen);
    ASSERT_EQ(0u, data.step());
    EXPECT_FALSE(data.f().marks & format_mark::empty_format);
}

TEST(FormatInterpreter, PositioningMovesTheRecordCursor) {
    struct Case {
        const char* format;
        int items;
        const char* expected;
    } cases[] = {
        {"(A2,3X,A2)", 2, "A2@1 A2@6"},
        // The second A starts five columns left of the end of the first.
        {"(T10,A5,TL5,A5)", 2, "A5@10 A5@10"},
        {"(TR4,A1,T2,A1)", 2, "A1@5 A1@2"},
        // TL never goes before column 1; T0 is column 1.
        {"(A3,TL9,A1,T0,A1)", 3, "A3@1 A1@1 A1@1"},
        // Plain input: the position may pass the end of the data (40 characters).
        {"(T45,A1,2X,A1)", 2, "A1@45 A1@48"},
    };
    for (const Case& c : cases) {
        Interp it;
        it.text(c.format);
        EXPECT_EQ(c.expected, it.trace(c.items, true)) << c.format;
        EXPECT_EQ(40, it.record_room()) << c.format;  // plain moves never enlarge
    }
}

TEST(FormatInterpreter, OutputMovesEnlargeTheRecordOfAnExternalUnit) {
    // WRITE (u,'(A4,20X,A1)') on a 16-byte record: enlarged by 512 before the move.
    {
        Interp it(16, fmt_positioning::output_grows);
        std::memcpy(it.unit.record_start, "abcd", 4);
        it.text("(A4,20X,A1)");
        EXPECT_EQ("A4@1 A1@25", it.trace(2, true));
        EXPECT_EQ(16 + 512, it.record_room());
        EXPECT_EQ(0, std::memcmp(it.unit.record_start, "abcd", 4));  // contents kept
    }
    // TR enlarges by its distance when that is more than 512.
    {
        Interp it(16, fmt_positioning::output_grows);
        it.text("(TR600,A1)");
        EXPECT_EQ("A1@601", it.trace(1, true));
        EXPECT_EQ(16 + 600, it.record_room());
    }
    // Fixed-length records: a move to exactly the end needs no room; one past it fails.
    {
        Interp it(16, fmt_positioning::output_grows);
        it.unit.record_type = record_type::fixed;
        it.text("(16X,A1)");
        EXPECT_EQ("A1@17", it.trace(1, true));
        EXPECT_EQ(16, it.record_room());
    }
    {
        Interp it(16, fmt_positioning::output_grows);
        it.unit.record_type = record_type::fixed;
        it.text("(T18,A1)");
        EXPECT_EQ(e66, it.step());
    }
    // A unit whose records may not grow: output statement overflows record.
    {
        Interp it(16, fmt_positioning::output_grows);
        it.unit.open_flags &= ~open_flag::record_may_grow;
        it.text("(A1,TR16,A1)");
        ASSERT_EQ(0u, it.step());
        EXPECT_EQ(e66, it.step());
    }
}

TEST(FormatInterpreter, PaddedInputCountsColumnsBeyondTheData) {
    // A 10-character record read with padding: moves stop at the end of the data.
    struct Case {
        const char* format;
        int column;
        int pending;
    } cases[] = {
        {"(12X,A1)", 11, 2},      {"(12X,3X,A1)", 11, 5},  {"(12X,TR1,A1)", 11, 3},
        {"(12X,T5,A1)", 5, 0},    {"(12X,T15,A1)", 11, 4}, {"(T10,A1)", 10, 0},
        {"(15X,TL3,A1)", 11, 2},  {"(12X,TL5,A1)", 8, 0},  {"(12X,TL2,A1)", 11, 0},
        {"(12X,TL30,A1)", 1, 0},  {"(TR4,TL2,A1)", 3, 0},  {"(T11,A1)", 11, 0},
        {"(T12,A1)", 11, 1},
    };
    for (const Case& c : cases) {
        Interp it(10, fmt_positioning::pending_columns);
        it.text(c.format);
        ASSERT_EQ(0u, it.step()) << c.format;
        EXPECT_EQ(c.column, it.column()) << c.format;
        EXPECT_EQ(c.pending, it.f().pending_columns) << c.format;
    }
}

TEST(FormatInterpreter, ShortElementsActAsTheLongElementsTheyStandFor) {
    struct Case {
        int code, b1, b2, b3;
        int opcode;
        int32_t r, w;
        int d;
    } cases[] = {
        {72, 0, 3, 0, fmt_op::a, 3, 0, 0},          // half r
        {77, 0, 0x34, 0x12, fmt_op::i, 0x1234, 0, 1},  // I without width: m = 1
        {81, 2, 0x10, 0x01, fmt_op::aw, 2, 0x110, 0},  // byte r, half w
        {83, 4, 12, 5, fmt_op::ew, 4, 12, 5},       // bytes r, w, d
        {86, 3, 9, 0, fmt_op::iw, 3, 9, 1},         // Iw: m = 1
        {87, 1, 8, 3, fmt_op::iwm, 1, 8, 3},
        {89, 1, 6, 0, fmt_op::ow, 1, 6, 1},
        {94, 1, 6, 0, fmt_op::bw, 1, 6, 1},
        {96, 0, 2, 0, fmt_op::enw, 2, 0, 0},
        {99, 1, 10, 2, fmt_op::eswd, 1, 10, 2},
        {71, 0, 4, 0, fmt_op::slash, 4, 0, 0},
        {68, 9, 9, 9, fmt_op::q, 0, 0, 0},          // operands not carried are 0
    };
    for (const Case& c : cases) {
        Interp it;
        it.use(Code().shrt(54).shrt(c.code, c.b1, c.b2, c.b3).shrt(55));
        ASSERT_EQ(0u, it.step()) << c.code;
        EXPECT_EQ(c.opcode, it.f().opcode) << c.code;
        EXPECT_EQ(c.r, it.f().r) << c.code;
        EXPECT_EQ(c.w, it.f().w) << c.code;
        EXPECT_EQ(c.d, it.f().d) << c.code;
        ASSERT_EQ(0u, it.step());
        EXPECT_EQ(fmt_op::format_end, it.f().opcode);
    }

    // Short controls: a group of 2 passes, SP, a scale factor in the low byte, X and T.
    Interp it(40);
    it.use(Code().shrt(54).shrt(56, 0, 2, 0).shrt(60).shrt(63, 0, 0x80, 0x7F).shrt(64, 0, 3, 0)
               .shrt(72, 0, 1, 0).shrt(57).shrt(65, 0, 20, 0).shrt(72, 0, 1, 0).shrt(55));
    const std::string fields = it.trace(3, true);
    EXPECT_EQ("A0@4 A0@7 A0@20 |", fields + " " + it.trace(0));
    EXPECT_EQ(-128, it.f().scale);
    EXPECT_EQ(edit_mode::sp, it.f().modes);

    // The padding of a string element is skipped by its rounded length.
    Interp s;
    s.use(Code().start().str("hello").lng(24, 1, 0, 1).end());
    const std::string first = s.trace(1);
    EXPECT_EQ("'hello' I0 |", first + " " + s.trace(0));
}

TEST(FormatInterpreter, InvalidElementsAreSyntaxErrors) {
    const Code bad[] = {
        Code().start().lng(0).end(),
        Code().start().lng(52).end(),
        Code().start().u8(100).u8(0).u8(0).u8(0).end(),
        Code().start().u8(109).u8(0).u8(0).u8(0).end(),  // past the edit-mode elements
        Code().start().u8(0xFF).u8(0).u8(0).u8(0).end(),
        Code().start().shrt(53).end(),
        Code().start().lng(4).end(),                // a group end with no group open
        Code().start().lng(10, 0, 128).end(),       // a scale factor beyond 127
        Code().start().lng(10, 0, -129).end(),
    };
    for (const Code& c : bad) {
        Interp it;
        it.use(c);
        EXPECT_EQ(e62, it.step()) << int(c.b[12]);
    }
    // WRITE (*,'(200P,F8.2)'): the compiled scale factor is checked when interpreted.
    Interp p;
    p.text("(200P,F8.2)");
    EXPECT_EQ(e62, p.step());

    // Nine open groups.
    Code nine;
    nine.start();
    for (int i = 0; i < 9; ++i) nine.lng(3, 1);
    Interp deep;
    deep.use(nine.lng(24, 1, 0, 1));
    EXPECT_EQ(e62, deep.step());

    // A code without an end never reads past its 32767 bytes.
    Code endless;
    endless.shrt(54);
    while (endless.b.size() < 32768) endless.shrt(58);
    Interp runaway;
    runaway.use(endless);
    EXPECT_EQ(e62, runaway.step());
}

TEST(FormatInterpreter, GroupsOfPositioningAloneEndAsAnInfiniteLoop) {
    // 30000 x 30000 passes that never reach a descriptor the statement handles.
    Interp it;
    it.text("(30000(30000(X)),I1)");
    EXPECT_EQ(e60, it.step());
    // Large but bounded groups of controls are carried out.
    Interp ok(40, fmt_positioning::pending_columns);
    ok.text("(100(100(X)),I1)");
    ASSERT_EQ(0u, ok.step());
    EXPECT_EQ(10000 - 40, ok.f().pending_columns);
}

// A compiled routine for kind-10 references: counts its calls and returns 1 + calls.
struct Routine {
    int calls = 0;
};
int32_t width_routine(for_word context) {
    Routine* r = reinterpret_cast<Routine*>(context);
    return ++r->calls + 1;
}

TEST(FormatInterpreter, VariableFormatExpressionsAreEvaluatedEachTimeTheyAreInterpreted) {
    // WRITE (*,'(3(I<f()>))') with three items: the routine runs once per pass.
    Routine routine;
    Interp it;
    it.vfe_table[4] = reinterpret_cast<for_word>(&routine);
    it.vfe_table[5] = reinterpret_cast<for_word>(&width_routine);
    it.use(Code().start().lng(3, 3).vfe(37, FOR_FMT_VFE_W, {}, {4, FOR_VFE_KIND_ROUTINE})
               .lng(4).end());
    const std::string passes = it.trace(3);
    EXPECT_EQ("I2 I3 I4 |", passes + " " + it.trace(0));
    EXPECT_EQ(3, routine.calls);

    // Kind 3 reads the variable's current value every time; all four operands at once.
    int32_t r = 2, w = 9, d = 4, e = 3;
    Interp v;
    v.vfe_table[0] = reinterpret_cast<for_word>(&r);
    v.vfe_table[1] = reinterpret_cast<for_word>(&w);
    v.vfe_table[2] = reinterpret_cast<for_word>(&d);
    v.vfe_table[3] = reinterpret_cast<for_word>(&e);
    const Code::Ref k3[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    v.use(Code().start().vfe(32, FOR_FMT_VFE_ALL, k3[0], k3[1], k3[2], k3[3]).end());
    ASSERT_EQ(0u, v.step());
    EXPECT_EQ(2, v.f().r);
    EXPECT_EQ(9, v.f().w);
    EXPECT_EQ(4, v.f().d);
    EXPECT_EQ(3, v.f().e);
    EXPECT_TRUE(v.f().marks & format_mark::vfe_met);
    ASSERT_EQ(0u, v.step());  // format end
    w = 11;
    ASSERT_EQ(0u, v.step());
    EXPECT_EQ(11, v.f().w);
}

TEST(FormatInterpreter, VariableFormatValuesAreChecked) {
    struct Case {
        int opcode, flag;
        int32_t value;
        bool valid;
    } cases[] = {
        {37, FOR_FMT_VFE_R, 0, false},     {37, FOR_FMT_VFE_R, 1, true},
        {11, FOR_FMT_VFE_R, 0, true},      {11, FOR_FMT_VFE_R, -1, false},
        {11, FOR_FMT_VFE_R, 32767, true},  {11, FOR_FMT_VFE_R, 32768, false},
        {14, FOR_FMT_VFE_R, 0, true},      {3, FOR_FMT_VFE_R, 0, false},
        {37, FOR_FMT_VFE_W, -1, false},    {37, FOR_FMT_VFE_W, 32767, true},
        {37, FOR_FMT_VFE_W, 32768, false}, {12, FOR_FMT_VFE_W, 0, true},
        {10, FOR_FMT_VFE_W, 200, false},   {10, FOR_FMT_VFE_W, -128, true},
        {10, FOR_FMT_VFE_W, 127, true},    {10, FOR_FMT_VFE_W, -129, false},
        {33, FOR_FMT_VFE_D, -1, false},    {33, FOR_FMT_VFE_D, 32767, true},
        {33, FOR_FMT_VFE_D, 0x18000, false}, {33, FOR_FMT_VFE_D, 0x10005, true},
        {32, FOR_FMT_VFE_E, 255, true},    {32, FOR_FMT_VFE_E, 256, false},
        {32, FOR_FMT_VFE_E, -1, false},
    };
    for (const Case& c : cases) {
        for (bool end_of_list : {false, true}) {
            int32_t value = c.value;
            Interp it;
            it.vfe_table[7] = reinterpret_cast<for_word>(&value);
            const Code::Ref ref{7, FOR_VFE_KIND_VARIABLE};
            const Code::Ref none{};
            Code code;
            code.start().vfe(c.opcode, c.flag, c.flag == FOR_FMT_VFE_R ? ref : none,
                             c.flag == FOR_FMT_VFE_W ? ref : none,
                             c.flag == FOR_FMT_VFE_D ? ref : none,
                             c.flag == FOR_FMT_VFE_E ? ref : none);
            code.lng(24, 1, 0, 1);
            if (c.opcode == fmt_op::group_start) code.lng(4);
            it.use(code.end());
            if (end_of_list) it.f().marks |= format_mark::end_of_list;
            const for_status s = it.step();
            // The end of the item list skips the checks; a scale factor out of range is
            // still no scale factor.
            const for_status unchecked = c.opcode == fmt_op::p && !c.valid ? e62 : 0u;
            EXPECT_EQ(c.valid ? 0u : end_of_list ? unchecked : e68, s)
                << c.opcode << " flag " << c.flag << " value " << c.value;
        }
    }
    // A scale factor of 200 from a VFE is error 68 (a compiled 200P is error 62).
    int32_t k = 200;
    Interp p;
    p.vfe_table[0] = reinterpret_cast<for_word>(&k);
    p.use(Code().start().vfe(10, FOR_FMT_VFE_W, {}, {0, FOR_VFE_KIND_VARIABLE}).lng(33, 1, 8, 2)
              .end());
    EXPECT_EQ(e68, p.step());
}

TEST(FormatInterpreter, StopRequestHoldsVariableFormatElementsForTheNextCall) {
    int32_t n = 4;
    auto make = [&](Interp& it) {
        it.vfe_table[0] = reinterpret_cast<for_word>(&n);
        const Code::Ref ref{0, FOR_VFE_KIND_VARIABLE};
        // (I5, <n>X, I<n>, I2, I<n>)
        it.use(Code().start().lng(37, 1, 5, 1).vfe(11, FOR_FMT_VFE_R, ref)
                   .vfe(37, FOR_FMT_VFE_W, {}, ref).lng(37, 1, 2, 1)
                   .vfe(37, FOR_FMT_VFE_W, {}, ref).end());
    };
    Interp it;
    make(it);
    // A step that meets no VFE element drops the stop request.
    it.f().marks |= format_mark::stop_request;
    ASSERT_EQ(0u, it.step());
    EXPECT_EQ(5, it.f().w);
    EXPECT_FALSE(it.f().marks & (format_mark::stop_request | format_mark::vfe_held));

    // No VFE met yet in the statement: the control element <n>X is held unconsumed.
    it.f().marks |= format_mark::stop_request;
    const uint8_t* before = it.f().current;
    ASSERT_EQ(0u, it.step());
    EXPECT_TRUE(it.f().marks & format_mark::vfe_held);
    EXPECT_TRUE(it.f().marks & format_mark::stop_request);
    EXPECT_EQ(before, it.f().current);
    EXPECT_EQ(1, it.column());

    // The next call (a later item has been stored): the value is taken now.
    n = 6;
    it.f().marks &= ~format_mark::stop_request;
    ASSERT_EQ(0u, it.step());
    EXPECT_FALSE(it.f().marks & format_mark::vfe_held);
    EXPECT_EQ(7, it.column());
    EXPECT_EQ(6, it.f().w);

    // VFEs met before: a data descriptor with a VFE is held ...
    Interp later;
    make(later);
    ASSERT_EQ(0u, later.step());            // I5
    ASSERT_EQ(0u, later.step());            // <n>X, I<n>
    later.f().marks |= format_mark::stop_request;
    ASSERT_EQ(0u, later.step());            // I2 needs no VFE
    EXPECT_EQ(2, later.f().w);
    EXPECT_FALSE(later.f().marks & format_mark::stop_request);
    later.f().marks |= format_mark::stop_request;
    ASSERT_EQ(0u, later.step());            // I<n> is held
    EXPECT_TRUE(later.f().marks & format_mark::vfe_held);

    // ... while a control element with a VFE is carried out and the step goes on; the
    // stop request stays, so the statement returns after this descriptor.
    Interp control;
    make(control);
    ASSERT_EQ(0u, control.step());          // I5
    control.f().marks |= format_mark::vfe_met;
    control.f().marks |= format_mark::stop_request;
    ASSERT_EQ(0u, control.step());
    EXPECT_TRUE(control.f().marks & format_mark::vfe_held);  // stopped at I<n>
    EXPECT_EQ(1 + n, control.column());                      // after <n>X
    EXPECT_TRUE(control.f().marks & format_mark::stop_request);
}

TEST(FormatInterpreter, UnknownVfeReferencesAreInternalErrors) {
    int32_t n = 3;
    struct Case {
        int kind, type;
    } cases[] = {{4, FOR_TYPE_INT4}, {FOR_VFE_KIND_VARIABLE, FOR_TYPE_INT2}};
    for (const Case& c : cases) {
        test::child_result r = test::run_child([&] {
            Interp it;
            it.vfe_table[0] = reinterpret_cast<for_word>(&n);
            it.use(Code().start().vfe(37, FOR_FMT_VFE_W, {}, {0, c.kind, c.type}).end());
            it.step();
            std::printf("returned");
        });
        EXPECT_NE(0, r.exit_code);
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos,
                  r.err.find("(8): internal consistency check failure, file for_intrp_fmt, line "))
            << r.err;
    }
}

}  // namespace
}  // namespace vornmd
