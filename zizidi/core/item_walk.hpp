// Element walking of a decoded item: scalars, contiguous arrays and arrays with bounds.
#pragma once

#include "zizidi/core/for_desc_item.hpp"

namespace vornmd {

template <class Visit>
for_status for_each_element(const desc_item& item, const array_shape& shape, int32_t mechanism,
                            Visit&& visit) {
    // Markers, two-word items and the no-word marker carry no data to transfer.
    if (item.type == FOR_TYPE_END || item.type == FOR_TYPE_BATCH ||
        item.type == FOR_TYPE_MARKER_END || item.type == FOR_TYPE_TWO_WORD ||
        item.type == FOR_TYPE_MARKER)
        return 0;
    const int32_t element = item.element_length;
    const int parts = is_complex_type(item.type) ? 2 : 1;
    // A complex value is two values: the real part, then the imaginary part half its size on.
    auto visit_value = [&](uint8_t* at) -> for_status {
        for (int p = 0; p < parts; ++p) {
            if (for_status s = visit(static_cast<void*>(at + p * element), element)) return s;
        }
        return 0;
    };
    const bool is_array = mechanism >= FOR_MECH_ARRAY && mechanism <= FOR_MECH_CHAR_BOUNDED;
    if (is_array && item.length == 0) return 0;  // zero-size arrays transfer nothing
    if (mechanism == FOR_MECH_ARRAY || mechanism == FOR_MECH_CHAR_ARRAY) {
        const int32_t step = element * parts;
        if (step <= 0) return 0;
        uint8_t* at = static_cast<uint8_t*>(item.address);
        for (int32_t n = item.length / step; n > 0; --n, at += step)
            if (for_status s = visit_value(at)) return s;
        return 0;
    }
    if (mechanism == FOR_MECH_BOUNDED || mechanism == FOR_MECH_CHAR_BOUNDED) {
        // The index vector runs from the lower to the upper bounds in column-major order;
        // the strides (possibly negative) place each element relative to the first.
        for_sword index[FOR_MAX_RANK];
        for (int d = 0; d < shape.rank; ++d) {
            if (shape.dim[d].upper < shape.dim[d].lower) return 0;
            index[d] = shape.dim[d].lower;
        }
        for (;;) {
            uint8_t* at = shape.first;
            for (int d = 0; d < shape.rank; ++d)
                at += (index[d] - shape.dim[d].lower) * shape.dim[d].stride;
            if (for_status s = visit_value(at)) return s;
            if (next_array_index(0, index, &shape) >= shape.rank) return 0;
        }
    }
    return visit_value(static_cast<uint8_t*>(item.address));
}

// The same walk with the mechanism the decoder recorded in the shape.
template <class Visit>
for_status for_each_element(const desc_item& item, const array_shape& shape, Visit&& visit) {
    return for_each_element(item, shape, shape.mechanism, static_cast<Visit&&>(visit));
}

}  // namespace vornmd
