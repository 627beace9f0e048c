// A NAMELIST group as compiled code passes it (abi.h): the group name, then the variables
// with their names, structure variables with their components; walked by NAMELIST READ and
// WRITE alike.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_desc_item.hpp"

namespace vornmd {

// One variable of the group, or one component of a structure variable.
struct nml_variable {
    const char* name;
    int32_t name_length;
    desc_item item;          // the variable's item (for a structure: its structure item)
    array_shape shape;       // mechanism, and the bounds of an array with bounds
    bool structure;
    int32_t structure_rank;  // dimensions of a structure variable
    item_cursor components;  // a structure: the name item of its first component
};

// Reads the group name, the first item of the group. A group that does not begin with a
// CHARACTER item is reported as error 8 naming `module`.
for_status nml_group_name(item_cursor* cursor, const char* module, const char** name,
                          int32_t* length);

// Reads the variable at `cursor` and steps past it (past the end item of a structure).
// *found is false, and the cursor unchanged, at the end of the group or of a structure's
// components. A malformed group is reported as error 8 naming `module`.
for_status nml_next_variable(item_cursor* cursor, const char* module, nml_variable* out,
                             bool* found);

// The first component under a structure's components (in nested structures too) that is no
// structure: its item carries the structure's dimensions. *found is false when there is none.
for_status nml_first_leaf(item_cursor components, const char* module, nml_variable* leaf,
                          bool* found);

// The variable's elements as dimensions with bounds and byte strides from the first element:
// an array with bounds as it is, a contiguous array as one dimension from 1, a scalar with
// rank 0 and its address as the first element.
void nml_bounded_shape(const nml_variable& v, array_shape* shape);

// Bytes of one element of the item (both halves of a complex value).
inline int32_t nml_element_bytes(const desc_item& item) {
    return is_complex_type(item.type) ? 2 * item.element_length : item.element_length;
}

// Names compared as the group wants them: exactly, or without regard to ASCII case.
bool nml_same_name(const char* a, int32_t a_length, const char* b, int32_t b_length, bool exact);

}  // namespace vornmd
