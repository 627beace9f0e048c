// The error indicator, the system's error mode, environment variables, the command-line
// arguments and the configuration query.
#include <cstring>

#include "vornmd/portlib.h"
#include "zizidi/platform/ascii_case.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/portlib/port_text.hpp"

namespace vornmd {
namespace {

// SEM_FAILCRITICALERRORS: critical errors come back to the program instead of a dialog.
constexpr uint32_t fail_critical_errors = 0x0001;
// Negative, so that it differs from the status 0 of an argument that is present but empty.
constexpr int16_t no_such_argument = -1;

// GETENVQQ and SETENVQQ both fold names through this, so "Path" and "PATH" reach the same
// variable.
void upper_case(char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) text[i] = ascii::upper(text[i]);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL GETLASTERRORQQ(void) { return error_indicator(); }

FOR_EXPORT void FOR_FORTRAN_CALL SETERRORMODEQQ(const int32_t* show_dialogs) {
    // A LOGICAL is true when its first byte is not zero.
    uint8_t first_byte = 0;
    // Only one byte is examined, whatever the rest holds: on a little-endian machine 256 counts as
    // false and -1 as true.
    std::memcpy(&first_byte, show_dialogs, 1);
    // The present mode is read first so that its other bits survive: 0x8001 becomes 0x8000 when
    // dialogs are wanted and stays 0x8001 when they are not.
    const uint32_t mode = plat::get_error_mode();
    plat::set_error_mode(first_byte != 0 ? mode & ~fail_critical_errors : mode | fail_critical_errors);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL GETENVQQ(const char* name, int32_t name_length, char* value,
                                             int32_t value_length) {
    input_text wanted(name, name_length);
    if (!wanted.ok()) return 0;
    upper_case(wanted.text, wanted.length);
    // An empty name is never looked up and ends as no_entry, like a variable that does not exist.
    // A variable with an empty value also returns 0, but leaves the indicator alone.
    const char* found = wanted.length != 0 ? plat::get_env(wanted.text) : nullptr;
    if (found == nullptr) {
        set_error_indicator(port_error::no_entry);
        return 0;
    }
    // The result is the value's full length, even beyond value_length: 40 for a 10-character
    // variable tells the caller that the value did not fit.
    const size_t length = std::strlen(found);
    store_text(value, value_length, found, length);
    return static_cast<int32_t>(length);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SETENVQQ(const char* text, int32_t text_length) {
    input_text setting(text, text_length);
    if (!setting.ok()) return 0;
    // The first '=' divides name from value, so "A=B=C" sets A to "B=C". One in first place would
    // leave the name empty and is refused.
    char* equals = std::strchr(setting.text, '=');
    if (equals == nullptr || equals == setting.text) {
        set_error_indicator(port_error::invalid);
        return 0;
    }
    *equals = '\0';
    // Only the name is folded; the value keeps its case.
    upper_case(setting.text, static_cast<size_t>(equals - setting.text));
    const char* value = equals + 1;
    // An empty value removes the variable.
    if (!plat::set_env(setting.text, *value != '\0' ? value : nullptr)) {
        set_error_indicator(port_error::invalid);
        return 0;
    }
    return 1;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL NARGS(void) { return argument_count(); }

FOR_EXPORT void FOR_FORTRAN_CALL GETARG(const int16_t* n, char* buffer, int32_t buffer_length,
                                        int16_t* status) {
    const int count = argument_count();
    char** arguments = argument_vector();
    const int index = *n;
    // Index 0 is accepted and the count itself is not: when NARGS gives 3, the valid indexes are 0
    // to 2.
    if (index < 0 || index >= count || arguments == nullptr || arguments[index] == nullptr) {
        store_text(buffer, buffer_length, "", 0);
        if (status != nullptr) *status = no_such_argument;
        return;
    }
    const size_t length = std::strlen(arguments[index]);
    store_text(buffer, buffer_length, arguments[index], length);
    // This is the argument's own length, not cut to buffer_length.
    if (status != nullptr) *status = static_cast<int16_t>(length);
}

// The indicator is not touched, so GETLASTERRORQQ still reports an earlier call.
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETCONFIGQQ(void) { return 0; }

FOR_EXPORT void FOR_FORTRAN_CALL _FFunusedqq(void) {}

}  // extern "C"
