// Case folding of the system's names (devices, keywords, console names): ASCII only, the
// same under every locale. Kept beside the platform services so that every layer, the
// platform layer itself included, can use it.
#pragma once

namespace vornmd::ascii {

constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Two NUL-terminated names that are equal without regard to case.
constexpr bool equal_nocase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (upper(*a) != upper(*b)) return false;
    return *a == *b;
}

static_assert(equal_nocase("con", "CON") && !equal_nocase("CON", "CONX") &&
              !equal_nocase("CONX", "CON") && equal_nocase("", "") && upper('{') == '{');

}  // namespace vornmd::ascii
