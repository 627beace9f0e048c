// Bit-pattern conversion (B, O and Z editing of items of any type): bytes to radix digits and back.
#include <vornmd/vornmd.h>

#include <cstring>

#include "zizidi/format/cvt_integer_text.hpp"

namespace vornmd::cvt {
namespace {

// Bits per digit of the bit-pattern radixes; 0 for any other radix.
unsigned bits_per_digit(int32_t radix) {
    switch (radix) {
        case 2: return 1;
        case 8: return 3;
        case 16: return 4;
        default: return 0;
    }
}

// Treats data as a little-endian number, byte 0 lowest, and writes its digits from the right end
// of the field. A zero width succeeds before the other arguments are checked, with out untouched.
int32_t data_to_text(const void* data, int32_t width, int32_t nbytes, int32_t radix,
                     int32_t min_digits, char* out) {
    if (width == 0) return CVT_OK;
    if (width < 0 || min_digits < 0 || nbytes <= 0) return CVT_BAD_LENGTH;
    const unsigned shift = bits_per_digit(radix);
    if (shift == 0) {
        // Radixes between the bit-pattern ones are understood but cannot be produced.
        return (radix > CVT_RADIX_MIN && radix < CVT_RADIX_MAX) ? CVT_FIELD_OVERFLOW
                                                                : CVT_BAD_RADIX;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Leading zero bytes (the most significant end) carry no digit.
    int32_t top = nbytes - 1;
    while (top >= 0 && bytes[top] == 0) --top;
    // Counts the bits up to the highest one set. Bytes 34 12 (hex) give top = 1 and 8 + 5 = 13
    // bits, so 4 hex digits or 5 octal ones.
    const int64_t bits =
        top < 0 ? 0 : int64_t{top} * 8 + (32 - __builtin_clz(uint32_t{bytes[top]}));
    const int64_t digit_count = (bits + shift - 1) / shift;
    // An all-zero value has no digits of its own, so with min_digits 0 the field comes out blank.
    const int64_t shown = digit_count > min_digits ? digit_count : min_digits;
    // More digits than columns (significant ones or required zeros) is an overflow.
    if (shown > width) return fill_asterisks(out, width);

    char* const end = out + width;
    std::memset(out, ' ', static_cast<size_t>(width - shown));
    // Width 8, min_digits 6 and 4 digits give two blanks, two zeros, then the digits.
    std::memset(end - shown, '0', static_cast<size_t>(shown - digit_count));
    const unsigned mask = (1u << shift) - 1;
    char* p = end;
    for (int64_t i = 0; i < digit_count; ++i) {
        // An octal digit may take bits from two adjacent bytes.
        const int64_t offset = i * shift;
        const int64_t index = offset >> 3;
        unsigned window = bytes[index];
        // Octal digit 2 starts at bit 6 and needs bits 6 to 8, so the next byte joins the window.
        // The test against top keeps the read inside data; bytes above top are zero anyway.
        if (index + 1 <= top) window |= unsigned{bytes[index + 1]} << 8;
        *--p = radix_digits[(window >> (offset & 7)) & mask];
    }
    return CVT_OK;
}

// Collects digit bits from the low end and stores each completed byte; bytes beyond the
// result must be zero.
struct byte_collector {
    uint8_t* out;
    int32_t nbytes;
    int32_t filled = 0;
    // Holds fewer than 8 bits between calls of add, so one more digit completes at most one byte.
    uint32_t pending = 0;
    unsigned pending_bits = 0;

    bool store(uint32_t byte) {
        if (filled < nbytes) {
            out[filled++] = static_cast<uint8_t>(byte);
            return true;
        }
        // Lets leading zeros in a long field pass, while a set bit past the last byte is reported
        // as out of range.
        return byte == 0;
    }
    bool add(unsigned digit, unsigned shift) {
        pending |= digit << pending_bits;
        pending_bits += shift;
        if (pending_bits >= 8) {
            const uint32_t byte = pending & 0xFF;
            pending >>= 8;
            pending_bits -= 8;
            return store(byte);
        }
        return true;
    }
    // Octal 377 into one byte leaves a single 0 bit here and fits; 400 leaves a 1 bit and fails.
    bool finish() { return pending_bits == 0 || store(pending); }
};

// Reads the field from its last character back, since that one holds the lowest bits and byte 0 is
// stored first. Clearing out at the start means a short or empty field leaves its upper bytes
// zero.
int32_t text_to_data(const char* text, int32_t length, int32_t nbytes, int32_t radix,
                     int32_t flags, void* out) {
    if (nbytes > 0) std::memset(out, 0, static_cast<size_t>(nbytes));
    if (length < 0 || nbytes <= 0) return CVT_BAD_LENGTH;
    if (flags < 0 || flags > CVT_IN_DATA_FLAGS_MAX) return CVT_BAD_FLAGS;
    const unsigned shift = bits_per_digit(radix);
    if (shift == 0) return CVT_BAD_RADIX;
    if (length == 0) return CVT_OK;

    const char* const end = text + length;
    const char* const first = skip_leading_blanks(text, end, flags);
    if (first == nullptr) return CVT_BAD_CHARACTER;

    byte_collector bytes{static_cast<uint8_t*>(out), nbytes};
    int32_t status = CVT_OK;
    for (const char* p = end; p > first && status == CVT_OK;) {
        unsigned digit = class_of(*--p);
        if (digit >= static_cast<unsigned>(radix)) {
            // Tested before the ignoring flag, so zero wins if both are set. Hex "1 2" reads as
            // 102 with blanks as zeros, and as 12 with blanks ignored, because a skipped character
            // adds no bits.
            if (digit == class_blank && (flags & CVT_IN_BLANKS_ZERO)) {
                digit = 0;
            } else if ((digit == class_blank && (flags & CVT_IN_BLANKS_IGNORED)) ||
                       (digit == class_tab && (flags & CVT_IN_IGNORE_TABS)) ||
                       (digit == class_underscore && (flags & CVT_IN_IGNORE_UNDERSCORES))) {
                continue;
            } else {
                status = CVT_BAD_CHARACTER;
                break;
            }
        }
        if (!bytes.add(digit, shift)) status = CVT_OUT_OF_RANGE;
    }
    if (status == CVT_OK && !bytes.finish()) status = CVT_OUT_OF_RANGE;
    // Bytes are stored during the scan, so a late error would otherwise leave part of the number
    // in out.
    if (status != CVT_OK) std::memset(out, 0, static_cast<size_t>(nbytes));
    return status;
}

}  // namespace
}  // namespace vornmd::cvt

using namespace vornmd::cvt;

extern "C" FOR_EXPORT int32_t cvt_data_to_text(const void* data, int32_t width, int32_t nbytes,
                                               int32_t radix, int32_t min_digits, char* out) {
    return data_to_text(data, width, nbytes, radix, min_digits, out);
}

// Runs the same conversion as cvt_data_to_text; the item's size comes from nbytes alone.
extern "C" FOR_EXPORT int32_t cvt_data64_to_text(const void* data, int32_t width, int32_t nbytes,
                                                 int32_t radix, int32_t min_digits, char* out) {
    return data_to_text(data, width, nbytes, radix, min_digits, out);
}

extern "C" FOR_EXPORT int32_t cvt_text_to_data(const char* text, int32_t length, int32_t nbytes,
                                               int32_t radix, int32_t flags, void* out) {
    return text_to_data(text, length, nbytes, radix, flags, out);
}

extern "C" FOR_EXPORT int32_t cvt_text_to_data64(const char* text, int32_t length, int32_t nbytes,
                                                 int32_t radix, int32_t flags, void* out) {
    return text_to_data(text, length, nbytes, radix, flags, out);
}
