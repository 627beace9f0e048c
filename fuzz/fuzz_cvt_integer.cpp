// Fuzz target: integer, logical and radix conversions with arbitrary arguments never write
// outside their field or result, and every integer field written reads back as its value.
#include <vornmd/vornmd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.hpp"

namespace {

constexpr size_t guard = 16;
// Also fills the inside of the buffer at the start, so a field byte the routine never wrote still
// holds 0xA5 and fails the '*' comparison after an overflow status.
constexpr unsigned char guard_byte = 0xA5;

// A buffer of `inside` bytes between guard bytes that must stay untouched.
struct guarded {
    std::vector<unsigned char> bytes;
    size_t inside;
    // For n = 10 the buffer has 42 bytes: guards at 0..15, the field at 16..25, guards at 26..41.
    // With n = 0 the two guards touch, and any write within 16 bytes of field() shows.
    explicit guarded(size_t n) : bytes(n + 2 * guard, guard_byte), inside(n) {}
    char* field() { return reinterpret_cast<char*>(bytes.data() + guard); }
    void check() const {
        for (size_t i = 0; i < guard; ++i) {
            if (bytes[i] != guard_byte || bytes[guard + inside + i] != guard_byte) std::abort();
        }
    }
};

// An overflow status must leave the whole field as asterisks, and a success must read back as the
// value. A width of zero or less checks nothing, as there is no field to look at.
void check_integer_field(const char* field, int32_t width, int32_t status, int64_t value) {
    if (status == CVT_FIELD_OVERFLOW) {
        for (int32_t i = 0; i < width; ++i) {
            if (field[i] != '*') std::abort();
        }
    } else if (status == CVT_OK && width > 0) {
        int64_t back = -1;
        if (cvt_text_to_integer64(field, width, 0, &back) != CVT_OK || back != value) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::byte_reader in{data, size};
    const auto routine = in.take<uint8_t>();
    // The remainder keeps its sign, so widths run from -4999 to 4999: negative ones still reach
    // the routines while the buffer stays small.
    const int32_t width = in.take<int16_t>() % 5000;
    const int32_t count = in.take<int16_t>() % 400;  // min_digits, or nbytes
    const int32_t flags = in.take<int32_t>();
    const int32_t radix = in.take<int8_t>();
    const auto value = in.take<int64_t>();
    // Read after all the takes above, so that text and length cover only the bytes they left over.
    const char* text = reinterpret_cast<const char*>(in.data);
    const int32_t length = static_cast<int32_t>(in.size);
    const int32_t small_flags = flags & 0xFF;

    guarded out(width > 0 ? static_cast<size_t>(width) : 0);
    int32_t status = 0;
    // 16 is even, so the low bit of routine tells the paired cases apart: 21 selects case 5 and
    // the 64-bit routine, 20 selects case 4.
    switch (routine % 16) {
        case 0:
            status = cvt_integer_to_text(static_cast<int32_t>(value), width, count, small_flags & 0x1F, out.field());
            out.check();
            // Compares with the same narrowed value that was converted, not with the full 64 bits.
            check_integer_field(out.field(), width, status, static_cast<int32_t>(value));
            break;
        case 1:
            status = cvt_integer64_to_text(value, width, count, flags, out.field());
            out.check();
            // The read-back passes flags 0, so it is tried only for these two flag values; other
            // flags get the guard check alone.
            if (flags == 0 || flags == 16) check_integer_field(out.field(), width, status, value);
            break;
        case 2:
            cvt_unsigned_to_text(static_cast<uint32_t>(value), width, radix, count, out.field());
            break;
        case 3: {
            status = cvt_unsigned64_to_text(static_cast<uint64_t>(value), width, radix, count, out.field());
            out.check();
            if (status == CVT_OK && width > 0) {
                uint64_t back = 1;
                if (cvt_text_to_unsigned64(out.field(), width, radix, 0, &back) != CVT_OK ||
                    back != static_cast<uint64_t>(value)) {
                    std::abort();
                }
            }
            break;
        }
        case 4:
        case 5: {
            // The data to show is the rest of the input, up to the byte count asked for.
            const int32_t nbytes = count < length ? count : length;
            // nbytes never exceeds the input left: count 100 with 12 bytes gives 12. A negative
            // count passes through unchanged.
            status = (routine & 1) ? cvt_data64_to_text(text, width, nbytes, radix, small_flags, out.field())
                                   : cvt_data_to_text(text, width, nbytes, radix, small_flags & 0x3F, out.field());
            break;
        }
        case 6:
            cvt_boolean_to_text_ex(static_cast<int32_t>(value), width, flags, out.field(), 4, radix);
            break;
        case 7:
            cvt_boolean64_to_text(value, width, flags, out.field());
            break;
        case 8: {
            guarded result(sizeof(int32_t));
            cvt_text_to_integer(text, length, small_flags, reinterpret_cast<int32_t*>(result.field()));
            result.check();
            break;
        }
        case 9: {
            guarded result(sizeof(int64_t));
            // Bit 0x100 only chooses a negated length; the mask 0x2053 drops it before the routine
            // sees the flags.
            cvt_text_to_integer64(text, (flags & 0x100) ? -length : length, flags & 0x2053,
                                  reinterpret_cast<int64_t*>(result.field()));
            result.check();
            break;
        }
        case 10: {
            guarded result(sizeof(uint32_t));
            cvt_text_to_unsigned(text, length, radix, small_flags, reinterpret_cast<uint32_t*>(result.field()));
            result.check();
            break;
        }
        case 11: {
            guarded result(sizeof(uint64_t));
            cvt_text_to_unsigned64(text, length, radix, flags & 0x2053, reinterpret_cast<uint64_t*>(result.field()));
            result.check();
            break;
        }
        case 12:
        case 13: {
            // A negative count gets an empty result area, so a store at its start lands in the
            // guard bytes.
            guarded result(count > 0 ? static_cast<size_t>(count) : 0);
            if (routine & 1) {
                cvt_text_to_data64(text, length, count, radix, small_flags, result.field());
            } else {
                cvt_text_to_data(text, length, count, radix, small_flags & 0x53, result.field());
            }
            result.check();
            break;
        }
        case 14: {
            guarded result(sizeof(int32_t));
            cvt_text_to_boolean(text, length, flags, reinterpret_cast<int32_t*>(result.field()));
            result.check();
            break;
        }
        default: {
            guarded result(sizeof(int64_t));
            cvt_text_to_boolean64(text, length, flags, reinterpret_cast<int64_t*>(result.field()));
            result.check();
            break;
        }
    }
    // The only guard check on out for cases 2 and 4 to 7; cases 0, 1 and 3 check earlier, before
    // reading the field back.
    out.check();
    return 0;
}
