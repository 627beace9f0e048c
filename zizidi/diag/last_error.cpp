// The exported error routines and the per-thread last-error record they read and write.
#include "zizidi/diag/last_error.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/message_catalog.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {
namespace {

// Keeps a last-error record for each thread and turns error numbers into text. write_last_error
// and read_last_error move the five-word record through volatile words, and for_errsns hands it
// out and then clears it. remember_io_message fills a second per-thread record, which
// for__io_message uses when result and unit match. for__gerror and for__io_message fill caller
// buffers of fixed length, while for_emit_diagnostic, __FF_error and __FF_puterr compose a request
// or text and pass it to the diagnostic layer.
void store_words(volatile int32_t* target, const last_error_record& r) {
    target[0] = r.condition;
    target[1] = r.system_error;
    target[2] = r.reserved1;
    target[3] = r.unit;
    target[4] = r.reserved2;
}
last_error_record load_words(const volatile int32_t* source) {
    // The braces fill the members in declaration order, so that order must stay the one
    // store_words writes; a reordered member would come back with another member's value.
    return {source[0], source[1], source[2], source[3], source[4]};
}
bool same(const last_error_record& a, const last_error_record& b) {
    return a.condition == b.condition && a.system_error == b.system_error &&
           a.reserved1 == b.reserved1 && a.unit == b.unit && a.reserved2 == b.reserved2;
}
volatile int32_t* words_of(thread_state* state) {
    // The word view covers the record only while it is exactly five 32-bit values. A sixth member
    // stops the build here, until store_words, load_words and same handle it too.
    static_assert(sizeof(last_error_record) == 5 * sizeof(int32_t));
    return reinterpret_cast<volatile int32_t*>(&state->last_error);
}

// The texts of the run-time library's error numbers (errno), as the programs of this
// system see them on every platform.
constexpr const char* crt_error_texts[] = {
    "No error", "Operation not permitted", "No such file or directory", "No such process",
    "Interrupted function call", "Input/output error", "No such device or address",
    "Arg list too long", "Exec format error", "Bad file descriptor", "No child processes",
    "Resource temporarily unavailable", "Not enough space", "Permission denied",
    "Bad address", "Unknown error", "Resource device", "File exists", "Improper link",
    "No such device", "Not a directory", "Is a directory", "Invalid argument",
    "Too many open files in system", "Too many open files",
    "Inappropriate I/O control operation", "Unknown error", "File too large",
    "No space left on device", "Invalid seek", "Read-only file system", "Too many links",
    "Broken pipe", "Domain error", "Result too large", "Unknown error",
    "Resource deadlock avoided", "Unknown error", "Filename too long", "No locks available",
    "Function not implemented", "Directory not empty", "Illegal byte sequence",
};
// A text's position is its error number, so the "Unknown error" entries at 15, 26, 35 and 37 must
// stay to keep later texts in place. The 43 entries make 42 the last number with a text.
constexpr int32_t crt_error_count = sizeof crt_error_texts / sizeof crt_error_texts[0];

// Bounded copy into exactly `length` bytes: zero bytes after a shorter text, a longer one
// cut without a terminator.
void fill_variable(char* buffer, int length, const char* text) {
    if (buffer == nullptr || length <= 0) return;
    size_t size = static_cast<size_t>(length);
    size_t n = std::strlen(text);
    // "Bad address" has 11 characters: with length 10 the first 10 are copied and no zero byte
    // follows; with length 12 all 11 are copied and one zero byte is added.
    if (n > size) n = size;
    std::memcpy(buffer, text, n);
    std::memset(buffer + n, 0, size - n);
}

// The diagnostics that for_emit_diagnostic issues, by kind (code >> 26).
constexpr for_status emit_conditions[9] = {
    cond::emitted_plain, cond::emitted_info, cond::emitted_warning, cond::emitted_error,
    cond::emitted_severe, cond::emitted_plain_traceback, cond::emitted_info_traceback,
    cond::emitted_warning_traceback, cond::emitted_error_traceback,
};
constexpr size_t emit_buffer_size = 8196;
// Lower than the buffer size, so a text of 8193 to 8195 characters is reported as too long
// although it still fits; from 8196 on it is also cut.
constexpr int emit_text_limit = 8192;
// The highest index __FF_error accepts: added to the first number of the family it gives exactly
// the namelist subscript number.
constexpr int ff_error_base_index_limit =
    error_number::namelist_subscript - error_number::subscript_expression_out_of_range;
constexpr int math_library_class = 15;
constexpr char io_message_suffix[] = ", unit %d, file %s\r\n";


// The text the diagnostic shows for a condition with its unit and file, without the
// prefix and number and without the line end; a message that takes no unit and file is
// given as it stands, so that no placeholder reads an argument of another type.
void io_message_text(for_status shown, int32_t unit, const char* name, char* text, size_t size) {
    const char* message = catalog_text(shown);
    if (message == nullptr) message = message_not_found;
    if (std::strstr(message, io_message_suffix) != nullptr) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(text, size, message, unit, name);
#pragma GCC diagnostic pop
    } else {
        std::snprintf(text, size, "%s", message);
    }
    // Catalog texts end in CR LF, which a caller's variable should not receive. The length test
    // stops the loop when the text is empty or consists of line ends alone.
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    text[length] = '\0';
}

// The catalog condition of an error number as a statement returns it (-1 end of file,
// -2 end of record); 0 when the catalog has none.
for_status condition_of_result(int32_t result) {
    if (result == -1) return cond::end_of_file;
    if (result == -2) return cond::end_of_record;
    const message_catalog& catalog = the_catalog();
    // Statement results carry the bare number without severity, so each entry is reduced to its
    // number before comparing; the first match in catalog order wins.
    for (uint32_t i = 0; i < catalog.count; ++i)
        if (static_cast<int32_t>(condition_number(catalog.conditions[i])) == result)
            return catalog.conditions[i];
    return 0;
}

}  // namespace

for_status write_last_error(const last_error_record& record) {
    thread_state* state = nullptr;
    if (for_status failed = get_thread_state(&state)) return failed;
    volatile int32_t* words = words_of(state);
    // Reads the words back and stores again until they match, so a record mixed with another write
    // to the same state is not left behind. The volatile access keeps the compiler from assuming
    // the values it has just stored.
    do {
        store_words(words, record);
    } while (!same(load_words(words), record));
    return 0;
}

void remember_io_message(for_status shown, int32_t result, int32_t unit, const char* file_name) {
    thread_state* state = nullptr;
    // Without a thread state the message is dropped without a report, and for__io_message then
    // composes its text from the result number.
    if (get_thread_state(&state) != 0) return;
    io_message_record& m = state->last_message;
    m.shown = shown;
    m.result = result;
    m.unit = unit;
    // The name must be a terminated, non-null string. It is copied because the unit may be closed
    // before the message is asked for, and cut to leave room for the zero byte.
    size_t length = 0;
    while (length < io_message_record::name_capacity - 1 && file_name[length] != '\0') ++length;
    std::memcpy(m.file_name, file_name, length);
    m.file_name[length] = '\0';
}

for_status read_last_error(last_error_record* out) {
    thread_state* state = nullptr;
    if (for_status failed = get_thread_state(&state)) return failed;
    const volatile int32_t* words = words_of(state);
    last_error_record first = load_words(words);
    // Two successive reads must agree before the record is accepted; on a difference the newer
    // copy becomes the one to compare with. On an earlier failure *out is left untouched.
    for (;;) {
        last_error_record second = load_words(words);
        if (same(first, second)) break;
        first = second;
    }
    *out = first;
    return 0;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT void for_emit_diagnostic(int32_t code, const char* format, int reserved, ...) {
    char* text = static_cast<char*>(std::calloc(1, emit_buffer_size));
    if (text == nullptr) return;
    va_list args;
    va_start(args, reserved);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int length = std::vsnprintf(text, emit_buffer_size, format != nullptr ? format : "", args);
#pragma GCC diagnostic pop
    va_end(args);
    // vsnprintf returns the length the full text would have had, even when it was cut, so the
    // overflow is still seen here.
    if (length > emit_text_limit) for__signal(cond::diagnostic_overflow, 1, code);
    // The bits from 26 up select the diagnostic: 4 * 67108864 = 268435456 gives kind 4, the severe
    // one. A negative code gives a negative kind and, like kinds 9 to 31, issues nothing.
    int32_t kind = code >> 26;
    if (kind >= 0 && kind <= 8) for__signal(emit_conditions[kind], 1, text);
    std::free(text);
}

FOR_EXPORT void __FF_error(int index, int message_class, ...) {
    (void)message_class;
    // Index n is the catalog's numbered family from the subscript message on: error 540 + n.
    for_status condition =
        (index >= 0 && index <= ff_error_base_index_limit)
            ? severe_condition(error_number::subscript_expression_out_of_range +
                               static_cast<uint32_t>(index))
            : cond::internal_error;
    message_request request{};
    request.condition = condition;
    request.arg_count = 1;
    va_list args;
    va_start(args, message_class);
    for__message(request, args);
    va_end(args);
}

FOR_EXPORT void __FF_puterr(int number, const char* format, int message_class, ...) {
    message_request request{};
    request.template_text = format;
    request.template_severity = severity::severe;
    request.replace_number = true;
    request.number = number;
    request.message_class = message_class;
    request.compat_form = message_class == math_library_class;
    request.arg_count = 1;
    // A null template would make for__message fall back to the condition, which is zero in this
    // request, so a substitute text takes its place.
    if (format == nullptr) request.template_text = message_not_found;
    va_list args;
    va_start(args, message_class);
    for__message(request, args);
    va_end(args);
}

FOR_EXPORT void for__gerror(char* buffer, int length) {
    last_error_record record{};
    // An unreadable record and one without a condition look the same to the caller: the whole
    // buffer becomes zero bytes.
    if (read_last_error(&record) != 0 || record.condition == 0) {
        fill_variable(buffer, length, "");
        return;
    }
    // A system error with a known text takes precedence over the catalog: 2 gives "No such file or
    // directory". Zero and numbers from 43 up go on to the catalog message.
    if (record.system_error >= 1 && record.system_error < crt_error_count) {
        fill_variable(buffer, length, crt_error_texts[record.system_error]);
        return;
    }
    const char* message = catalog_text(static_cast<for_status>(record.condition));
    if (message == nullptr) message = message_not_found;
    // The name is looked up now, not when the error happened, so it is empty if the unit is no
    // longer found. for__io_message uses the name remembered with the error instead.
    lub* unit = find_unit(record.unit);
    const char* name = (unit != nullptr && unit->file_name != nullptr) ? unit->file_name : "";
    // Only an I/O message takes the unit and the name; any other text is copied as it
    // stands, so that no placeholder reads an argument of another type.
    if (std::strstr(message, io_message_suffix) == nullptr) {
        fill_variable(buffer, length, message);
        return;
    }
    char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, message, record.unit, name);
#pragma GCC diagnostic pop
    fill_variable(buffer, length, text);
}

FOR_EXPORT void for__io_message(int32_t result, int32_t unit, char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    char text[1024];
    thread_state* state = nullptr;
    // The remembered message stays until the next one replaces it, so result and unit must both
    // match; otherwise an older failure of another statement could be shown.
    if (get_thread_state(&state) == 0 && state->last_message.shown != 0 &&
        state->last_message.result == result && state->last_message.unit == unit) {
        const io_message_record& m = state->last_message;
        io_message_text(m.shown, m.unit, m.file_name, text, sizeof text);
    } else {
        // The statement failed before it had its unit: its message names the file "unknown".
        io_message_text(condition_of_result(result), unit, "unknown", text, sizeof text);
    }
    const size_t size = static_cast<size_t>(length);
    size_t n = std::strlen(text);
    if (n > size) n = size;
    std::memcpy(buffer, text, n);
    // Pads with blanks, as a Fortran character variable expects, where fill_variable pads with
    // zero bytes; a text that fills the buffer gets no terminator in either.
    std::memset(buffer + n, ' ', size - n);
}

FOR_EXPORT void for_errsns(int32_t* number, int32_t* system_code, int32_t* reserved1,
                           int32_t* unit, int32_t* reserved2) {
    last_error_record record{};
    // On failure the caller's variables keep their old values and the record is not cleared.
    if (read_last_error(&record) != 0) return;
    if (number) *number = static_cast<int32_t>(condition_number(static_cast<for_status>(record.condition)));
    if (system_code) *system_code = record.system_error;
    if (reserved1) *reserved1 = record.reserved1;
    if (unit) *unit = record.unit;
    if (reserved2) *reserved2 = record.reserved2;
    // Reading consumes the error: a second call with no new error in between returns zeros. The
    // clearing comes last, after the values have been handed out.
    write_last_error(last_error_record{});
}

FOR_EXPORT void for_errsns_w(int16_t* number, int16_t* system_code, int16_t* reserved1,
                             int16_t* unit, int16_t* reserved2) {
    // The zeros are what the caller receives when for_errsns cannot read the record, unlike
    // for_errsns itself, which then stores nothing.
    int32_t n = 0, s = 0, r1 = 0, u = 0, r2 = 0;
    for_errsns(&n, &s, &r1, &u, &r2);
    if (number) *number = static_cast<int16_t>(n);
    // Only the low 16 bits survive: a system code of 70000 arrives as 4464.
    if (system_code) *system_code = static_cast<int16_t>(s);
    if (reserved1) *reserved1 = static_cast<int16_t>(r1);
    if (unit) *unit = static_cast<int16_t>(u);
    if (reserved2) *reserved2 = static_cast<int16_t>(r2);
}

}  // extern "C"
