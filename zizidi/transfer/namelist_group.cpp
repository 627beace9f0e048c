// Walking a NAMELIST group's descriptor stream: the group name, each variable's name and
// item, and the components of structure variables, which a walk passes over by their count.
#include "zizidi/transfer/namelist_group.hpp"

#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/ascii_case.hpp"

namespace vornmd {
namespace {

// A malformed group: the compiled code (or the bridge) broke the layout.
for_status malformed(const char* module, int line) {
    // Reported first and then returned as a status, so callers pass it up like a failed
    // decode_item.
    for__internal_error(module, line);
    return cond::internal_error;
}

// nml_next_variable asks this before each item it decodes, so the end of the argument list is
// never read as a name, a variable or a component.
bool is_list_end(int32_t type) {
    return type == FOR_TYPE_END || type == FOR_TYPE_BATCH || type == FOR_TYPE_MARKER_END;
}

}  // namespace

// Leaves the cursor behind the name item, on the first variable.
for_status nml_group_name(item_cursor* cursor, const char* module, const char** name,
                          int32_t* length) {
    desc_item item;
    array_shape shape;
    if (for_status s = decode_item(cursor, &item, &shape)) return s;
    // The type alone does not settle it: a CHARACTER array has another mechanism and is refused
    // too.
    if (item.type != FOR_TYPE_CHARACTER || shape.mechanism != FOR_MECH_CHAR)
        return malformed(module, __LINE__);
    *name = static_cast<const char*>(item.address);
    *length = item.length;
    return 0;
}

for_status nml_next_variable(item_cursor* cursor, const char* module, nml_variable* out,
                             bool* found) {
    *found = false;
    const int32_t head = cursor->desc[0];
    if (head == FOR_NML_STRUCTURE_END || is_list_end(head)) return 0;
    // Decoding moves this copy. The caller's cursor is set only after the whole variable was read,
    // so an error leaves it where it was.
    item_cursor at = *cursor;
    desc_item name;
    array_shape name_shape;
    if (for_status s = decode_item(&at, &name, &name_shape)) return s;
    if (name.type != FOR_TYPE_CHARACTER || name_shape.mechanism != FOR_MECH_CHAR)
        return malformed(module, __LINE__);
    // The name is not copied: it points into the storage the descriptors name.
    out->name = static_cast<const char*>(name.address);
    out->name_length = name.length;
    // A name must be followed by its item.
    if (is_list_end(at.desc[0]) || at.desc[0] == FOR_NML_STRUCTURE_END)
        return malformed(module, __LINE__);
    if (for_status s = decode_item(&at, &out->item, &out->shape)) return s;
    out->structure = out->item.type == FOR_NML_STRUCTURE;
    out->structure_rank = 0;
    if (out->structure) {
        // The two words: the structure's rank, and its items from this one to its end item.
        out->structure_rank = out->item.length;
        // Kept before the loop below moves on, since selecting a component later starts from here.
        out->components = at;
        const int32_t items = out->item.element_length;
        // The count includes the structure item and the end item, so 2 is a structure without
        // components.
        if (out->structure_rank > FOR_MAX_RANK || items < 2) return malformed(module, __LINE__);
        // With a count of 6 the loop decodes 4 items, such as two names and their two items. Items
        // of nested structures are part of the count and get no separate walk.
        for (int32_t k = 1; k < items - 1; ++k) {
            if (is_list_end(at.desc[0])) return malformed(module, __LINE__);
            desc_item skipped;
            array_shape skipped_shape;
            if (for_status s = decode_item(&at, &skipped, &skipped_shape)) return s;
        }
        // The count must lead exactly to the end item, or later variables would be read from the
        // wrong place.
        if (at.desc[0] != FOR_NML_STRUCTURE_END) return malformed(module, __LINE__);
        at.desc += 2;  // the end item takes no words
    }
    *cursor = at;
    *found = true;
    return 0;
}

// Searches depth first on its own copy of the cursor, so the caller's position stays.
for_status nml_first_leaf(item_cursor components, const char* module, nml_variable* leaf,
                          bool* found) {
    for (;;) {
        if (for_status s = nml_next_variable(&components, module, leaf, found)) return s;
        if (!*found || !leaf->structure) return 0;
        nml_variable inner;
        if (for_status s = nml_first_leaf(leaf->components, module, &inner, found)) return s;
        // A nested structure without a leaf does not end the search: nml_next_variable has already
        // stepped past it, and the loop goes on with its next sibling.
        if (*found) {
            *leaf = inner;
            return 0;
        }
    }
}

void nml_bounded_shape(const nml_variable& v, array_shape* shape) {
    const desc_item& item = v.item;
    const int32_t mechanism = v.shape.mechanism;
    if (mechanism == FOR_MECH_BOUNDED || mechanism == FOR_MECH_CHAR_BOUNDED) {
        *shape = v.shape;
        return;
    }
    shape->mechanism = mechanism;
    shape->first = static_cast<uint8_t*>(item.address);
    shape->rank = 0;
    if (mechanism == FOR_MECH_ARRAY || mechanism == FOR_MECH_CHAR_ARRAY) {
        const int32_t element = nml_element_bytes(item);
        shape->rank = 1;
        shape->dim[0].lower = 1;
        // An item of 40 bytes with elements of 8 gives bounds 1 to 5. Elements of zero bytes give
        // 1 to 0, an empty dimension, and avoid a division by zero.
        shape->dim[0].upper = element > 0 ? item.length / element : 0;
        shape->dim[0].stride = element;
    }
}

bool nml_same_name(const char* a, int32_t a_length, const char* b, int32_t b_length,
                   bool exact) {
    // Lengths must match first, so trailing blanks count as a difference.
    if (a_length != b_length) return false;
    for (int32_t i = 0; i < a_length; ++i) {
        if (exact ? a[i] != b[i] : ascii::upper(a[i]) != ascii::upper(b[i])) return false;
    }
    return true;
}

}  // namespace vornmd
