// The math-error report: the DOMAIN message of the library's own math routines, and the
// severe conditions that the intrinsic procedures raise.
#include "zizidi/diag/math_error.hpp"

#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// The number and class under which a math error is shown: class 15 selects the
// compatibility form ("run-time error M6201: MATH") and exit code 3.
constexpr int domain_error_number = 6201;
constexpr int math_library_class = 15;
// The class of the intrinsic procedures' own conditions (it does not change the output).
constexpr int intrinsic_class = 16;

constexpr char domain_error_name[] = "DOMAIN";
// COTAN names itself; the other routines show their name field.
constexpr char cotan_text[] = "COTAN";
// The name field of a routine without a name of its own.
constexpr char blank_name[] = "      ";

struct routine_name {
    int32_t id;
    const char* name;
};
constexpr routine_name routine_names[] = {
    {math_routine::nint, "nint"},   {math_routine::sign, "sign"},   {math_routine::dim, "dim"},
    {math_routine::cotan, "cotan"}, {math_routine::cabs, "cabs"},   {math_routine::ccos, "ccos"},
    {math_routine::csin, "csin"},   {math_routine::cexp, "cexp"},   {math_routine::clog, "clog"},
    {math_routine::csqrt, "csqrt"}, {math_routine::complex_power, "cpow"},
};

// Fills the record's name field: the routine's name blank-padded to eight characters, its
// length the name's own; six blanks for a routine without a name.
void fill_name_field(math_routine_record& r, int32_t id) {
    const char* name = math_routine_name(id);
    if (*name == '\0') name = blank_name;
    size_t length = std::strlen(name);
    std::memset(r.name, ' ', sizeof r.name);
    std::memcpy(r.name, name, length);
    r.name_length = static_cast<int32_t>(length);
}

}  // namespace

const char* math_routine_name(int32_t id) {
    for (const routine_name& n : routine_names)
        if (n.id == id) return n.name;
    return "";
}

math_error_value math_domain_error(int32_t id) {
    math_routine_record& r = current_math_routine;
    r.error_type = math_error_type::domain;
    r.error_result[0] = 0.0;
    r.error_result[1] = 0.0;
    const math_error_value error_value{r.error_result[0], r.error_result[1]};
    if (r.id < 0) {
        // A routine entered while another was active: the outer one reports.
        if (-r.id != id) return error_value;
        r.id = id;
    }
    // No program-installed math-error hook exists in this library, so every error is shown.
    fill_name_field(r, id);
    if (id == math_routine::cotan)
        __FF_puterr(domain_error_number, "%s: %s error", math_library_class, cotan_text,
                    domain_error_name);
    else
        __FF_puterr(domain_error_number, "%.*s: %s error", math_library_class, r.name_length,
                    r.name, domain_error_name);
    r.id = math_routine::none;
    return error_value;
}

void signal_intrinsic_error(for_status condition) {
    // __FF_error's index n stands for error 540 + n, the catalog's numbered family that
    // begins with the subscript message.
    __FF_error(static_cast<int>(condition_number(condition)) -
                   error_number::subscript_expression_out_of_range,
               intrinsic_class);
}

void report_integer_overflow() {
    // The processor's integer-overflow exception: the exception handler reports it (165).
    plat::raise_software_exception(plat::exception_code::integer_overflow, 0, 0, nullptr);
}

}  // namespace vornmd
