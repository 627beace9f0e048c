/* The calling protocol between compiled Fortran code and the run-time library:
   machine words, item type codes, mechanisms, statement flag bits, keyword items. */
#ifndef VORNMD_ABI_H
#define VORNMD_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One word of the statement frame, the item address list and the VFE table:
   32 bits on the 32-bit target, 64 bits on x86-64. */
typedef uintptr_t for_word;
typedef intptr_t for_sword;

/* 32-bit condition value: bits 31..30 severity, bits 15..0 the Fortran error number. */
typedef uint32_t for_status;

/* Symbol visibility and the calling convention of the Fortran-style families
   (portability, serial, _FX/_FXI: the routine removes its own arguments). */
#if defined(VORNMD_EXPORT_SCAN) /* the export check lists what the headers declare */
#  define FOR_EXPORT __vornmd_export__
#elif defined(_WIN32)
#  if defined(VORNMD_STATIC) /* linked from the static archive, as the test suites are */
#    define FOR_EXPORT
#  elif defined(VORNMD_BUILDING)
#    define FOR_EXPORT __declspec(dllexport)
#  else
#    define FOR_EXPORT __declspec(dllimport)
#  endif
#else
#  define FOR_EXPORT __attribute__((visibility("default")))
#endif
#if (defined(__i386__) || defined(_M_IX86)) && !defined(VORNMD_EXPORT_SCAN)
#  define FOR_FORTRAN_CALL __attribute__((stdcall))
#else
#  define FOR_FORTRAN_CALL
#endif

/* The statement frame: words owned by compiled code, first argument of every statement.
   Word 1 holds the unit block while the statement runs; word 2 the address of the VFE table. */
enum {
    FOR_FRAME_LUB = 1,
    FOR_FRAME_VFE_TABLE = 2,
    FOR_FRAME_WORDS = 4 /* words compiled code reserves for a frame */
};

/* Item type codes (byte 0 of every item of a descriptor stream). */
enum for_type_code {
    FOR_TYPE_END = 1,          /* end of the statement's item list */
    FOR_TYPE_BATCH = 2,        /* end of this call's batch */
    FOR_TYPE_INT1 = 5,
    FOR_TYPE_UINT1 = 6,
    FOR_TYPE_INT2 = 7,
    FOR_TYPE_UINT2 = 8,
    FOR_TYPE_INT4 = 9,
    FOR_TYPE_UINT4 = 10,
    FOR_TYPE_INT8 = 11,
    FOR_TYPE_UINT8 = 12,
    FOR_TYPE_LOGICAL_INT4 = 13, /* LOGICAL for list-directed and G, INTEGER for I */
    FOR_TYPE_LOGICAL1 = 14,
    FOR_TYPE_LOGICAL2 = 15,
    FOR_TYPE_LOGICAL4 = 16,
    FOR_TYPE_LOGICAL8 = 17,
    FOR_TYPE_REAL4_NONNATIVE = 25,
    FOR_TYPE_REAL4 = 26,
    FOR_TYPE_REAL4_INTERNAL = 27, /* library-internal */
    FOR_TYPE_COMPLEX8 = 28,
    FOR_TYPE_COMPLEX8_B = 29,
    FOR_TYPE_COMPLEX8_INTERNAL = 30, /* library-internal */
    FOR_TYPE_COMPLEX8_NONNATIVE = 31,
    FOR_TYPE_COMPLEX16 = 40,
    FOR_TYPE_COMPLEX16_INTERNAL = 41, /* library-internal */
    FOR_TYPE_COMPLEX16_NONNATIVE = 42,
    FOR_TYPE_COMPLEX16_NONNATIVE_B = 43,
    FOR_TYPE_COMPLEX16_B = 44,
    FOR_TYPE_REAL8_NONNATIVE = 45,
    FOR_TYPE_REAL8_NONNATIVE_B = 46,
    FOR_TYPE_REAL8_INTERNAL = 47, /* library-internal */
    FOR_TYPE_REAL8 = 48,
    FOR_TYPE_REAL8_INTERNAL_B = 49, /* library-internal */
    FOR_TYPE_REAL16 = 50,
    FOR_TYPE_REAL16_INTERNAL = 51, /* library-internal */
    FOR_TYPE_COMPLEX32 = 52,
    FOR_TYPE_CHARACTER = 56,
    FOR_TYPE_CHARACTER_INTERNAL = 57, /* library-internal */
    FOR_TYPE_TWO_WORD = 60,    /* two words: total length, element length; no address */
    FOR_TYPE_MARKER = 61,      /* takes no words */
    FOR_TYPE_VARIABLE_SIZE = 62,
    FOR_TYPE_MARKER_END = 63,  /* ends decoding like 1 and 2 */
    FOR_TYPE_MAX = 63
};

/* Mechanisms (byte 1 of every item): how the item's data is found in the address list. */
enum for_mechanism {
    FOR_MECH_VALUE = 1,       /* the value itself, in as many words as its size needs */
    FOR_MECH_REF = 3,         /* address of a scalar */
    FOR_MECH_CHAR = 4,        /* length, address */
    FOR_MECH_ARRAY = 5,       /* total length, address */
    FOR_MECH_CHAR_ARRAY = 6,  /* total length, address, element length */
    FOR_MECH_BOUNDED = 7,     /* rank, first element, array, then (lower, upper, stride) per dim */
    FOR_MECH_CHAR_BOUNDED = 8,/* rank, first element, array, element length, then per dim */
    FOR_MECH_REF_B = 10,      /* as 3 */
    /* Codes compiled code never produces: met in a stream, an internal consistency failure. */
    FOR_MECH_UNUSED_2 = 2,
    FOR_MECH_UNUSED_9 = 9
};

enum { FOR_MAX_RANK = 31 };

/* Bits of the flags word of a statement (third argument of external-unit statements,
   second of internal-file statements). */
enum for_statement_flag {
    FOR_SF_ERR_HANDLED = 1u << 0,   /* IOSTAT= or ERR= */
    FOR_SF_END = 1u << 1,           /* END= */
    FOR_SF_CURRENT_RECORD = 1u << 4,/* DELETE: the current record, no record number */
    FOR_SF_FORMAT_TEXT = 1u << 3,   /* the format argument is text to compile now */
    FOR_SF_BLANK_ZERO = 1u << 7,    /* connection: BLANK='ZERO' default */
    FOR_SF_CONVERT_SHIFT = 8,       /* bits 8..15: compile-time numeric conversion code */
    FOR_SF_CONVERT_MASK = 0xFFu << 8, /* (0 and 255 mean none) */
    FOR_SF_BIG_ENDIAN = 1u << 16,   /* connection: unformatted data is big-endian */
    FOR_SF_NEWER_RULES = 1u << 18,  /* connection: newer standard's record rules */
    FOR_SF_ADVANCE_ITEM = 1u << 19, /* the ADVANCE= value is the first item */
    FOR_SF_SIZE = 1u << 20,         /* a SIZE= variable follows */
    FOR_SF_EOR = 1u << 21,          /* EOR= */
    FOR_SF_FMT_INPUT_OPTIONS = 3u << 22, /* bits 22..23: two formatted-input options */
    FOR_SF_REINTERPRET = 1u << 24,  /* formatted type reinterpretation */
    FOR_SF_QUIET_CONVERSION = 1u << 25, /* output conversion errors returned quietly */
    FOR_SF_NO_BLANK_BEFORE_CHAR = 1u << 26, /* connection: list-directed separators */
    FOR_SF_COMPAT = 1u << 27,       /* connection: compatibility mode; STOP: announce */
    FOR_SF_PROMPT_BLANK_NAME = 1u << 28, /* connection: prompt for a blank file name */
    FOR_SF_COMPAT_WIDTHS = 1u << 29,/* connection: compatibility widths and layout */
    FOR_SF_EXTRA = 1u << 31         /* one extra flags argument follows */
};

/* Bits of the extra flags argument (low byte only). */
enum for_extra_flag {
    FOR_XF_KEEP_NEGATIVE_ZERO = 1u << 0,
    FOR_XF_BUFFERED = 1u << 1,
    FOR_XF_CARRIAGE_SHIFT = 2,      /* bits 2..3: default carriage control of 6, -1, -2 */
    FOR_XF_CARRIAGE_MASK = 3u << 2,
    /* Data-transfer statements: one more argument follows the extra flags, the address of
       the statement's for_transfer_specifiers. */
    FOR_XF_SPECIFIERS = 1u << 7
};

/* Unit numbers with a meaning of their own. */
enum for_unit_number {
    FOR_UNIT_INTERNAL = -5,
    FOR_UNIT_READ = -4,
    FOR_UNIT_ACCEPT = -3,
    FOR_UNIT_TYPE = -2,
    FOR_UNIT_PRINT = -1,
    FOR_UNIT_ERROR = 0,
    FOR_UNIT_INPUT = 5,
    FOR_UNIT_OUTPUT = 6
};

/* An item of a keyword list (OPEN, CLOSE, INQUIRE): the item's two bytes, then a signed
   keyword code byte and a reserved byte. */
typedef struct for_keyword_item_head {
    uint8_t type;
    uint8_t mechanism;
    int8_t keyword;
    uint8_t reserved;
} for_keyword_item_head;

/* ---- The compiled format (fmt_code) ----
   A contiguous little-endian sequence of elements, each a multiple of 4 bytes long and on a
   4-byte boundary from the start; the first is a format start (opcode 1), the last a format
   end (opcode 2). Positions inside it are kept as 16-bit offsets, so it is at most
   FOR_FMT_MAX_BYTES long. Opcodes 0..27 and 29..51 are long elements, 28 the string element,
   53..99 short elements, 101..108 the edit-mode elements; 52, 100 and everything above 108
   are invalid. */
enum for_fmt_layout {
    FOR_FMT_MAX_BYTES = 32767,
    FOR_FMT_LONG_BYTES = 12,      /* a long element without VFE references */
    FOR_FMT_LONG_VFE_BYTES = 28,  /* a long element with its four VFE references */
    FOR_FMT_STRING_HEAD_BYTES = 4,/* a string element before its text */
    FOR_FMT_SHORT_BYTES = 4,
    FOR_FMT_LAST_LONG = 51,
    FOR_FMT_STRING = 28,
    FOR_FMT_FIRST_SHORT = 53,
    FOR_FMT_LAST_SHORT = 99,
    /* Edit-mode elements of the decimal symbol and the rounding mode (DC, DP, RU, RD, RZ,
       RN, RC, RP in that order), which the library's format compiler writes for run-time
       formats: 4 bytes, the opcode and three bytes that are not examined. */
    FOR_FMT_FIRST_MODE = 101,
    FOR_FMT_LAST_MODE = 108
};

/* Long element: opcode, VFE flags, e, d (or m), r, w. With any VFE flag set, four
   references for r, w, d and e follow in that order. */
typedef struct for_fmt_long {
    uint8_t opcode;
    uint8_t vfe_flags; /* FOR_FMT_VFE_* */
    uint8_t e;
    uint8_t d;
    int32_t r;
    int32_t w;
} for_fmt_long;
enum for_fmt_vfe_flag {
    FOR_FMT_VFE_R = 1u << 0,
    FOR_FMT_VFE_W = 1u << 1,
    FOR_FMT_VFE_D = 1u << 2,
    FOR_FMT_VFE_E = 1u << 3,
    FOR_FMT_VFE_ALL = 0xFu
};

/* A reference to a variable format expression: an index into the VFE table (the array of
   words addressed by word FOR_FRAME_VFE_TABLE of the statement frame), the kind and the
   value's type code (always FOR_TYPE_INT4). */
typedef struct for_fmt_vfe_ref {
    uint16_t index;
    uint8_t kind; /* FOR_VFE_KIND_* */
    uint8_t type;
} for_fmt_vfe_ref;
enum for_vfe_kind {
    /* table[index] is the address of a 32-bit integer whose current value is used */
    FOR_VFE_KIND_VARIABLE = 3,
    /* table[index] is a context word and table[index + 1] the address of a compiled
       for_vfe_routine, called with that context word as its only argument in the default C
       calling convention; its result is the value */
    FOR_VFE_KIND_ROUTINE = 10
};
typedef int32_t (*for_vfe_routine)(for_word context);

/* String element (opcode 28): the text follows the head and is padded to a multiple of 4
   bytes; the padding is never examined. */
typedef struct for_fmt_string_head {
    uint8_t opcode;
    uint8_t reserved; /* 0 */
    uint16_t length;
} for_fmt_string_head;

/* Short element: the opcode and three operand bytes. By opcode the operands are none,
   half r or half w (bytes 2..3), byte r and half w (byte 1, bytes 2..3), or bytes r, w, d
   (bytes 1, 2, 3), all unsigned. */
typedef struct for_fmt_short {
    uint8_t opcode;
    uint8_t operand[3];
} for_fmt_short;

/* The text of a format that is compiled at run time: a character value's length and
   address, as compiled code passes a character descriptor. */
typedef struct for_text_descriptor {
    for_word length;
    const char* address;
} for_text_descriptor;

/* The specifiers of a data-transfer statement that its arguments do not carry, for the
   newer standards' stream access and edit modes (FOR_XF_SPECIFIERS). A text of length 0 is
   a specifier not given; a given one is matched as OPEN matches its keyword values (upper
   case, trailing blanks removed). A specifier given overrides the unit's mode for this
   statement only. */
typedef struct for_transfer_specifiers {
    int64_t position;            /* POS=: the file position to start at, 1 the first byte;
                                    0 when not given */
    for_text_descriptor decimal; /* DECIMAL=: COMMA, POINT */
    for_text_descriptor round;   /* ROUND=: UP, DOWN, ZERO, NEAREST, COMPATIBLE,
                                    PROCESSOR_DEFINED */
    for_text_descriptor sign;    /* SIGN=: PLUS, SUPPRESS, PROCESSOR_DEFINED */
    for_text_descriptor blank;   /* BLANK=: NULL, ZERO */
    for_text_descriptor pad;     /* PAD=: YES, NO */
    for_text_descriptor delim;   /* DELIM=: APOSTROPHE, QUOTE, NONE */
} for_transfer_specifiers;

/* ---- Array descriptors ----
   Built by compiled code or by for_descriptor_assign, read by the array reductions: words
   in this order, then three words for each of the rank dimensions. Only the first `rank`
   dimensions exist in a descriptor that compiled code made. */
enum { FOR_DESCRIPTOR_MAX_RANK = 7 };
typedef struct for_array_dimension {
    for_sword extent;      /* number of elements, never negative */
    for_sword byte_stride; /* bytes between consecutive elements */
    for_sword lower_bound;
} for_array_dimension;
typedef struct for_array_descriptor {
    void* base;            /* the array's storage */
    for_word element_length;
    for_sword offset;      /* added to base and to the sum of index times byte stride */
    for_word flags;        /* bits 0..2 belong to compiled code; see FOR_DESC_* */
    for_word rank;
    for_array_dimension dim[FOR_DESCRIPTOR_MAX_RANK];
} for_array_descriptor;
enum for_descriptor_flag {
    FOR_DESC_CALLER_BITS = 0x7u,   /* the flag bits for_descriptor_assign copies */
    FOR_DESC_RESULT_TYPE_SHIFT = 8 /* second byte: 30 in a reduction's result */
};

/* ---- NAMELIST groups ----
   A NAMELIST READ or WRITE passes its group as the statement's descriptor stream and address
   list: the group name (a CHARACTER item); then, for each variable in the order of the
   NAMELIST statement, a CHARACTER item holding the variable's name followed by the
   variable's own item (any type; a scalar or an array); then the end of the list
   (FOR_TYPE_END).
   With FOR_SF_NEWER_RULES a variable of derived type is given as its name item, a structure
   item (FOR_NML_STRUCTURE, whose two words are a for_nml_structure), the name and item pairs
   of its components (a component of derived type in the same way) and an end-of-structure
   item (FOR_NML_STRUCTURE_END). A component's item describes that component in every
   element of the structure variable: the component's own dimensions first, then the
   dimensions of the structure that holds it, then those of each enclosing structure,
   outward. A component of a scalar structure is therefore described as it is declared. */
enum for_nml_code {
    FOR_NML_STRUCTURE = FOR_TYPE_TWO_WORD,
    FOR_NML_STRUCTURE_END = FOR_TYPE_MARKER
};
typedef struct for_nml_structure {
    for_word rank;  /* dimensions of the structure variable; 0 for a scalar */
    for_word items; /* items from the structure item to its end item, both counted */
} for_nml_structure;

/* Bits of the flags word of a NAMELIST statement, beside those of every statement. */
enum for_nml_flag {
    FOR_SF_NML_EXACT_NAMES = 1u << 5, /* names match exactly and are written as given,
                                         the end record is "$end" */
    FOR_SF_NML_NAMES_ONLY = 1u << 6,  /* WRITE: names without "=" and values */
    FOR_SF_NML_ONE_BLANK = 1u << 7    /* WRITE: one leading blank under FORTRAN carriage
                                         control too (also FOR_SF_BLANK_ZERO when the
                                         statement connects its unit) */
};

#ifdef __cplusplus
}
static_assert(sizeof(for_word) == sizeof(void*), "a protocol word holds an address");
static_assert(sizeof(for_status) == 4, "conditions are 32-bit values");
static_assert(sizeof(for_keyword_item_head) == 4, "keyword items have a 4-byte head");
static_assert(FOR_TYPE_MAX == 63, "type codes fit in six bits");
static_assert(sizeof(for_fmt_long) == FOR_FMT_LONG_BYTES, "long format elements are 12 bytes");
static_assert(sizeof(for_fmt_long) + 4 * sizeof(for_fmt_vfe_ref) == FOR_FMT_LONG_VFE_BYTES,
              "a long element with VFE references is 28 bytes");
static_assert(sizeof(for_fmt_string_head) == FOR_FMT_STRING_HEAD_BYTES, "string head is 4 bytes");
static_assert(sizeof(for_fmt_short) == FOR_FMT_SHORT_BYTES, "short format elements are 4 bytes");
static_assert(sizeof(for_text_descriptor) == 2 * sizeof(for_word), "a text descriptor is two words");
static_assert(sizeof(for_array_dimension) == 3 * sizeof(for_word), "a dimension is three words");
static_assert(sizeof(for_array_descriptor) == (5 + 3 * FOR_DESCRIPTOR_MAX_RANK) * sizeof(for_word),
              "a descriptor is five words and three a dimension");
static_assert(sizeof(for_nml_structure) == 2 * sizeof(for_word), "a structure item carries two words");
static_assert(FOR_NML_STRUCTURE == 60 && FOR_NML_STRUCTURE_END == 61,
              "structure items are the two-word item and the no-word marker");
#else
_Static_assert(sizeof(for_word) == sizeof(void*), "a protocol word holds an address");
_Static_assert(sizeof(for_keyword_item_head) == 4, "keyword items have a 4-byte head");
_Static_assert(sizeof(for_nml_structure) == 2 * sizeof(for_word), "a structure item carries two words");
#endif

#endif
