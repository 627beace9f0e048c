// The character intrinsics and the string support operations: gfortran's own LLT, INDEX,
// SCAN, VERIFY, LEN_TRIM, TRIM, ADJUSTL and ADJUSTR on generated strings, then the rules
// of each routine that go beyond the standard (signed bytes, positions, padding, masks,
// overlapping translation).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "intrinsics/oracle_text.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

// The .inc file is spliced between the equals sign and the semicolon, so it may hold nothing but
// string literals and comments. The compiler joins them into one array, and test::read_oracle
// takes that apart at run time, so no data file has to be found when the tests run.
const char character_oracle[] =
#include "character_oracle.inc"
    ;

// A string of the oracle: its length and its bytes in hexadecimal ("-" for none).
std::string decoded(const test::oracle_line& line, size_t at) {
    // A string takes two fields, the length at `at` and the bytes at `at + 1`. That is why callers
    // read the first string at 1, the second at 3, and the results from 5 on. The length drives
    // the loop, so the "-" of an empty string is not parsed.
    const size_t n = static_cast<size_t>(line.number(at));
    std::string s;
    const std::string& hex = line[at + 1];
    // Two digits make one byte: length 2 with "61E9" gives 'a' and 0xE9. If the digits run out
    // before the length does, substr or stoi throws, so a damaged line fails the test instead of
    // yielding a shorter string.
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16)));
    return s;
}

// The routines take 32-bit lengths, and strings here may hold any byte, zero included, so a length
// is passed with each pointer and no terminator is relied on.
int32_t len(const std::string& s) { return static_cast<int32_t>(s.size()); }

// The result of a routine that writes a string: the bytes it stored into a buffer of the
// argument's length, the rest of which stays as it was.
std::string filled(void (*f)(char*, int32_t, const char*, int32_t), const std::string& s) {
    // The filler exposes bytes the routine failed to store: callers compare the whole buffer, so a
    // '#' left where a padding blank belongs makes them differ.
    std::string out(s.size(), '#');
    f(out.data(), len(out), s.data(), len(s));
    return out;
}

// Field 0 of a line names the operation and picks the branch, which knows where its operands and
// results lie. The checks are EXPECTs, so one mismatch does not hide those after it, and the trace
// names the strings concerned.
TEST(CharacterIntrinsics, AgreeWithGfortranOnGeneratedStrings) {
    int lines = 0;
    for (const test::oracle_line& line : test::read_oracle(character_oracle)) {
        const std::string& op = line[0];
        const std::string s = decoded(line, 1);
        const char* a = s.data();
        SCOPED_TRACE(op + " of \"" + s + "\"");
        ++lines;
        if (op == "compare") {
            const std::string t = decoded(line, 3);
            const char* b = t.data();
            const int32_t la = len(s), lb = len(t);
            // Fields 5 to 8 hold gfortran's verdicts for LLT, LLE, LGT and LGE in that order. Any
            // nonzero number counts as true.
            const bool lt = line.number(5), le = line.number(6), gt = line.number(7), ge = line.number(8);
            SCOPED_TRACE("and \"" + t + "\"");
            // Each group pairs a verdict with results brought to one convention, -1 for true. The
            // plain for_ routines return -1 themselves, while the msf and _Ots ones return 1 and
            // are negated. The slsl forms take each length after its string, the ssll forms take
            // both lengths last. Signed and unsigned routines share a verdict here, so a generated
            // pair must be one that both byte orders rank alike.
            const std::vector<std::pair<bool, std::vector<int32_t>>> groups = {
                {lt, {for_llt(a, la, b, lb), for_llt_ssll(a, b, la, lb), -for_llt_msf_slsl(a, la, b, lb),
                      -for_llt_msf_ssll(a, b, la, lb), -_OtsStringCompareLssPadded(a, la, b, lb, ' ')}},
                {le, {for_lle(a, la, b, lb), for_lle_ssll(a, b, la, lb), -for_lle_msf_slsl(a, la, b, lb),
                      -for_lle_msf_ssll(a, b, la, lb), -_OtsStringCompareLeqPadded(a, la, b, lb, ' ')}},
                {gt, {for_lgt(a, la, b, lb), for_lgt_ssll(a, b, la, lb), -for_lgt_msf_slsl(a, la, b, lb),
                      -for_lgt_msf_ssll(a, b, la, lb)}},
                {ge, {for_lge(a, la, b, lb), for_lge_ssll(a, b, la, lb), -for_lge_msf_slsl(a, la, b, lb),
                      -for_lge_msf_ssll(a, b, la, lb)}},
                {le && ge, {-_OtsStringCompareEqlPadded(a, la, b, lb, ' ')}},
            };
            // The group number in a failure is the position in the list above: 0 for LLT, 1 for
            // LLE, 2 for LGT, 3 for LGE. Group 4 is equality, which has no field of its own and is
            // taken as LLE and LGE both holding.
            for (size_t g = 0; g < groups.size(); ++g)
                for (int32_t got : groups[g].second) EXPECT_EQ(groups[g].first ? -1 : 0, got) << "group " << g;
        } else if (op == "index") {
            const std::string t = decoded(line, 3);
            const int32_t forward = static_cast<int32_t>(line.number(5)), back = static_cast<int32_t>(line.number(6));
            EXPECT_EQ(forward, for_index(a, len(s), t.data(), len(t)));
            EXPECT_EQ(forward, for_index_ssll(a, t.data(), len(s), len(t)));
            EXPECT_EQ(forward, for_f90_index(a, len(s), t.data(), len(t), 0));
            EXPECT_EQ(back, for_index_back(a, len(s), t.data(), len(t)));
            EXPECT_EQ(back, for_f90_index(a, len(s), t.data(), len(t), 1));
            // The support routines count from 0 and the intrinsics from 1, so 3 becomes 2 and "not
            // found", 0, becomes -1. An empty substring is expected at 0 without consulting the
            // oracle's position.
            EXPECT_EQ(t.empty() ? 0 : forward - 1, _OtsStringIndex(a, len(s), t.data(), len(t)));
            EXPECT_EQ(t.empty() ? 0 : forward - 1, _Ots_String_Index(a, len(s), t.data(), len(t)));
        } else if (op == "scan") {
            const std::string t = decoded(line, 3);
            const int32_t forward = static_cast<int32_t>(line.number(5)), back = static_cast<int32_t>(line.number(6));
            EXPECT_EQ(forward, for_f90_scan(a, len(s), t.data(), len(t), 0));
            // The last argument asks for the search from the right. It is -1 here and 1 in other
            // calls, so both forms of a true logical have to work.
            EXPECT_EQ(back, for_f90_scan(a, len(s), t.data(), len(t), -1));
            EXPECT_EQ(back, for_scan_back(a, len(s), t.data(), len(t)));
            EXPECT_EQ(forward - 1, _OtsStringSearch(a, len(s), t.data(), len(t)));
            EXPECT_EQ(forward - 1, _Ots_String_Search(a, len(s), t.data(), len(t)));
            // With a single byte in the set, the set search and the single-character searches must
            // find the same place, so the same oracle line checks them too.
            if (t.size() == 1) {
                EXPECT_EQ(forward - 1, _OtsStringIndexChar(a, len(s), t[0]));
                EXPECT_EQ(forward - 1, _Ots_String_Search_Char(a, len(s), t[0]));
            }
        } else if (op == "verify") {
            const std::string t = decoded(line, 3);
            const int32_t forward = static_cast<int32_t>(line.number(5)), back = static_cast<int32_t>(line.number(6));
            // VERIFY gives the first position whose character is not in the set, or 0 if there is
            // none. The support forms below again return one less, so -1 means that every byte
            // belongs to the set.
            EXPECT_EQ(forward, for_f90_verify(a, len(s), t.data(), len(t), 0));
            EXPECT_EQ(back, for_f90_verify(a, len(s), t.data(), len(t), 1));
            EXPECT_EQ(back, for_verify_back(a, len(s), t.data(), len(t)));
            EXPECT_EQ(forward - 1, _OtsStringVerify(a, len(s), t.data(), len(t)));
            EXPECT_EQ(forward - 1, _Ots_String_Verify(a, len(s), t.data(), len(t)));
            if (t.size() == 1) {
                EXPECT_EQ(forward - 1, _OtsStringVerifyChar(a, len(s), t[0]));
            }
        } else if (op == "len_trim") {
            EXPECT_EQ(line.number(3), for_len_trim(a, len(s)));
            EXPECT_EQ(len(s), for_length(a, len(s)));
        } else if (op == "trim") {
            const std::string want = decoded(line, 3);
            std::string out(s.size(), '#');
            // for_trim returns the trimmed length and stores only that many bytes. For "ab  " it
            // returns 2 and leaves "ab##", unlike the ADJUSTL and ADJUSTR routines below, which
            // fill the result with blanks.
            EXPECT_EQ(len(want), for_trim(out.data(), 0, a, len(s)));
            EXPECT_EQ(want + std::string(s.size() - want.size(), '#'), out);
        } else if (op == "adjustl") {
            EXPECT_EQ(decoded(line, 3), filled(for_adjustl, s));
        } else if (op == "adjustr") {
            EXPECT_EQ(decoded(line, 3), filled(for_adjustr, s));
        } else {
            // An operation without a branch here is a failure, so a new kind of line in the oracle
            // cannot be skipped unnoticed.
            ADD_FAILURE() << "unknown line";
        }
    }
    // Without this, an oracle that yields no lines would pass, since the loop would check nothing.
    EXPECT_GT(lines, 0);
}

// LLT and kin: blank padding, signed bytes, both logical conventions.
TEST(CharacterIntrinsics, LexicalComparisonRules) {
    // LLT('ABC', 'ABC  ') is false, LLE true
    EXPECT_EQ(0, for_llt("ABC", 3, "ABC  ", 5));
    EXPECT_EQ(-1, for_lle("ABC", 3, "ABC  ", 5));
    // The msf forms answer 1 for true where the plain ones answer -1. In the ssll call below, the
    // lengths 5 and 3 follow both strings.
    EXPECT_EQ(1, for_lle_msf_slsl("ABC", 3, "ABC  ", 5));
    EXPECT_EQ(1, for_lge_msf_ssll("ABC  ", "ABC", 5, 3));
    // 'A' against 'A' // CHAR(9): the tab is below the blank, so 'A' is the greater
    EXPECT_EQ(-1, for_lgt("A", 1, "A\t", 2));
    EXPECT_EQ(0, for_lgt_ssll("A\t", "A", 2, 1));
    // A byte 0xE9 orders below 'a' here (signed) and above it in the support routines.
    EXPECT_EQ(-1, for_llt("\xE9", 1, "a", 1));
    // As a signed byte 0xE9 is -23, below 'a' at 97; as an unsigned one it is 233, above it.
    EXPECT_EQ(0, _OtsStringCompareLss("\xE9", 1, "a", 1));
    EXPECT_EQ(1, _OtsStringCompareLss("a", 1, "\xE9", 1));
    // Empty strings are all blanks.
    EXPECT_EQ(-1, for_lge("", 0, "   ", 3));
    EXPECT_EQ(-1, for_lge("", 0, "", 0));
    // The empty side is read as blanks, code 32, so '!' at 33 and 0x7F at 127 are both greater
    // than it.
    EXPECT_EQ(-1, for_llt("", 0, "!", 1));
    EXPECT_EQ(-1, for_lgt("\x7F", 1, "", 0));
    EXPECT_EQ(0, for_lgt("\x80", 1, "", 0));  // -128 is below the blank
}

TEST(CharacterIntrinsics, SearchPositionsAndEmptyArguments) {
    EXPECT_EQ(2, for_index("abcabc", 6, "bc", 2));
    EXPECT_EQ(5, for_index_back("abcabc", 6, "bc", 2));
    EXPECT_EQ(0, for_index_back("abba", 4, "aba", 3));
    // An empty substring matches after the last character when searched from the right, so the
    // position is the length plus one: 4 for "abc" and 1 for an empty string.
    EXPECT_EQ(4, for_index_back("abc", 3, "", 0));
    EXPECT_EQ(1, for_index("", 0, "", 0));
    EXPECT_EQ(1, for_index_back("", 0, "", 0));
    EXPECT_EQ(0, for_index("ab", 2, "abc", 3));
    // Overlapping occurrences: the rightmost complete one.
    EXPECT_EQ(3, for_index_back("aaaa", 4, "aa", 2));
    // The candidate at 4 reads "ababy" and fails only at its last byte, so the search must go on
    // leftwards to the complete match at 2.
    EXPECT_EQ(2, for_index_back("xabababy", 8, "ababa", 5));

    EXPECT_EQ(0, for_f90_verify("", 0, "a", 1, 0));
    EXPECT_EQ(3, for_f90_verify("aab", 3, "a", 1, 0));
    EXPECT_EQ(3, for_f90_verify("aab", 3, "a", 1, 1));
    EXPECT_EQ(0, for_f90_verify("aaa", 3, "a", 1, 0));
    // Nothing belongs to an empty set, so the first character already fails: position 1 from the
    // left, and 3 from the right in the next call.
    EXPECT_EQ(1, for_f90_verify("aaa", 3, "", 0, 0));
    EXPECT_EQ(3, for_verify_back("aaa", 3, "", 0));
    EXPECT_EQ(0, for_f90_scan("abc", 3, "", 0, 0));
    EXPECT_EQ(0, for_scan_back("", 0, "a", 1));
    EXPECT_EQ(3, for_f90_scan("a\xFF\xFF", 3, "\xFF", 1, 1));
    EXPECT_EQ(2, for_f90_scan("a\xFF\xFF", 3, "\xFFz", 2, 0));
}

TEST(CharacterIntrinsics, LengthsJustificationAndCharacterCodes) {
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(2, for_trim(out, 0, "ab  ", 4));
    EXPECT_EQ(std::string("ab######"), std::string(out, 8));
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(0, for_trim(out, 0, "    ", 4));
    EXPECT_EQ(std::string(8, '#'), std::string(out, 8));
    EXPECT_EQ(0, for_len_trim("    ", 4));
    EXPECT_EQ(0, for_len_trim("", 0));
    EXPECT_EQ(3, for_len_trim("a\tb ", 4));

    EXPECT_EQ(std::string("ab   "), filled(for_adjustl, "   ab"));
    EXPECT_EQ(std::string("   ab"), filled(for_adjustr, "ab   "));
    EXPECT_EQ(std::string("    "), filled(for_adjustr, "    "));
    // A result shorter than the string takes what fits; nothing is stored past it.
    std::memset(out, '#', sizeof out);
    // The right-justified string is "   ab", and its first three characters are blanks. The cut is
    // made after justifying, at the right end, just as "xyz  " gives "xy" below.
    for_adjustr(out, 3, "ab   ", 5);
    EXPECT_EQ(std::string("   #####"), std::string(out, 8));
    std::memset(out, '#', sizeof out);
    for_adjustl(out, 2, "  xyz", 5);
    EXPECT_EQ(std::string("xy######"), std::string(out, 8));
    // ADJUSTL over the string itself.
    char same[6] = "  abc";
    for_adjustl(same, 5, same, 5);
    EXPECT_EQ(std::string("abc  "), std::string(same, 5));

    // 0x141 is 321, which does not fit a character; only its low byte 0x41, 'A', is stored.
    const int16_t code = 0x141;
    char c = '#';
    for_char(&c, 1, &code);
    EXPECT_EQ('A', c);
    for_char(&c, 0, &code);
    EXPECT_EQ('A', c);
    // ICHAR reads the first byte as signed, so 0xFF gives -1 and 0x80 gives -128 whatever follows
    // it. An empty string gives 0.
    EXPECT_EQ(-1, for_ichar("\xFF", 1));
    EXPECT_EQ(-128, for_ichar("\x80z", 2));
    EXPECT_EQ(65, for_ichar("A", 1));
    EXPECT_EQ(0, for_ichar("", 0));
    EXPECT_EQ(0, for_length("", 0));
}

TEST(StringSupport, ComparisonsWithAndWithoutPadding) {
    // These routines return 1 for true. Without padding, a string that is a prefix of the other is
    // the smaller. With padding, the shorter one goes on with the pad byte, compared unsigned:
    // "AB" against "AB\x01" is less or equal with pad 0, but not less with pad 0xFF, as 255 is
    // above 1.
    struct {
        const char* what;
        int32_t got, want;
    } cases[] = {
        {"Eql of equal bytes", _OtsStringCompareEql("AB", 2, "AB", 2), 1},
        {"Eql of different lengths", _OtsStringCompareEql("AB", 2, "AB ", 3), 0},
        {"Eql of empty strings", _OtsStringCompareEql("", 0, "", 0), 1},
        {"EqlSameLen", _OtsStringCompareEqlSameLen("ABC", "ABD", 3), 0},
        {"EqlSameLen of nothing", _OtsStringCompareEqlSameLen("x", "y", 0), 1},
        {"EqlPadded with '*'", _OtsStringCompareEqlPadded("AB", 2, "AB**", 4, '*'), 1},
        {"EqlPadded, other pad", _OtsStringCompareEqlPadded("AB", 2, "AB**", 4, ' '), 0},
        {"EqlPadded, a longer", _OtsStringCompareEqlPadded("AB**", 4, "AB", 2, '*'), 1},
        {"Lss: prefix is smaller", _OtsStringCompareLss("AB", 2, "AB ", 3), 1},
        {"Leq: prefix", _OtsStringCompareLeq("AB", 2, "AB ", 3), 1},
        {"Leq: longer", _OtsStringCompareLeq("AB ", 3, "AB", 2), 0},
        {"Lss: unsigned bytes", _OtsStringCompareLss("\x01", 1, "\xFF", 1), 1},
        {"LeqSameLen of empty", _OtsStringCompareLeqSameLen("", "", 0), 1},
        {"LssSameLen of empty", _OtsStringCompareLssSameLen("", "", 0), 0},
        {"LssSameLen", _OtsStringCompareLssSameLen("abc", "abd", 3), 1},
        {"LeqPadded: pad below", _OtsStringCompareLeqPadded("AB", 2, "AB\x01", 3, 0), 1},
        {"LssPadded: pad above", _OtsStringCompareLssPadded("AB", 2, "AB\x01", 3, 0xFF), 0},
        {"LssPadded: a's rest above pad", _OtsStringCompareLssPadded("AB\xF0", 3, "AB", 2, 0x10), 0},
        {"LssPadded: equal when all pad", _OtsStringCompareLssPadded("AB\x10", 3, "AB", 2, 0x10), 0},
        {"LeqPadded: equal when all pad", _OtsStringCompareLeqPadded("AB\x10", 3, "AB", 2, 0x10), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
}

TEST(StringSupport, SearchesMasksAndTheirEmptyCases) {
    // A negative substring length counts as empty, hence position 0. An empty set is found nowhere
    // by Search (-1) but fails Verify at once (0), while an empty string gives -1 from both.
    struct {
        const char* what;
        int32_t got, want;
    } cases[] = {
        {"Index", _OtsStringIndex("abcabc", 6, "ca", 2), 2},
        {"Index, none", _OtsStringIndex("abc", 3, "x", 1), -1},
        {"Index, empty substring", _OtsStringIndex("abc", 3, "", 0), 0},
        {"Index, negative length", _Ots_String_Index("abc", 3, "a", -2), 0},
        {"Index, empty string", _OtsStringIndex("", 0, "a", 1), -1},
        {"IndexChar", _OtsStringIndexChar("abc", 3, 'c'), 2},
        {"IndexChar, byte 0xFF", _Ots_String_Index_Char("a\xFF", 2, 0xFF), 1},
        {"IndexChar, none", _OtsStringIndexChar("abc", 3, 'z'), -1},
        {"SearchChar", _OtsStringSearchChar("abc", 3, 'b'), 1},
        {"Search", _OtsStringSearch("hello", 5, "ol", 2), 2},
        {"Search, empty set", _OtsStringSearch("hello", 5, "", 0), -1},
        {"Search, empty string", _OtsStringSearch("", 0, "h", 1), -1},
        {"Verify", _OtsStringVerify("aab", 3, "a", 1), 2},
        {"Verify, empty set", _OtsStringVerify("aab", 3, "", 0), 0},
        {"Verify, all in the set", _Ots_String_Verify("aab", 3, "ab", 2), -1},
        {"Verify, empty string", _OtsStringVerify("", 0, "", 0), -1},
        {"VerifyChar", _OtsStringVerifyChar("   x", 4, ' '), 3},
        {"VerifyChar, none", _OtsStringVerifyChar("xxx", 3, 'x'), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.what;

    // A class table: bit 1 for digits, bit 2 for letters.
    unsigned char classes[256] = {};
    for (int c = '0'; c <= '9'; ++c) classes[c] = 1;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = 2;
    // A byte is selected when its class shares a bit with the mask. Mask 1 finds the '1' at 3, and
    // mask 3 takes digits and letters alike, so 'a' at 0. VerifyMask looks for the first byte
    // sharing no bit, here the comma, whose class is 0.
    EXPECT_EQ(3, _OtsStringSearchMask("ab,12", 5, classes, 1));
    EXPECT_EQ(0, _OtsStringSearchMask("ab,12", 5, classes, 3));
    EXPECT_EQ(-1, _OtsStringSearchMask("ab,", 3, classes, 1));
    EXPECT_EQ(2, _OtsStringVerifyMask("ab,12", 5, classes, 2));
    EXPECT_EQ(2, _OtsStringVerifyMask("a1,", 3, classes, 3));
    EXPECT_EQ(-1, _OtsStringVerifyMask("a1", 2, classes, 3));
    EXPECT_EQ(-1, _OtsStringVerifyMask("", 0, classes, 3));
}

// A translation between overlapping areas gives what a copy through a temporary gives.
TEST(StringSupport, TranslateOverlappingEitherWayAndZeroFill) {
    // The table is indexed by the unsigned byte and so needs all 256 entries; bytes other than 'a'
    // to 'z' map to themselves.
    unsigned char upper[256];
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    char out[8] = "-------";
    EXPECT_EQ(0, _OtsStringTranslate(out, 3, "abc", upper));
    EXPECT_EQ(std::string("ABC----"), std::string(out, 7));

    char up[9] = "abcdefgh", down[9] = "abcdefgh";
    _Ots_String_Translate(up, 6, up + 2, upper);      // source above the destination
    // Here the direction of the copy matters. Going front to back would read bytes already
    // overwritten and give "abABABAB", so the routine has to get the source bytes before it stores
    // over them.
    _OtsStringTranslate(down + 2, 6, down, upper);    // source below it
    EXPECT_EQ(std::string("CDEFGHgh"), std::string(up, 8));
    EXPECT_EQ(std::string("abABCDEF"), std::string(down, 8));
    char same[4] = "xyz";
    _OtsStringTranslate(same, 3, same, upper);
    EXPECT_EQ(std::string("XYZ"), std::string(same, 3));

    char z[6] = "abcde";
    EXPECT_EQ(0, _OtsZero(z + 1, 3));
    // memcmp is used because the stored zeros would end a string comparison early. The 'a' and 'e'
    // on either side show that just three bytes were cleared.
    EXPECT_EQ(0, std::memcmp(z, "a\0\0\0e", 5));
    _Ots_Zero(z, 0);
    // A negative length is treated like zero: nothing is stored, and the 'a' checked below
    // survives both calls.
    _Ots_Zero(z, -3);
    EXPECT_EQ('a', z[0]);
}

}  // namespace
}  // namespace vornmd
