// Every character routine and string support operation on one pair of strings, checked
// against the plain versions of string_reference.hpp. Shared by the guarded-page property
// test and the fuzz target, which place the strings where a stray access faults.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/intrinsics/string_reference.hpp"
#include "vornmd/vornmd.h"

namespace vornmd::test {

// Runs library string routines on one pair of byte strings and compares each result with an
// expected value from the reference functions or worked out in place. Comparisons come first, then
// searches, then the routines that write. Control leaves at the first mismatch, so the routines
// after it are not run for that pair. The writing routines share one output buffer, and each is
// checked before the next overwrites it.
struct string_case {
    const char* s;
    int32_t s_length;
    const char* t;
    int32_t t_length;
    // Must not overlap s, which is read again after each write here.
    char* out;  // room for exactly s_length bytes
    // Serves in turn as padding, as a one-byte search set, as the translation key, as the fill
    // byte and as the character code.
    unsigned char pad;
    unsigned char mask;
};

// The name of the first routine whose result differs from the reference, or "" when all
// agree.
inline std::string check_string_routines(const string_case& c) {
    // Lengths must not be negative: the cast to size_t would turn -1 into a huge view. At length 0
    // the view avoids the pointer, but the routines still receive it.
    const std::string_view s(c.s_length ? c.s : "", static_cast<size_t>(c.s_length));
    const std::string_view t(c.t_length ? c.t : "", static_cast<size_t>(c.t_length));
    const char* a = c.s;
    const char* b = c.t;
    const int32_t la = c.s_length, lb = c.t_length;
    const size_t n = s.size();
#define VORNMD_CHECK(name, condition) \
    if (!(condition)) return name

    // Lexical comparisons over signed bytes with blank padding.
    const int order = reference::lexical_order(s, t);
    // The first two routines give -1 for true and the _msf_ ones 1, so a test for nonzero would
    // miss a wrong truth value. The _ssll forms take both pointers before both lengths.
    VORNMD_CHECK("for_llt", for_llt(a, la, b, lb) == (order < 0 ? -1 : 0));
    VORNMD_CHECK("for_lle_ssll", for_lle_ssll(a, b, la, lb) == (order <= 0 ? -1 : 0));
    VORNMD_CHECK("for_lgt_msf_slsl", for_lgt_msf_slsl(a, la, b, lb) == (order > 0 ? 1 : 0));
    VORNMD_CHECK("for_lge_msf_ssll", for_lge_msf_ssll(a, b, la, lb) == (order >= 0 ? 1 : 0));

    // Support comparisons over unsigned bytes.
    const int padded = reference::padded_order(s, t, c.pad);
    VORNMD_CHECK("_OtsStringCompareEqlPadded", _OtsStringCompareEqlPadded(a, la, b, lb, c.pad) == (padded == 0));
    VORNMD_CHECK("_OtsStringCompareLeqPadded", _OtsStringCompareLeqPadded(a, la, b, lb, c.pad) == (padded <= 0));
    VORNMD_CHECK("_OtsStringCompareLssPadded", _OtsStringCompareLssPadded(a, la, b, lb, c.pad) == (padded < 0));
    // Without padding a proper prefix sorts first: "ab" against "abc" gives -1 here, while padding
    // with 'z' gives 1, since 'z' is above 'c'.
    const int unpadded = s.compare(t) < 0 ? -1 : (s.compare(t) > 0 ? 1 : 0);
    VORNMD_CHECK("_OtsStringCompareEql", _OtsStringCompareEql(a, la, b, lb) == (unpadded == 0));
    VORNMD_CHECK("_OtsStringCompareLeq", _OtsStringCompareLeq(a, la, b, lb) == (unpadded <= 0));
    VORNMD_CHECK("_OtsStringCompareLss", _OtsStringCompareLss(a, la, b, lb) == (unpadded < 0));
    // The SameLen routines take a single count, so it has to fit the shorter string.
    const int32_t common = la < lb ? la : lb;
    const int same = s.substr(0, static_cast<size_t>(common)).compare(t.substr(0, static_cast<size_t>(common)));
    VORNMD_CHECK("_OtsStringCompareEqlSameLen", _OtsStringCompareEqlSameLen(a, b, common) == (same == 0));
    VORNMD_CHECK("_OtsStringCompareLeqSameLen", _OtsStringCompareLeqSameLen(a, b, common) == (same <= 0));
    VORNMD_CHECK("_OtsStringCompareLssSameLen", _OtsStringCompareLssSameLen(a, b, common) == (same < 0));

    // Searches: Fortran's 1-based positions, the support routines' 0-based ones.
    const int forward = reference::index(s, t, false), back = reference::index(s, t, true);
    VORNMD_CHECK("for_index", for_index(a, la, b, lb) == forward);
    VORNMD_CHECK("for_index_back", for_index_back(a, la, b, lb) == back);
    // Subtracting 1 also turns the reference's 0 for no match into -1: "b" in "ab" is 2, then 1.
    VORNMD_CHECK("_OtsStringIndex", _OtsStringIndex(a, la, b, lb) == (t.empty() ? 0 : forward - 1));
    VORNMD_CHECK("for_f90_scan", for_f90_scan(a, la, b, lb, 0) == reference::scan(s, t, false, true));
    VORNMD_CHECK("for_scan_back", for_scan_back(a, la, b, lb) == reference::scan(s, t, true, true));
    VORNMD_CHECK("_OtsStringSearch", _OtsStringSearch(a, la, b, lb) == reference::scan(s, t, false, true) - 1);
    // No byte belongs to an empty set, so VERIFY stops at the first byte it meets: position 1
    // forward, n backward, and 0 when s is empty too.
    const int verify = t.empty() ? (s.empty() ? 0 : 1) : reference::scan(s, t, false, false);
    const int verify_back = t.empty() ? static_cast<int>(n) : reference::scan(s, t, true, false);
    VORNMD_CHECK("for_f90_verify", for_f90_verify(a, la, b, lb, 0) == verify);
    VORNMD_CHECK("for_verify_back", for_verify_back(a, la, b, lb) == verify_back);
    VORNMD_CHECK("_OtsStringVerify", _OtsStringVerify(a, la, b, lb) == (s.empty() ? -1 : verify - 1));
    const std::string one(1, static_cast<char>(c.pad));
    VORNMD_CHECK("_OtsStringIndexChar", _OtsStringIndexChar(a, la, c.pad) == reference::scan(s, one, false, true) - 1);
    VORNMD_CHECK("_OtsStringVerifyChar", _OtsStringVerifyChar(a, la, c.pad) == reference::scan(s, one, false, false) - 1);
    // The last argument 1 asks for the backward search, matched by the reference's back = true.
    VORNMD_CHECK("for_f90_verify of one byte", for_f90_verify(a, la, one.data(), 1, 1) == reference::scan(s, one, true, false));
    unsigned char classes[256];
    // As 37 is odd, the 256 entries are all different modulo 256; k = 7 gives 270, stored as 14. A
    // one-bit mask therefore hits exactly half of the byte values.
    for (int k = 0; k < 256; ++k) classes[k] = static_cast<unsigned char>(k * 37 + 11);
    int search_mask = -1, verify_mask = -1;
    // Both results stay -1 if no byte qualifies. A zero mask hits nothing, so the search gives -1
    // and the verify 0 for a nonempty s.
    for (size_t i = 0; i < n; ++i) {
        const bool hit = (classes[static_cast<unsigned char>(s[i])] & c.mask) != 0;
        if (hit && search_mask < 0) search_mask = static_cast<int>(i);
        if (!hit && verify_mask < 0) verify_mask = static_cast<int>(i);
    }
    VORNMD_CHECK("_OtsStringSearchMask", _OtsStringSearchMask(a, la, classes, c.mask) == search_mask);
    VORNMD_CHECK("_OtsStringVerifyMask", _OtsStringVerifyMask(a, la, classes, c.mask) == verify_mask);

    // Lengths and the routines that write a string of s's length.
    const int kept = reference::len_trim(s);
    VORNMD_CHECK("for_len_trim", for_len_trim(a, la) == kept);
    // The code is signed: a first byte of 0xE9 is expected as -23.
    VORNMD_CHECK("for_ichar", for_ichar(a, la) == (s.empty() ? 0 : static_cast<int8_t>(s[0])));
    // The && makes the call fill the buffer before it is read. Bytes after the trimmed length are
    // not compared.
    VORNMD_CHECK("for_trim", for_trim(c.out, la, a, la) == kept && std::string_view(c.out, static_cast<size_t>(kept)) == s.substr(0, static_cast<size_t>(kept)));
    // For an all-blank or empty s the count must be n, because substr would throw on npos.
    const size_t leading = s.find_first_not_of(' ') == std::string_view::npos ? n : s.find_first_not_of(' ');
    for_adjustl(c.out, la, a, la);
    VORNMD_CHECK("for_adjustl", std::string_view(c.out, n) == std::string(s.substr(leading)) + std::string(leading, ' '));
    for_adjustr(c.out, la, a, la);
    // With s = "ab  ", kept is 2, so two blanks followed by "ab" are expected.
    VORNMD_CHECK("for_adjustr", std::string_view(c.out, n) == std::string(n - static_cast<size_t>(kept), ' ') + std::string(s.substr(0, static_cast<size_t>(kept))));
    unsigned char table[256];
    for (int k = 0; k < 256; ++k) table[k] = static_cast<unsigned char>(k ^ c.pad);
    _OtsStringTranslate(c.out, la, a, table);
    bool translated = true;
    // The unsigned casts keep bytes from 0x80 up from becoming negative table indexes where char
    // is signed.
    for (size_t i = 0; i < n; ++i) translated = translated && static_cast<unsigned char>(c.out[i]) == table[static_cast<unsigned char>(s[i])];
    VORNMD_CHECK("_OtsStringTranslate", translated);
    _Ots_Move(c.out, la, a);
    VORNMD_CHECK("_Ots_Move", std::string_view(c.out, n) == s);
    _Ots_Fill(c.out, la, c.pad);
    VORNMD_CHECK("_Ots_Fill", std::string_view(c.out, n) == std::string(n, static_cast<char>(c.pad)));
    _Ots_Zero(c.out, la);
    VORNMD_CHECK("_Ots_Zero", std::string_view(c.out, n) == std::string(n, '\0'));
    // An empty s leaves no byte to write. Otherwise the buffer is all zero by now, so a nonzero
    // pad shows that for_char really stored it.
    if (n > 0) {
        const int16_t code = c.pad;
        for_char(c.out + n - 1, 1, &code);
        VORNMD_CHECK("for_char", static_cast<unsigned char>(c.out[n - 1]) == c.pad);
    }
#undef VORNMD_CHECK
    return "";
}

}  // namespace vornmd::test
