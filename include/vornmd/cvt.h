/* Status values and flag bits of the exported text conversion routines (cvt_*). */
#ifndef VORNMD_CVT_H
#define VORNMD_CVT_H

/* ---- status values shared by every conversion routine ---- */
enum cvt_status_value {
    CVT_OK = 0,                /* success */
    CVT_BAD_LOGICAL = 1,       /* logical input text not recognised */
    CVT_FIELD_OVERFLOW = 2,    /* output does not fit: field filled with asterisks */
    CVT_BAD_CHARACTER = 3,     /* input text contains a character that is not allowed */
    CVT_BAD_FLAGS = 4,         /* invalid flags argument */
    CVT_BAD_RADIX = 5,         /* invalid radix */
    CVT_BAD_LENGTH = 6,        /* negative width, length or minimum digit count, or byte count <= 0 */
    CVT_OUT_OF_RANGE = 8,      /* input value out of the range of the destination */
    CVT_NAN = 10,              /* floating-point value is a NaN (output written, success) */
    CVT_ZERO = 11,             /* digit generator: the result is zero */
    CVT_INFINITY = 12          /* floating-point value is infinite (output written, success) */
};

/* ---- integer, logical and radix conversion ---- */

/* Output flags of cvt_integer_to_text and cvt_integer64_to_text: 0..16 accepted. */
#define CVT_INT_PLUS_SIGN 0x10          /* non-negative values get a "+" */
#define CVT_INT_OUT_FLAGS_MAX 16

/* Input flags of the integer, unsigned and bit-pattern input routines. */
#define CVT_IN_IGNORE_TABS 0x01         /* tab characters are ignored */
#define CVT_IN_BLANKS_IGNORED 0x02      /* blanks inside the field are ignored (BN) */
#define CVT_IN_IGNORE_UNDERSCORES 0x10  /* underscore characters are ignored */
#define CVT_IN_BLANKS_ZERO 0x40         /* blanks inside the field are the digit 0 (BZ) */
#define CVT_IN_NO_EFFECT 0x2000         /* accepted, no effect */
#define CVT_IN_INTEGER_FLAGS                                                      \
    (CVT_IN_IGNORE_TABS | CVT_IN_BLANKS_IGNORED | CVT_IN_IGNORE_UNDERSCORES |      \
     CVT_IN_BLANKS_ZERO | CVT_IN_NO_EFFECT)
#define CVT_IN_DATA_FLAGS_MAX 0x53      /* the bit-pattern input accepts flags 0..0x53 */

/* Logical flags (output and input); other non-negative values select nothing. */
#define CVT_LOGICAL_DIGIT_FORM 0x0          /* "0" true, "1" false */
#define CVT_LOGICAL_L_FORM 0x4000000        /* "T" / "F" */
#define CVT_LOGICAL_WORD_FORM 0x2000000     /* "TRUE" / "FALSE" on output, L form on input */
/* Options of cvt_boolean_to_text_ex. */
#define CVT_LOGICAL_NONZERO_TRUE 0x1        /* in the L form any nonzero value is true */
#define CVT_LOGICAL_RESERVED_DEFAULT 4      /* the reserved argument callers pass */

/* Radix range of the unsigned routines; the bit-pattern routines take 2, 8 or 16. */
#define CVT_RADIX_MIN 2
#define CVT_RADIX_MAX 16

/* ---- floating-point output ---- */

/* ---- floating-point input ---- */

#endif
