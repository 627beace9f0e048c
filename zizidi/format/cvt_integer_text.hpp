// Shared pieces of the integer, logical and radix text conversions: digit tables, digit
// counting, field filling and the character classes of integer input.
#pragma once

#include <cstdint>
#include <cstring>

#include <vornmd/cvt.h>

#include "zizidi/core/fast_path.hpp"

namespace vornmd::cvt {

// "00" "01" ... "99": two decimal digits per lookup.
struct digit_pairs_table {
    char pairs[200];
};
constexpr digit_pairs_table make_digit_pairs() {
    digit_pairs_table t{};
    for (int i = 0; i < 100; ++i) {
        t.pairs[2 * i] = static_cast<char>('0' + i / 10);
        t.pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
inline constexpr digit_pairs_table digit_pairs = make_digit_pairs();

// Digits of radix output, upper case.
inline constexpr char radix_digits[] = "0123456789ABCDEF";

// Number of decimal digits of v; 1 for 0.
inline int decimal_digit_count(uint64_t v) {
    static constexpr uint64_t powers[20] = {1ull,
                                            10ull,
                                            100ull,
                                            1000ull,
                                            10000ull,
                                            100000ull,
                                            1000000ull,
                                            10000000ull,
                                            100000000ull,
                                            1000000000ull,
                                            10000000000ull,
                                            100000000000ull,
                                            1000000000000ull,
                                            10000000000000ull,
                                            100000000000000ull,
                                            1000000000000000ull,
                                            10000000000000000ull,
                                            100000000000000000ull,
                                            1000000000000000000ull,
                                            10000000000000000000ull};
    // bit length * log10(2), then one correction against the exact power.
    const int bits = 64 - __builtin_clzll(v | 1);
    const int estimate = (bits * 1233) >> 12;
    return estimate + (v >= powers[estimate] ? 1 : 0);
}

inline int decimal_digit_count(uint32_t v) {
    static constexpr uint32_t powers[10] = {1u,      10u,      100u,      1000u,      10000u,
                                            100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
    const int bits = 32 - __builtin_clz(v | 1);
    const int estimate = (bits * 1233) >> 12;
    return estimate + (v >= powers[estimate] ? 1 : 0);
}

// Writes the decimal digits of v so that they end just before `end`; returns the start.
// The caller has counted the digits and made room for them.
inline char* write_decimal_backward(char* end, uint32_t v) {
    while (v >= 100) {
        const uint32_t pair = v % 100;
        v /= 100;
        end -= 2;
        std::memcpy(end, digit_pairs.pairs + 2 * pair, 2);
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, digit_pairs.pairs + 2 * v, 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

// Exactly eight digits of v (< 10^8), leading zeros included, ending before `end`.
inline char* write_eight_digits_backward(char* end, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        const uint32_t pair = v % 100;
        v /= 100;
        end -= 2;
        std::memcpy(end, digit_pairs.pairs + 2 * pair, 2);
    }
    return end;
}

// 64-bit values: a 64-bit machine takes two digits per step directly; a 32-bit machine
// splits the value into chunks of eight digits, so it divides a 64-bit number at most twice.
inline char* write_decimal_backward(char* end, uint64_t v) {
    if constexpr (sizeof(void*) >= 8) {
        // 64-bit steps only while the value needs them, then the cheaper 32-bit steps.
        while (v > UINT32_MAX) {
            const uint64_t pair = v % 100;
            v /= 100;
            end -= 2;
            std::memcpy(end, digit_pairs.pairs + 2 * pair, 2);
        }
        return write_decimal_backward(end, static_cast<uint32_t>(v));
    } else {
        while (v > UINT32_MAX) {
            const uint64_t high = v / 100000000u;
            const uint32_t low = static_cast<uint32_t>(v - high * 100000000u);
            end = write_eight_digits_backward(end, low);
            v = high;
        }
        return write_decimal_backward(end, static_cast<uint32_t>(v));
    }
}

// Fills n bytes with c; short runs (the usual field) take a few overlapping word stores
// instead of a library call (the short way; the general build calls the library).
inline void fill_bytes(char* out, int32_t n, char c) {
    if (fast_paths ? n > 32 : n > 0) {
        std::memset(out, c, static_cast<size_t>(n));
        return;
    }
    const uint64_t word = 0x0101010101010101ull * static_cast<unsigned char>(c);
    if (n >= 16) {
        std::memcpy(out, &word, 8);
        std::memcpy(out + 8, &word, 8);
        std::memcpy(out + n - 16, &word, 8);
        std::memcpy(out + n - 8, &word, 8);
    } else if (n >= 8) {
        std::memcpy(out, &word, 8);
        std::memcpy(out + n - 8, &word, 8);
    } else if (n >= 4) {
        std::memcpy(out, &word, 4);
        std::memcpy(out + n - 4, &word, 4);
    } else if (n >= 2) {
        std::memcpy(out, &word, 2);
        std::memcpy(out + n - 2, &word, 2);
    } else if (n == 1) {
        *out = c;
    }
}

inline int32_t fill_asterisks(char* out, int32_t width) {
    if (width > 0) std::memset(out, '*', static_cast<size_t>(width));
    return CVT_FIELD_OVERFLOW;
}

// Character classes of integer and bit-pattern input: digit values 0..15 for
// "0"-"9", "A"-"F", "a"-"f"; the other classes are above any radix.
enum char_class : uint8_t {
    class_blank = 32,
    class_tab = 33,
    class_underscore = 34,
    class_plus = 35,
    class_minus = 36,
    class_other = 255
};
struct char_class_table {
    uint8_t of[256];
};
constexpr char_class_table make_char_classes() {
    char_class_table t{};
    for (int c = 0; c < 256; ++c) t.of[c] = class_other;
    for (int c = '0'; c <= '9'; ++c) t.of[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t.of[c] = static_cast<uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t.of[c] = static_cast<uint8_t>(c - 'a' + 10);
    t.of[static_cast<unsigned char>(' ')] = class_blank;
    t.of[static_cast<unsigned char>('\t')] = class_tab;
    t.of[static_cast<unsigned char>('_')] = class_underscore;
    t.of[static_cast<unsigned char>('+')] = class_plus;
    t.of[static_cast<unsigned char>('-')] = class_minus;
    return t;
}
inline constexpr char_class_table char_classes = make_char_classes();

inline unsigned class_of(char c) { return char_classes.of[static_cast<unsigned char>(c)]; }

// Skips leading blanks, and leading tabs when they are ignored. Returns the first other
// character, or nullptr after a tab that is not allowed.
inline const char* skip_leading_blanks(const char* p, const char* end, int32_t flags) {
    while (p < end) {
        if (*p == ' ') {
            ++p;
        } else if (*p == '\t') {
            if (!(flags & CVT_IN_IGNORE_TABS)) return nullptr;
            ++p;
        } else {
            break;
        }
    }
    return p;
}

}  // namespace vornmd::cvt
