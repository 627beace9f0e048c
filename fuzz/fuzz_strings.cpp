// The character routines and string support operations on arbitrary bytes: each string sits
// in a heap block of exactly its length (the sanitizer reports any access beyond it), and
// every result must equal the plain version's. The input's first bytes choose the split
// point, the pad byte and the mask byte; a bit field of the input's tail is inserted and
// extracted in a block of exactly the field's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/intrinsics/string_checks.hpp"
#include "vornmd/vornmd.h"

namespace {

char* exact_copy(const uint8_t* data, size_t n) {
    char* p = static_cast<char*>(std::malloc(n == 0 ? 1 : n));
    if (n > 0) std::memcpy(p, data, n);
    return n == 0 ? p + 1 : p;  // an empty string's address is past its (one-byte) block
}
void release(char* p, size_t n) { std::free(n == 0 ? p - 1 : p); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const unsigned char pad = data[0], mask = data[1];
    const size_t rest = size - 3;
    const size_t split = rest == 0 ? 0 : data[2] % (rest + 1);
    const size_t ls = split, lt = rest - split;
    char* s = exact_copy(data + 3, ls);
    char* t = exact_copy(data + 3 + split, lt);
    char* out = exact_copy(data + 3, ls);
    const vornmd::test::string_case c{s, static_cast<int32_t>(ls), t, static_cast<int32_t>(lt), out, pad, mask};
    const std::string failed = vornmd::test::check_string_routines(c);
    if (!failed.empty()) {
        std::fprintf(stderr, "%s differs from its plain version\n", failed.c_str());
        std::abort();
    }

    // A field of 1 to 32 bits in a block of exactly its bytes.
    const int field_size = 1 + pad % 32, bit = mask % 8;
    const size_t field_bytes = static_cast<size_t>((bit + field_size + 7) / 8);
    unsigned char* field = static_cast<unsigned char*>(std::malloc(field_bytes));
    std::memset(field, pad, field_bytes);
    uint32_t value = 0;
    std::memcpy(&value, data, size < 4 ? size : 4);
    _OtsFieldInsert(field, bit, field_size, value);
    const uint32_t low = field_size == 32 ? value : value & ((1u << field_size) - 1);
    if (_OtsFieldExtractUnsigned(field, bit, field_size) != low) std::abort();
    std::free(field);

    release(s, ls);
    release(t, lt);
    release(out, ls);
    return 0;
}
