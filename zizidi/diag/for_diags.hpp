// Condition values, the message catalog and the error exit of every statement.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "vornmd/abi.h"

namespace vornmd {

struct lub;

// Severity bits of a condition.
namespace severity {
inline constexpr uint32_t success = 0, info = 1, error = 2, severe = 3;
}
constexpr for_status make_condition(uint32_t sev, uint32_t number) {
    return (sev << 30) | (number & 0xFFFFu);
}
constexpr uint32_t condition_severity(for_status c) { return c >> 30; }
constexpr uint16_t condition_number(for_status c) { return static_cast<uint16_t>(c & 0xFFFFu); }
constexpr for_status severe_condition(uint32_t number) { return make_condition(severity::severe, number); }

// Conditions that the library's own logic names (the catalog holds every text).
namespace cond {
inline constexpr for_status internal_error = 0xC0000008;      // 8, file %s, line %d
inline constexpr for_status end_of_file = 0xC0000018;         // 24
inline constexpr for_status too_many_records = 0xC000001B;    // 27
inline constexpr for_status mixed_access = 0xC000001F;        // 31
inline constexpr for_status invalid_unit = 0xC0000020;        // 32
inline constexpr for_status write_error = 0xC0000026;         // 38
inline constexpr for_status read_error = 0xC0000027;          // 39
inline constexpr for_status recursive_io = 0xC0000028;        // 40
inline constexpr for_status no_memory = 0xC0000029;           // 41
inline constexpr for_status write_readonly = 0xC000002F;      // 47
inline constexpr for_status invalid_argument = 0xC0000030;    // 48
inline constexpr for_status output_conversion = 0x8000003F;   // 63
inline constexpr for_status record_overflow = 0xC0000042;     // 66
inline constexpr for_status contention = 0xC0000098;          // 152
inline constexpr for_status unformatted_on_formatted = 0xC0000100;  // 256
inline constexpr for_status formatted_on_unformatted = 0xC0000101;  // 257
inline constexpr for_status direct_on_keyed = 0xC0000102;     // 258
inline constexpr for_status sequential_on_direct = 0xC0000103;  // 259
inline constexpr for_status end_of_record = 0xC000010C;       // 268
inline constexpr for_status direct_not_consistent = 0xC000022A;  // 554
inline constexpr for_status end_of_file_alt = 0xC0000265;     // 613
inline constexpr for_status end_of_record_alt = 0xC00002F6;   // 758
}  // namespace cond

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
