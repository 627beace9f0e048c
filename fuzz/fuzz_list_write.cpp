// Fuzz target: list-directed WRITE of arbitrary item lists (every decodable type, scalars,
// arrays with any strides, character values, batches) into internal files of any shape
// writes only inside the internal file and returns only the error numbers it may return.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_desc_item.hpp"

namespace {

// Bytes on each side of the internal file. The end of the target checks them for guard_byte, so
// only a stray store of that same value, or one landing beyond them, goes unnoticed.
constexpr size_t guard = 16;
constexpr unsigned char guard_byte = 0xA5;
constexpr size_t arena_size = 8192;
// Bounded arrays start here so that strides of either sign have room. With 39-byte characters,
// four steps in each dimension reach 4 * 78 + 4 * 468 = 2184 bytes either way.
constexpr size_t arena_middle = 4096;

struct reader {
    const uint8_t* data;
    size_t size;
    // Uses one input byte per call, so results never exceed 255. Exhausted input yields 0, which
    // still lets a short input build a complete statement.
    uint32_t take(uint32_t below) {
        if (size == 0 || below == 0) return 0;
        const uint32_t v = *data++;
        --size;
        return v % below;
    }
};

// Type codes compiled code may send (markers aside): every one the decoder sizes.
std::vector<int> data_types() {
    std::vector<int> types;
    for (int t = 3; t <= FOR_TYPE_MAX; ++t) {
        if (t == FOR_TYPE_MARKER_END) continue;
        // Types of size 0 stay in the list; add_item counts them as one byte.
        if (vornmd::type_size(t) >= 0) types.push_back(t);
    }
    return types;
}

// The encoded argument list: desc holds byte pairs, addr the words they consume, in the same
// order. Batch starts are offsets, not pointers, because both vectors may reallocate while
// growing.
struct statement {
    std::vector<uint8_t> desc;
    std::vector<for_word> addr;
    std::vector<size_t> batch_desc{0}, batch_addr{0};
};

// Appends one item's pair and exactly the words its mechanism calls for; a missing or extra word
// would shift every later item. The types list must not be empty.
void add_item(reader& in, statement& st, unsigned char* arena, const std::vector<int>& types) {
    const int type = types[in.take(static_cast<uint32_t>(types.size()))];
    const int32_t size = vornmd::type_size(type) > 0 ? vornmd::type_size(type) : 1;
    static constexpr int mechanisms[] = {FOR_MECH_VALUE, FOR_MECH_REF, FOR_MECH_CHAR,
                                         FOR_MECH_ARRAY, FOR_MECH_CHAR_ARRAY, FOR_MECH_BOUNDED,
                                         FOR_MECH_CHAR_BOUNDED, FOR_MECH_REF_B};
    const int mechanism = mechanisms[in.take(8)];
    st.desc.push_back(static_cast<uint8_t>(type));
    st.desc.push_back(static_cast<uint8_t>(mechanism));
    // Drawn even when the mechanism ignores it. Offsets of 0 to 255 also give unaligned addresses.
    unsigned char* at = arena + in.take(256);
    // The two special items take their words whatever the mechanism says.
    if (type == FOR_TYPE_TWO_WORD) {
        st.addr.push_back(in.take(64));
        st.addr.push_back(in.take(8));
        return;
    }
    if (type == FOR_TYPE_MARKER) return;
    switch (mechanism) {
    case FOR_MECH_VALUE: {
        // Rounds up to whole words: with 8-byte words, 16 bytes take 23 / 8 = 2 and 1 byte takes
        // 1.
        const size_t words = (static_cast<size_t>(size) + sizeof(for_word) - 1) / sizeof(for_word);
        for (size_t w = 0; w < words; ++w) st.addr.push_back(in.take(256) * 0x01010101u);
        break;
    }
    case FOR_MECH_REF:
    case FOR_MECH_REF_B:
        st.addr.push_back(reinterpret_cast<for_word>(at));
        break;
    case FOR_MECH_CHAR:
        st.addr.push_back(in.take(200));
        st.addr.push_back(reinterpret_cast<for_word>(at));
        break;
    case FOR_MECH_ARRAY:
        // The total in bytes, not an element count: 0 to 7 whole elements, so empty arrays occur.
        st.addr.push_back(in.take(8) * static_cast<uint32_t>(size));
        st.addr.push_back(reinterpret_cast<for_word>(at));
        break;
    case FOR_MECH_CHAR_ARRAY: {
        const uint32_t element = in.take(40);
        // The total length is a multiple of the element length, and both may be zero.
        st.addr.push_back(element * in.take(6));
        st.addr.push_back(reinterpret_cast<for_word>(at));
        st.addr.push_back(element);
        break;
    }
    default: {  // arrays with bounds, rank 1 or 2, strides of either sign
        const uint32_t rank = 1 + in.take(2);
        const int32_t element = mechanism == FOR_MECH_CHAR_BOUNDED ? static_cast<int32_t>(in.take(40))
                                                                  : size;
        st.addr.push_back(rank);
        st.addr.push_back(reinterpret_cast<for_word>(arena + arena_middle));
        st.addr.push_back(reinterpret_cast<for_word>(arena));
        if (mechanism == FOR_MECH_CHAR_BOUNDED) st.addr.push_back(static_cast<for_word>(element));
        for (uint32_t d = 0; d < rank; ++d) {
            const for_sword lower = static_cast<for_sword>(in.take(5)) - 2;
            // The extent is 0 to 5: a draw of 0 gives upper = lower - 1, an empty dimension.
            const for_sword upper = lower + static_cast<for_sword>(in.take(6)) - 1;
            // Strides are in bytes, from -2 to 2 elements, zero included. The second dimension is
            // 6 times wider: for size 4, a draw of 4 gives 2 * 4 * 6 = 48.
            const for_sword stride = (static_cast<for_sword>(in.take(5)) - 2) * element *
                                     (d == 0 ? 1 : 6);
            st.addr.push_back(static_cast<for_word>(lower));
            st.addr.push_back(static_cast<for_word>(upper));
            st.addr.push_back(static_cast<for_word>(stride));
        }
        break;
    }
    }
}

bool allowed(int status) {
    switch (status) {
    case 0: case 48: case 61: case 63: case 66: case 67:
        return true;
    default:
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<int> types = data_types();
    reader in{data, size};
    const int32_t record_length = static_cast<int32_t>(in.take(120));
    const int32_t records = 1 + static_cast<int32_t>(in.take(4));
    // At most 119 * 4 = 476 bytes. A zero record length leaves the two guards touching.
    const size_t file_bytes = static_cast<size_t>(record_length) * static_cast<size_t>(records);
    std::vector<unsigned char> file(file_bytes + 2 * guard, guard_byte);
    std::vector<unsigned char> arena(arena_size);
    for (size_t i = 0; i < arena.size(); ++i) arena[i] = static_cast<unsigned char>(i * 37);

    statement st;
    // A single record is passed either way; the deciding byte is drawn only in that case.
    const bool as_array = records > 1 || in.take(2) == 1;
    st.desc.push_back(FOR_TYPE_CHARACTER);
    st.desc.push_back(as_array ? FOR_MECH_CHAR_ARRAY : FOR_MECH_CHAR);
    if (as_array) {
        st.addr.push_back(static_cast<for_word>(file_bytes));
        st.addr.push_back(reinterpret_cast<for_word>(file.data() + guard));
        st.addr.push_back(static_cast<for_word>(record_length));
    } else {
        st.addr.push_back(static_cast<for_word>(record_length));
        st.addr.push_back(reinterpret_cast<for_word>(file.data() + guard));
    }
    const uint32_t items = in.take(12);
    for (uint32_t i = 0; i < items; ++i) {
        if (in.take(6) == 0) {
            st.desc.push_back(FOR_TYPE_BATCH);
            st.desc.push_back(0);
            // Recorded after the marker, so the continuation call starts at the batch's first
            // item. The marker itself takes no address word.
            st.batch_desc.push_back(st.desc.size());
            st.batch_addr.push_back(st.addr.size());
        }
        add_item(in, st, arena.data(), types);
    }
    st.desc.push_back(FOR_TYPE_END);
    st.desc.push_back(0);

    const uint32_t flags = FOR_SF_ERR_HANDLED | (in.take(2) ? FOR_SF_QUIET_CONVERSION : 0);
    for_word frame[FOR_FRAME_WORDS] = {};
    // The vectors must be complete by now, since their data pointers are passed on. This call
    // takes batch 0, the loop the rest with the same frame, until an error or a zero
    // FOR_FRAME_LUB.
    int status = for_write_int_lis(frame, flags, st.desc.data(), st.addr.data());
    for (size_t b = 1; b < st.batch_desc.size() && status == 0 && frame[FOR_FRAME_LUB] != 0; ++b)
        status = for_write_int_lis_xmit(frame, st.desc.data() + st.batch_desc[b],
                                        st.addr.data() + st.batch_addr[b]);
    if (!allowed(status)) std::abort();
    if (status == 0 && frame[FOR_FRAME_LUB] != 0) std::abort();  // the statement must have ended
    for (size_t i = 0; i < guard; ++i)
        if (file[i] != guard_byte || file[guard + file_bytes + i] != guard_byte) std::abort();
    return 0;
}
