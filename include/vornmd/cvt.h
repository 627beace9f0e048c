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

/* Form flags of cvt_ieee_s_to_text_ex and cvt_ieee_t_to_text_ex. With neither E nor F
   (nor EN or ES) the routine chooses between them: the G form. */
#define CVT_FLOAT_E_FORM 0x1                /* E form */
#define CVT_FLOAT_F_FORM 0x2                /* F form */
#define CVT_FLOAT_D_LETTER 0x4              /* exponent letter D instead of E */
#define CVT_FLOAT_G_CHOSE_E 0x8             /* internal: G chose the E form; callers pass 0 */
#define CVT_FLOAT_PLUS_SIGN 0x10            /* "+" for positive values (SP) */
#define CVT_FLOAT_EXPLICIT_EXPONENT 0x40    /* the exponent digit count e is explicit */
#define CVT_FLOAT_COMPACT 0x100             /* only as wide as the characters, left-justified */
#define CVT_FLOAT_EN_FORM 0x200             /* engineering: exponent a multiple of 3 */
#define CVT_FLOAT_ES_FORM 0x400             /* scientific: one nonzero digit before the point */
#define CVT_FLOAT_G_ZERO_AS_F 0x100000      /* G writes a zero value in F form */
/* Rounding mode: bits 22..24 read as a number, in effect when bit 22 is set; without it
   the digits are rounded to nearest with ties to even. */
#define CVT_FLOAT_ROUNDING_SHIFT 22
#define CVT_FLOAT_ROUNDING_MASK (7 << CVT_FLOAT_ROUNDING_SHIFT)
#define CVT_FLOAT_ROUND_TOWARD_ZERO (1 << CVT_FLOAT_ROUNDING_SHIFT)
#define CVT_FLOAT_ROUND_DOWN (3 << CVT_FLOAT_ROUNDING_SHIFT)          /* toward minus infinity */
#define CVT_FLOAT_ROUND_UP (5 << CVT_FLOAT_ROUNDING_SHIFT)            /* toward plus infinity */
#define CVT_FLOAT_ROUND_NEAREST_AWAY (7 << CVT_FLOAT_ROUNDING_SHIFT)  /* ties away from zero */
/* Options argument. */
#define CVT_FLOAT_LIST_G 0x1                /* list-directed style G */
#define CVT_FLOAT_KEEP_NEGATIVE_ZERO 0x2    /* a negative value that shows as zero keeps "-" */
#define CVT_FLOAT_RESERVED_DEFAULT 4        /* the reserved argument callers pass */


/* ---- floating-point input ---- */

/* Input flags of cvt_text_to_ieee_s and cvt_text_to_ieee_t. */
#define CVT_FIN_IGNORE_TABS 0x01          /* a tab inside the number is ignored (else it ends it) */
#define CVT_FIN_BLANKS_IGNORED 0x02       /* blanks inside the field are ignored (BN) */
#define CVT_FIN_IGNORE_COMMAS 0x04        /* commas are ignored */
#define CVT_FIN_IGNORE_PERIODS 0x08       /* periods are ignored (with the decimal comma) */
#define CVT_FIN_IGNORE_UNDERSCORES 0x10   /* underscores are ignored */
#define CVT_FIN_SKIP_LEADING_SPACE 0x20   /* leading white space is skipped */
#define CVT_FIN_BLANKS_ZERO 0x40          /* a blank is the digit 0 unless 0x02 is set (BZ) */
#define CVT_FIN_ACCEPT_NAMES 0x80         /* the names Infinity and NaN are accepted */
#define CVT_FIN_SCALE_WITH_EXPONENT 0x400 /* the scale factor applies also with an exponent */
#define CVT_FIN_NO_SIGN_EXPONENT 0x800    /* a sign after the digits does not start an exponent */
#define CVT_FIN_NO_D_Q_EXPONENT 0x1000    /* D and Q are not exponent letters */
#define CVT_FIN_REPORT_OVERFLOW 0x2000    /* overflow is reported (code 8) */
#define CVT_FIN_REPORT_UNDERFLOW 0x4000   /* a zero or subnormal result from nonzero text (code 9) */
#define CVT_FIN_LEFTOVER_ERROR 0x8000     /* characters after the number are an error (code 3) */
#define CVT_FIN_ENTRY_MARK 0x4000000      /* always added by the entries; selects nothing more */
#define CVT_FIN_DECIMAL_COMMA 0x8000000   /* the decimal character is the comma */
#define CVT_FIN_ROUNDING_SHIFT 22         /* bits 22..24: rounding mode, 0 = nearest */
#define CVT_FIN_ROUNDING_MASK 0x1C00000
/* Flags the entries add to every caller's value. */
#define CVT_FIN_ENTRY_FLAGS                                                              \
    (CVT_FIN_SKIP_LEADING_SPACE | CVT_FIN_BLANKS_ZERO | CVT_FIN_ACCEPT_NAMES |           \
     CVT_FIN_REPORT_OVERFLOW | CVT_FIN_LEFTOVER_ERROR | CVT_FIN_ENTRY_MARK)

/* Rounding modes (flags bits 22..24 read as a number). */
#define CVT_FIN_ROUND_NEAREST 0           /* to nearest, halfway away from zero (also 6, 7) */
#define CVT_FIN_ROUND_TOWARD_ZERO 1
#define CVT_FIN_ROUND_DOWN 2              /* toward minus infinity (also 3) */
#define CVT_FIN_ROUND_UP 4                /* toward plus infinity (also 5) */

/* Codes of the text-to-binary engine; the entries return 1 for any nonzero code. */
#define CVT_FIN_CODE_OK 0
#define CVT_FIN_CODE_SYNTAX 3             /* characters left over */
#define CVT_FIN_CODE_OVERFLOW 8
#define CVT_FIN_CODE_UNDERFLOW 9
#define CVT_FIN_STATUS_FAILED 1           /* entry status after any engine problem */

#endif
