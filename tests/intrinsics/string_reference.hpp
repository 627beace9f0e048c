// Plain byte-at-a-time versions of the character routines, written from their definitions,
// against which the library's routines are checked on generated strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornmd::reference {

// The sign of the blank-padded comparison over signed bytes.
inline int lexical_order(std::string_view a, std::string_view b) {
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int ca = static_cast<int8_t>(i < a.size() ? a[i] : ' ');
        const int cb = static_cast<int8_t>(i < b.size() ? b[i] : ' ');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// The sign of the comparison over unsigned bytes with the shorter string extended by pad.
inline int padded_order(std::string_view a, std::string_view b, unsigned char pad) {
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned ca = i < a.size() ? static_cast<unsigned char>(a[i]) : pad;
        const unsigned cb = i < b.size() ? static_cast<unsigned char>(b[i]) : pad;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// 1-based INDEX, SCAN and VERIFY as Fortran defines them.
inline int index(std::string_view s, std::string_view sub, bool back) {
    if (sub.empty()) return back ? static_cast<int>(s.size()) + 1 : 1;
    int found = 0;
    for (size_t i = 0; i + sub.size() <= s.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < sub.size() && match; ++k) match = s[i + k] == sub[k];
        if (match) {
            found = static_cast<int>(i) + 1;
            if (!back) break;
        }
    }
    return found;
}

inline int scan(std::string_view s, std::string_view set, bool back, bool in_set) {
    bool member[256] = {};
    for (char m : set) member[static_cast<unsigned char>(m)] = true;
    int found = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (member[static_cast<unsigned char>(s[i])] == in_set) {
            found = static_cast<int>(i) + 1;
            if (!back) break;
        }
    }
    return found;
}

inline int len_trim(std::string_view s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s[static_cast<size_t>(n) - 1] == ' ') --n;
    return n;
}

}  // namespace vornmd::reference
