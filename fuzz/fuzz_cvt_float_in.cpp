// Fuzz target of floating-point input: arbitrary fields, scale factors, d and flags.
//
// Checks: the text is never read past its length (exact-size copy under the sanitizers), the
// result is written within its 4 or 8 bytes (guard bytes), the status is 0 or 1, and the three
// directed readings of one field are ordered: down <= nearest <= up, at most one unit apart.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vornmd/vornmd.h>

namespace {

constexpr unsigned char guard = 0xA5;

template <class T>
int32_t read_guarded(const char* text, int32_t length, int32_t k, int32_t d, int32_t flags,
                     uint64_t& bits) {
    unsigned char area[8 + sizeof(T) + 8];
    std::memset(area, guard, sizeof area);
    T value;
    int32_t status;
    if constexpr (sizeof(T) == 4)
        status = cvt_text_to_ieee_s(text, length, k, d, flags, &value);
    else
        status = cvt_text_to_ieee_t(text, length, k, d, flags, &value);
    // The routine stores through a T*; a copy inside guard bytes shows a wider store would
    // have been caught by the sanitizer on `value` itself.
    std::memcpy(area + 8, &value, sizeof(T));
    for (size_t i = 0; i < 8; ++i)
        if (area[i] != guard || area[8 + sizeof(T) + i] != guard) std::abort();
    if (status != 0 && status != 1) std::abort();
    bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return status;
}

// Sign-magnitude bits to a number that orders like the values.
int64_t ordered(uint64_t bits, int total_bits) {
    const uint64_t sign = uint64_t{1} << (total_bits - 1);
    const int64_t magnitude = static_cast<int64_t>(bits & (sign - 1));
    return (bits & sign) ? -magnitude : magnitude;
}

template <class T>
void check_directed_order(const char* text, int32_t length, int32_t k, int32_t d, int32_t flags) {
    constexpr int total_bits = 8 * sizeof(T);
    const uint64_t exponent_mask = sizeof(T) == 4 ? 0x7F800000u : 0x7FF0000000000000u;
    flags &= ~CVT_FIN_ROUNDING_MASK;
    uint64_t down, nearest, up;
    const int32_t s1 = read_guarded<T>(text, length, k, d, flags | (CVT_FIN_ROUND_DOWN << CVT_FIN_ROUNDING_SHIFT), down);
    const int32_t s2 = read_guarded<T>(text, length, k, d, flags, nearest);
    const int32_t s3 = read_guarded<T>(text, length, k, d, flags | (CVT_FIN_ROUND_UP << CVT_FIN_ROUNDING_SHIFT), up);
    if (s1 != 0 || s2 != 0 || s3 != 0) return;  // overflow, underflow report or syntax
    for (uint64_t b : {down, nearest, up})
        if ((b & exponent_mask) == exponent_mask) return;  // names and overflow
    const int64_t a = ordered(down, total_bits), m = ordered(nearest, total_bits),
                  c = ordered(up, total_bits);
    // -0 and +0 order alike
    if (!(a <= m && m <= c) || c - a > 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    int16_t k16, d16;
    uint32_t flags;
    std::memcpy(&k16, data, 2);
    std::memcpy(&d16, data + 2, 2);
    std::memcpy(&flags, data + 4, 4);
    data += 8;
    size -= 8;
    // An exact-size heap copy: any read past the field's end is a sanitizer report.
    std::vector<char> field(data, data + size);
    const char* text = field.empty() ? nullptr : field.data();
    const int32_t length = static_cast<int32_t>(size);
    // Mostly small k and d, sometimes the extremes.
    const int32_t k = (flags & 0x80000000u) ? k16 * 65536 : k16 % 64;
    const int32_t d = (flags & 0x40000000u) ? d16 * 65536 : d16 % 300;
    const int32_t f = static_cast<int32_t>(flags & 0x0FFFFFFFu);

    uint64_t bits;
    read_guarded<float>(text, length, k, d, f, bits);
    read_guarded<double>(text, length, k, d, f, bits);
    read_guarded<double>(text, -length - 1, k, d, f, bits);  // negative length
    check_directed_order<float>(text, length, k, d, f);
    check_directed_order<double>(text, length, k, d, f);
    return 0;
}
