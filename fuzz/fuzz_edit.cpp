// Fuzz target: the edit conversion of one item under arbitrary descriptors, item types,
// modes, marks and field text writes exactly its field or its item and returns only the
// error numbers it may return.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/stmt_block.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/edit_conversion.hpp"

namespace {

constexpr size_t guard = 16;
constexpr unsigned char guard_byte = 0xA5;

struct guarded {
    std::vector<unsigned char> bytes;
    size_t inside;
    explicit guarded(size_t n) : bytes(n + 2 * guard, guard_byte), inside(n) {}
    unsigned char* inner() { return bytes.data() + guard; }
    void check() const {
        for (size_t i = 0; i < guard; ++i) {
            if (bytes[i] != guard_byte || bytes[guard + inside + i] != guard_byte) std::abort();
        }
    }
};

bool allowed(for_status s, bool output) {
    using namespace vornmd;
    return s == 0 || s == cond::type_mismatch || s == cond::input_conversion ||
           s == cond::invalid_argument || (output && s == cond::output_conversion);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vornmd;
    fuzz::byte_reader in{data, size};
    const uint8_t opcode = in.take<uint8_t>() % 64;
    const int32_t type = in.take<uint8_t>() % 64;
    const int32_t w = in.take<uint8_t>() % 160;
    const uint16_t d = in.take<uint8_t>() % 64;
    const uint16_t e = in.take<uint8_t>() % 8;
    const int8_t scale = static_cast<int8_t>(in.take<uint8_t>() % 16 - 8);
    const uint32_t modes = in.take<uint8_t>() & 0x1F;
    const uint32_t marks = in.take<uint16_t>() & 0xFFF;
    const bool output = in.take<uint8_t>() & 1;

    // The element length the decoder would give: the type's size, or any length for
    // characters and codes without a size.
    int32_t element_length = type_size(type);
    const uint8_t free_length = in.take<uint8_t>() % 40;
    if (element_length <= 0) element_length = free_length;

    stmt_block block{};
    block.fmt.opcode = opcode;
    block.fmt.w = w;
    block.fmt.d = d;
    block.fmt.e = e;
    block.fmt.scale = scale;
    block.fmt.modes = modes;
    block.edit_options = marks;

    guarded item_bytes(static_cast<size_t>(element_length));
    const size_t fill = in.size < item_bytes.inside ? in.size : item_bytes.inside;
    std::memcpy(item_bytes.inner(), in.data, fill);
    const desc_item item{item_bytes.inner(), element_length, type, element_length};

    guarded field(static_cast<size_t>(w));
    for (size_t i = 0; i < field.inside; ++i) field.inner()[i] = i < in.size ? in.data[i] : ' ';

    const for_status s = output ? edit_output(&block, item, field.inner())
                                : edit_input(&block, field.inner(), item);
    if (!allowed(s, output)) std::abort();
    field.check();
    item_bytes.check();
    return 0;
}
