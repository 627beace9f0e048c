// The _FI and _FII entries, made from the table in vornmd/math_entries.h. On x86-64 they are
// C functions over long double; on 32-bit x86 each is an x87 thunk around a C++ body.
#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/math_ops.hpp"
#include "zizidi/intrinsics/x87_thunk.hpp"

// Each row of the entry table becomes one exported function here: the macros say what a row of
// each shape expands to, and the include at the end supplies the rows, so every macro has to be
// defined before it. FI rows forward to an operation's checked function and FII rows to its
// unchecked one, with no arithmetic in this layer. The include sits inside extern "C", which keeps
// the exported symbols equal to the names in the rows; the aliases depend on that.
#define VORNMD_OPERATION(operation) ::vornmd::math::op::operation

#if defined(__i386__)

// A body has a fixed assembler name, vornmd_x87_body_<entry>, which the thunk calls.
#define VORNMD_X87_BODY(name) "vornmd_x87_body_" #name
// The thunk reaches the body only through its name in assembler text, which the compiler does not
// count as a use. Without the used attribute the static body could be dropped and the symbol left
// undefined. The asm label fixes that symbol against C++ mangling, and it sits on a separate
// declaration because GCC does not accept one on a function definition. Whatever is passed as call
// is pasted in front of the argument list, so it must be a complete qualified function name.
#define VORNMD_X87_REAL1(name, call)                                                \
    __attribute__((used)) static long double vornmd_x87_body_##name(long double x)  \
        __asm__(VORNMD_X87_BODY(name));                                             \
    static long double vornmd_x87_body_##name(long double x) { return call(x); }     \
    VORNMD_X87_ENTRY(name, VORNMD_X87_THUNK_REAL(VORNMD_X87_POP_1, VORNMD_X87_BODY(name)))
// The pop macro has to agree with the body's operand count: one for REAL1, two here, four for
// COMPLEX2.
#define VORNMD_X87_REAL2(name, call)                                                   \
    __attribute__((used)) static long double vornmd_x87_body_##name(long double a,     \
                                                                    long double b)     \
        __asm__(VORNMD_X87_BODY(name));                                                \
    static long double vornmd_x87_body_##name(long double a, long double b) {          \
        return call(a, b);                                                             \
    }                                                                                  \
    VORNMD_X87_ENTRY(name, VORNMD_X87_THUNK_REAL(VORNMD_X87_POP_2, VORNMD_X87_BODY(name)))
// Two long doubles cannot come back as one long double return value, so the body writes them
// through out, real part first, and out must have room for both. The 24 handed to the thunk equals
// the space two long double arguments take on i386, 2 * 12 bytes.
#define VORNMD_X87_COMPLEX1(name, call)                                                 \
    __attribute__((used)) static void vornmd_x87_body_##name(long double re, long double im, \
                                                             long double* out)           \
        __asm__(VORNMD_X87_BODY(name));                                                 \
    static void vornmd_x87_body_##name(long double re, long double im, long double* out) { \
        for_complex_ext r = call(re, im);                                               \
        out[0] = r.re;                                                                  \
        out[1] = r.im;                                                                  \
    }                                                                                   \
    VORNMD_X87_ENTRY(name, VORNMD_X87_THUNK_COMPLEX(VORNMD_X87_POP_2, 24, VORNMD_X87_BODY(name)))
// Operands arrive as real and imaginary part of the first value, then of the second. Four long
// doubles take 4 * 12 = 48 bytes, so the thunk gets 48 where COMPLEX1 passes 24.
#define VORNMD_X87_COMPLEX2(name, call)                                                  \
    __attribute__((used)) static void vornmd_x87_body_##name(                            \
        long double a, long double b, long double c, long double d, long double* out)    \
        __asm__(VORNMD_X87_BODY(name));                                                  \
    static void vornmd_x87_body_##name(long double a, long double b, long double c,      \
                                       long double d, long double* out) {                \
        for_complex_ext r = call(a, b, c, d);                                            \
        out[0] = r.re;                                                                   \
        out[1] = r.im;                                                                   \
    }                                                                                    \
    VORNMD_X87_ENTRY(name, VORNMD_X87_THUNK_COMPLEX(VORNMD_X87_POP_4, 48, VORNMD_X87_BODY(name)))

// The row's operation is expanded to its qualified checked function, and the overload is chosen
// inside the body by the number of long double arguments.
#define VORNMD_FI_1(name, operation) VORNMD_X87_REAL1(name, VORNMD_OPERATION(operation)::checked)
#define VORNMD_FI_2(name, operation) VORNMD_X87_REAL2(name, VORNMD_OPERATION(operation)::checked)
// A complex operand with a real result has the same machine shape as two real operands, so it
// shares REAL2: the real part is a and the imaginary part is b.
#define VORNMD_FI_CR(name, operation) VORNMD_X87_REAL2(name, VORNMD_OPERATION(operation)::checked)
#define VORNMD_FI_C1(name, operation) VORNMD_X87_COMPLEX1(name, VORNMD_OPERATION(operation)::checked)
#define VORNMD_FI_C2(name, operation) VORNMD_X87_COMPLEX2(name, VORNMD_OPERATION(operation)::checked)
// An FII row makes a body and thunk of its own under its own name; it shares only the macros with
// the FI row, not the code.
#define VORNMD_FII_1(name, operation) VORNMD_X87_REAL1(name, VORNMD_OPERATION(operation)::unchecked)
#define VORNMD_FII_2(name, operation) VORNMD_X87_REAL2(name, VORNMD_OPERATION(operation)::unchecked)
#define VORNMD_FII_CR(name, operation) VORNMD_X87_REAL2(name, VORNMD_OPERATION(operation)::unchecked)
#define VORNMD_FII_C1(name, operation) \
    VORNMD_X87_COMPLEX1(name, VORNMD_OPERATION(operation)::unchecked)
#define VORNMD_FII_C2(name, operation) \
    VORNMD_X87_COMPLEX2(name, VORNMD_OPERATION(operation)::unchecked)
// The void(void) type is only a placeholder for a symbol that is not called through a C prototype
// here; copy(target) gives the alias the target's attributes so that the two declarations agree.
// The target must be defined in this same translation unit and declared before the alias, so its
// row has to come first.
#define VORNMD_FI_ALIAS_1(name, target) \
    FOR_EXPORT void name(void) __attribute__((alias(#target), copy(target)));

#else

// Here the compiler's own C convention already carries long double operands, so the exported
// function calls the operation directly.
#define VORNMD_FI_1(name, operation) \
    FOR_EXPORT long double name(long double x) { return VORNMD_OPERATION(operation)::checked(x); }
#define VORNMD_FI_2(name, operation)                                \
    FOR_EXPORT long double name(long double a, long double b) {     \
        return VORNMD_OPERATION(operation)::checked(a, b);          \
    }
#define VORNMD_FI_CR(name, operation)                               \
    FOR_EXPORT long double name(long double re, long double im) {   \
        return VORNMD_OPERATION(operation)::checked(re, im);        \
    }
// Both parts are returned by value as a for_complex_ext, where the i386 body stores them through a
// pointer.
#define VORNMD_FI_C1(name, operation)                                \
    FOR_EXPORT for_complex_ext name(long double re, long double im) { \
        return VORNMD_OPERATION(operation)::checked(re, im);         \
    }
// The two complex operands are spread over four scalars in the same order as on i386, so one table
// row serves both targets.
#define VORNMD_FI_C2(name, operation)                                                 \
    FOR_EXPORT for_complex_ext name(long double a_re, long double a_im, long double b_re, \
                                    long double b_im) {                               \
        return VORNMD_OPERATION(operation)::checked(a_re, a_im, b_re, b_im);          \
    }
#define VORNMD_FII_1(name, operation) \
    FOR_EXPORT long double name(long double x) { return VORNMD_OPERATION(operation)::unchecked(x); }
#define VORNMD_FII_2(name, operation)                                \
    FOR_EXPORT long double name(long double a, long double b) {      \
        return VORNMD_OPERATION(operation)::unchecked(a, b);         \
    }
#define VORNMD_FII_CR(name, operation)                               \
    FOR_EXPORT long double name(long double re, long double im) {    \
        return VORNMD_OPERATION(operation)::unchecked(re, im);       \
    }
#define VORNMD_FII_C1(name, operation)                                \
    FOR_EXPORT for_complex_ext name(long double re, long double im) {  \
        return VORNMD_OPERATION(operation)::unchecked(re, im);        \
    }
#define VORNMD_FII_C2(name, operation)                                                \
    FOR_EXPORT for_complex_ext name(long double a_re, long double a_im, long double b_re, \
                                    long double b_im) {                               \
        return VORNMD_OPERATION(operation)::unchecked(a_re, a_im, b_re, b_im);        \
    }
// An ordinary C function is being aliased, so the alias carries its real prototype. Both names
// share one address, and no extra call is made.
#define VORNMD_FI_ALIAS_1(name, target) \
    FOR_EXPORT long double name(long double x) __attribute__((alias(#target)));

#endif

// The degree functions and the zero extensions take their operands in the C convention on
// every target.
#define VORNMD_FI_DEG_1(name, operation, T) \
    FOR_EXPORT long double name(T x) { return VORNMD_OPERATION(operation)::checked(x); }
// The operand order is y first, then x, and it is passed on unchanged; swapping it would change
// the result of any operation that is not symmetric. Operands keep the row's type T up to the
// call, while the result is long double.
#define VORNMD_FI_DEG_2(name, operation, T) \
    FOR_EXPORT long double name(T y, T x) { return VORNMD_OPERATION(operation)::checked(y, x); }
// The return type R comes from the row, so one operation can serve several result widths; whatever
// checked returns is converted to R on return.
#define VORNMD_FI_ZEXT(name, operation, R)                 \
    FOR_EXPORT R name(int32_t value, int32_t size) {       \
        return VORNMD_OPERATION(operation)::checked(value, size); \
    }

extern "C" {
#include "vornmd/math_entries.h"
}
