// The selection of NAMELIST input and the storing of its values: which variable or component
// a name selects, the elements its subscripts choose (a starting element, or sections), and
// each value converted by the variable's type.
#include "zizidi/transfer/namelist_store.hpp"

#include <cstring>

#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/transfer/list_scanner.hpp"

namespace vornmd {
namespace {

namespace c = nml_class;

for_status malformed(const char* module, int line) {
    for__internal_error(module, line);
    return cond::internal_error;
}

bool is_integer_or_logical(int32_t t) {
    return (t >= FOR_TYPE_INT1 && t <= FOR_TYPE_UINT8) ||
           (t >= FOR_TYPE_LOGICAL_INT4 && t <= FOR_TYPE_LOGICAL8);
}
bool is_logical(int32_t t) { return t >= FOR_TYPE_LOGICAL_INT4 && t <= FOR_TYPE_LOGICAL8; }
bool is_real(int32_t t) {
    switch (t) {
    case FOR_TYPE_REAL4_NONNATIVE: case FOR_TYPE_REAL4: case FOR_TYPE_REAL8_NONNATIVE:
    case FOR_TYPE_REAL8_NONNATIVE_B: case FOR_TYPE_REAL8: case FOR_TYPE_REAL16:
        return true;
    default:
        return false;
    }
}

// The dimensions the structure `v` adds to its components' items, from its first leaf;
// *found is false when it has no leaf (no component to select).
for_status structure_bounds(const nml_variable& v, int32_t enclosing, const char* module,
                            for_sword* lower, for_sword* upper, bool* found) {
    nml_variable leaf;
    if (for_status s = nml_first_leaf(v.components, module, &leaf, found)) return s;
    if (!*found) return 0;
    array_shape full;
    nml_bounded_shape(leaf, &full);
    const int32_t at = full.rank - enclosing - v.structure_rank;
    if (at < 0) return malformed(module, __LINE__);
    for (int32_t k = 0; k < v.structure_rank; ++k) {
        lower[k] = full.dim[at + k].lower;
        upper[k] = full.dim[at + k].upper;
    }
    return 0;
}

// A subscript or triplet against the bounds of its dimension, the parts left out filled in.
bool check_subscript(nml_subscript* s, for_sword lower, for_sword upper) {
    if (!s->triplet) return s->first >= lower && s->first <= upper;
    if (!s->has_first) s->first = lower;
    if (!s->has_last) s->last = upper;
    if (s->step == 0) return false;
    if (s->first < lower || s->first > upper || s->last < lower || s->last > upper) return false;
    return s->step > 0 ? s->first <= s->last : s->first >= s->last;
}

int32_t own_rank(const nml_selection& sel, const array_shape& full) {
    return full.rank - sel.enclosing_rank;
}

uint8_t* element_address(const nml_selection& sel) {
    uint8_t* at = sel.shape.first;
    for (int32_t d = 0; d < sel.shape.rank; ++d)
        at += (sel.index[d] - sel.shape.dim[d].lower) * sel.shape.dim[d].stride;
    return at;
}

void advance(nml_selection* sel) {
    if (sel->scalar) return;
    for (int32_t d = 0; d < sel->shape.rank; ++d) {
        for_sword next;
        if (!__builtin_add_overflow(sel->index[d], sel->step[d], &next) &&
            (sel->step[d] > 0 ? next <= sel->hi[d] : next >= sel->hi[d])) {
            sel->index[d] = next;
            return;
        }
        sel->index[d] = sel->lo[d];
    }
    sel->exhausted = true;
}

// One dimension of the walk: its whole range, one index, or a triplet's section.
void walk_dimension(nml_selection* sel, int32_t d, const nml_subscript* s, bool from_here) {
    const array_dim& dim = sel->shape.dim[d];
    sel->step[d] = 1;
    if (s == nullptr || from_here) {
        sel->lo[d] = dim.lower;
        sel->hi[d] = dim.upper;
        sel->index[d] = s != nullptr ? s->first : dim.lower;
        if (dim.upper < dim.lower) sel->exhausted = true;
    } else if (!s->triplet) {
        sel->lo[d] = sel->hi[d] = sel->index[d] = s->first;
    } else {
        sel->lo[d] = sel->index[d] = s->first;
        sel->hi[d] = s->last;
        sel->step[d] = s->step;
    }
}

bool all_scalar(const nml_subscript* subs, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (subs[k].triplet) return false;
    return true;
}

// ---- Values ----

// The sign and digits a value begins with: what an INTEGER or LOGICAL variable takes of a
// number.
int32_t integer_part(const uint8_t* text, int32_t length) {
    int32_t n = 0;
    if (n < length && (text[n] == '+' || text[n] == '-')) ++n;
    while (n < length && text[n] >= '0' && text[n] <= '9') ++n;
    return n;
}

// A number into an item (or one half of a complex item) of type `type`.
for_status store_number(stmt_block* block, const uint8_t* text, int32_t length, void* at,
                        int32_t type, int32_t size) {
    const desc_item item{at, size, type, size};
    if (is_integer_or_logical(type)) {
        const int32_t digits = integer_part(text, length);
        const bool sign_only = digits <= 1 && (digits == 0 || text[0] == '+' || text[0] == '-');
        if (sign_only) {
            std::memset(at, 0, static_cast<size_t>(size));
            return 0;
        }
        return list_edit_value(block, fmt_op::iw, false, text, digits, item);
    }
    return list_edit_value(block, fmt_op::gw, false, text, length, item);
}

// A logical value (its one letter) into a variable that is not CHARACTER.
for_status store_logical(stmt_block* block, const uint8_t* text, int32_t length, void* at,
                         int32_t type, int32_t size) {
    const desc_item item{at, size, type, size};
    if (is_logical(type)) return list_edit_value(block, fmt_op::lw, true, text, length, item);
    if (is_integer_or_logical(type)) return list_edit_value(block, fmt_op::iw, true, text, length, item);
    return list_edit_value(block, fmt_op::gw, true, text, length, item);
}

// One value into the element at `at`.
for_status store_one(const nml_selection& sel, stmt_block* block, const nml_token& t,
                     uint8_t* at) {
    const int32_t type = sel.current.item.type;
    const int32_t size = sel.current.item.element_length;
    if (type == FOR_TYPE_CHARACTER) {
        if (t.cls != c::character) return cond::input_conversion;
        uint8_t* into = at;
        int32_t length = size;
        if (sel.has_substring) {
            into += sel.substring_first - 1;
            length = sel.substring_last - sel.substring_first + 1;
        }
        const desc_item item{into, length, FOR_TYPE_CHARACTER, length};
        return list_edit_value(block, fmt_op::aw, true, t.text, t.length, item);
    }
    const bool complex_target = is_complex_type(type);
    if (!complex_target && !is_real(type) && !is_integer_or_logical(type))
        return cond::input_conversion;
    switch (t.cls) {
    case c::character: return cond::input_conversion;
    case c::exponent_word: return cond::namelist_syntax;
    case c::logical: return store_logical(block, t.text, t.length, at, type, size);
    case c::number: return store_number(block, t.text, t.length, at, type, size);
    case c::complex:
        if (for_status s = store_number(block, t.part[0], t.part_length[0], at, type, size))
            return s;
        if (!complex_target) return 0;  // the others take the real part
        return store_number(block, t.part[1], t.part_length[1], at + size, type, size);
    default:
        return cond::namelist_syntax;
    }
}

}  // namespace

void nml_selection_clear(nml_selection* sel) {
    sel->depth = 0;
    sel->enclosing_rank = 0;
    sel->current = {};
    sel->subscripted = false;
    sel->has_substring = false;
    sel->substring_next = false;
    sel->character = false;
    sel->scalar = true;
    sel->exhausted = true;
    sel->shape.rank = 0;
}

for_status nml_select(nml_selection* sel, item_cursor variables, bool component,
                      const char* name, int32_t length, bool exact, const char* module) {
    item_cursor scope = variables;
    if (component) {
        // The structure selected so far becomes a level of the path.
        const nml_variable& s = sel->current;
        if (sel->depth >= nml_max_depth || s.structure_rank > nml_max_structure_rank)
            return malformed(module, __LINE__);
        nml_level& l = sel->path[sel->depth++];
        l.components = s.components;
        l.rank = s.structure_rank;
        l.subscripted = sel->subscripted;
        for (int32_t k = 0; k < l.rank && sel->subscripted; ++k) l.sub[k] = sel->sub[k];
        sel->enclosing_rank += l.rank;
        scope = s.components;
    } else {
        sel->depth = 0;
        sel->enclosing_rank = 0;
    }
    sel->subscripted = false;
    sel->has_substring = false;
    for (;;) {
        nml_variable v;
        bool found = false;
        if (for_status s = nml_next_variable(&scope, module, &v, &found)) return s;
        if (!found) return cond::namelist_invalid_reference;
        if (!nml_same_name(v.name, v.name_length, name, length, exact)) continue;
        sel->current = v;
        break;
    }
    const nml_variable& v = sel->current;
    sel->character = !v.structure && v.item.type == FOR_TYPE_CHARACTER;
    array_shape full;
    nml_bounded_shape(v, &full);
    sel->substring_next = sel->character && own_rank(*sel, full) == 0;
    return 0;
}

for_status nml_select_subscripts(nml_selection* sel, const nml_token& t, const char* module) {
    const nml_variable& v = sel->current;
    for_sword lower[FOR_MAX_RANK], upper[FOR_MAX_RANK];
    int32_t rank;
    if (v.structure) {
        rank = v.structure_rank;
        bool found = false;
        if (for_status s = structure_bounds(v, sel->enclosing_rank, module, lower, upper, &found))
            return s;
        if (!found) return cond::namelist_invalid_reference;
    } else {
        array_shape full;
        nml_bounded_shape(v, &full);
        rank = own_rank(*sel, full);
        if (rank < 0) return malformed(module, __LINE__);
        for (int32_t d = 0; d < rank; ++d) {
            lower[d] = full.dim[d].lower;
            upper[d] = full.dim[d].upper;
        }
    }
    if (rank == 0 || t.subscript_count != rank) return cond::namelist_invalid_reference;
    for (int32_t d = 0; d < rank; ++d) {
        nml_subscript s = t.subscript[d];
        if (!check_subscript(&s, lower[d], upper[d])) return cond::namelist_invalid_reference;
        sel->sub[d] = s;
    }
    sel->subscripted = true;
    return 0;
}

for_status nml_select_substring(nml_selection* sel, const nml_token& t) {
    if (!sel->character) return cond::namelist_invalid_reference;
    const nml_subscript& r = t.subscript[0];
    const for_sword length = sel->current.item.element_length;
    const for_sword first = r.has_first ? r.first : 1;
    const for_sword last = r.has_last ? r.last : length;
    // A substring begins at the first character at the earliest: position 0 would store
    // before the variable.
    if (first < 1 || first > last || last > length) return cond::namelist_invalid_reference;
    sel->has_substring = true;
    sel->substring_first = static_cast<int32_t>(first);
    sel->substring_last = static_cast<int32_t>(last);
    return 0;
}

for_status nml_begin_values(nml_selection* sel, const char* module) {
    const nml_variable& v = sel->current;
    if (v.structure) return cond::namelist_invalid_reference;
    nml_bounded_shape(v, &sel->shape);
    const int32_t rank = sel->shape.rank;
    const int32_t own = own_rank(*sel, sel->shape);
    if (own < 0) return malformed(module, __LINE__);
    sel->scalar = rank == 0;
    sel->exhausted = false;
    bool levels_fixed = true;
    for (int l = 0; l < sel->depth; ++l) {
        const nml_level& level = sel->path[l];
        if (level.rank > 0 && !(level.subscripted && all_scalar(level.sub, level.rank)))
            levels_fixed = false;
    }
    // Subscripts that name one element of the variable's own part start the values there;
    // they go on in array element order to its end.
    const bool from_here = sel->subscripted && all_scalar(sel->sub, own) && levels_fixed;
    for (int32_t d = 0; d < own; ++d)
        walk_dimension(sel, d, sel->subscripted ? &sel->sub[d] : nullptr, from_here);
    // The dimensions of the structures on the way, outermost last.
    int32_t at = rank;
    for (int l = 0; l < sel->depth; ++l) {
        const nml_level& level = sel->path[l];
        at -= level.rank;
        for (int32_t k = 0; k < level.rank; ++k)
            walk_dimension(sel, at + k, level.subscripted ? &level.sub[k] : nullptr, false);
    }
    return 0;
}

for_status nml_skip_element(nml_selection* sel) {
    // A null value past the last element changes nothing: "A =," for an array of size zero.
    if (!sel->exhausted) advance(sel);
    return 0;
}

for_status nml_store(nml_selection* sel, stmt_block* block, const nml_token& t) {
    if (sel->scalar && t.repeat > 0) return cond::namelist_too_many_values;
    const int64_t count = t.repeat > 0 ? t.repeat : 1;
    for (int64_t k = 0; k < count; ++k) {
        if (sel->exhausted) return t.null ? 0 : cond::namelist_too_many_values;
        if (!t.null) {
            if (for_status s = store_one(*sel, block, t, element_address(*sel))) return s;
        }
        advance(sel);
    }
    return 0;
}

}  // namespace vornmd
