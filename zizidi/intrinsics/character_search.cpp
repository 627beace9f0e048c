// INDEX, SCAN and VERIFY, forward and backward: 1-based positions, 0 for none.
#include <cstdint>

#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/character_scan.hpp"

namespace vornmd {
namespace {

using strings::byte;

// Locates a substring, or a byte inside or outside a set, within a counted string. The exported
// functions only pick a direction, by their name or by a back argument, and pass the call to a
// forward or backward helper. Each helper turns its lengths into sizes, settles the empty cases,
// then runs a scan primitive. Primitives that give a 0-based index report n for no match, so that
// is tested before 1 is added; the backward set scans already give one past the index, with 0 for
// none.
int32_t position(size_t index) { return static_cast<int32_t>(index + 1); }

int32_t index_forward(const char* string, int32_t length, const char* substring,
                      int32_t substring_length) {
    const size_t n = strings::span(length), m = strings::span(substring_length);
    // An empty substring is found at the first position, even in an empty string. Returning here
    // also keeps the call below to the non-empty substring that find_substring expects.
    if (m == 0) return 1;
    const size_t at = strings::find_substring(strings::bytes(string), n, strings::bytes(substring), m);
    return at < n ? position(at) : 0;
}

int32_t index_backward(const char* string, int32_t length, const char* substring,
                       int32_t substring_length) {
    const size_t n = strings::span(length), m = strings::span(substring_length);
    // Searching from the end, an empty substring is found just after the last character: a length
    // of 5 gives 6.
    if (m == 0) return static_cast<int32_t>(n + 1);
    // For a substring over 256 bytes the primitive allocates a table, and it also returns n when
    // that allocation fails, so 0 covers that case too.
    const size_t at =
        strings::find_last_substring(strings::bytes(string), n, strings::bytes(substring), m);
    return at < n ? position(at) : 0;
}

int32_t scan_forward(const char* string, int32_t length, const char* set, int32_t set_length) {
    const byte* s = strings::bytes(string);
    const size_t n = strings::span(length), m = strings::span(set_length);
    // With no set bytes nothing can match, and the one-byte path below reads set[0], so m must not
    // be 0 there.
    if (n == 0 || m == 0) return 0;
    // A set of one byte is the same as a search for that byte, which avoids building the
    // membership table.
    const size_t at = fast_paths && m == 1
                          ? strings::find_byte(s, n, strings::bytes(set)[0])
                          : strings::find_in_set(s, n, strings::byte_set(strings::bytes(set), m), true);
    return at < n ? position(at) : 0;
}

int32_t scan_backward(const char* string, int32_t length, const char* set, int32_t set_length) {
    const size_t n = strings::span(length), m = strings::span(set_length);
    if (n == 0 || m == 0) return 0;
    const strings::byte_set members(strings::bytes(set), m);
    // No 1 is added here. For "a,b,c" and the set "," the scan stops at i = 4, where s[3] is the
    // comma, and 4 is already the 1-based position.
    return static_cast<int32_t>(strings::find_last_in_set(strings::bytes(string), n, members, true));
}

int32_t verify_forward(const char* string, int32_t length, const char* set, int32_t set_length) {
    const byte* s = strings::bytes(string);
    const size_t n = strings::span(length), m = strings::span(set_length);
    // The order of these two tests matters: an empty string gives 0 even when the set is empty
    // too, while any first character lies outside an empty set and gives 1.
    if (n == 0) return 0;
    if (m == 0) return 1;
    const size_t at = fast_paths && m == 1
                          ? strings::first_other(s, n, strings::bytes(set)[0])
                          : strings::find_in_set(s, n, strings::byte_set(strings::bytes(set), m), false);
    return at < n ? position(at) : 0;
}

int32_t verify_backward(const char* string, int32_t length, const char* set, int32_t set_length) {
    const byte* s = strings::bytes(string);
    const size_t n = strings::span(length), m = strings::span(set_length);
    if (n == 0) return 0;
    // Every character lies outside an empty set, so the last one is the answer.
    if (m == 0) return static_cast<int32_t>(n);
    // Dropping the trailing copies of the single set byte leaves a length that equals the 1-based
    // position of the last other byte. "ab" and two blanks, checked against a blank, gives 2; a
    // string of blanks gives 0.
    if (fast_paths && m == 1)
        return static_cast<int32_t>(strings::length_without_trailing(s, n, strings::bytes(set)[0]));
    return static_cast<int32_t>(
        strings::find_last_in_set(s, n, strings::byte_set(strings::bytes(set), m), false));
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

FOR_EXPORT int32_t for_index(const char* string, int32_t length, const char* substring,
                             int32_t substring_length) {
    return index_forward(string, length, substring, substring_length);
}

FOR_EXPORT int32_t for_index_ssll(const char* string, const char* substring, int32_t length,
                                  int32_t substring_length) {
    return index_forward(string, length, substring, substring_length);
}

FOR_EXPORT int32_t for_index_back(const char* string, int32_t length, const char* substring,
                                  int32_t substring_length) {
    return index_backward(string, length, substring, substring_length);
}

FOR_EXPORT int32_t for_f90_index(const char* string, int32_t length, const char* substring,
                                 int32_t substring_length, int32_t back) {
    // Any nonzero back selects the backward search, so -1 and 1 both serve as true.
    return back != 0 ? index_backward(string, length, substring, substring_length)
                     : index_forward(string, length, substring, substring_length);
}

FOR_EXPORT int32_t for_f90_scan(const char* string, int32_t length, const char* set,
                                int32_t set_length, int32_t back) {
    return back != 0 ? scan_backward(string, length, set, set_length)
                     : scan_forward(string, length, set, set_length);
}

FOR_EXPORT int32_t for_scan_back(const char* string, int32_t length, const char* set,
                                 int32_t set_length) {
    return scan_backward(string, length, set, set_length);
}

FOR_EXPORT int32_t for_f90_verify(const char* string, int32_t length, const char* set,
                                  int32_t set_length, int32_t back) {
    return back != 0 ? verify_backward(string, length, set, set_length)
                     : verify_forward(string, length, set, set_length);
}

FOR_EXPORT int32_t for_verify_back(const char* string, int32_t length, const char* set,
                                   int32_t set_length) {
    return verify_backward(string, length, set, set_length);
}
