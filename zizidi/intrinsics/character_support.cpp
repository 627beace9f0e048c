// The string support operations of compiled code: comparisons over unsigned bytes with or
// without padding, searches, translation and zero fill. Positions are 0-based, -1 for
// none; logical results are 1 or 0.
#include <cstdint>
#include <cstring>

#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/character_scan.hpp"

namespace vornmd {
namespace {

using strings::byte;

// Serves the _Ots exports, most of which are thin wrappers over the helpers defined first. The
// ordering tests rest on two comparison helpers, one plain and one padded, and look only at the
// sign of the result. Searches use the shared scan primitives or a direct loop over a class table,
// and a miss leaves as -1 rather than as the length. Negative lengths act as empty strings. Only
// translation and zero fill write to the caller's memory, and nothing is kept between calls.
constexpr int32_t none = -1;

// For an empty string n is 0, so index 0 is not below it and the result is none.
int32_t found_at(size_t index, size_t n) { return index < n ? static_cast<int32_t>(index) : none; }

// The test for 0 comes first because memcmp requires valid pointers even for a zero count, and an
// empty string may come with a null one.
bool same_bytes(const char* a, const char* b, size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

// Unsigned byte order of a and b, the shorter one first when it is a prefix of the other:
// below 0, 0 or above 0.
int unpadded_order(const char* a, int32_t a_length, const char* b, int32_t b_length) {
    const size_t la = strings::span(a_length), lb = strings::span(b_length);
    const size_t common = la < lb ? la : lb;
    // memcmp compares bytes as unsigned, so 0xE9 orders after 'z' here, the reverse of the signed
    // order used by LLT and its relatives. Only the sign of its result has a meaning.
    const int order = common == 0 ? 0 : std::memcmp(a, b, common);
    if (order != 0) return order;
    // Reached when the shared part is equal: "AB" against "ABC" has common = 2 and gives -1.
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// The same order with the shorter string extended by the pad byte.
int padded_order(const char* a_text, int32_t a_length, const char* b_text, int32_t b_length,
                 int32_t pad_code) {
    const byte* a = strings::bytes(a_text);
    const byte* b = strings::bytes(b_text);
    // Only the low 8 bits of the pad code count, so 0x120 pads with 0x20.
    const byte pad = static_cast<byte>(pad_code);
    const size_t la = strings::span(a_length), lb = strings::span(b_length);
    const size_t common = la < lb ? la : lb;
    const size_t i = strings::first_mismatch(a, b, common);
    if (i < common) return a[i] < b[i] ? -1 : 1;
    if (lb > common) {
        // Pad bytes in the tail equal the padding of a, so the first other byte decides. With a
        // blank pad, "AB" against "AB" and a tab compares 32 with 9 and gives 1; against "AB" and
        // two blanks it falls through to 0.
        const size_t j = strings::first_other(b + common, lb - common, pad);
        if (j < lb - common) return pad < b[common + j] ? -1 : 1;
    } else if (la > common) {
        // Here b is the padded string, so the tail byte of a stands on the left to keep the sign
        // relative to a.
        const size_t j = strings::first_other(a + common, la - common, pad);
        if (j < la - common) return a[common + j] < pad ? -1 : 1;
    }
    return 0;
}

int32_t string_index(const char* string, int32_t length, const char* substring,
                     int32_t substring_length) {
    // An empty substring is found at index 0 even in an empty string. This has to come before
    // found_at, which would turn index 0 with n = 0 into -1.
    if (substring_length <= 0) return 0;
    const size_t n = strings::span(length), m = strings::span(substring_length);
    return found_at(strings::find_substring(strings::bytes(string), n, strings::bytes(substring), m), n);
}

int32_t string_index_char(const char* string, int32_t length, int32_t character) {
    const size_t n = strings::span(length);
    // The character code is cut to its low 8 bits, so -23 and 233 both search for byte 0xE9.
    return found_at(strings::find_byte(strings::bytes(string), n, static_cast<byte>(character)), n);
}

int32_t string_search(const char* string, int32_t length, const char* set, int32_t set_length) {
    if (length <= 0 || set_length <= 0) return none;
    const size_t n = strings::span(length);
    const strings::byte_set members(strings::bytes(set), strings::span(set_length));
    return found_at(strings::find_in_set(strings::bytes(string), n, members, true), n);
}

int32_t string_verify(const char* string, int32_t length, const char* set, int32_t set_length) {
    // The empty string is tested first, so it gives -1 even with an empty set. Otherwise the first
    // character is already outside an empty set, which gives 0.
    if (length <= 0) return none;
    if (set_length <= 0) return 0;
    const size_t n = strings::span(length);
    const strings::byte_set members(strings::bytes(set), strings::span(set_length));
    return found_at(strings::find_in_set(strings::bytes(string), n, members, false), n);
}

// An overlapping translation gives what a copy through a temporary would: a source above
// the destination is read ahead of the stores, one below it from the end.
int32_t string_translate(char* destination, int32_t length, const char* source,
                         const unsigned char* table) {
    const size_t n = strings::span(length);
    byte* d = reinterpret_cast<byte*>(destination);
    const byte* s = strings::bytes(source);
    // With d = s + 1 and three bytes, a forward loop would store d[0] over s[1] before reading it;
    // running down reads s[2], s[1], s[0] ahead of the stores that reach them. When both pointers
    // are equal, each byte is read before its own store. The table is indexed by the raw byte, so
    // it must cover every value the source can hold, up to 255.
    if (s > d) {
        for (size_t i = 0; i < n; ++i) d[i] = table[s[i]];
    } else {
        for (size_t i = n; i > 0; --i) d[i - 1] = table[s[i - 1]];
    }
    return 0;
}

int32_t zero(void* address, int32_t length) {
    // The sign test must precede the cast, since a negative length would become a huge size_t.
    if (length > 0) std::memset(address, 0, static_cast<size_t>(length));
    return 0;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

FOR_EXPORT int32_t _OtsStringCompareEql(const char* a, int32_t a_length, const char* b,
                                        int32_t b_length) {
    // Lengths are compared first, so same_bytes reads no further than either string. Because span
    // maps negatives to 0, lengths -3 and 0 count as equal.
    return strings::span(a_length) == strings::span(b_length) && same_bytes(a, b, strings::span(a_length));
}

FOR_EXPORT int32_t _OtsStringCompareEqlSameLen(const char* a, const char* b, int32_t length) {
    return same_bytes(a, b, strings::span(length));
}

FOR_EXPORT int32_t _OtsStringCompareEqlPadded(const char* a, int32_t a_length, const char* b,
                                              int32_t b_length, int32_t pad) {
    // Strings that differ only in trailing pad bytes are equal here, unlike in the unpadded test.
    return padded_order(a, a_length, b, b_length, pad) == 0;
}

FOR_EXPORT int32_t _OtsStringCompareLeq(const char* a, int32_t a_length, const char* b,
                                        int32_t b_length) {
    return unpadded_order(a, a_length, b, b_length) <= 0;
}

FOR_EXPORT int32_t _OtsStringCompareLss(const char* a, int32_t a_length, const char* b,
                                        int32_t b_length) {
    return unpadded_order(a, a_length, b, b_length) < 0;
}

FOR_EXPORT int32_t _OtsStringCompareLeqSameLen(const char* a, const char* b, int32_t length) {
    // With one length for both strings the prefix rule never decides, and identical bytes give 0,
    // which counts as true here.
    return unpadded_order(a, length, b, length) <= 0;
}

FOR_EXPORT int32_t _OtsStringCompareLssSameLen(const char* a, const char* b, int32_t length) {
    // Identical strings give 0 and so false, the one case where this differs from the Leq form.
    return unpadded_order(a, length, b, length) < 0;
}

FOR_EXPORT int32_t _OtsStringCompareLeqPadded(const char* a, int32_t a_length, const char* b,
                                              int32_t b_length, int32_t pad) {
    return padded_order(a, a_length, b, b_length, pad) <= 0;
}

FOR_EXPORT int32_t _OtsStringCompareLssPadded(const char* a, int32_t a_length, const char* b,
                                              int32_t b_length, int32_t pad) {
    return padded_order(a, a_length, b, b_length, pad) < 0;
}

// Defines two exports with the same body. The parameters and arguments are passed as parenthesized
// lists, so their inner commas do not split the macro's own arguments.
#define VORNMD_TWO_NAMES(plain, underscored, operation, parameters, arguments)             \
    FOR_EXPORT int32_t plain parameters { return operation arguments; }                   \
    FOR_EXPORT int32_t underscored parameters { return operation arguments; }

VORNMD_TWO_NAMES(_OtsStringIndex, _Ots_String_Index, string_index,
                 (const char* s, int32_t n, const char* sub, int32_t m), (s, n, sub, m))
VORNMD_TWO_NAMES(_OtsStringIndexChar, _Ots_String_Index_Char, string_index_char,
                 (const char* s, int32_t n, int32_t c), (s, n, c))
VORNMD_TWO_NAMES(_OtsStringSearchChar, _Ots_String_Search_Char, string_index_char,
                 (const char* s, int32_t n, int32_t c), (s, n, c))
VORNMD_TWO_NAMES(_OtsStringSearch, _Ots_String_Search, string_search,
                 (const char* s, int32_t n, const char* set, int32_t m), (s, n, set, m))
VORNMD_TWO_NAMES(_OtsStringVerify, _Ots_String_Verify, string_verify,
                 (const char* s, int32_t n, const char* set, int32_t m), (s, n, set, m))
VORNMD_TWO_NAMES(_OtsStringTranslate, _Ots_String_Translate, string_translate,
                 (char* d, int32_t n, const char* s, const unsigned char* table), (d, n, s, table))
VORNMD_TWO_NAMES(_OtsZero, _Ots_Zero, zero, (void* address, int32_t n), (address, n))

FOR_EXPORT int32_t _OtsStringSearchMask(const char* string, int32_t length,
                                        const unsigned char* class_table, int32_t mask) {
    const byte* s = strings::bytes(string);
    const size_t n = strings::span(length);
    // One shared bit is enough: mask 6 stops at a byte whose class entry is 4. Entries are 8 bits
    // wide, so mask bits above the low 8 never match.
    for (size_t i = 0; i < n; ++i)
        if (class_table[s[i]] & mask) return static_cast<int32_t>(i);
    return -1;
}

FOR_EXPORT int32_t _OtsStringVerifyChar(const char* string, int32_t length, int32_t character) {
    const size_t n = strings::span(length);
    // With an empty string first_other returns 0, which equals n, so the test below gives -1.
    const size_t at = strings::first_other(strings::bytes(string), n, static_cast<byte>(character));
    return at < n ? static_cast<int32_t>(at) : -1;
}

FOR_EXPORT int32_t _OtsStringVerifyMask(const char* string, int32_t length,
                                        const unsigned char* class_table, int32_t mask) {
    const byte* s = strings::bytes(string);
    const size_t n = strings::span(length);
    // Stops at the first byte whose class shares no bit with the mask: with mask 6, entry 4 is
    // passed over and entry 1 stops the loop. A mask of 0 stops at the first byte.
    for (size_t i = 0; i < n; ++i)
        if ((class_table[s[i]] & mask) == 0) return static_cast<int32_t>(i);
    return -1;
}
