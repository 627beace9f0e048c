// The character routines, the string support operations and the bit-field routines touch
// only the bytes they are given: generated strings are placed against an inaccessible page
// on either side, and every routine's result is checked against its plain version.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "support/guard_pages.hpp"
#include "tests/intrinsics/string_checks.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

using test::guarded_region;

// Strings that reach the routines' different ways: short ones over a few bytes (so that
// searches find something), long ones across the comparison blocks, blank runs.
std::string generated(std::mt19937& random, const std::string& other) {
    static const char alphabet[] = {'a', 'b', ' ', ' ', '\t', '\xE9', '\xFF', 'a'};
    const int shape = static_cast<int>(random() % 10);
    size_t n = random() % 40;
    if (shape == 0) n = 4000 + random() % 5000;
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(alphabet[random() % sizeof alphabet]);
    if (shape == 1) s += std::string(random() % 6000, ' ');  // trailing blanks, long and short
    if (shape == 2) s = std::string(random() % 5000, ' ') + s;
    if (shape == 3 && !other.empty()) {  // a piece of the other string
        const size_t from = random() % other.size();
        s = other.substr(from, 1 + random() % 12);
    }
    if (shape == 4 && !other.empty()) s = other + std::string(random() % 3, ' ');
    if (shape == 5 && !other.empty()) s = other.substr(0, other.size() - random() % (other.size() + 1));
    return s;
}

TEST(CharacterGuardPages, NoRoutineTouchesBytesOutsideItsStrings) {
    guarded_region first(16384), second(16384), out(16384);
    std::mt19937 random(20240601);
    for (int round = 0; round < 400; ++round) {
        const std::string s = generated(random, "");
        const std::string t = generated(random, s);
        const unsigned char pad = random() % 3 == 0 ? ' ' : static_cast<unsigned char>(random());
        const unsigned char mask = static_cast<unsigned char>(random());
        ASSERT_LE(s.size(), first.capacity());
        ASSERT_LE(t.size(), second.capacity());
        // Against the page after the strings, then against the page before them.
        for (bool at_end : {true, false}) {
            char* a = at_end ? first.at_end(s.size()) : first.at_start();
            char* b = at_end ? second.at_end(t.size()) : second.at_start();
            char* o = at_end ? out.at_end(s.size()) : out.at_start();
            if (!s.empty()) std::memcpy(a, s.data(), s.size());
            if (!t.empty()) std::memcpy(b, t.data(), t.size());
            const test::string_case c{a, static_cast<int32_t>(s.size()), b, static_cast<int32_t>(t.size()), o, pad, mask};
            ASSERT_EQ("", test::check_string_routines(c))
                << "round " << round << ", lengths " << s.size() << " and " << t.size()
                << (at_end ? " against the page after" : " against the page before");
            // The same pair in the other order.
            const test::string_case swapped{b, c.t_length, a, c.s_length, at_end ? out.at_end(t.size()) : o, pad, mask};
            ASSERT_EQ("", test::check_string_routines(swapped)) << "round " << round << " swapped";
        }
    }
}

// A bit field is read and written through the bytes that hold it, even where its 32-bit
// word would reach into the page beyond.
TEST(CharacterGuardPages, BitFieldsTouchOnlyTheBytesOfTheField) {
    guarded_region area(4096);
    for (int size = 1; size <= 32; ++size) {
        for (int bit = 0; bit < 8; ++bit) {
            const int bytes = (bit + size + 7) / 8;
            // The field's last byte is the last byte before the page after.
            unsigned char* field = reinterpret_cast<unsigned char*>(area.at_end(static_cast<size_t>(bytes)));
            std::memset(field, 0xA5, static_cast<size_t>(bytes));
            const uint32_t value = 0x9E3779B9u;
            _OtsFieldInsert(field, bit, size, value);
            const uint32_t low = size == 32 ? value : value & ((1u << size) - 1);
            ASSERT_EQ(low, _OtsFieldExtractUnsigned(field, bit, size)) << size << " bits at " << bit;
            (void)_OtsFieldExtractSigned(field, bit, size);
            // And from a base beyond the field, with a negative offset.
            ASSERT_EQ(low, _OtsFieldExtractUnsigned(field + bytes, bit - 8 * bytes, size));
            // The bits around the field in its bytes are unchanged.
            if (bit > 0) {
                ASSERT_EQ(0xA5 & ((1 << bit) - 1), field[0] & ((1 << bit) - 1));
            }
        }
    }
    // The page before: a field at the first byte.
    unsigned char* first = reinterpret_cast<unsigned char*>(area.at_start());
    first[0] = 0;
    _OtsFieldInsert(first, 0, 3, 5);
    EXPECT_EQ(5u, _OtsFieldExtractUnsigned(first, 0, 3));
    EXPECT_EQ(-3, _OtsFieldExtractSigned(first, 0, 3));
}

}  // namespace
}  // namespace vornmd
