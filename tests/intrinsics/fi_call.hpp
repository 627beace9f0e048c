// Calls the _FI and _FII routines the way compiled code does on each target: in C on
// x86-64, through the x87 register stack on 32-bit x86.
#pragma once

#include <cstdint>

#include "vornmd/intrinsics.h"

namespace vornmd::test {

#if defined(__i386__)

// Pushes `guards` (first first), then the operands `in` (first first), calls `routine` with
// the stack pointer `misalign` bytes below a 16-byte boundary, pops `out_count` results
// into `out` (ST(0) first), then pops the guards into `guards_out` (last pushed first).
// Returns the x87 tag word seen afterwards (0xFFFF: every register empty).
extern "C" uint16_t vornmd_test_x87_call(void (*routine)(void), const long double* in,
                                         int in_count, long double* out, int out_count,
                                         const long double* guards, int guard_count,
                                         long double* guards_out, int misalign);

using fi_routine = void (*)(void);

inline long double fi(fi_routine f, long double x) {
    long double out = 0;
    vornmd_test_x87_call(f, &x, 1, &out, 1, nullptr, 0, nullptr, 0);
    return out;
}
inline long double fi(fi_routine f, long double a, long double b) {
    const long double in[2] = {a, b};
    long double out = 0;
    vornmd_test_x87_call(f, in, 2, &out, 1, nullptr, 0, nullptr, 0);
    return out;
}
inline for_complex_ext fi_complex(fi_routine f, long double re, long double im) {
    const long double in[2] = {re, im};
    long double out[2] = {0, 0};
    vornmd_test_x87_call(f, in, 2, out, 2, nullptr, 0, nullptr, 0);
    return {out[0], out[1]};
}
inline for_complex_ext fi_complex(fi_routine f, long double a, long double b, long double c,
                                  long double d) {
    const long double in[4] = {a, b, c, d};
    long double out[2] = {0, 0};
    vornmd_test_x87_call(f, in, 4, out, 2, nullptr, 0, nullptr, 0);
    return {out[0], out[1]};
}

#else

inline long double fi(long double (*f)(long double), long double x) { return f(x); }
inline long double fi(long double (*f)(long double, long double), long double a, long double b) {
    return f(a, b);
}
inline for_complex_ext fi_complex(for_complex_ext (*f)(long double, long double), long double re,
                                  long double im) {
    return f(re, im);
}
inline for_complex_ext fi_complex(for_complex_ext (*f)(long double, long double, long double,
                                                       long double),
                                  long double a, long double b, long double c, long double d) {
    return f(a, b, c, d);
}

#endif

}  // namespace vornmd::test
