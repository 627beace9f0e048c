// What the two INQUIRE modules share: the statement's result variables by keyword code,
// what was found (the unit, the file), and how results are stored into the variables.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/open_request.hpp"

namespace vornmd {

// One result variable: a CHARACTER variable (address, length) or an integer or logical
// variable (address, type code).
struct inquire_slot {
    void* address;
    int32_t length;
    int32_t type;
    bool given;
};

struct inquire_state {
    inquire_slot slot[open_key::highest + 1];
    // FILE= and the default file specification of INQUIRE by file.
    const char* file;
    int32_t file_length;
    bool file_given;
    const char* default_file;
    int32_t default_file_length;
    // No specifier but FILE=, the default file specification and EXIST=: the file form
    // need not look for a unit connected to the file.
    bool existence_only;

    uint32_t flags;      // the statement's flags word
    bool by_file;
    int32_t number;      // the unit number asked about (by unit)
    lub* unit;           // the unit held for the statement, or null ("no unit")
    bool exists;
    resolved_name resolved;  // by file: the file's full name
};

// Whether the unit held is connected.
inline bool inquire_connected(const inquire_state& st) {
    return st.unit != nullptr && (st.unit->open_flags & open_flag::connected);
}
// The caller's choice of the newer standard's words ("UNDEFINED" for "UNKNOWN"): its flags
// word for a unit that is not connected, the unit's copy for a connected one.
bool inquire_undefined_words(const inquire_state& st);

// Words of INQUIRE's own answers; the others are the OPEN value tables' words.
inline constexpr char word_unknown[] = "UNKNOWN";
inline constexpr char word_undefined[] = "UNDEFINED";
// "YES" and "NO", the words of the PAD= table.
const char* yes_no(bool yes);

// Copies a text result into its variable, blank-padded or cut to the variable's length.
void put_text(const inquire_slot& slot, const char* text, int32_t length);
void put_text(const inquire_slot& slot, const char* text);
// Stores an integer result by the variable's type code; false (after reporting the
// internal consistency failure naming `module`) for a type code no integer has.
bool put_integer(const inquire_slot& slot, int64_t value, const char* module, int line);
// A logical result: 0 for false; -1 for true, or 1 where the unit (or, without a connected
// unit, the statement) asks for it.
bool put_logical(const inquire_state& st, const inquire_slot& slot, bool value,
                 const char* module, int line);

// The results of the common part: EXIST=, NEXTREC=, OPENED=, MODE=, BINARY=, SHARE=, the
// block size, IOFOCUS=, CONVERT=. 0, or the condition found while filling them.
for_status fill_common_results(inquire_state& st);
// ACTION=: the unit's access rights, "UNDEFINED" when it is not connected.
const char* inquire_action_word(const inquire_state& st);

}  // namespace vornmd
