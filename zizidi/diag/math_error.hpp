// The active math routine of the calling thread and the math-error report of the library's
// own math routines (the DOMAIN message M6201 in the compatibility form, exit code 3).
#pragma once

#include <cstdint>

#include "vornmd/abi.h"

namespace vornmd {

// Routine ids of the library's math routines; the exception handler compares them with the
// operation an exception record names.
namespace math_routine {
inline constexpr int32_t none = 0;
inline constexpr int32_t nint = 2;  // ANINT
inline constexpr int32_t sign = 3;
inline constexpr int32_t dim = 4;
inline constexpr int32_t cotan = 6;
inline constexpr int32_t cabs = 10;
inline constexpr int32_t complex_divide = 11;
inline constexpr int32_t ccos = 12;
inline constexpr int32_t csin = 13;
inline constexpr int32_t cexp = 14;
inline constexpr int32_t clog = 15;
inline constexpr int32_t csqrt = 16;
inline constexpr int32_t complex_power = 17;
inline constexpr int32_t cos = 21;
inline constexpr int32_t sin = 22;
inline constexpr int32_t tan = 23;
inline constexpr int32_t sqrt = 24;
inline constexpr int32_t log = 25;
inline constexpr int32_t log10 = 26;
inline constexpr int32_t acos = 27;
inline constexpr int32_t cosh = 28;
inline constexpr int32_t asin = 29;
inline constexpr int32_t sinh = 30;
inline constexpr int32_t atan = 31;
inline constexpr int32_t atan2 = 32;
inline constexpr int32_t tanh = 33;
inline constexpr int32_t exp = 34;
inline constexpr int32_t amod = 35;
inline constexpr int32_t power = 36;  // the real power behind _FIfexp and _FIfexp_
}  // namespace math_routine

// The kind of result the active routine returns.
namespace math_kind {
inline constexpr int32_t real = 2, complex = 4;
}
namespace math_error_type {
inline constexpr int32_t none = 0, domain = 1;
}

// What the library knows of the math routine that is running.
struct math_routine_record {
    int32_t id;             // 0 none; > 0 the active routine; < 0 a second one was entered
    int32_t error_type;     // math_error_type
    int32_t kind;           // math_kind
    int32_t operand_count;
    double operands[4];     // as found on entry; complex operands as real and imaginary parts
    double error_result[2]; // the value returned after a reported error
    char name[8];           // blank-padded routine name shown in the report
    int32_t name_length;
};

// One record per thread: two threads in math routines at once (or a math error on one of
// them) never see each other's routine, so neither report is lost to a false nesting.
#if defined(__ELF__)
#define VORNMD_MATH_TLS __attribute__((tls_model("initial-exec")))
#else
#define VORNMD_MATH_TLS
#endif
inline thread_local math_routine_record current_math_routine VORNMD_MATH_TLS{};

// Entry of a library math routine: makes `id` active and saves the operands, or marks a
// nested entry when another routine is already active.
template <class... Operands>
inline void math_enter(int32_t kind, int32_t id, Operands... operands) {
    static_assert(sizeof...(Operands) <= 4);
    math_routine_record& r = current_math_routine;
    if (r.id != math_routine::none) {
        if (r.id > 0) r.id = -r.id;
        return;
    }
    r.id = id;
    r.kind = kind;
    r.operand_count = static_cast<int32_t>(sizeof...(Operands));
    int32_t i = 0;
    ((r.operands[i++] = static_cast<double>(operands)), ...);
}

// Every return of a math routine other than an error report.
inline void math_leave() { current_math_routine.id = math_routine::none; }

// The value a routine returns after a reported error.
struct math_error_value {
    double re, im;
};

// The routine `id` found an invalid operand. Unless an outer routine is the one to report,
// shows "run-time error M6201: MATH" with "<name>: DOMAIN error" and ends the program with
// exit code 3; should control come back, returns the error result.
math_error_value math_domain_error(int32_t id);

// The name the report shows for a routine id (empty when the routine has none).
const char* math_routine_name(int32_t id);

// A severe condition of the intrinsic procedures, raised through __FF_error; returns only
// when the program is to go on.
void signal_intrinsic_error(for_status condition);

// An integer product overflowed in an integer power: reported as the processor's
// integer-overflow exception is (error 165); returns only when the program is to go on.
void report_integer_overflow();

}  // namespace vornmd
