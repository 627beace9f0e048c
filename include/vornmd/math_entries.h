/* The elemental math entries: one line per exported entry, grouped by operation. The form
   (the macro) says how the operands arrive and the result leaves; the operation is the
   computation, defined once in the library (zizidi/intrinsics/, namespace vornmd::math::op);
   then come the result and operand types.

   intrinsics.h includes this table with the forms defined as declarations; the library
   includes it with the forms of one family defined as definitions (the forms it leaves
   undefined expand to nothing here). No include guard: it is included once per use.

   Forms:
     VORNMD_FI_1, _2        _FI: one or two extended operands, extended result
     VORNMD_FI_CR           _FI: a complex operand (two extended parts), extended result
     VORNMD_FI_C1, _C2      _FI: one or two complex operands, complex result
     VORNMD_FII_...         _FII: the same forms, unchecked
     VORNMD_FI_ALIAS_1      a second name of a one-operand _FI routine
     VORNMD_FI_DEG_1, _2    _FI degree functions: REAL*4 or REAL*8 values, extended result
     VORNMD_FI_ZEXT         _FI zero extension: value and operand size
     VORNMD_FX_1, _2        _FX: operands by address, value result
     VORNMD_FX_C            _FX: complex operand by address, result through the first address
     VORNMD_FXI_...         _FXI: the fast forms of the same shapes
     VORNMD_PLAIN_1, _2     plain: operands by address, value result
     VORNMD_PLAIN_C8        plain: COMPLEX*8 operand by address, COMPLEX*8 pair result
     VORNMD_PLAIN_C16       plain: COMPLEX*16 by address, result through the first address
     VORNMD_PLAIN_C1        ending in 1: result address, then the operand's address
     VORNMD_PLAIN_C77       ending in _c77: result address, then the operand's address
     VORNMD_PLAIN_LIST      MAX/MIN: a count, then that many values (result, value slot)
     VORNMD_PLAIN_V2        powers: operand values, value result
     VORNMD_PLAIN_V1_C8, V2_C8    operand values, COMPLEX*8 pair result
     VORNMD_PLAIN_V1_C16, V2_C16  operand values, COMPLEX*16 result through the first address
     VORNMD_PLAIN_V2_1      ending in 1: result address, then the operand values */

#ifndef VORNMD_FI_1
#define VORNMD_FI_1(name, op)
#endif
#ifndef VORNMD_FI_2
/* The table's lines carry no semicolon, so an empty body leaves nothing behind and a real form
   must supply its own. The parameter list still has to match the lines, two arguments here, or the
   preprocessor rejects them. The first operand is pushed first, so on 32-bit x86 the second one,
   the divisor of amod for instance, is in ST(0). */
#define VORNMD_FI_2(name, op)
#endif
#ifndef VORNMD_FI_CR
/* Two extended values come in and one goes out, so on 32-bit x86 the register stack ends one value
   shorter. For 3 + 4i the caller pushes 3, then 4; the routine finds 4 in ST(0) and 3 in ST(1),
   pops both and leaves the absolute value 5 in ST(0). */
#define VORNMD_FI_CR(name, op)
#endif
#ifndef VORNMD_FI_C1
/* The order of the parts turns over between operand and result on 32-bit x86. The operand arrives
   with its imaginary part in ST(0), because the real part was pushed first, but the result leaves
   with the real part in ST(0). A definition that worked in place without exchanging the two would
   return them swapped. */
#define VORNMD_FI_C1(name, op)
#endif
#ifndef VORNMD_FI_C2
/* Four extended values make up the operands, half of the eight x87 registers, with b_im on top and
   a_re deepest. The first pair is the dividend or base and the second the divisor or exponent.
   Neither operation is commutative, so the pairs must not change places. */
#define VORNMD_FI_C2(name, op)
#endif
#ifndef VORNMD_FII_1
/* intrinsics.h defines this form as a call of VORNMD_FI_1, and a macro body is expanded only where
   a table line uses it. A pass that borrows the same shortcut must therefore define VORNMD_FI_1
   too; otherwise the empty fallback is in force and every line of this form disappears without a
   diagnostic. */
#define VORNMD_FII_1(name, op)
#endif
#ifndef VORNMD_FII_2
/* These lines name the same operation as their _FI partners: _FIfexp and _FIIfexp both give
   real_power. Whatever separates checked from unchecked must therefore come from what a pass makes
   of the form, not from the op argument. */
#define VORNMD_FII_2(name, op)
#endif
#ifndef VORNMD_FII_CR
/* _FIIcabs is the one entry of this shape. If a pass meant to define the whole _FII family forgets
   this form, the compiler accepts the empty line, and the lack shows only when something links
   against that symbol. */
#define VORNMD_FII_CR(name, op)
#endif
#ifndef VORNMD_FII_C1
/* The five entries here (csqrt, cexp, clog, csin, ccos) match the five of VORNMD_FI_C1 one for one
   and share their operand and result order, so the two forms should change together. */
#define VORNMD_FII_C1(name, op)
#endif
#ifndef VORNMD_FII_C2
/* Only the complex power uses this form. Complex division has a _FI entry and no _FII one, so the
   two-operand complex forms do not pair up line by line as the one-operand ones do. */
#define VORNMD_FII_C2(name, op)
#endif
#ifndef VORNMD_FI_ALIAS_1
/* The second argument is an exported routine, not an operation, so a definition must not look it
   up in the op namespace. For _FIIaint it is _FIaint, whose own line stands just before in the
   table; a pass that defines VORNMD_FI_1 as well has thus already introduced the target when the
   alias expands. As a declaration the target is ignored and the alias gets the ordinary
   one-operand prototype. */
#define VORNMD_FI_ALIAS_1(name, target)
#endif
#ifndef VORNMD_FI_DEG_1
/* T is the operand type alone; the result is long double for both widths. Each operation therefore
   has two lines, such as _FIsind with float and _FIdsind with double, and a wrong T would make the
   routine read the wrong number of bytes. Because the operand comes by value in the C convention,
   intrinsics.h declares this form outside its 32-bit x86 branch, with a real prototype. */
#define VORNMD_FI_DEG_1(name, op, T)
#endif
#ifndef VORNMD_FI_DEG_2
/* The operands are y, then x, the order of atan2, and both have type T. With y = 1 and x = 0 the
   angle is 90 degrees; exchanged, it would be 0. */
#define VORNMD_FI_DEG_2(name, op, T)
#endif
#ifndef VORNMD_FI_ZEXT
/* R is the result type, not the operand's. The value arrives already widened to int32_t, perhaps
   with copies of its sign bit, so the size argument is needed to tell which low bits count. A
   one-byte -1 becomes 255 and, in the int32_t result of _FIjzext, a two-byte -1 becomes 65535. */
#define VORNMD_FI_ZEXT(name, op, R)
#endif
#ifndef VORNMD_FX_1
/* The result type R comes before the operand type A. They differ for nint, fix, convert and the
   complex parts, and the compiler would accept a declaration with the two exchanged. _FXSNGL, for
   example, gives float, double: it reads a double through its address and returns a float. A may
   also be a complex structure, as for _FXCABS. */
#define VORNMD_FX_1(name, op, R, A)
#endif
#ifndef VORNMD_FX_2
/* Both operands share the type A, while R may be wider. _FXDPROD takes two floats and returns a
   double: two 24-bit significands give a product of at most 48 bits, which fits the 53 bits of a
   double, whereas a float result would round it. */
#define VORNMD_FX_2(name, op, R, A)
#endif
#ifndef VORNMD_FX_C
/* One type C serves both the operand and the result, so a line cannot mix precisions. Nothing is
   returned, which leaves the first address as the only way to the answer. On 32-bit x86 the
   routine itself removes the two addresses, 8 bytes, so a caller that used the plain C convention
   would leave the stack unbalanced. */
#define VORNMD_FX_C(name, op, C)
#endif
#ifndef VORNMD_FXI_1
/* The macro tells the family, not the spelling of the name. _FXIABS is the fast form of _FXABS,
   but _FXIABS2 belongs to VORNMD_FX_1 as the INTEGER(2) absolute value, and its fast form is
   _FXIIABS2. When adding an entry, choose the form from the family it belongs to rather than from
   a leading _FXI. */
#define VORNMD_FXI_1(name, op, R, A)
#endif
#ifndef VORNMD_FXI_2
/* Each VORNMD_FX_2 line has a twin here with the same operation and types, so a new two-operand
   entry needs both lines to keep the families in step. The names mislead here as well: _FXISIGN is
   a fast form on floats, _FXISIGN2 an ordinary _FX form on 16-bit integers. */
#define VORNMD_FXI_2(name, op, R, A)
#endif
#ifndef VORNMD_FXI_C
/* intrinsics.h forwards this form to VORNMD_FX_C, so both have the prototype void (C*, const C*).
   _FXICSQRT given -4 + 0i, for example, stores 0 + 2i through its first address and has no
   function value to read. */
#define VORNMD_FXI_C(name, op, C)
#endif
#ifndef VORNMD_PLAIN_1
/* Without FOR_FORTRAN_CALL the caller removes the argument on 32-bit x86. sin_r and _FXSIN share
   operation and types, yet calling one through a pointer of the other's type would upset the stack
   there. Integer, real and complex operand types all occur, with R the type of the returned value. */
#define VORNMD_PLAIN_1(name, op, R, A)
#endif
#ifndef VORNMD_PLAIN_2
/* The operation is all that separates entries with equal types here. mod_i and modulo_i have the
   same prototype, but mod keeps the sign of the dividend and modulo that of the divisor: for -7
   and 3 the results are -1 and 2. The dividend is the first address. */
#define VORNMD_PLAIN_2(name, op, R, A)
#endif
#ifndef VORNMD_PLAIN_C8
/* No type arguments are needed, since operand and result are always COMPLEX*8. For conjg_r on 1 +
   2i the real part 1.0 has the bits 3F800000 and goes into the low half; the imaginary part -2.0
   has the bits C0000000 and goes into the high half. The pair is 0xC00000003F800000. */
#define VORNMD_PLAIN_C8(name, op)
#endif
#ifndef VORNMD_PLAIN_C16
/* Two doubles take 16 bytes and do not fit the 64-bit pair, so the caller provides the storage and
   gets its address back. Callers may use either the returned address or the one they passed, so a
   definition has to return the first argument unchanged. */
#define VORNMD_PLAIN_C16(name, op)
#endif
#ifndef VORNMD_PLAIN_C1
/* For COMPLEX*16 this gives exactly the prototype of VORNMD_PLAIN_C16: exp_dc and exp_dc1 are
   called alike. For COMPLEX*8 the difference is real, since exp_c returns its value as a pair
   while exp_c1 stores it and returns an address. Mixing these two up makes a caller take result
   bits for a pointer. */
#define VORNMD_PLAIN_C1(name, op, C)
#endif
#ifndef VORNMD_PLAIN_C77
/* The operand and result are fixed to COMPLEX*8, so there is no C argument. Apart from that the
   form differs from VORNMD_PLAIN_C1 in returning void: a caller must read the stored result and
   cannot chain on a returned address. */
#define VORNMD_PLAIN_C77(name, op)
#endif
#ifndef VORNMD_PLAIN_LIST
/* A is the type to name in va_arg, not the Fortran operand type. Arguments matched by an ellipsis
   are promoted, float to double and short integers to int, so max_r reads double slots and returns
   float; reading float there would be undefined. R may change the kind as well: amax0 called with
   3, 4, 9, 2 compares three integers and returns 9.0. The count does not include itself. */
#define VORNMD_PLAIN_LIST(name, op, R, A)
#endif
#ifndef VORNMD_PLAIN_V2
/* Base type A and exponent type B are separate because they often differ, as in ipowr with an
   int32_t base and a float exponent. The order is result, base, exponent. Callers need the
   prototype in view: without one a float argument would be passed as a double, which is not what
   the routine reads. */
#define VORNMD_PLAIN_V2(name, op, R, A, B)
#endif
#ifndef VORNMD_PLAIN_V1_C8
/* creciprocal is the only entry. Its structure is passed by value, yet the result is the 64-bit
   pair, not a structure. For 1 + 1i the reciprocal is 0.5 - 0.5i, which gives 0xBF0000003F000000
   with the real part in the low half. */
#define VORNMD_PLAIN_V1_C8(name, op, A)
#endif
#ifndef VORNMD_PLAIN_V2_C8
/* This form fits only when neither operand is double precision: complex with complex, float with
   complex, or complex with an integer exponent. As soon as one operand is double or COMPLEX*16 the
   table turns to VORNMD_PLAIN_V2_C16, so that the result keeps the wider precision. */
#define VORNMD_PLAIN_V2_C8(name, op, A, B)
#endif
#ifndef VORNMD_PLAIN_V1_C16
/* The result address is an ordinary first parameter instead of a structure return. That matters on
   i386 System V systems, where a routine returning a structure removes the hidden address from the
   stack itself; with an ordinary parameter the caller removes everything. */
#define VORNMD_PLAIN_V1_C16(name, op, A)
#endif
#ifndef VORNMD_PLAIN_V2_C16
/* A and B follow the order in the name: cdivdc divides a COMPLEX*8 by a COMPLEX*16, dcdivc the
   reverse. Both prototypes are valid C, so exchanged types would go unnoticed until the operands
   were read at the wrong widths. The result type is fixed and is therefore not an argument. */
#define VORNMD_PLAIN_V2_C16(name, op, A, B)
#endif
#ifndef VORNMD_PLAIN_V2_1
/* C, the result type, leads and has to be the wider of the two precisions: cpowd1 takes a
   COMPLEX*8 base and a double exponent and stores a COMPLEX*16. A new form needs a fallback like
   this one and an #undef at the end of the table; without the #undef its definition would survive
   into the next inclusion, and the #ifndef would keep it in force there. */
#define VORNMD_PLAIN_V2_1(name, op, C, A, B)
#endif

/* clang-format off */

/* ---- Elementary functions of the platform's math library ---- */
VORNMD_FI_1(       _FIsin,       sin)
VORNMD_FX_1(       _FXSIN,       sin,      float,  float)
VORNMD_FX_1(       _FXDSIN,      sin,      double, double)
VORNMD_FXI_1(      _FXISIN,      sin,      float,  float)
VORNMD_FXI_1(      _FXIDSIN,     sin,      double, double)
VORNMD_PLAIN_1(    sin_r,        sin,      float,  float)
VORNMD_PLAIN_1(    sin_d,        sin,      double, double)

VORNMD_FI_1(       _FIcos,       cos)
VORNMD_FX_1(       _FXCOS,       cos,      float,  float)
VORNMD_FX_1(       _FXDCOS,      cos,      double, double)
VORNMD_FXI_1(      _FXICOS,      cos,      float,  float)
VORNMD_FXI_1(      _FXIDCOS,     cos,      double, double)
VORNMD_PLAIN_1(    cos_r,        cos,      float,  float)
VORNMD_PLAIN_1(    cos_d,        cos,      double, double)

VORNMD_FI_1(       _FItan,       tan)
VORNMD_FII_1(      _FIItan,      tan)
VORNMD_FX_1(       _FXTAN,       tan,      float,  float)
VORNMD_FX_1(       _FXDTAN,      tan,      double, double)
VORNMD_FXI_1(      _FXITAN,      tan,      float,  float)
VORNMD_FXI_1(      _FXIDTAN,     tan,      double, double)
VORNMD_PLAIN_1(    tan_r,        tan,      float,  float)
VORNMD_PLAIN_1(    tan_d,        tan,      double, double)

VORNMD_FI_1(       _FIasin,      asin)
VORNMD_FII_1(      _FIIasin,     asin)
VORNMD_FX_1(       _FXASIN,      asin,     float,  float)
VORNMD_FX_1(       _FXDASIN,     asin,     double, double)
VORNMD_FXI_1(      _FXIASIN,     asin,     float,  float)
VORNMD_FXI_1(      _FXIDASIN,    asin,     double, double)
VORNMD_PLAIN_1(    asin_r,       asin,     float,  float)
VORNMD_PLAIN_1(    asin_d,       asin,     double, double)

VORNMD_FI_1(       _FIacos,      acos)
VORNMD_FII_1(      _FIIacos,     acos)
VORNMD_FX_1(       _FXACOS,      acos,     float,  float)
VORNMD_FX_1(       _FXDACOS,     acos,     double, double)
VORNMD_FXI_1(      _FXIACOS,     acos,     float,  float)
VORNMD_FXI_1(      _FXIDACOS,    acos,     double, double)
VORNMD_PLAIN_1(    acos_r,       acos,     float,  float)
VORNMD_PLAIN_1(    acos_d,       acos,     double, double)

VORNMD_FI_1(       _FIatan,      atan)
VORNMD_FII_1(      _FIIatan,     atan)
VORNMD_FX_1(       _FXATAN,      atan,     float,  float)
VORNMD_FX_1(       _FXDATAN,     atan,     double, double)
VORNMD_FXI_1(      _FXIATAN,     atan,     float,  float)
VORNMD_FXI_1(      _FXIDATAN,    atan,     double, double)
VORNMD_PLAIN_1(    atan_r,       atan,     float,  float)
VORNMD_PLAIN_1(    atan_d,       atan,     double, double)

VORNMD_FI_2(       _FIatan2,     atan2)
VORNMD_FII_2(      _FIIatan2,    atan2)
VORNMD_FX_2(       _FXATAN2,     atan2,    float,  float)
VORNMD_FX_2(       _FXDATAN2,    atan2,    double, double)
VORNMD_FXI_2(      _FXIATAN2,    atan2,    float,  float)
VORNMD_FXI_2(      _FXIDATAN2,   atan2,    double, double)
VORNMD_PLAIN_2(    atan2_r,      atan2,    float,  float)
VORNMD_PLAIN_2(    atan2_d,      atan2,    double, double)

VORNMD_FI_1(       _FIsinh,      sinh)
VORNMD_FII_1(      _FIIsinh,     sinh)
VORNMD_FX_1(       _FXSINH,      sinh,     float,  float)
VORNMD_FX_1(       _FXDSINH,     sinh,     double, double)
VORNMD_FXI_1(      _FXISINH,     sinh,     float,  float)
VORNMD_FXI_1(      _FXIDSINH,    sinh,     double, double)
VORNMD_PLAIN_1(    sinh_r,       sinh,     float,  float)
VORNMD_PLAIN_1(    sinh_d,       sinh,     double, double)

VORNMD_FI_1(       _FIcosh,      cosh)
VORNMD_FII_1(      _FIIcosh,     cosh)
VORNMD_FX_1(       _FXCOSH,      cosh,     float,  float)
VORNMD_FX_1(       _FXDCOSH,     cosh,     double, double)
VORNMD_FXI_1(      _FXICOSH,     cosh,     float,  float)
VORNMD_FXI_1(      _FXIDCOSH,    cosh,     double, double)
VORNMD_PLAIN_1(    cosh_r,       cosh,     float,  float)
VORNMD_PLAIN_1(    cosh_d,       cosh,     double, double)

VORNMD_FI_1(       _FItanh,      tanh)
VORNMD_FII_1(      _FIItanh,     tanh)
VORNMD_FX_1(       _FXTANH,      tanh,     float,  float)
VORNMD_FX_1(       _FXDTANH,     tanh,     double, double)
VORNMD_FXI_1(      _FXITANH,     tanh,     float,  float)
VORNMD_FXI_1(      _FXIDTANH,    tanh,     double, double)
VORNMD_PLAIN_1(    tanh_r,       tanh,     float,  float)
VORNMD_PLAIN_1(    tanh_d,       tanh,     double, double)

VORNMD_FI_1(       _FIsqrt,      sqrt)
VORNMD_FX_1(       _FXSQRT,      sqrt,     float,  float)
VORNMD_FX_1(       _FXDSQRT,     sqrt,     double, double)
VORNMD_FXI_1(      _FXISQRT,     sqrt,     float,  float)
VORNMD_FXI_1(      _FXIDSQRT,    sqrt,     double, double)
VORNMD_PLAIN_1(    sqrt_r,       sqrt,     float,  float)
VORNMD_PLAIN_1(    sqrt_d,       sqrt,     double, double)

VORNMD_FI_1(       _FIlog,       log)
VORNMD_FII_1(      _FIIlog,      log)
VORNMD_FX_1(       _FXALOG,      log,      float,  float)
VORNMD_FX_1(       _FXDLOG,      log,      double, double)
VORNMD_FXI_1(      _FXIALOG,     log,      float,  float)
VORNMD_FXI_1(      _FXIDLOG,     log,      double, double)
VORNMD_PLAIN_1(    log_r,        log,      float,  float)
VORNMD_PLAIN_1(    log_d,        log,      double, double)

VORNMD_FI_1(       _FIalog10,    log10)
VORNMD_FII_1(      _FIIalog10,   log10)
VORNMD_FX_1(       _FXALOG10,    log10,    float,  float)
VORNMD_FX_1(       _FXDLOG10,    log10,    double, double)
VORNMD_FXI_1(      _FXIALOG10,   log10,    float,  float)
VORNMD_FXI_1(      _FXIDLOG10,   log10,    double, double)
VORNMD_PLAIN_1(    log10_r,      log10,    float,  float)
VORNMD_PLAIN_1(    log10_d,      log10,    double, double)

VORNMD_FI_1(       _FIexp,       exp)
VORNMD_FII_1(      _FIIexp,      exp)
VORNMD_FX_1(       _FXEXP,       exp,      float,  float)
VORNMD_FX_1(       _FXDEXP,      exp,      double, double)
VORNMD_FXI_1(      _FXIEXP,      exp,      float,  float)
VORNMD_FXI_1(      _FXIDEXP,     exp,      double, double)
VORNMD_PLAIN_1(    exp_r,        exp,      float,  float)
VORNMD_PLAIN_1(    exp_d,        exp,      double, double)

/* COTAN: a zero (or NaN) operand is a DOMAIN error in the checked forms */
VORNMD_FI_1(       _FIcotan,     cotan)
VORNMD_FII_1(      _FIIcotan,    cotan)
VORNMD_FX_1(       _FXCOTAN,     cotan,    float,  float)
VORNMD_FX_1(       _FXDCOTAN,    cotan,    double, double)
VORNMD_FXI_1(      _FXICOTAN,    cotan,    float,  float)
VORNMD_FXI_1(      _FXIDCOTAN,   cotan,    double, double)

/* AMOD, DMOD: the platform's fmod */
VORNMD_FI_2(       _FIamod,      amod)
VORNMD_FII_2(      _FIIamod,     amod)
VORNMD_FX_2(       _FXAMOD,      amod,     float,  float)
VORNMD_FX_2(       _FXDMOD,      amod,     double, double)
VORNMD_FXI_2(      _FXIAMOD,     amod,     float,  float)
VORNMD_FXI_2(      _FXIDMOD,     amod,     double, double)

/* Real and integer bases with a real exponent: the platform's power function */
VORNMD_FI_2(       _FIfexp,      real_power)
VORNMD_FII_2(      _FIIfexp,     real_power)
VORNMD_FI_2(       _FIfexp_,     real_power_strict)
VORNMD_FII_2(      _FIIfexp_,    real_power_strict)
VORNMD_PLAIN_V2(   ipowr,        real_power, float,  int32_t, float)
VORNMD_PLAIN_V2(   ipowd,        real_power, double, int32_t, double)
VORNMD_PLAIN_V2(   rpowr,        real_power, float,  float,   float)
VORNMD_PLAIN_V2(   dpowd,        real_power, double, double,  double)

/* ---- Trigonometry in degrees ---- */
VORNMD_FI_DEG_1(   _FIsind,      sind,     float)
VORNMD_FI_DEG_1(   _FIdsind,     sind,     double)
VORNMD_FX_1(       _FXSIND4,     sind,     float,  float)
VORNMD_FX_1(       _FXDSIND4,    sind,     double, double)
VORNMD_FXI_1(      _FXISIND4,    sind,     float,  float)
VORNMD_FXI_1(      _FXIDSIND4,   sind,     double, double)

VORNMD_FI_DEG_1(   _FIcosd,      cosd,     float)
VORNMD_FI_DEG_1(   _FIdcosd,     cosd,     double)
VORNMD_FX_1(       _FXCOSD4,     cosd,     float,  float)
VORNMD_FX_1(       _FXDCOSD4,    cosd,     double, double)
VORNMD_FXI_1(      _FXICOSD4,    cosd,     float,  float)
VORNMD_FXI_1(      _FXIDCOSD4,   cosd,     double, double)

VORNMD_FI_DEG_1(   _FItand,      tand,     float)
VORNMD_FI_DEG_1(   _FIdtand,     tand,     double)
VORNMD_FX_1(       _FXTAND4,     tand,     float,  float)
VORNMD_FX_1(       _FXDTAND4,    tand,     double, double)
VORNMD_FXI_1(      _FXITAND4,    tand,     float,  float)
VORNMD_FXI_1(      _FXIDTAND4,   tand,     double, double)

VORNMD_FI_DEG_1(   _FIasind,     asind,    float)
VORNMD_FI_DEG_1(   _FIdasind,    asind,    double)
VORNMD_FX_1(       _FXASIND4,    asind,    float,  float)
VORNMD_FX_1(       _FXDASIND4,   asind,    double, double)
VORNMD_FXI_1(      _FXIASIND4,   asind,    float,  float)
VORNMD_FXI_1(      _FXIDASIND4,  asind,    double, double)

VORNMD_FI_DEG_1(   _FIacosd,     acosd,    float)
VORNMD_FI_DEG_1(   _FIdacosd,    acosd,    double)
VORNMD_FX_1(       _FXACOSD4,    acosd,    float,  float)
VORNMD_FX_1(       _FXDACOSD4,   acosd,    double, double)
VORNMD_FXI_1(      _FXIACOSD4,   acosd,    float,  float)
VORNMD_FXI_1(      _FXIDACOSD4,  acosd,    double, double)

VORNMD_FI_DEG_1(   _FIatand,     atand,    float)
VORNMD_FI_DEG_1(   _FIdatand,    atand,    double)
VORNMD_FX_1(       _FXATAND4,    atand,    float,  float)
VORNMD_FX_1(       _FXDATAND4,   atand,    double, double)
VORNMD_FXI_1(      _FXIATAND4,   atand,    float,  float)
VORNMD_FXI_1(      _FXIDATAND4,  atand,    double, double)

VORNMD_FI_DEG_2(   _FIatan2d,    atan2d,   float)
VORNMD_FI_DEG_2(   _FIdatan2d,   atan2d,   double)
VORNMD_FX_2(       _FXATAN2D4,   atan2d,   float,  float)
VORNMD_FX_2(       _FXDATAN2D4,  atan2d,   double, double)
VORNMD_FXI_2(      _FXIATAN2D4,  atan2d,   float,  float)
VORNMD_FXI_2(      _FXIDATAN2D4, atan2d,   double, double)

/* ---- Absolute value, sign transfer, positive difference ---- */
VORNMD_FX_1(       _FXABS,       abs,      float,   float)
VORNMD_FX_1(       _FXDABS,      abs,      double,  double)
VORNMD_FX_1(       _FXIABS2,     abs,      int16_t, int16_t)
VORNMD_FX_1(       _FXIABS4,     abs,      int32_t, int32_t)
VORNMD_FX_1(       _FXIABS8,     abs,      int64_t, int64_t)
VORNMD_FXI_1(      _FXIABS,      abs,      float,   float)
VORNMD_FXI_1(      _FXIDABS,     abs,      double,  double)
VORNMD_FXI_1(      _FXIIABS2,    abs,      int16_t, int16_t)
VORNMD_FXI_1(      _FXIIABS4,    abs,      int32_t, int32_t)
VORNMD_FXI_1(      _FXIIABS8,    abs,      int64_t, int64_t)
VORNMD_PLAIN_1(    abs_i1,       abs,      int8_t,  int8_t)
VORNMD_PLAIN_1(    abs_i2,       abs,      int16_t, int16_t)
VORNMD_PLAIN_1(    abs_i,        abs,      int32_t, int32_t)
VORNMD_PLAIN_1(    abs_r,        abs,      float,   float)
VORNMD_PLAIN_1(    abs_d,        abs,      double,  double)

VORNMD_FI_2(       _FIsign,      sign)
VORNMD_FII_2(      _FIIsign,     sign)
VORNMD_FX_2(       _FXSIGN,      sign,     float,   float)
VORNMD_FX_2(       _FXDSIGN,     sign,     double,  double)
VORNMD_FX_2(       _FXISIGN2,    sign,     int16_t, int16_t)
VORNMD_FX_2(       _FXISIGN4,    sign,     int32_t, int32_t)
VORNMD_FX_2(       _FXISIGN8,    sign,     int64_t, int64_t)
VORNMD_FXI_2(      _FXISIGN,     sign,     float,   float)
VORNMD_FXI_2(      _FXIDSIGN,    sign,     double,  double)
VORNMD_FXI_2(      _FXIISIGN2,   sign,     int16_t, int16_t)
VORNMD_FXI_2(      _FXIISIGN4,   sign,     int32_t, int32_t)
VORNMD_FXI_2(      _FXIISIGN8,   sign,     int64_t, int64_t)
VORNMD_PLAIN_2(    sign_i1,      sign,     int8_t,  int8_t)
VORNMD_PLAIN_2(    sign_i2,      sign,     int16_t, int16_t)
VORNMD_PLAIN_2(    sign_i,       sign,     int32_t, int32_t)
VORNMD_PLAIN_2(    sign_r,       sign,     float,   float)
VORNMD_PLAIN_2(    sign_d,       sign,     double,  double)

VORNMD_FI_2(       _FIdim,       dim)
VORNMD_FII_2(      _FIIdim,      dim)
VORNMD_FX_2(       _FXDIM,       dim,      float,   float)
VORNMD_FX_2(       _FXDDIM,      dim,      double,  double)
VORNMD_FX_2(       _FXIDIM2,     dim,      int16_t, int16_t)
VORNMD_FX_2(       _FXIDIM4,     dim,      int32_t, int32_t)
VORNMD_FX_2(       _FXIDIM8,     dim,      int64_t, int64_t)
VORNMD_FXI_2(      _FXIDIM,      dim,      float,   float)
VORNMD_FXI_2(      _FXIDDIM,     dim,      double,  double)
VORNMD_FXI_2(      _FXIIDIM2,    dim,      int16_t, int16_t)
VORNMD_FXI_2(      _FXIIDIM4,    dim,      int32_t, int32_t)
VORNMD_FXI_2(      _FXIIDIM8,    dim,      int64_t, int64_t)
VORNMD_PLAIN_2(    dim_i,        dim,      int32_t, int32_t)
VORNMD_PLAIN_2(    dim_r,        dim,      float,   float)
VORNMD_PLAIN_2(    dim_d,        dim,      double,  double)

/* ---- Truncation, rounding and conversion ---- */
VORNMD_FI_1(       _FIaint,      aint)
VORNMD_FI_ALIAS_1( _FIIaint,     _FIaint)
VORNMD_FX_1(       _FXAINT,      aint,     float,   float)
VORNMD_FX_1(       _FXDINT,      aint,     double,  double)
VORNMD_FXI_1(      _FXIAINT,     aint,     float,   float)
VORNMD_FXI_1(      _FXIDINT,     aint,     double,  double)
VORNMD_PLAIN_1(    aint_r,       aint,     float,   float)
VORNMD_PLAIN_1(    aint_d,       aint,     double,  double)

VORNMD_FI_1(       _FIanint,     anint)
VORNMD_FI_ALIAS_1( _FIIanint,    _FIanint)
VORNMD_FX_1(       _FXANINT,     anint,    float,   float)
VORNMD_FX_1(       _FXDNINT,     anint,    double,  double)
VORNMD_FXI_1(      _FXIANINT,    anint,    float,   float)
VORNMD_FXI_1(      _FXIDNINT,    anint,    double,  double)
VORNMD_PLAIN_1(    anint_r,      anint,    float,   float)
VORNMD_PLAIN_1(    anint_d,      anint,    double,  double)

VORNMD_FX_1(       _FXNINT2,     nint,     int16_t, float)
VORNMD_FX_1(       _FXNINT4,     nint,     int32_t, float)
VORNMD_FX_1(       _FXNINT8,     nint,     int64_t, float)
VORNMD_FX_1(       _FXIDNINT2,   nint,     int16_t, double)
VORNMD_FX_1(       _FXIDNINT4,   nint,     int32_t, double)
VORNMD_FX_1(       _FXIDNINT8,   nint,     int64_t, double)
VORNMD_FXI_1(      _FXININT2,    nint,     int16_t, float)
VORNMD_FXI_1(      _FXININT4,    nint,     int32_t, float)
VORNMD_FXI_1(      _FXININT8,    nint,     int64_t, float)
VORNMD_FXI_1(      _FXIIDNINT2,  nint,     int16_t, double)
VORNMD_FXI_1(      _FXIIDNINT4,  nint,     int32_t, double)
VORNMD_FXI_1(      _FXIIDNINT8,  nint,     int64_t, double)
VORNMD_PLAIN_1(    nint_r_i,     nint,     int32_t, float)
VORNMD_PLAIN_1(    nint_d_i,     nint,     int32_t, double)

VORNMD_FX_1(       _FXIFIX2,     fix,      int16_t, float)
VORNMD_FX_1(       _FXIFIX4,     fix,      int32_t, float)
VORNMD_FX_1(       _FXIFIX8,     fix,      int64_t, float)
VORNMD_FX_1(       _FXIDFIX2,    fix,      int16_t, double)
VORNMD_FX_1(       _FXIDFIX4,    fix,      int32_t, double)
VORNMD_FX_1(       _FXIDFIX8,    fix,      int64_t, double)
VORNMD_FXI_1(      _FXIIFIX2,    fix,      int16_t, float)
VORNMD_FXI_1(      _FXIIFIX4,    fix,      int32_t, float)
VORNMD_FXI_1(      _FXIIFIX8,    fix,      int64_t, float)
VORNMD_FXI_1(      _FXIIDFIX2,   fix,      int16_t, double)
VORNMD_FXI_1(      _FXIIDFIX4,   fix,      int32_t, double)
VORNMD_FXI_1(      _FXIIDFIX8,   fix,      int64_t, double)

VORNMD_PLAIN_1(    floor_r,      floor,    float,   float)
VORNMD_PLAIN_1(    floor_d,      floor,    double,  double)

VORNMD_FX_1(       _FXFLOATI,    convert,  float,   int16_t)
VORNMD_FX_1(       _FXDFLOATI,   convert,  double,  int16_t)
VORNMD_FX_1(       _FXFLOATJ,    convert,  float,   int32_t)
VORNMD_FX_1(       _FXDFLOATJ,   convert,  double,  int32_t)
VORNMD_FX_1(       _FXSNGL,      convert,  float,   double)
VORNMD_FX_1(       _FXDBLE,      convert,  double,  float)
VORNMD_FXI_1(      _FXIFLOATI,   convert,  float,   int16_t)
VORNMD_FXI_1(      _FXIDFLOATI,  convert,  double,  int16_t)
VORNMD_FXI_1(      _FXIFLOATJ,   convert,  float,   int32_t)
VORNMD_FXI_1(      _FXIDFLOATJ,  convert,  double,  int32_t)
VORNMD_FXI_1(      _FXISNGL,     convert,  float,   double)
VORNMD_FXI_1(      _FXIDBLE,     convert,  double,  float)

VORNMD_FI_ZEXT(    _FIizext,     zext16,   int16_t)
VORNMD_FI_ZEXT(    _FIjzext,     zext32,   int32_t)

VORNMD_FI_2(       _FIdprod,     dprod)
VORNMD_FX_2(       _FXDPROD,     dprod,    double,  float)
VORNMD_FXI_2(      _FXIDPROD,    dprod,    double,  float)
VORNMD_PLAIN_2(    dprod,        dprod,    double,  float)

/* ---- MOD, MODULO ---- */
VORNMD_FX_2(       _FXMOD2,      mod,      int16_t, int16_t)
VORNMD_FX_2(       _FXMOD4,      mod,      int32_t, int32_t)
VORNMD_FX_2(       _FXMOD8,      mod,      int64_t, int64_t)
VORNMD_FXI_2(      _FXIMOD2,     mod,      int16_t, int16_t)
VORNMD_FXI_2(      _FXIMOD4,     mod,      int32_t, int32_t)
VORNMD_FXI_2(      _FXIMOD8,     mod,      int64_t, int64_t)
VORNMD_PLAIN_2(    mod_i,        mod,      int32_t, int32_t)
VORNMD_PLAIN_2(    mod_r,        mod,      float,   float)
VORNMD_PLAIN_2(    mod_d,        mod,      double,  double)

VORNMD_PLAIN_2(    modulo_i1,    modulo,   int8_t,  int8_t)
VORNMD_PLAIN_2(    modulo_i2,    modulo,   int16_t, int16_t)
VORNMD_PLAIN_2(    modulo_i,     modulo,   int32_t, int32_t)
VORNMD_PLAIN_2(    modulo_r,     modulo,   float,   float)
VORNMD_PLAIN_2(    modulo_d,     modulo,   double,  double)

/* ---- MAX, MIN: a count, then the values (REAL as double, short integers in int slots) ---- */
VORNMD_PLAIN_LIST( max_i1,       max,      int8_t,  int32_t)
VORNMD_PLAIN_LIST( max_i2,       max,      int16_t, int32_t)
VORNMD_PLAIN_LIST( max_i,        max,      int32_t, int32_t)
VORNMD_PLAIN_LIST( max_r,        max,      float,   double)
VORNMD_PLAIN_LIST( max_d,        max,      double,  double)
VORNMD_PLAIN_LIST( amax0,        max,      float,   int32_t)
VORNMD_PLAIN_LIST( max1,         max,      int32_t, double)
VORNMD_PLAIN_LIST( min_i1,       min,      int8_t,  int32_t)
VORNMD_PLAIN_LIST( min_i2,       min,      int16_t, int32_t)
VORNMD_PLAIN_LIST( min_i,        min,      int32_t, int32_t)
VORNMD_PLAIN_LIST( min_r,        min,      float,   double)
VORNMD_PLAIN_LIST( min_d,        min,      double,  double)
VORNMD_PLAIN_LIST( amin0,        min,      float,   int32_t)
VORNMD_PLAIN_LIST( min1,         min,      int32_t, double)

/* ---- Complex parts ---- */
VORNMD_FX_1(       _FXAIMAG,     aimag,    float,   for_complex8)
VORNMD_FX_1(       _FXDIMAG,     aimag,    double,  for_complex16)
VORNMD_FXI_1(      _FXIAIMAG,    aimag,    float,   for_complex8)
VORNMD_FXI_1(      _FXIDIMAG,    aimag,    double,  for_complex16)
VORNMD_PLAIN_1(    aimag_r,      aimag,    float,   for_complex8)

VORNMD_FX_1(       _FXAREAL,     areal,    float,   for_complex8)
VORNMD_FX_1(       _FXDREAL,     areal,    double,  for_complex16)
VORNMD_FXI_1(      _FXIAREAL,    areal,    float,   for_complex8)
VORNMD_FXI_1(      _FXIDREAL,    areal,    double,  for_complex16)

VORNMD_FX_C(       _FXCONJG,     conjg,    for_complex8)
VORNMD_FX_C(       _FXDCONJG,    conjg,    for_complex16)
VORNMD_FXI_C(      _FXICONJG,    conjg,    for_complex8)
VORNMD_FXI_C(      _FXIDCONJG,   conjg,    for_complex16)
VORNMD_PLAIN_C8(   conjg_r,      conjg)
VORNMD_PLAIN_C1(   conjg_r1,     conjg,    for_complex8)

/* ---- Complex functions ---- */
VORNMD_FI_CR(      _FIcabs,      cabs)
VORNMD_FII_CR(     _FIIcabs,     cabs)
VORNMD_FX_1(       _FXCABS,      cabs,     float,   for_complex8)
VORNMD_FX_1(       _FXCDABS,     cabs,     double,  for_complex16)
VORNMD_FXI_1(      _FXICABS,     cabs,     float,   for_complex8)
VORNMD_FXI_1(      _FXICDABS,    cabs,     double,  for_complex16)
VORNMD_PLAIN_1(    abs_c,        cabs,     float,   for_complex8)
VORNMD_PLAIN_1(    abs_dc,       cabs,     double,  for_complex16)

VORNMD_FI_C1(      _FIcsqrt,     csqrt)
VORNMD_FII_C1(     _FIIcsqrt,    csqrt)
VORNMD_FX_C(       _FXCSQRT,     csqrt,    for_complex8)
VORNMD_FX_C(       _FXCDSQRT,    csqrt,    for_complex16)
VORNMD_FXI_C(      _FXICSQRT,    csqrt,    for_complex8)
VORNMD_FXI_C(      _FXICDSQRT,   csqrt,    for_complex16)
VORNMD_PLAIN_C8(   sqrt_c,       csqrt)
VORNMD_PLAIN_C16(  sqrt_dc,      csqrt)
VORNMD_PLAIN_C1(   sqrt_c1,      csqrt,    for_complex8)
VORNMD_PLAIN_C1(   sqrt_dc1,     csqrt,    for_complex16)
VORNMD_PLAIN_C77(  sqrt_c77,     csqrt)

VORNMD_FI_C1(      _FIcexp,      cexp)
VORNMD_FII_C1(     _FIIcexp,     cexp)
VORNMD_FX_C(       _FXCEXP,      cexp,     for_complex8)
VORNMD_FX_C(       _FXCDEXP,     cexp,     for_complex16)
VORNMD_FXI_C(      _FXICEXP,     cexp,     for_complex8)
VORNMD_FXI_C(      _FXICDEXP,    cexp,     for_complex16)
VORNMD_PLAIN_C8(   exp_c,        cexp)
VORNMD_PLAIN_C16(  exp_dc,       cexp)
VORNMD_PLAIN_C1(   exp_c1,       cexp,     for_complex8)
VORNMD_PLAIN_C1(   exp_dc1,      cexp,     for_complex16)
VORNMD_PLAIN_C77(  exp_c77,      cexp)

VORNMD_FI_C1(      _FIclog,      clog)
VORNMD_FII_C1(     _FIIclog,     clog)
VORNMD_FX_C(       _FXCLOG,      clog,     for_complex8)
VORNMD_FX_C(       _FXCDLOG,     clog,     for_complex16)
VORNMD_FXI_C(      _FXICLOG,     clog,     for_complex8)
VORNMD_FXI_C(      _FXICDLOG,    clog,     for_complex16)
VORNMD_PLAIN_C8(   log_c,        clog)
VORNMD_PLAIN_C16(  log_dc,       clog)
VORNMD_PLAIN_C1(   log_c1,       clog,     for_complex8)
VORNMD_PLAIN_C1(   log_dc1,      clog,     for_complex16)
VORNMD_PLAIN_C77(  log_c77,      clog)

VORNMD_FI_C1(      _FIcsin,      csin)
VORNMD_FII_C1(     _FIIcsin,     csin)
VORNMD_FX_C(       _FXCSIN,      csin,     for_complex8)
VORNMD_FX_C(       _FXCDSIN,     csin,     for_complex16)
VORNMD_FXI_C(      _FXICSIN,     csin,     for_complex8)
VORNMD_FXI_C(      _FXICDSIN,    csin,     for_complex16)
VORNMD_PLAIN_C8(   sin_c,        csin)
VORNMD_PLAIN_C16(  sin_dc,       csin)
VORNMD_PLAIN_C1(   sin_c1,       csin,     for_complex8)
VORNMD_PLAIN_C1(   sin_dc1,      csin,     for_complex16)
VORNMD_PLAIN_C77(  sin_c77,      csin)

VORNMD_FI_C1(      _FIccos,      ccos)
VORNMD_FII_C1(     _FIIccos,     ccos)
VORNMD_FX_C(       _FXCCOS,      ccos,     for_complex8)
VORNMD_FX_C(       _FXCDCOS,     ccos,     for_complex16)
VORNMD_FXI_C(      _FXICCOS,     ccos,     for_complex8)
VORNMD_FXI_C(      _FXICDCOS,    ccos,     for_complex16)
VORNMD_PLAIN_C8(   cos_c,        ccos)
VORNMD_PLAIN_C16(  cos_dc,       ccos)
VORNMD_PLAIN_C1(   cos_c1,       ccos,     for_complex8)
VORNMD_PLAIN_C1(   cos_dc1,      ccos,     for_complex16)
VORNMD_PLAIN_C77(  cos_c77,      ccos)

/* ---- Complex division (dividend, divisor) and reciprocal ---- */
VORNMD_FI_C2(      _FIcdiv,      complex_divide)
VORNMD_PLAIN_V2_C8( cdivc,       complex_divide, for_complex8,  for_complex8)
VORNMD_PLAIN_V2_C16(cdivdc,      complex_divide, for_complex8,  for_complex16)
VORNMD_PLAIN_V2_C16(dcdivc,      complex_divide, for_complex16, for_complex8)
VORNMD_PLAIN_V2_C16(dcdivdc,     complex_divide, for_complex16, for_complex16)
VORNMD_PLAIN_V2_C8( rdivc,       complex_divide, float,         for_complex8)
VORNMD_PLAIN_V2_C16(dpdivc,      complex_divide, double,        for_complex8)
VORNMD_PLAIN_V2_C16(dpdivdc,     complex_divide, double,        for_complex16)
VORNMD_PLAIN_V2_1( cdivc1,       complex_divide, for_complex8,  for_complex8,  for_complex8)
VORNMD_PLAIN_V2_1( cdivdc1,      complex_divide, for_complex16, for_complex8,  for_complex16)
VORNMD_PLAIN_V2_1( dcdivc1,      complex_divide, for_complex16, for_complex16, for_complex8)
VORNMD_PLAIN_V2_1( dcdivdc1,     complex_divide, for_complex16, for_complex16, for_complex16)
VORNMD_PLAIN_V2_1( rdivc1,       complex_divide, for_complex8,  float,         for_complex8)
VORNMD_PLAIN_V2_1( dpdivc1,      complex_divide, for_complex16, double,        for_complex8)
VORNMD_PLAIN_V2_1( dpdivdc1,     complex_divide, for_complex16, double,        for_complex16)
VORNMD_PLAIN_V1_C8( creciprocal, complex_reciprocal, for_complex8)
VORNMD_PLAIN_V1_C16(dcreciprocal, complex_reciprocal, for_complex16)

/* ---- Complex bases with a complex or real exponent (base, exponent) ---- */
VORNMD_FI_C2(      _FIcpow,      complex_power)
VORNMD_FII_C2(     _FIIcpow,     complex_power)
VORNMD_PLAIN_V2_C8( cpowc,       complex_power, for_complex8,  for_complex8)
VORNMD_PLAIN_V2_C16(dcpowdc,     complex_power, for_complex16, for_complex16)
VORNMD_PLAIN_V2_C16(dpowdc,      complex_power, double,        for_complex16)
VORNMD_PLAIN_V2_C16(dcpowd,      complex_power, for_complex16, double)
VORNMD_PLAIN_V2_1( cpowc1,       complex_power, for_complex8,  for_complex8,  for_complex8)
VORNMD_PLAIN_V2_1( dcpowdc1,     complex_power, for_complex16, for_complex16, for_complex16)
VORNMD_PLAIN_V2_1( fpowc1,       complex_power, for_complex8,  float,         for_complex8)
VORNMD_PLAIN_V2_1( dpowc1,       complex_power, for_complex16, double,        for_complex8)
VORNMD_PLAIN_V2_1( cpowf1,       complex_power, for_complex8,  for_complex8,  float)
VORNMD_PLAIN_V2_1( cpowd1,       complex_power, for_complex16, for_complex8,  double)
VORNMD_PLAIN_V2_1( cpowdc1,      complex_power, for_complex16, for_complex8,  for_complex16)
VORNMD_PLAIN_V2_1( dcpowc1,      complex_power, for_complex16, for_complex16, for_complex8)

/* ---- Integer exponents (base, exponent); the _e forms also reject zero to the zeroth ---- */
VORNMD_PLAIN_V2(   ipowi,        power,    int32_t, int32_t, int32_t)
VORNMD_PLAIN_V2(   i64powi64,    power,    int64_t, int64_t, int64_t)
VORNMD_PLAIN_V2(   fpowi,        power,    float,   float,   int32_t)
VORNMD_PLAIN_V2(   dpowi,        power,    double,  double,  int32_t)
VORNMD_PLAIN_V2(   fpowi64,      power,    float,   float,   int64_t)
VORNMD_PLAIN_V2(   dpowi64,      power,    double,  double,  int64_t)
VORNMD_PLAIN_V2_C8( cpowi,       power,    for_complex8,  int32_t)
VORNMD_PLAIN_V2_C8( cpowi64,     power,    for_complex8,  int64_t)
VORNMD_PLAIN_V2_C16(dcpowi,      power,    for_complex16, int32_t)
VORNMD_PLAIN_V2_C16(dcpowi64,    power,    for_complex16, int64_t)
VORNMD_PLAIN_V2_1( cpowi1,       power,    for_complex8,  for_complex8,  int32_t)
VORNMD_PLAIN_V2_1( cpowi641,     power,    for_complex8,  for_complex8,  int64_t)
VORNMD_PLAIN_V2_1( dcpowi1,      power,    for_complex16, for_complex16, int32_t)
VORNMD_PLAIN_V2_1( dcpowi641,    power,    for_complex16, for_complex16, int64_t)

VORNMD_PLAIN_V2(   ipowi_e,      power_strict, int32_t, int32_t, int32_t)
VORNMD_PLAIN_V2(   i64powi64_e,  power_strict, int64_t, int64_t, int64_t)
VORNMD_PLAIN_V2(   fpowi_e,      power_strict, float,   float,   int32_t)
VORNMD_PLAIN_V2(   dpowi_e,      power_strict, double,  double,  int32_t)
VORNMD_PLAIN_V2(   fpowi64_e,    power_strict, float,   float,   int64_t)

/* clang-format on */

#undef VORNMD_FI_1
#undef VORNMD_FI_2
#undef VORNMD_FI_CR
#undef VORNMD_FI_C1
#undef VORNMD_FI_C2
#undef VORNMD_FII_1
#undef VORNMD_FII_2
#undef VORNMD_FII_CR
#undef VORNMD_FII_C1
#undef VORNMD_FII_C2
#undef VORNMD_FI_ALIAS_1
#undef VORNMD_FI_DEG_1
#undef VORNMD_FI_DEG_2
#undef VORNMD_FI_ZEXT
#undef VORNMD_FX_1
#undef VORNMD_FX_2
#undef VORNMD_FX_C
#undef VORNMD_FXI_1
#undef VORNMD_FXI_2
#undef VORNMD_FXI_C
#undef VORNMD_PLAIN_1
#undef VORNMD_PLAIN_2
#undef VORNMD_PLAIN_C8
#undef VORNMD_PLAIN_C16
#undef VORNMD_PLAIN_C1
#undef VORNMD_PLAIN_C77
#undef VORNMD_PLAIN_LIST
#undef VORNMD_PLAIN_V2
#undef VORNMD_PLAIN_V1_C8
#undef VORNMD_PLAIN_V2_C8
#undef VORNMD_PLAIN_V1_C16
#undef VORNMD_PLAIN_V2_C16
#undef VORNMD_PLAIN_V2_1
