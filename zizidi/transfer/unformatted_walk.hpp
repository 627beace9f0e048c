// The walk of one item of an unformatted transfer in raw pieces: whole blocks for
// contiguous data without conversion, single values otherwise.
#pragma once

#include "zizidi/core/fast_path.hpp"
#include "zizidi/transfer/unformatted.hpp"

namespace vornmd {

namespace unfmt_detail {
// First byte and total length of an array with bounds whose elements lie back to back in
// increasing order; null when they do not.
inline uint8_t* contiguous_start(const array_shape& shape, int64_t value_size, uint64_t* total) {
    int64_t expected = value_size;
    for (int d = 0; d < shape.rank; ++d) {
        const int64_t extent = static_cast<int64_t>(shape.dim[d].upper) - shape.dim[d].lower + 1;
        if (extent <= 0) {
            *total = 0;
            return shape.first;
        }
        if (extent > 1 && shape.dim[d].stride != expected) return nullptr;
        expected *= extent;
    }
    *total = static_cast<uint64_t>(expected);
    return shape.first;
}
}  // namespace unfmt_detail

template <class Piece>
for_status for_each_piece(const lub* unit, const desc_item& item, const array_shape& shape,
                          Piece&& piece) {
    const conversion_kind how = unit_converts(unit) && item.type != FOR_TYPE_CHARACTER
                                    ? conversion_of(unit, item.type)
                                    : conversion_kind::copy;
    const int32_t mechanism = shape.mechanism;
    const int32_t swap = how == conversion_kind::reverse ? item.element_length : 0;
    if (how != conversion_kind::routine) {
        if (mechanism == FOR_MECH_BOUNDED || mechanism == FOR_MECH_CHAR_BOUNDED) {
            const int64_t value_size =
                static_cast<int64_t>(item.element_length) * (is_complex_type(item.type) ? 2 : 1);
            uint64_t total = 0;
            // Short way: elements back to back are one piece. Reference: the element walk.
            uint8_t* first =
                fast_paths ? unfmt_detail::contiguous_start(shape, value_size, &total) : nullptr;
            if (first != nullptr) {
                if (total == 0) return 0;
                return piece(item_piece{first, total, item.type, 0, swap});
            }
            return for_each_element(item, shape, mechanism, [&](void* at, int32_t length) {
                return piece(item_piece{static_cast<uint8_t*>(at),
                                        static_cast<uint64_t>(length), item.type, 0, swap});
            });
        }
        if (item.length <= 0) return 0;
        return piece(item_piece{static_cast<uint8_t*>(item.address),
                                static_cast<uint64_t>(item.length), item.type, 0, swap});
    }
    return for_each_element(item, shape, mechanism, [&](void* at, int32_t length) {
        return piece(item_piece{static_cast<uint8_t*>(at), static_cast<uint64_t>(length),
                                item.type, length, 0});
    });
}

}  // namespace vornmd
