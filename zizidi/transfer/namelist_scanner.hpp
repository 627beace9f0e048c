// The token scanner of NAMELIST input: names, marks, subscripts and substrings, and values
// (with repeat counts) read from a unit's records over the list-directed value scanner.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// Token classes; the parser's transitions are indexed by them.
namespace nml_class {
inline constexpr uint8_t other = 0;          // a character no rule takes here
inline constexpr uint8_t end_of_file = 1;
inline constexpr uint8_t mark = 2;           // "$" or "&"; "/" outside the group's header
inline constexpr uint8_t name = 3;
inline constexpr uint8_t equals = 4;
inline constexpr uint8_t query = 5;          // "?"
inline constexpr uint8_t end_of_record = 6;
inline constexpr uint8_t number = 7;
inline constexpr uint8_t exponent_word = 8;  // a value that begins with D, E or Q
inline constexpr uint8_t character = 9;      // a character value (or r* for a CHARACTER variable)
inline constexpr uint8_t logical = 10;
inline constexpr uint8_t complex = 11;       // a parenthesised value (or r* for the others)
inline constexpr uint8_t subscripts = 12;
inline constexpr uint8_t substring = 13;
inline constexpr uint8_t comma = 14;
inline constexpr uint8_t query_values = 15;  // "=?"
inline constexpr uint8_t component = 16;     // "%" or "."
inline constexpr int count = 17;
}  // namespace nml_class

// What the parser expects, which decides how the scanner reads what it meets.
enum class nml_context : uint8_t {
    seeking,          // the group's header: "$" and "&" only in column 2, the rest skipped
    header,           // after "$" or "&": the group's name
    names,            // a variable's or component's name
    after_name,       // subscripts, a substring, "%" or "=" may follow
    after_subscripts, // a substring, "%" or "=" may follow
    after_substring,
    values            // after "=": values, or the next name
};

// One subscript or triplet lower:upper:stride; the parts left out take the bounds.
struct nml_subscript {
    for_sword first, last, step;
    bool has_first, has_last, has_step, triplet;
};

// Room for the text of one name or value; longer ones are syntax errors.
inline constexpr int32_t nml_token_bytes = 2000;

struct nml_token {
    uint8_t cls;
    const uint8_t* text;  // a name, or a value's characters
    int32_t length;
    uint32_t number_flags;  // list_scan_flag bits of a number (decimal point, integer form)
    int64_t repeat;         // r of r*value and r*; 0 without a repeat count
    bool null;              // r* without a value
    // A parenthesised value: the text of its two parts.
    const uint8_t* part[2];
    int32_t part_length[2];
    // Subscripts, or the one range of a substring.
    int32_t subscript_count;
    nml_subscript subscript[FOR_MAX_RANK];
};

struct nml_scanner {
    lub* unit;
    bool free_form;          // every column is read and "/" ends names and numbers
    bool file_ended;         // the end of the file was met: every later token says so
    bool record_consumed;    // the record's end was handed out; the next record is due
    uint8_t buffer[nml_token_bytes];  // names and undelimited values
    uint8_t parts[nml_token_bytes];   // the two parts of a parenthesised value
};

// Sets the scanner up over the unit's list input state, whose current record is the first.
void nml_scanner_begin(nml_scanner* sc, lub* unit, bool free_form);
// The next token in `context`. `character_target` says that values go to a CHARACTER
// variable (undelimited values are taken); `paren_substring` that "(" after a name opens a
// substring rather than subscripts. Errors: 17 for malformed text, 19 for more subscripts
// than any variable has, 24 inside an unterminated constant, the record layer's errors.
for_status nml_next_token(nml_scanner* sc, nml_context context, bool character_target,
                          bool paren_substring, nml_token* out);

}  // namespace vornmd
