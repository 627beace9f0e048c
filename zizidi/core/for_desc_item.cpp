// Decoding of item descriptor streams and item address lists into desc_item records.
#include "zizidi/core/for_desc_item.hpp"

#include <climits>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {
namespace {

// Size of every type code as the decoder uses it: -1 for codes compiled code never sends
// (library-internal or unassigned), 0 for codes without a fixed size.
constexpr int8_t type_sizes[FOR_TYPE_MAX + 1] = {
    -1, 0,  0,  -1, -1, 1,  1,  2,  2,  4,  4,  8,  8,  4,  1,  2,   // 0..15
    4,  8,  -1, -1, -1, -1, -1, -1, -1, 4,  4,  -1, 8,  8,  -1, 8,   // 16..31
    -1, -1, -1, -1, -1, -1, -1, -1, 16, -1, 16, 16, 16, 8,  8,  -1,  // 32..47
    8,  -1, 16, -1, 32, -1, -1, -1, 0,  -1, -1, -1, 0,  0,  0,  0,   // 48..63
};

constexpr bool is_marker(int32_t type) {
    return type == FOR_TYPE_END || type == FOR_TYPE_BATCH || type == FOR_TYPE_MARKER_END;
}

// A length word of the address list: negative lengths count as 0; a length that the
// 32-bit length field cannot hold is refused.
bool length_word(for_word w, int32_t* out) {
    const for_sword v = static_cast<for_sword>(w);
    if (v < 0) {
        *out = 0;
        return true;
    }
    if (static_cast<uint64_t>(v) > static_cast<uint64_t>(INT32_MAX)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// One element as the item's mechanism sees it when the type alone fixes it: half the size
// for complex types; 1 for types whose size the item does not give.
int32_t fixed_element_length(int32_t type) {
    const int32_t size = type_size(type);
    if (size <= 0) return 1;
    return is_complex_type(type) ? size / 2 : size;
}

// Mechanisms 7 and 8: rank, first element, array, [element length], then per dimension
// lower, upper, stride. Total length is the product of the extents times the element
// length (at least 1).
for_status decode_bounded(int32_t mechanism, int32_t type, const for_word*& words,
                          desc_item* item, array_shape* shape) {
    const for_word rank = words[0];
    if (rank > FOR_MAX_RANK) return cond::invalid_argument;
    uint8_t* first = reinterpret_cast<uint8_t*>(words[1]);
    words += 3;  // rank, first element, array
    int64_t element_bytes;
    if (mechanism == FOR_MECH_CHAR_BOUNDED) {
        int32_t given;
        if (!length_word(*words++, &given)) return cond::invalid_argument;
        item->element_length = given;
        element_bytes = given > 1 ? given : 1;
    } else {
        const int32_t size = type_size(type);
        item->element_length = fixed_element_length(type);
        element_bytes = size > 1 ? size : 1;
    }
    shape->mechanism = mechanism;
    shape->rank = static_cast<int32_t>(rank);
    shape->first = first;
    int64_t total = element_bytes;
    for (for_word d = 0; d < rank; ++d, words += 3) {
        array_dim& dim = shape->dim[d];
        dim.lower = static_cast<for_sword>(words[0]);
        dim.upper = static_cast<for_sword>(words[1]);
        dim.stride = static_cast<for_sword>(words[2]);
        // Extents are compared as 64-bit values so that fuzzed bounds cannot overflow.
        const int64_t extent = static_cast<int64_t>(dim.upper) - static_cast<int64_t>(dim.lower) + 1;
        if (extent <= 0) total = 0;
        else if (total != 0 && extent > INT32_MAX / total) return cond::invalid_argument;
        else total *= extent;
    }
    item->address = first;
    item->length = static_cast<int32_t>(total);
    return 0;
}

// Decodes one item without reporting; the caller decides what a failure means.
for_status decode_quietly(item_cursor* cursor, desc_item* item, array_shape* shape, int* line) {
    const uint8_t* desc = cursor->desc;
    const int32_t type = desc[0];
    const int32_t mechanism = desc[1];
    item->address = nullptr;
    item->length = 0;
    item->type = type;
    item->element_length = 0;
    shape->mechanism = mechanism;
    shape->rank = 0;
    shape->first = nullptr;

    if (type > FOR_TYPE_MAX) return cond::invalid_argument;
    if (type_sizes[type] < 0) {
        *line = __LINE__;
        return cond::internal_error;
    }
    if (is_marker(type)) return 0;  // neither cursor moves

    const for_word* words = cursor->addr;
    if (type == FOR_TYPE_MARKER) {
        cursor->desc = desc + 2;
        return 0;
    }
    if (type == FOR_TYPE_TWO_WORD) {
        // Total length and element length, whatever the mechanism says; no address.
        if (!length_word(words[0], &item->length) || !length_word(words[1], &item->element_length))
            return cond::invalid_argument;
        cursor->desc = desc + 2;
        cursor->addr = words + 2;
        return 0;
    }

    const int32_t size = type_size(type);
    switch (mechanism) {
    case FOR_MECH_VALUE: {
        // The value itself stands in the list, in as many words as its size needs.
        const int32_t bytes = size > 0 ? size : 1;
        item->address = const_cast<for_word*>(words);
        item->length = bytes;
        item->element_length = fixed_element_length(type);
        words += (bytes + static_cast<int32_t>(sizeof(for_word)) - 1) / static_cast<int32_t>(sizeof(for_word));
        break;
    }
    case FOR_MECH_REF:
    case FOR_MECH_REF_B:
        item->address = reinterpret_cast<void*>(words[0]);
        item->length = size > 0 ? size : 1;
        item->element_length = fixed_element_length(type);
        words += 1;
        break;
    case FOR_MECH_CHAR:
        if (!length_word(words[0], &item->length)) return cond::invalid_argument;
        item->address = reinterpret_cast<void*>(words[1]);
        item->element_length = size > 0 ? fixed_element_length(type) : item->length;
        words += 2;
        break;
    case FOR_MECH_ARRAY:
        if (!length_word(words[0], &item->length)) return cond::invalid_argument;
        item->address = reinterpret_cast<void*>(words[1]);
        item->element_length = fixed_element_length(type);
        words += 2;
        break;
    case FOR_MECH_CHAR_ARRAY:
        if (!length_word(words[0], &item->length) || !length_word(words[2], &item->element_length))
            return cond::invalid_argument;
        item->address = reinterpret_cast<void*>(words[1]);
        words += 3;
        break;
    case FOR_MECH_BOUNDED:
    case FOR_MECH_CHAR_BOUNDED:
        if (for_status s = decode_bounded(mechanism, type, words, item, shape)) return s;
        break;
    case FOR_MECH_UNUSED_2:
    case FOR_MECH_UNUSED_9:
        *line = __LINE__;
        return cond::internal_error;
    default:
        return cond::invalid_argument;
    }
    cursor->desc = desc + 2;
    cursor->addr = words;
    return 0;
}

for_status decode_reporting(item_cursor* cursor, desc_item* item, array_shape* shape) {
    array_shape local;
    int line = 0;
    const for_status s = decode_quietly(cursor, item, shape ? shape : &local, &line);
    if (s == cond::internal_error) for__internal_error("for_desc_item", line);
    return s;
}

}  // namespace

int32_t type_size(int32_t type) {
    if (type < 0 || type > FOR_TYPE_MAX) return -1;
    return type_sizes[type];
}

constexpr bool is_complex_code(int32_t type) {
    switch (type) {
    case FOR_TYPE_COMPLEX8: case FOR_TYPE_COMPLEX8_B: case FOR_TYPE_COMPLEX8_INTERNAL:
    case FOR_TYPE_COMPLEX8_NONNATIVE: case FOR_TYPE_COMPLEX16: case FOR_TYPE_COMPLEX16_INTERNAL:
    case FOR_TYPE_COMPLEX16_NONNATIVE: case FOR_TYPE_COMPLEX16_NONNATIVE_B:
    case FOR_TYPE_COMPLEX16_B: case FOR_TYPE_COMPLEX32:
        return true;
    default:
        return false;
    }
}

namespace {

// One element's length, by type code, for the items whose type fixes it (see
// fixed_element_length); 0 where the type does not.
constexpr auto fixed_element_lengths = [] {
    struct table {
        int8_t length[FOR_TYPE_MAX + 1];
    } t{};
    for (int32_t type = 0; type <= FOR_TYPE_MAX; ++type)
        t.length[type] = type_sizes[type] > 0
                             ? static_cast<int8_t>(is_complex_code(type) ? type_sizes[type] / 2
                                                                         : type_sizes[type])
                             : 0;
    return t;
}();

inline void clear_shape(array_shape* shape, int32_t mechanism) {
    if (shape == nullptr) return;
    shape->mechanism = mechanism;
    shape->rank = 0;
    shape->first = nullptr;
}

}  // namespace

bool is_complex_type(int32_t type) { return is_complex_code(type); }

for_status decode_item(item_cursor* cursor, desc_item* item, array_shape* shape) {
    // Short way: the items a statement meets most, a scalar of fixed size by reference and
    // the end of the list, are decoded here; every other item the general way.
    // Reference: decode_reporting, which decodes them the same.
    const uint8_t* desc = cursor->desc;
    const int32_t type = desc[0];
    const int32_t mechanism = desc[1];
    if (fast_paths && type <= FOR_TYPE_MAX) {
        const int32_t size = type_sizes[type];
        if (size > 0 && (mechanism == FOR_MECH_REF || mechanism == FOR_MECH_REF_B)) {
            const for_word* words = cursor->addr;
            item->address = reinterpret_cast<void*>(words[0]);
            item->length = size;
            item->type = type;
            item->element_length = fixed_element_lengths.length[type];
            clear_shape(shape, mechanism);
            cursor->desc = desc + 2;
            cursor->addr = words + 1;
            return 0;
        }
        if (type == FOR_TYPE_END) {
            item->address = nullptr;
            item->length = 0;
            item->type = type;
            item->element_length = 0;
            clear_shape(shape, mechanism);
            return 0;
        }
    }
    return decode_reporting(cursor, item, shape);
}

for_status decode_keyword_item(item_cursor* cursor, desc_item* item, array_shape* shape,
                               int8_t* keyword) {
    *keyword = 0;
    if (for_status s = decode_reporting(cursor, item, shape)) return s;
    if (is_marker(item->type)) return 0;
    *keyword = static_cast<int8_t>(cursor->desc[0]);
    cursor->desc += 2;  // the keyword code and the reserved byte
    return 0;
}

for_status next_keyword_item(item_cursor* cursor, desc_item* item, array_shape* shape,
                             int8_t* keyword, bool* at_end) {
    const int type = cursor->desc ? cursor->desc[0] : static_cast<int>(FOR_TYPE_END);
    *at_end = type == FOR_TYPE_END || type == FOR_TYPE_MARKER_END || type == FOR_TYPE_BATCH;
    if (*at_end) return 0;
    return decode_keyword_item(cursor, item, shape, keyword);
}

int look_ahead(item_cursor cursor, int count) {
    for (;;) {
        desc_item item;
        array_shape shape;
        int line = 0;
        if (decode_quietly(&cursor, &item, &shape, &line) != 0) return 1;
        if (item.type == FOR_TYPE_BATCH) return 2;
        if (item.type == FOR_TYPE_END || item.type == FOR_TYPE_MARKER_END) return count <= 1 ? 1 : 0;
        const int32_t mechanism = shape.mechanism;
        const bool array_mechanism = mechanism >= FOR_MECH_ARRAY && mechanism <= 9;
        if (!(array_mechanism && item.length == 0)) return 0;
    }
}

int next_array_index(int first_dimension, for_sword* index, const array_shape* shape) {
    for (int d = first_dimension; d < shape->rank; ++d) {
        if (index[d] < shape->dim[d].upper) {
            ++index[d];
            return d;
        }
        index[d] = shape->dim[d].lower;
    }
    return shape->rank;
}

}  // namespace vornmd
