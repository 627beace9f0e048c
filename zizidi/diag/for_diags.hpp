// Condition values, the message catalog and the error exit of every statement.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/diag/conditions.hpp"

namespace vornmd {

struct lub;

// An error number that is only known at run time as a severe condition (the catalog's
// numbered families, such as 540 + an index); named conditions come from cond::.
constexpr for_status severe_condition(uint32_t number) { return make_condition(severity::severe, number); }

// Actions of the error exit on the unit.
namespace io_action {
inline constexpr int none = 0, release = 1, reset = 2, close = 3;
}

// Issues the diagnostic of a catalog condition with `count` printf arguments. Returns
// only when the condition is not severe (or the continue mark is set).
void for__signal(for_status condition, int count, ...);
// The single exit of an I/O statement that failed after acquiring its unit.
int16_t for__io_error(int action, for_status shown, for_status returned, lub* unit);
// For errors before a statement owns its unit: returns the error number when the
// statement handles errors (flags bit 0), else reports it with the unit and "unknown".
int for__error_before_unit(for_status condition, uint32_t statement_flags, int32_t unit);
// Reports error 8 naming the source module and line.
void for__internal_error(const char* module, int line);
// One line "prefix: system text" on standard error.
void for__system_message(const char* prefix, uint32_t system_code);

// Message composer inputs: catalog condition or caller template with a severity.
struct message_request {
    for_status condition;       // catalog condition (ignored when template_text is set)
    const char* template_text;  // caller-given template, or null
    uint32_t template_severity; // severity of a caller-given template
    bool replace_number;
    int32_t number;             // shown instead of the low 16 bits when replace_number
    int message_class;
    bool compat_form;
    int arg_count;
};
void for__message(const message_request& request, va_list args);

// The text of a catalog condition with its CR LF; null when the catalog lacks it.
const char* catalog_text(for_status condition);
// Severity prefix table.
const char* severity_prefix(for_status condition);

// Diagnostic display: log file, FOR_DISABLE_DIAGNOSTIC_DISPLAY, standard error.
void display_diagnostic(bool compat_form, const char* text);

}  // namespace vornmd
