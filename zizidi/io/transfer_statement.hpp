// The start and end steps every data-transfer statement shares (the implicit OPEN among them).
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"
#include "zizidi/core/statement_family.hpp"

namespace vornmd {

// The common start call of the family F: acquire (with the family's statement kind), copy
// flags, implicit OPEN, access and form checks, with the other families' steps folded away
// (transfer_statement.cpp instantiates it for every family). On success the result holds the
// owned unit. On failure its status is what the entry returns to compiled code (the error
// exit has run). An internal family's unit number is not read.
struct start_result {
    lub* unit;
    int status;  // 0, or the value the entry returns
};
// `specifiers` (null when the statement passes none) are its POS=, DECIMAL=, ROUND=,
// SIGN=, BLANK=, PAD= and DELIM=; the statement's edit modes (lub::statement_modes) are set
// from them and the unit's, and POS= moves a stream unit's file.
template <family F>
start_result start_statement(for_word* frame, int32_t unit, uint32_t flags, uint32_t extra,
                             const for_transfer_specifiers* specifiers = nullptr);
// Copies the options of a statement's flags word (and extra flags) that shape a connection
// into a unit that the statement is about to connect.
void copy_connection_flags(lub* unit, uint32_t flags, uint32_t extra);

// Ends the statement: clears the per-statement bits, releases the unit, clears frame word 1.
int end_statement(for_word* frame, lub* unit, family fam);

}  // namespace vornmd
