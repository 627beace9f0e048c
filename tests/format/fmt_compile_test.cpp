// The format compiler: element layouts byte for byte, syntax errors with and without the
// quoted diagnostic, buffer growth and the exported entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/child.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/format/for_fmt_comp.hpp"

namespace vornmd {
namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// One expected element, written out byte by byte as the layout says (little-endian).
struct El {
    int op;
    int32_t r = 0, w = 0;
    int d = 0, e = 0;
    std::string text;  // for op 28
};
El L(int op, int32_t r = 0, int32_t w = 0, int d = 0, int e = 0) { return {op, r, w, d, e, {}}; }
// An edit-mode element (DC, DP, RU .. RP): the opcode and three bytes.
El M(int op) { return {op, 0, 0, 0, 0, {}}; }
bool is_mode_op(int op) { return op >= FOR_FMT_FIRST_MODE && op <= FOR_FMT_LAST_MODE; }
El S(std::string text) { return {28, 0, 0, 0, 0, std::move(text)}; }

Bytes layout(const std::vector<El>& elements) {
    Bytes b;
    for (const El& el : elements) {
        if (el.op == 28) {
            b.push_back(28);
            b.push_back(0);
            b.push_back(static_cast<uint8_t>(el.text.size()));
            b.push_back(static_cast<uint8_t>(el.text.size() >> 8));
            for (char c : el.text) b.push_back(static_cast<uint8_t>(c));
            while (b.size() % 4 != 0) b.push_back(0);
        } else if (is_mode_op(el.op)) {
            for (int byte : {el.op, 0, 0, 0}) b.push_back(static_cast<uint8_t>(byte));
        } else {
            b.push_back(static_cast<uint8_t>(el.op));
            b.push_back(0);
            b.push_back(static_cast<uint8_t>(el.e));
            b.push_back(static_cast<uint8_t>(el.d));
            put32(b, el.r);
            put32(b, el.w);
        }
    }
    return b;
}

// The compiled bytes up to and including the format end, with string padding cleared (the
// padding is never examined, so its value is not part of the layout).
Bytes compiled(const uint8_t* code) {
    Bytes b;
    size_t at = 0;
    for (;;) {
        const uint8_t op = code[at];
        size_t size = is_mode_op(op) ? 4 : 12;
        if (op == 28) {
            const size_t n = code[at + 2] | (code[at + 3] << 8);
            size = 4 + ((n + 3) & ~size_t{3});
            b.insert(b.end(), code + at, code + at + 4 + n);
            while (b.size() % 4 != 0) b.push_back(0);
        } else {
            b.insert(b.end(), code + at, code + at + size);
        }
        at += size;
        if (op == 2) return b;
    }
}

struct Layout {
    const char* text;
    std::vector<El> elements;
};

TEST(FormatCompiler, LayoutsByteForByte) {
    const Layout cases[] = {
        {"(I5,F10.3)", {L(1), L(37, 1, 5, 1), L(33, 1, 10, 3), L(2)}},
        {"  (3(2X,A))", {L(1), L(3, 3), L(11, 2), L(19, 1), L(4), L(2)}},
        {"(1PE12.4E3)", {L(1), L(10, 0, 1), L(32, 1, 12, 4, 3), L(2)}},
        {"(-2P,F8.2)", {L(1), L(10, 0, -2), L(33, 1, 8, 2), L(2)}},
        {"(+3P,F8.2,P)", {L(1), L(10, 0, 3), L(33, 1, 8, 2), L(10, 0, 0), L(2)}},
        {"(A'x')", {L(1), L(19, 1), S("x"), L(2)}},
        {"('it''s')", {L(1), S("it'"), S("s"), L(2)}},
        {"('a''')", {L(1), S("a'"), L(2)}},
        {"(\"say \"\"hi\"\"\")", {L(1), S("say \""), S("hi\""), L(2)}},
        {"(5HHELLO,I2)", {L(1), S("HELLO"), L(37, 1, 2, 1), L(2)}},
        {"(4Ha,)b)", {L(1), S("a,)b"), L(2)}},
        {"(I2)XYZ", {L(1), L(37, 1, 2, 1), L(2)}},
        {"(3/)", {L(1), L(18, 3), L(2)}},
        {"(/)", {L(1), L(18, 0), L(2)}},
        {"(I1/I2)", {L(1), L(37, 1, 1, 1), L(18, 0), L(37, 1, 2, 1), L(2)}},
        {"(,I5,,)", {L(1), L(37, 1, 5, 1), L(2)}},
        {"(i5,3a4,2hAb)", {L(1), L(37, 1, 5, 1), L(29, 3, 4), S("Ab"), L(2)}},
        {"(I 1 2 . 3, F\t8 .2)", {L(1), L(37, 1, 12, 3), L(33, 1, 8, 2), L(2)}},
        // The decimal symbol and rounding descriptors: elements of their own, 4 bytes each.
        {"(DC,F5.1,dp,RU,RD,RZ,RN,RC,R P)",
         {L(1), M(101), L(33, 1, 5, 1), M(102), M(103), M(104), M(105), M(106), M(107),
          M(108), L(2)}},
        {"(BN,BZ,SP,SS,S,Q,$,\\,:)",
         {L(1), L(5), L(6), L(7), L(8), L(9), L(15), L(16), L(16), L(17), L(2)}},
        {"(T10,TL5,TR3,4X,X)",
         {L(1), L(12, 1, 10), L(13, 1, 5), L(14, 1, 3), L(11, 4), L(11, 1), L(2)}},
        // Descriptors without a width keep their short opcodes; I, O, Z, B carry m = 1.
        {"(I,A,F,E,L,Z,B,O,D,G,EN,ES)",
         {L(1), L(24, 1, 0, 1), L(19, 1), L(22, 1), L(21, 1), L(25, 1), L(27, 1, 0, 1),
          L(43, 1, 0, 1), L(26, 1, 0, 1), L(20, 1), L(23, 1), L(46, 1), L(49, 1), L(2)}},
        // Every wider form the compiler writes.
        {"(A3,D15.7,E12.4,G10.3,G10.3E2,I5.3,L2,O6,Z8.4,B9,EN12.3,EN9.2E3,ES10.2,ES10.2E3)",
         {L(1), L(29, 1, 3), L(30, 1, 15, 7), L(31, 1, 12, 4), L(34, 1, 10, 3),
          L(35, 1, 10, 3, 2), L(37, 1, 5, 3), L(38, 1, 2), L(40, 1, 6, 1), L(42, 1, 8, 4),
          L(45, 1, 9, 1), L(47, 1, 12, 3), L(48, 1, 9, 2, 3), L(50, 1, 10, 2),
          L(51, 1, 10, 2, 3), L(2)}},
        {"(I0,F0.3,I5.0)", {L(1), L(37, 1, 0, 1), L(33, 1, 0, 3), L(37, 1, 5, 0), L(2)}},
        // G0 is G0.0; a G with another width still needs its fraction digits.
        {"(G0,2G0.3)", {L(1), L(34, 1, 0, 0), L(34, 2, 0, 3), L(2)}},
        // Group counts below 2 are written as 1.
        {"(2(I1),0(I2),1(3X))",
         {L(1), L(3, 2), L(37, 1, 1, 1), L(4), L(3, 1), L(37, 1, 2, 1), L(4), L(3, 1),
          L(11, 3), L(4), L(2)}},
        {"((((((((I1))))))))",
         {L(1), L(3, 1), L(3, 1), L(3, 1), L(3, 1), L(3, 1), L(3, 1), L(3, 1),
          L(37, 1, 1, 1), L(4), L(4), L(4), L(4), L(4), L(4), L(4), L(2)}},
        {"()", {L(1), L(2)}},
        // The unlimited group: its repeat count is the interpreter's unlimited one.
        {"(A,* (I0,1X))",
         {L(1), L(19, 1), L(3, INT32_MAX), L(37, 1, 0, 1), L(11, 1), L(4), L(2)}},
        {"(*(T5,(I1)))",
         {L(1), L(3, INT32_MAX), L(12, 1, 5), L(3, 1), L(37, 1, 1, 1), L(4), L(4), L(2)}},
    };
    for (const Layout& c : cases) {
        uint8_t* code = nullptr;
        ASSERT_EQ(0u, compile_format(c.text, std::strlen(c.text), &code)) << c.text;
        ASSERT_NE(nullptr, code);
        EXPECT_EQ(layout(c.elements), compiled(code)) << c.text;
        release_compiled_format(code);
    }
}

TEST(FormatCompiler, LongFormatsGrowTheBufferWithoutMovingEarlierElements) {
    // 300 elements of 12 bytes and a 700-character string: several 512-byte steps.
    std::string text = "(";
    std::vector<El> expected = {L(1)};
    for (int i = 1; i <= 300; ++i) {
        text += "I" + std::to_string(i % 90 + 1) + ",";
        expected.push_back(L(37, 1, i % 90 + 1, 1));
    }
    const std::string long_text(700, 'q');
    text += "'" + long_text + "')";
    expected.push_back(S(long_text));
    expected.push_back(L(2));
    uint8_t* code = nullptr;
    ASSERT_EQ(0u, compile_format(text.data(), text.size(), &code));
    EXPECT_EQ(layout(expected), compiled(code));
    release_compiled_format(code);
}

TEST(FormatCompiler, ExportedEntryTakesACharacterDescriptor) {
    // The text is bounded by its length: the trailing "garbage" is never read.
    const char text[] = "(2I3)garbage";
    for_text_descriptor d{5, text};
    uint8_t* code = reinterpret_cast<uint8_t*>(1);
    ASSERT_EQ(0u, for_fmt_compile(&d, &code));
    EXPECT_EQ(layout({L(1), L(37, 2, 3, 1), L(2)}), compiled(code));
    std::free(code);

    // Cut before its closing parenthesis, the same text is an error and returns no buffer.
    d.length = 4;
    code = reinterpret_cast<uint8_t*>(1);
    test::child_result r = test::run_child([&] {
        uint8_t* c = reinterpret_cast<uint8_t*>(1);
        if (for_fmt_compile(&d, &c) == 0xC000003Eu && c == nullptr) std::printf("62");
    });
    EXPECT_EQ("62", r.out);
    EXPECT_EQ("zizidi: info (58): format syntax error at or near \r\n", r.err);
}

struct Failure {
    const char* text;
    const char* quoted;  // the text diagnostic 58 shows, or null for a silent error
};

TEST(FormatCompiler, SyntaxErrorsQuoteTheTextFromTheOffendingCharacter) {
    const Failure cases[] = {
        {"(I5 K)", "K)"},
        {"(-F8.2)", "F8.2)"},
        {"('')", "'')"},
        {"(((((((((I1)))))))))", "(I1)))))))))"},
        {"I5", "I5"},
        {"\t(I5)", "\t(I5)"},
        {"(I5", ""},           // the text ends before the outermost ")"
        {"('abc", ""},         // an unterminated string
        {"(10HABC)", ""},      // an nH string runs past the text
        {"(0HX)", "HX)"},      // a zero-length H string means nothing
        {"(2BN)", "BN)"},
        {"(F.5)", ".5)"},
        {"(+P)", "P)"},
        {"(3,I5)", ",I5)"},
        {"(F8.2E2)", "E2)"},
        {"(E12E3)", "E3)"},
        {"(I5-2)", "-2)"},
        {"(--2P)", "-2P)"},
        {"(-2(I1))", "(I1))"},
        {"(I5(I1))", "(I1))"},
        {"(3'x')", "'x')"},
        {"(2Q)", "Q)"},
        {"(3T5)", "T5)"},
        {"(I5F3)", "F3)"},
        {"(-X)", "X)"},
        {"(I5,-)", ")"},
        {"(C)", "C)"},
        {"(I5*)", "*)"},
        {"(I5<)", "<)"},
        {"(I5=)", "=)"},
        {"(R)", "R)"},
        {"(RQ,I2)", "RQ,I2)"},
        {"(2DC,I2)", "C,I2)"},
        {"(F5.1 DC)", "DC)"},
        // An unlimited group needs its group and a data descriptor, and no repeat count.
        {"(*I5)", "*I5)"},
        {"(2*(I5))", "*(I5))"},
        {"(*(1X,'x',T3))", "))"},
        {"(*())", "))"},
        {"", ""},
        // Silent errors: error 62 without diagnostic 58.
        {"(F10)", nullptr},
        {"(DX)", nullptr},
        {"(D8)", nullptr},
        {"(E12)", nullptr},
        {"(G10)", nullptr},
        {"(T)", nullptr},
        {"(A5X)", nullptr},
        {"(I5.300)", nullptr},
        {"(E10.2E256)", nullptr},
        {"(99999999999X)", nullptr},
        {"(F8.2.1)", ".1)"},
    };
    for (const Failure& c : cases) {
        test::child_result r = test::run_child([&] {
            uint8_t* code = reinterpret_cast<uint8_t*>(1);
            const for_status s = compile_format(c.text, std::strlen(c.text), &code);
            std::printf("%08X %s", s, code == nullptr ? "null" : "buffer");
        });
        EXPECT_EQ("C000003E null", r.out) << c.text;
        const std::string expected =
            c.quoted ? std::string("zizidi: info (58): format syntax error at or near ") +
                           c.quoted + "\r\n"
                     : std::string();
        EXPECT_EQ(expected, r.err) << c.text;
    }
}

TEST(FormatCompiler, QuotedTextStopsAfterEightyCharacters) {
    std::string text = "(I5," + std::string(100, 'K') + ")";
    test::child_result r = test::run_child([&] {
        uint8_t* code = nullptr;
        std::printf("%08X", compile_format(text.data(), text.size(), &code));
    });
    EXPECT_EQ("C000003E", r.out);
    EXPECT_EQ("zizidi: info (58): format syntax error at or near " + std::string(80, 'K') +
                  "\r\n",
              r.err);
}

TEST(FormatCompiler, FormatsBeyondSixteenBitOffsetsAreRejected) {
    // A fmt_code is addressed by 16-bit offsets: at most 32767 bytes.
    const std::string fits = "('" + std::string(32000, 'a') + "')";
    const std::string too_long = "('" + std::string(33000, 'a') + "')";
    uint8_t* code = nullptr;
    ASSERT_EQ(0u, compile_format(fits.data(), fits.size(), &code));
    release_compiled_format(code);
    test::child_result r = test::run_child([&] {
        uint8_t* c = nullptr;
        std::printf("%08X", compile_format(too_long.data(), too_long.size(), &c));
    });
    EXPECT_EQ("C000003E", r.out);
    EXPECT_EQ("", r.err);
}

}  // namespace
}  // namespace vornmd
