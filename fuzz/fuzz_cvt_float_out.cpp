// Fuzz target: floating-point output with arbitrary values and arguments stays in its field.
#include <vornmd/vornmd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <class T>
T take(const uint8_t*& data, size_t& size) {
    T v{};
    size_t n = size < sizeof v ? size : sizeof v;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

// A width, digit count or exponent width: mostly small, sometimes wide or negative.
int32_t pick_count(int32_t raw) {
    switch (static_cast<uint32_t>(raw) >> 29) {
        case 0: return raw;                         // anything
        case 1: return (raw & 0xFFF) - 64;          // small, some negative
        case 2: return raw & 0x1FFF;                // up to several thousand
        default: return raw & 0x7F;                 // common sizes
    }
}

constexpr size_t guard = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t bits = take<uint64_t>(data, size);
    int32_t w = pick_count(take<int32_t>(data, size));
    int32_t k = take<int32_t>(data, size);
    if ((k & 0x40000000) == 0) k %= 64;  // mostly usable scale factors
    int32_t d = pick_count(take<int32_t>(data, size));
    int32_t limit = pick_count(take<int32_t>(data, size));
    int32_t e = pick_count(take<int32_t>(data, size));
    int32_t flags = take<int32_t>(data, size);
    if ((flags & 0x08000000) == 0) flags &= 0x01F007DF;  // mostly the defined bits
    int32_t options = take<int32_t>(data, size);
    bool single = (take<uint8_t>(data, size) & 1) != 0;

    if (w > 20000) w = static_cast<int32_t>(w % 20000);  // keep the buffer bounded
    std::vector<char> buffer(static_cast<size_t>(w > 0 ? w : 0) + 2 * guard, '#');
    char* field = buffer.data() + guard;
    uint32_t single_bits = static_cast<uint32_t>(bits);
    int32_t status = single ? cvt_ieee_s_to_text_ex(&single_bits, w, k, d, limit, e, flags, field, 4, options)
                            : cvt_ieee_t_to_text_ex(&bits, w, k, d, limit, e, flags, field, 4, options);
    const size_t width = static_cast<size_t>(w > 0 ? w : 0);
    for (size_t i = 0; i < guard; ++i) {
        if (buffer[i] != '#' || buffer[guard + width + i] != '#') std::abort();  // out of the field
    }
    switch (status) {
        case 0: case 2: case 4: case 6: case 10: case 12: break;
        default: std::abort();  // not a status of these routines
    }
    if (status == 0 || status == 2 || status == 10 || status == 12) {
        for (size_t i = 0; i < width; ++i) {
            if (field[i] == '#') std::abort();  // a byte of the field left unwritten
        }
    }
    return 0;
}
