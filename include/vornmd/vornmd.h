/* Every exported entry point of the run-time library, grouped by family, C linkage. */
#ifndef VORNMD_VORNMD_H
#define VORNMD_VORNMD_H

#include <stdint.h>
#include <vornmd/abi.h>
#include <vornmd/cvt.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Start-up, reentrancy and global state ---- */
FOR_EXPORT int for_rtl_init_(int* argc, char** argv);
FOR_EXPORT int for_set_reentrancy(int* mode);
FOR_EXPORT int for_check_env_name(const char* name);

/* ---- Errors and diagnostics ---- */
FOR_EXPORT void for_emit_diagnostic(int32_t code, const char* format, int reserved, ...);
FOR_EXPORT void __FF_error(int index, int message_class, ...);
FOR_EXPORT void __FF_puterr(int number, const char* format, int message_class, ...);
FOR_EXPORT void for__gerror(char* buffer, int length);
/* IOMSG=: fills the CHARACTER variable (blank-padded, cut at its length) with the message
   of the calling thread's last I/O error as its diagnostic shows it, without the prefix
   and number: the catalog text with the unit and file filled in. `result` and `unit` are
   the failed statement's return value (its error number, -1 or -2) and unit number (-5
   for an internal file); when the last error recorded is not that one, the statement
   failed before it held its unit and the text names the file "unknown". */
FOR_EXPORT void for__io_message(int32_t result, int32_t unit, char* buffer, int length);
FOR_EXPORT void for_errsns(int32_t* number, int32_t* system_code, int32_t* reserved1,
                           int32_t* unit, int32_t* reserved2);
FOR_EXPORT void for_errsns_w(int16_t* number, int16_t* system_code, int16_t* reserved1,
                             int16_t* unit, int16_t* reserved2);
/* TRACEBACKQQ (string, user exit code, status, exception pointers): every argument but the
   string's length by reference, each may be null (omitted). The exception pointers argument
   is the address of a variable that holds the exception pointers (or 0). A user exit code
   of -1 returns after the traceback, with 0 (or the failure's condition) in the status. */
FOR_EXPORT void FOR_FORTRAN_CALL TRACEBACKQQ(const char* text, int length,
                                             const int32_t* user_exit_code, int32_t* status,
                                             void* const* exception_pointers);

/* ---- Exceptions, console events and floating-point control ---- */
/* The floating-point mode word that the main program hands to the library: traps (the
   processor's exception unmasked), counts reported at exit, and the underflow fix-up (a
   trapped underflow gives zero and execution goes on). */
#define FOR_FPE_TRAP_UNDERFLOW 0x00000001u
#define FOR_FPE_TRAP_OVERFLOW 0x00000002u
#define FOR_FPE_TRAP_DIVIDE_BY_ZERO 0x00000004u
#define FOR_FPE_TRAP_INVALID 0x00000008u
#define FOR_FPE_TRAP_INEXACT 0x00000010u
#define FOR_FPE_REPORT_OVERFLOW 0x00000100u
#define FOR_FPE_COUNT_UNDERFLOW 0x00000200u
#define FOR_FPE_REPORT_DIVIDE_BY_ZERO 0x00000400u
#define FOR_FPE_REPORT_INVALID 0x00000800u
#define FOR_FPE_REPORT_INEXACT 0x00001000u
#define FOR_FPE_FIX_UP_UNDERFLOW 0x00010000u
/* Stores the new mode word, loads the processor's control word from it and returns the
   previous one. */
FOR_EXPORT uint32_t for_set_fpe_(const uint32_t* mode);
FOR_EXPORT uint32_t for_get_fpe_(void);
/* Traps, counts and fixes up underflows (the control word is not reloaded). */
FOR_EXPORT void for_enable_underflow(void);
/* Stores the first n trap counters (underflow, overflow, divide-by-zero, invalid, inexact). */
FOR_EXPORT void for_get_fpe_counts_(int32_t n, uint32_t* counts);
/* The system's IEEE floating-point exception record, as a compiled program's exception
   filter hands it to for__nt_signal_handler. */
typedef struct for_fpieee_value {
    uint8_t value[16];
    uint32_t valid_and_format;
    uint8_t reserved[12];
} for_fpieee_value;
typedef struct for_fpieee_record {
    uint32_t rounding_precision_operation; /* the operation in bits 5 to 16 */
    uint32_t cause, enable, status;
    for_fpieee_value operand1, operand2, result;
} for_fpieee_record;
/* The exception filter's decision for an exception (ieee may be null; pointers are the
   system's exception pointers): -1 continue execution, 0 pass the exception on, 1 run the
   handler block, which ends the program. */
FOR_EXPORT int for__nt_signal_handler(for_fpieee_record* ieee, void* exception_pointers);
/* Raises the software trap with a (negative) trap code; does not return. */
FOR_EXPORT void for_raise_gentrap(int32_t code);
/* Ends the program with error 201 when the processor's divider is flawed. */
FOR_EXPORT void for_check_flawed_pentium(void);
/* The x87 control and status words: store the control word, load it, store the status
   word, clear the exception flags; the exception pointers of the signal being delivered. */
FOR_EXPORT void FOR_FORTRAN_CALL SCWRQQ(uint16_t* control);
FOR_EXPORT void FOR_FORTRAN_CALL LCWRQQ(const uint16_t* control);
FOR_EXPORT void FOR_FORTRAN_CALL SSWRQQ(uint16_t* status);
FOR_EXPORT void FOR_FORTRAN_CALL CLEARSTATUSFPQQ(void);
FOR_EXPORT void* FOR_FORTRAN_CALL GETEXCEPTIONPTRSQQ(void);

/* ---- Termination, STOP, PAUSE and EXIT ---- */
FOR_EXPORT int for_rtl_finish_(void);
FOR_EXPORT void for_exit(int32_t* status);
FOR_EXPORT void for_stop(const char* text, int length);
FOR_EXPORT int for_stop_core(const char* text, int length, uint32_t flags, int32_t code,
                             int32_t code_flag, uint32_t extra);
FOR_EXPORT void for_pause(const char* text, int length);
FOR_EXPORT int for_active_processes(void);

/* ---- OPEN, CLOSE ---- */
/* OPEN: the specifier list is a keyword list; one extra flags byte follows the address
   list when bit 31 of the flags word is set. */
FOR_EXPORT int for_open(for_word* frame, int32_t unit, uint32_t flags, const uint8_t* desc,
                        const for_word* addr, ...);
FOR_EXPORT int for_close(for_word* frame, int32_t unit, uint32_t flags, const uint8_t* desc,
                         const for_word* addr);

/* ---- Positioning and record-access statements ---- */
/* BACKSPACE, REWIND, ENDFILE, UNLOCK; ENDFILE takes one extra flags byte when bit 31 of the
   flags word is set (it may connect the unit). */
FOR_EXPORT int for_backspace(for_word* frame, int32_t unit, uint32_t flags);
FOR_EXPORT int for_rewind(for_word* frame, int32_t unit, uint32_t flags);
FOR_EXPORT int for_endfile(for_word* frame, int32_t unit, uint32_t flags, ...);
FOR_EXPORT int for_unlock(for_word* frame, int32_t unit, uint32_t flags);
/* The EOF(unit) function: the LOGICAL result (-1, or 1 on a unit connected in compatibility
   mode, for true; 0 for false). */
FOR_EXPORT int for_eof(for_word* frame, int32_t unit, uint32_t flags);
/* DEFINE FILE u(records, words, U, variable): `words` 16-bit words a record; the
   associated variable's type code selects how it is stored. */
FOR_EXPORT int for_define_file(for_word* frame, int32_t unit, uint32_t flags, int32_t records,
                               int32_t words, void* variable, int32_t type_code);
/* FIND (u'r) and DELETE (u'r), or DELETE of the current record (FOR_SF_CURRENT_RECORD). The
   _i8 forms take a signed 64-bit record number; one extra flags byte follows the record
   number when bit 31 of the flags word is set. The 32-bit forms always pass one on. */
FOR_EXPORT int for_find_i8(for_word* frame, int32_t unit, uint32_t flags, int64_t record, ...);
FOR_EXPORT int for_find(for_word* frame, int32_t unit, uint32_t flags, int32_t record, ...);
FOR_EXPORT int for_delete_i8(for_word* frame, int32_t unit, uint32_t flags, int64_t record, ...);
FOR_EXPORT int for_delete(for_word* frame, int32_t unit, uint32_t flags, int32_t record, ...);
/* Unformatted REWRITE of the record last transferred; further items as for_write_dir_xmit. */
FOR_EXPORT int for_rewrite(for_word* frame, int32_t unit, uint32_t flags, const uint8_t* desc,
                           const for_word* addr);
FOR_EXPORT int for_rewrite_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);

/* ---- INQUIRE ---- */
/* By unit, or by file (unit -1, FILE= in the list): the specifiers are a keyword list of
   result variables; one extra flags byte follows the address list when bit 31 is set. */
FOR_EXPORT int for_inquire(for_word* frame, int32_t unit, uint32_t flags, const uint8_t* desc,
                           const for_word* addr, ...);

/* ---- Text conversion: integers, logicals, radix digits ---- */
/* Output: right-justified in exactly width bytes, not terminated. Input: text, length. */
FOR_EXPORT int32_t cvt_integer_to_text(int32_t value, int32_t width, int32_t min_digits,
                                       int32_t flags, char* out);
FOR_EXPORT int32_t cvt_integer64_to_text(int64_t value, int32_t width, int32_t min_digits,
                                         int32_t flags, char* out);
FOR_EXPORT int32_t cvt_unsigned_to_text(uint32_t value, int32_t width, int32_t radix,
                                        int32_t min_digits, char* out);
FOR_EXPORT int32_t cvt_unsigned64_to_text(uint64_t value, int32_t width, int32_t radix,
                                          int32_t min_digits, char* out);
FOR_EXPORT int32_t cvt_data_to_text(const void* data, int32_t width, int32_t nbytes,
                                    int32_t radix, int32_t min_digits, char* out);
FOR_EXPORT int32_t cvt_data64_to_text(const void* data, int32_t width, int32_t nbytes,
                                      int32_t radix, int32_t min_digits, char* out);
FOR_EXPORT int32_t cvt_boolean_to_text_ex(int32_t value, int32_t width, int32_t flags,
                                          char* out, int32_t reserved, int32_t options);
FOR_EXPORT int32_t cvt_boolean_to_text(int32_t value, int32_t width, int32_t flags, char* out);
FOR_EXPORT int32_t cvt_boolean64_to_text(int64_t value, int32_t width, int32_t flags,
                                         char* out);
FOR_EXPORT int32_t cvt_text_to_integer(const char* text, int32_t length, int32_t flags,
                                       int32_t* out);
FOR_EXPORT int32_t cvt_text_to_integer64(const char* text, int32_t length, int32_t flags,
                                         int64_t* out);
FOR_EXPORT int32_t cvt_text_to_unsigned(const char* text, int32_t length, int32_t radix,
                                        int32_t flags, uint32_t* out);
FOR_EXPORT int32_t cvt_text_to_unsigned64(const char* text, int32_t length, int32_t radix,
                                          int32_t flags, uint64_t* out);
FOR_EXPORT int32_t cvt_text_to_data(const char* text, int32_t length, int32_t nbytes,
                                    int32_t radix, int32_t flags, void* out);
FOR_EXPORT int32_t cvt_text_to_data64(const char* text, int32_t length, int32_t nbytes,
                                      int32_t radix, int32_t flags, void* out);
FOR_EXPORT int32_t cvt_text_to_boolean(const char* text, int32_t length, int32_t flags,
                                       int32_t* out);
FOR_EXPORT int32_t cvt_text_to_boolean64(const char* text, int32_t length, int32_t flags,
                                         int64_t* out);

/* ---- Text conversion: floating-point output ---- */
/* An IEEE single (s) or double (t) at value, as text in exactly width bytes (not
   terminated) under F, E, D, EN, ES or G editing. Returns 0, 2 (asterisks), 4 (bad flags),
   6 (negative width, d, e or integer-digit limit), 10 (NaN written), 12 (infinity written). */
FOR_EXPORT int32_t cvt_ieee_s_to_text_ex(const void* value, int32_t width, int32_t scale,
                                         int32_t fraction_digits, int32_t integer_digit_limit,
                                         int32_t exponent_digits, int32_t flags, char* out,
                                         int32_t reserved, int32_t options);
FOR_EXPORT int32_t cvt_ieee_t_to_text_ex(const void* value, int32_t width, int32_t scale,
                                         int32_t fraction_digits, int32_t integer_digit_limit,
                                         int32_t exponent_digits, int32_t flags, char* out,
                                         int32_t reserved, int32_t options);
FOR_EXPORT int32_t cvt_ieee_s_to_text(const void* value, int32_t width, int32_t scale,
                                      int32_t fraction_digits, int32_t integer_digit_limit,
                                      int32_t exponent_digits, int32_t flags, char* out);
FOR_EXPORT int32_t cvt_ieee_t_to_text(const void* value, int32_t width, int32_t scale,
                                      int32_t fraction_digits, int32_t integer_digit_limit,
                                      int32_t exponent_digits, int32_t flags, char* out);

/* ---- Text conversion: floating-point input ---- */
/* text, length, scale factor k, d, flags (CVT_FIN_*), result; 0, or 1 after any problem. */
FOR_EXPORT int32_t cvt_text_to_ieee_s(const char* text, int32_t length, int32_t scale,
                                      int32_t d, int32_t flags, float* out);
FOR_EXPORT int32_t cvt_text_to_ieee_t(const char* text, int32_t length, int32_t scale,
                                      int32_t d, int32_t flags, double* out);

/* ---- Formats ---- */
/* Compiles format text into a newly allocated fmt_code, which the caller releases with
   free(). Returns 0, 0xC000003E (syntax error in format) or 0xC0000029 (no memory); on
   failure *fmt_code is null. */
FOR_EXPORT for_status for_fmt_compile(const for_text_descriptor* text, uint8_t** fmt_code);

/* ---- List-directed output ---- */
/* WRITE (u,*) / PRINT *: one extra flags argument follows the address list when bit 31 of
   the flags word is set. The internal-file forms take the internal file as the first item. */
FOR_EXPORT int for_write_seq_lis(for_word* frame, int32_t unit, uint32_t flags,
                                 const uint8_t* desc, const for_word* addr, ...);
FOR_EXPORT int for_write_seq_lis_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_write_int_lis(for_word* frame, uint32_t flags, const uint8_t* desc,
                                 const for_word* addr, ...);
FOR_EXPORT int for_write_int_lis_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);

/* ---- List-directed input ---- */
/* READ (u,*) / READ *: one extra flags argument follows the address list when bit 31 of
   the flags word is set. The internal-file forms take the internal file (a CHARACTER
   scalar or array) as the first item. */
FOR_EXPORT int for_read_seq_lis(for_word* frame, int32_t unit, uint32_t flags,
                                const uint8_t* desc, const for_word* addr, ...);
FOR_EXPORT int for_read_seq_lis_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_read_int_lis(for_word* frame, uint32_t flags, const uint8_t* desc,
                                const for_word* addr, ...);
FOR_EXPORT int for_read_int_lis_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);

/* ---- NAMELIST ---- */
/* WRITE (u, NML=g) and READ (u, NML=g) on external sequential formatted units: the
   descriptor stream and address list are the group (abi.h, NAMELIST groups). One extra
   flags argument follows the address list when bit 31 of the flags word is set. */
FOR_EXPORT int for_write_seq_nml(for_word* frame, int32_t unit, uint32_t flags,
                                 const uint8_t* desc, const for_word* addr, ...);
FOR_EXPORT int for_read_seq_nml(for_word* frame, int32_t unit, uint32_t flags,
                                const uint8_t* desc, const for_word* addr, ...);

/* ---- Formatted statements ---- */
/* READ and WRITE under a FORMAT on external sequential units, direct-access units (32- and
   64-bit record numbers), internal files, and REWRITE. `format` is a compiled fmt_code, or
   a for_text_descriptor of format text when flags bit 3 is set. The extra flags argument
   follows the format when flags bit 31 is set. The internal-file forms take the internal file
   as the first item: a CHARACTER scalar or array, or for ENCODE and DECODE an item of any
   other type whose length is the statement's character count. */
FOR_EXPORT int for_write_seq_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                 const uint8_t* desc, const for_word* addr, const void* format,
                                 ...);
FOR_EXPORT int for_read_seq_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                const uint8_t* desc, const for_word* addr, const void* format,
                                ...);
FOR_EXPORT int for_write_dir_fmt_i8(for_word* frame, int32_t unit, uint32_t flags,
                                    const uint8_t* desc, const for_word* addr, int64_t record,
                                    const void* format, ...);
FOR_EXPORT int for_read_dir_fmt_i8(for_word* frame, int32_t unit, uint32_t flags,
                                   const uint8_t* desc, const for_word* addr, int64_t record,
                                   const void* format, ...);
FOR_EXPORT int for_write_dir_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                 const uint8_t* desc, const for_word* addr, int32_t record,
                                 const void* format, ...);
FOR_EXPORT int for_read_dir_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                const uint8_t* desc, const for_word* addr, int32_t record,
                                const void* format, ...);
FOR_EXPORT int for_write_int_fmt(for_word* frame, uint32_t flags, const uint8_t* desc,
                                 const for_word* addr, const void* format, ...);
FOR_EXPORT int for_read_int_fmt(for_word* frame, uint32_t flags, const uint8_t* desc,
                                const for_word* addr, const void* format, ...);
FOR_EXPORT int for_rewrite_fmt(for_word* frame, int32_t unit, uint32_t flags,
                               const uint8_t* desc, const for_word* addr, const void* format);
FOR_EXPORT int for_write_seq_fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_read_seq_fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_write_dir_fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_read_dir_fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_write_int_fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_read_int_fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_rewrite_fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);

/* ---- Unformatted statements ---- */
/* Unformatted sequential and direct-access READ and WRITE on external units. The extra
   flags argument follows the address list (sequential) or the record number (direct) when
   bit 31 of the flags word is set. The _i8 forms take a signed 64-bit record number. */
FOR_EXPORT int for_write_seq(for_word* frame, int32_t unit, uint32_t flags, const uint8_t* desc,
                             const for_word* addr, ...);
FOR_EXPORT int for_write_seq_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_read_seq(for_word* frame, int32_t unit, uint32_t flags, const uint8_t* desc,
                            const for_word* addr, ...);
FOR_EXPORT int for_read_seq_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_write_dir_i8(for_word* frame, int32_t unit, uint32_t flags,
                                const uint8_t* desc, const for_word* addr, int64_t record, ...);
FOR_EXPORT int for_write_dir(for_word* frame, int32_t unit, uint32_t flags, const uint8_t* desc,
                             const for_word* addr, int32_t record, ...);
FOR_EXPORT int for_write_dir_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);
FOR_EXPORT int for_read_dir_i8(for_word* frame, int32_t unit, uint32_t flags,
                               const uint8_t* desc, const for_word* addr, int64_t record, ...);
FOR_EXPORT int for_read_dir(for_word* frame, int32_t unit, uint32_t flags, const uint8_t* desc,
                            const for_word* addr, int32_t record, ...);
FOR_EXPORT int for_read_dir_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);

/* ---- Non-native conversion ---- */
/* (address of the input, options, address of the output) -> status: 1 normal, 3 invalid
   options, 6 NaN or reserved operand, 7 minus infinity, 9 overflow, 10 plus infinity,
   11 underflow (with CVT_NN_REPORT_UNDERFLOW). The names with a trailing underscore take
   the options by reference. */
#define CVT_NN_ROUND_NEAREST 0x01
#define CVT_NN_TRUNCATE 0x02
#define CVT_NN_ROUND_UP 0x04
#define CVT_NN_ROUND_DOWN 0x08
#define CVT_NN_ROUND_ZOL 0x10
#define CVT_NN_BIG_ENDIAN_IEEE 0x20
#define CVT_NN_REPORT_UNDERFLOW 0x40
#define CVT_NN_NORMAL 1
#define CVT_NN_INVALID_OPTIONS 3
#define CVT_NN_NAN 6
#define CVT_NN_MINUS_INFINITY 7
#define CVT_NN_OVERFLOW 9
#define CVT_NN_PLUS_INFINITY 10
#define CVT_NN_UNDERFLOW 11
FOR_EXPORT int32_t cvt_ieee_single_to_zol_f(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ieee_single_to_zol_f_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_zol_d(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_zol_d_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_zol_g(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_zol_g_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_zol_h(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_zol_h_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ieee_single_to_ibm_short(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ieee_single_to_ibm_short_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_ibm_long(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_ibm_long_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ieee_single_to_cray(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ieee_single_to_cray_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_cray(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ieee_double_to_cray_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_zol_f_to_ieee_single(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_zol_f_to_ieee_single_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_zol_d_to_ieee_double(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_zol_d_to_ieee_double_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_zol_g_to_ieee_double(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_zol_g_to_ieee_double_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_zol_h_to_ieee_double(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_zol_h_to_ieee_double_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ibm_short_to_ieee_single(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ibm_short_to_ieee_single_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_ibm_long_to_ieee_double(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_ibm_long_to_ieee_double_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_cray_to_ieee_single(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_cray_to_ieee_single_(const void* in, const uint32_t* options, void* out);
FOR_EXPORT int32_t cvt_cray_to_ieee_double(const void* in, uint32_t options, void* out);
FOR_EXPORT int32_t cvt_cray_to_ieee_double_(const void* in, const uint32_t* options, void* out);

#ifdef __cplusplus
}
#endif

/* The other families, each in its own header. */
#include <vornmd/intrinsics.h>
#include <vornmd/portlib.h>
#include <vornmd/sport.h>
#include <vornmd/winhooks.h>

#endif
