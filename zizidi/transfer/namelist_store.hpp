// What a NAMELIST READ assigns to: the selected variable or component with its subscripts
// and substring, the walk over its selected elements, and each value stored by the
// variable's type.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/stmt_block.hpp"
#include "zizidi/transfer/namelist_group.hpp"
#include "zizidi/transfer/namelist_scanner.hpp"

namespace vornmd {

// Structures nest at most this deep, each with at most this many dimensions.
inline constexpr int nml_max_depth = 16;
inline constexpr int nml_max_structure_rank = 15;

// A structure on the way to the selected component, with the elements its subscripts chose.
struct nml_level {
    item_cursor components;
    int32_t rank;
    bool subscripted;
    nml_subscript sub[nml_max_structure_rank];
};

struct nml_selection {
    int depth;                    // structures on the way to `current`
    nml_level path[nml_max_depth];
    int32_t enclosing_rank;       // their dimensions together
    nml_variable current;         // the variable, structure or component named last
    bool subscripted;
    nml_subscript sub[FOR_MAX_RANK];  // checked, the parts left out filled in
    bool has_substring;
    int32_t substring_first, substring_last;
    bool substring_next;          // "(" after the name opens a substring
    bool character;               // the values go to a CHARACTER variable
    // The elements the values go to, chosen at "=".
    bool scalar;                  // one element, which every value is stored over
    bool exhausted;               // no element is left
    array_shape shape;            // every element of the variable
    for_sword lo[FOR_MAX_RANK], hi[FOR_MAX_RANK], step[FOR_MAX_RANK], index[FOR_MAX_RANK];
};

void nml_selection_clear(nml_selection* sel);
// Selects the variable `name` of the group (from `variables` on), or with `component` the
// component `name` of the structure selected so far. 19 when there is none.
for_status nml_select(nml_selection* sel, item_cursor variables, bool component,
                      const char* name, int32_t length, bool exact, const char* module);
// Subscripts of the selected variable or structure: as many as its dimensions, each within
// its bounds and running in the direction of its stride; else 19.
for_status nml_select_subscripts(nml_selection* sel, const nml_token& t, const char* module);
// A substring a:b of a CHARACTER variable, 1 <= a <= b <= its length; else 19.
for_status nml_select_substring(nml_selection* sel, const nml_token& t);
// "=": the elements chosen become the walk the values take. 19 for a whole structure.
for_status nml_begin_values(nml_selection* sel, const char* module);
// A null value: the next element, if one is left, keeps its value.
for_status nml_skip_element(nml_selection* sel);
// A value token (r times with a repeat count) into the next elements. 18 for more values
// than elements (nulls past the end change nothing) or any repeat count for a scalar; 64
// for a value the type cannot take; the conversion's errors.
for_status nml_store(nml_selection* sel, stmt_block* block, const nml_token& t);

}  // namespace vornmd
