// Decoding of item descriptor streams and item address lists, array walking, and the
// start and transfer steps that every data-transfer statement shares.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// One decoded item.
struct desc_item {
    void* address;          // the item, or its first element
    int32_t length;         // total bytes of the item (all elements)
    int32_t type;           // type code
    int32_t element_length; // one element (one half for complex types)
};

// Shape of an array with bounds (mechanisms 7 and 8).
struct array_dim {
    for_sword upper;
    for_sword lower;
    for_sword stride;  // bytes
};
struct array_shape {
    int32_t mechanism;
    int32_t rank;
    uint8_t* first;
    array_dim dim[FOR_MAX_RANK];
};

// The two cursors a call advances: descriptor bytes and address words.
struct item_cursor {
    const uint8_t* desc;
    const for_word* addr;
};

// Size in bytes of a type code as the decoder uses it; 0 for codes without a fixed size,
// -1 for codes the decoder does not know (library-internal, unassigned, out of range).
int32_t type_size(int32_t type);
bool is_complex_type(int32_t type);

// Reads one item and advances both cursors by exactly what the item takes. Markers (types
// 1, 2, 63) set the type and move neither cursor. shape->mechanism always receives the
// item's mechanism; mechanisms 7 and 8 also fill the rest of the shape (shape may be null
// when the caller takes no arrays). Errors: 48 for a type code above 63, an unknown
// mechanism or a length the item cannot hold; 8 (reported here, naming for_desc_item) for
// mechanisms 2 and 9 and type codes compiled code never sends.
for_status decode_item(item_cursor* cursor, desc_item* item, array_shape* shape);
// As decode_item, then reads the keyword code and steps over it and the reserved byte.
for_status decode_keyword_item(item_cursor* cursor, desc_item* item, array_shape* shape,
                               int8_t* keyword);
// The next item of a keyword list (OPEN, CLOSE, INQUIRE), or its end: *at_end is set at the
// end-of-list and batch markers (a null stream ends too), which are not read.
for_status next_keyword_item(item_cursor* cursor, desc_item* item, array_shape* shape,
                             int8_t* keyword, bool* at_end);
// 0: a non-empty item follows; 2: the batch marker; 1: the list ends (count <= 1) or
// decoding fails; 0 when the list ends and count > 1.
int look_ahead(item_cursor cursor, int count);
// The column-major odometer; returns the dimension where the carry stopped, or the rank.
int next_array_index(int first_dimension, for_sword* index, const array_shape* shape);

// Walks every element of a decoded item (scalar, contiguous array, array with bounds),
// calling visit(address, element_length) for each value; complex values give two calls.
// Stops at the first non-zero status, which it returns.
template <class Visit>
for_status for_each_element(const desc_item& item, const array_shape& shape, int32_t mechanism,
                            Visit&& visit);

}  // namespace vornmd

#include "zizidi/core/item_walk.hpp"
