// LEN, LEN_TRIM, TRIM, ADJUSTL, ADJUSTR, CHAR and ICHAR.
#include <cstdint>
#include <cstring>

#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/character_scan.hpp"

using namespace vornmd;

FOR_EXPORT int32_t for_length(const char* string, int32_t length) { return length; }

FOR_EXPORT int32_t for_len_trim(const char* string, int32_t length) {
    return static_cast<int32_t>(
        strings::length_without_trailing(strings::bytes(string), strings::span(length), ' '));
}

// The caller gives room for the whole string; only the kept bytes are stored.
FOR_EXPORT int32_t for_trim(char* result, int32_t result_length, const char* string,
                            int32_t length) {
    const size_t kept =
        strings::length_without_trailing(strings::bytes(string), strings::span(length), ' ');
    if (kept > 0) std::memmove(result, string, kept);
    return static_cast<int32_t>(kept);
}

// The result has the string's length; a shorter result takes as much of it as fits. The
// moves go through memmove, so a result that overlaps the string is still right.
FOR_EXPORT void for_adjustl(char* result, int32_t result_length, const char* string,
                            int32_t length) {
    const size_t n = strings::span(length), room = strings::span(result_length);
    const size_t total = n < room ? n : room;
    if (total == 0) return;
    const size_t leading = strings::first_other(strings::bytes(string), n, ' ');
    const size_t moved = n - leading < total ? n - leading : total;
    if (moved > 0) std::memmove(result, string + leading, moved);
    std::memset(result + moved, ' ', total - moved);
}

FOR_EXPORT void for_adjustr(char* result, int32_t result_length, const char* string,
                            int32_t length) {
    const size_t n = strings::span(length), room = strings::span(result_length);
    const size_t total = n < room ? n : room;
    if (total == 0) return;
    const size_t kept = strings::length_without_trailing(strings::bytes(string), n, ' ');
    const size_t blanks = n - kept;
    // The adjusted string is `blanks` blanks, then the kept bytes; its first `total` bytes
    // are stored.
    if (blanks >= total) {
        std::memset(result, ' ', total);
        return;
    }
    std::memmove(result + blanks, string, total - blanks);
    std::memset(result, ' ', blanks);
}

FOR_EXPORT void for_char(char* result, int32_t result_length, const void* code) {
    if (result_length >= 1) std::memcpy(result, code, 1);
}

// Codes 128 to 255 are returned as -128 to -1; an empty string gives 0.
FOR_EXPORT int32_t for_ichar(const char* string, int32_t length) {
    if (length <= 0) return 0;
    return static_cast<int8_t>(string[0]);
}
