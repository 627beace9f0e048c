// Byte-string primitives of the character routines: the first difference of two strings,
// runs of one byte value from either end, byte sets, forward and backward substring search.
// Each reads only the bytes it is given.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zizidi/core/fast_path.hpp"

namespace vornmd::strings {

static_assert(std::endian::native == std::endian::little, "word scans read the first byte lowest");

using byte = unsigned char;

// Lengths come from compiled code as signed 32-bit values; a negative one is an empty string.
inline size_t span(int32_t length) { return length > 0 ? static_cast<size_t>(length) : 0; }
inline const byte* bytes(const char* p) { return reinterpret_cast<const byte*>(p); }

// Long runs are compared a block at a time with memcmp, the block that differs a word at
// a time.
inline constexpr size_t compare_block = 4096;

inline uint64_t load_word(const byte* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
inline uint64_t broadcast(byte c) { return 0x0101010101010101ull * c; }

// Index of the first byte where a and b differ, or n.
inline size_t first_mismatch(const byte* a, const byte* b, size_t n) {
    if (n == 0) return 0;
    size_t i = 0;
    if (fast_paths) {
        for (;;) {
            const size_t chunk = std::min(compare_block, n - i);
            if (std::memcmp(a + i, b + i, chunk) != 0) break;
            i += chunk;
            if (i == n) return n;
        }
        for (; n - i >= 8; i += 8) {
            const uint64_t x = load_word(a + i) ^ load_word(b + i);
            if (x != 0) return i + static_cast<size_t>(std::countr_zero(x)) / 8;
        }
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return i;
    return n;
}

// Blanks to compare long blank runs against.
struct blank_block_t {
    byte b[compare_block];
};
inline constexpr blank_block_t blank_block = [] {
    blank_block_t block{};
    for (byte& c : block.b) c = ' ';
    return block;
}();

// Index of the first byte that is not c, or n.
inline size_t first_other(const byte* p, size_t n, byte c) {
    size_t i = 0;
    if (fast_paths && c == ' ' && n >= 64) {
        for (;;) {
            const size_t chunk = std::min(compare_block, n - i);
            if (std::memcmp(p + i, blank_block.b, chunk) != 0) break;
            i += chunk;
            if (i == n) return n;
        }
    }
    if (fast_paths) {
        const uint64_t all = broadcast(c);
        for (; n - i >= 8; i += 8) {
            const uint64_t x = load_word(p + i) ^ all;
            if (x != 0) return i + static_cast<size_t>(std::countr_zero(x)) / 8;
        }
    }
    for (; i < n; ++i)
        if (p[i] != c) return i;
    return n;
}

// The length of p without its trailing bytes equal to c (0 when all are c).
inline size_t length_without_trailing(const byte* p, size_t n, byte c) {
    size_t end = n;
    if (fast_paths && c == ' ' && n >= 64) {
        while (end > 0) {
            const size_t chunk = std::min(compare_block, end);
            if (std::memcmp(p + end - chunk, blank_block.b, chunk) != 0) break;
            end -= chunk;
        }
    }
    if (fast_paths) {
        const uint64_t all = broadcast(c);
        for (; end >= 8; end -= 8) {
            const uint64_t x = load_word(p + end - 8) ^ all;
            if (x != 0) return end - static_cast<size_t>(std::countl_zero(x)) / 8;
        }
    }
    for (; end > 0; --end)
        if (p[end - 1] != c) return end;
    return 0;
}

// A 256-bit membership set of byte values.
struct byte_set {
    uint32_t word[8] = {};
    byte_set(const byte* members, size_t n) {
        for (size_t i = 0; i < n; ++i) word[members[i] >> 5] |= 1u << (members[i] & 31);
    }
    bool contains(byte c) const { return (word[c >> 5] >> (c & 31)) & 1u; }
};

// Index of the first byte of p that is (wanted true) or is not (wanted false) in the set,
// or n; from the end when backward (then one past the index, 0 for none).
inline size_t find_in_set(const byte* p, size_t n, const byte_set& set, bool wanted) {
    for (size_t i = 0; i < n; ++i)
        if (set.contains(p[i]) == wanted) return i;
    return n;
}
inline size_t find_last_in_set(const byte* p, size_t n, const byte_set& set, bool wanted) {
    for (size_t i = n; i > 0; --i)
        if (set.contains(p[i - 1]) == wanted) return i;
    return 0;
}

// Index of the first occurrence of byte c, or n.
inline size_t find_byte(const byte* p, size_t n, byte c) {
    if (n == 0) return 0;
    if (fast_paths) {
        const void* hit = std::memchr(p, c, n);
        return hit ? static_cast<size_t>(static_cast<const byte*>(hit) - p) : n;
    }
    for (size_t i = 0; i < n; ++i)
        if (p[i] == c) return i;
    return n;
}

// Index of the first occurrence of the non-empty substring sub in s, or n.
inline size_t find_substring(const byte* s, size_t n, const byte* sub, size_t m) {
    if (m > n) return n;
    if (fast_paths) {
        const std::string_view text(reinterpret_cast<const char*>(s), n);
        const size_t at = text.find(std::string_view(reinterpret_cast<const char*>(sub), m));
        return at == std::string_view::npos ? n : at;
    }
    for (size_t i = 0; i + m <= n; ++i)
        if (std::equal(sub, sub + m, s + i)) return i;
    return n;
}

// Start of the rightmost occurrence of the non-empty substring sub in s, or n when there
// is none or the work table cannot be had. A matcher runs from the end of s over the
// reversed substring with a failure table of one word per substring byte, so the search
// takes time linear in n + m.
inline size_t find_last_substring(const byte* s, size_t n, const byte* sub, size_t m) {
    if (m > n) return n;
    if (m == 1) {
        for (size_t i = n; i > 0; --i)
            if (s[i - 1] == sub[0]) return i - 1;
        return n;
    }
    constexpr size_t local_table = 256;
    int32_t local[local_table];
    int32_t* failure = local;
    if (m > local_table) {
        failure = static_cast<int32_t*>(std::malloc(m * sizeof(int32_t)));
        if (failure == nullptr) return n;
    }
    // The reversed substring's k-th byte is sub[m - 1 - k]; failure[q] is the length of the
    // longest proper border of its first q + 1 bytes.
    auto rsub = [&](size_t k) { return sub[m - 1 - k]; };
    failure[0] = 0;
    for (size_t q = 1, k = 0; q < m; ++q) {
        while (k > 0 && rsub(q) != rsub(k)) k = static_cast<size_t>(failure[k - 1]);
        if (rsub(q) == rsub(k)) ++k;
        failure[q] = static_cast<int32_t>(k);
    }
    size_t found = n;
    for (size_t t = 0, q = 0; t < n; ++t) {
        const byte c = s[n - 1 - t];
        while (q > 0 && c != rsub(q)) q = static_cast<size_t>(failure[q - 1]);
        if (c == rsub(q)) ++q;
        if (q == m) {
            found = n - 1 - t;
            break;
        }
    }
    if (failure != local) std::free(failure);
    return found;
}

}  // namespace vornmd::strings
