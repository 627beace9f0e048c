/* The portability library: file-system, process, environment, time and console routines, and
   character access to units (called as Fortran procedures). Included by vornmd.h.

   The Fortran-called routines (FOR_FORTRAN_CALL) take every argument by reference; each
   CHARACTER argument is followed by its length, passed by value. A CHARACTER result is
   stored into a variable that the caller passes first, with its length. CHARACTER results
   and arguments are blank-padded, never NUL-terminated. LOGICAL results are 1 (true) or 0
   (false). A routine that fails sets the run-time library's errno (2 ENOENT, 12 ENOMEM,
   13 EACCES, 22 EINVAL), which GETLASTERRORQQ returns. */
#ifndef VORNMD_PORTLIB_H
#define VORNMD_PORTLIB_H

#include <stdint.h>
#include <vornmd/abi.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Drives, directories and files ---- */

/* The record GETFILEINFOQQ fills: 273 bytes without padding. The times are packed times
   (seconds since 1970-01-01 00:00:00 UTC); the name has no directory and is blank-padded.
   A record with -1 in its five numbers and a blank name stands for no file. */
#pragma pack(push, 1)
typedef struct for_file_info {
    int32_t creation;
    int32_t last_write;
    int32_t last_access;
    int32_t length;
    uint16_t attributes;
    char name[255];
} for_file_info;
#pragma pack(pop)
enum for_file_attribute {
    FOR_FILE_READONLY = 0x01,
    FOR_FILE_HIDDEN = 0x02,
    FOR_FILE_SYSTEM = 0x04,
    FOR_FILE_VOLUME = 0x08,
    FOR_FILE_DIRECTORY = 0x10,
    FOR_FILE_ARCHIVE = 0x20
};
/* The search handle of GETFILEINFOQQ: -1 starts a search; while more files may follow it
   holds any other value; -2 once the search has ended, -3 after an error. */
enum for_file_search {
    FOR_FILE_SEARCH_START = -1,
    FOR_FILE_SEARCH_ENDED = -2,
    FOR_FILE_SEARCH_FAILED = -3
};

FOR_EXPORT int32_t FOR_FORTRAN_CALL GETDRIVESIZEQQ(const char* drive, int32_t drive_length,
                                                   int32_t* total, int32_t* available);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETDRIVESIZEEXQQ(const char* drive, int32_t drive_length,
                                                     int64_t* total, int64_t* available);
/* Position i of the result holds the letter 'A' + i when that drive exists, else a blank. */
FOR_EXPORT void FOR_FORTRAN_CALL GETDRIVESQQ(char* result, int32_t result_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETDRIVEDIRQQ(char* drivedir, int32_t drivedir_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL CHANGEDRIVEQQ(const char* drive, int32_t drive_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL CHANGEDIRQQ(const char* dir, int32_t dir_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL MAKEDIRQQ(const char* dir, int32_t dir_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL DELDIRQQ(const char* dir, int32_t dir_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL FULLPATHQQ(const char* name, int32_t name_length, char* path,
                                               int32_t path_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPLITPATHQQ(const char* path, int32_t path_length,
                                                char* drive, int32_t drive_length, char* dir,
                                                int32_t dir_length, char* name,
                                                int32_t name_length, char* ext,
                                                int32_t ext_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETFILEINFOQQ(const char* files, int32_t files_length,
                                                  for_file_info* record, int32_t* handle);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETFILETIMEQQ(const char* file, int32_t file_length,
                                                  const int32_t* time);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETFILEACCESSQQ(const char* file, int32_t file_length,
                                                    const int32_t* attributes);
FOR_EXPORT int32_t FOR_FORTRAN_CALL RENAMEFILEQQ(const char* old_name, int32_t old_length,
                                                 const char* new_name, int32_t new_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL DELFILESQQ(const char* files, int32_t files_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL FINDFILEQQ(const char* file, int32_t file_length,
                                               const char* variable, int32_t variable_length,
                                               char* path, int32_t path_length);

/* ---- Date and time ----
   INTEGER(2) fields by reference; SETDAT and SETTIM are LOGICAL(4): 1 when the clock was
   set, 0 when the process may not set it or a field is out of range. A packed time counts
   seconds since 1970-01-01 00:00:00 UTC. */
FOR_EXPORT void FOR_FORTRAN_CALL GETDAT(int16_t* year, int16_t* month, int16_t* day);
FOR_EXPORT void FOR_FORTRAN_CALL GETTIM(int16_t* hour, int16_t* minute, int16_t* second,
                                        int16_t* hundredths);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETDAT(const int16_t* year, const int16_t* month,
                                           const int16_t* day);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETTIM(const int16_t* hour, const int16_t* minute,
                                           const int16_t* second, const int16_t* hundredths);
FOR_EXPORT void FOR_FORTRAN_CALL PACKTIMEQQ(int32_t* time, const int16_t* year,
                                            const int16_t* month, const int16_t* day,
                                            const int16_t* hour, const int16_t* minute,
                                            const int16_t* second);
FOR_EXPORT void FOR_FORTRAN_CALL UNPACKTIMEQQ(const int32_t* time, int16_t* year, int16_t* month,
                                              int16_t* day, int16_t* hour, int16_t* minute,
                                              int16_t* second);

/* ---- Random numbers ----
   One process-wide generator of its own (not RANDOM_NUMBER's); the __FF routines are its
   support entries, called in the default C convention. */
FOR_EXPORT void FOR_FORTRAN_CALL RANDOM(float* result);
FOR_EXPORT void FOR_FORTRAN_CALL SEED(const int32_t* seed); /* -1: a seed from the clock */
FOR_EXPORT int32_t __FFirand(void);
FOR_EXPORT float __FFfrand(void);
FOR_EXPORT double __FFdrand(void);
FOR_EXPORT int32_t __FFgetseed(void);
FOR_EXPORT void __FFsetseed(int32_t seed);
FOR_EXPORT void __FFresetseed(void);

/* ---- Keyboard, error indicator, environment, processes and arguments ---- */

FOR_EXPORT void FOR_FORTRAN_CALL GETCHARQQ(char* result, int32_t result_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL PEEKCHARQQ(void);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETSTRQQ(char* buffer, int32_t buffer_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETLASTERRORQQ(void);
FOR_EXPORT void FOR_FORTRAN_CALL SETERRORMODEQQ(const int32_t* show_dialogs);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETENVQQ(const char* name, int32_t name_length, char* value,
                                             int32_t value_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETENVQQ(const char* text, int32_t text_length);
FOR_EXPORT void FOR_FORTRAN_CALL SLEEPQQ(const int32_t* milliseconds);
FOR_EXPORT void FOR_FORTRAN_CALL BEEPQQ(const int32_t* frequency, const int32_t* duration);
FOR_EXPORT int32_t FOR_FORTRAN_CALL RUNQQ(const char* program, int32_t program_length,
                                          const char* command_line, int32_t command_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SYSTEMQQ(const char* command, int32_t command_length);
FOR_EXPORT int32_t FOR_FORTRAN_CALL NARGS(void);
/* status may be null (an absent optional argument). */
FOR_EXPORT void FOR_FORTRAN_CALL GETARG(const int16_t* n, char* buffer, int32_t buffer_length,
                                        int16_t* status);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETCONFIGQQ(void);
FOR_EXPORT void FOR_FORTRAN_CALL _FFunusedqq(void);

/* ---- Sorting and searching ---- */

/* Size codes: the element type of the array. 1 to 0xFFFF is CHARACTER of that length,
   ordered byte by byte as unsigned values. */
enum for_sort_size {
    FOR_SORT_REAL4 = 0x10000,
    FOR_SORT_REAL8 = 0x20000,
    FOR_SORT_INT1 = 0x30000,
    FOR_SORT_INT2 = 0x40000,
    FOR_SORT_INT4 = 0x50000,
    FOR_SORT_CHARACTER_MAX = 0xFFFF
};
/* The array's address is an integer of the address size (LOC of the array). */
FOR_EXPORT void FOR_FORTRAN_CALL SORTQQ(const for_word* address, int32_t* count,
                                        const int32_t* size_code);
FOR_EXPORT int32_t FOR_FORTRAN_CALL BSEARCHQQ(const for_word* key_address,
                                              const for_word* array_address,
                                              const int32_t* count, const int32_t* size_code);

/* ---- Character access to units (plain calls with values, except COMMITQQ) ---- */

/* The unit's system handle (on POSIX its descriptor), or -1. When the file name is shorter
   than *name_length it is copied with a terminating NUL and *name_length becomes its
   length; otherwise *name_length becomes 0 and nothing is copied. */
FOR_EXPORT intptr_t __msportlib_d_gethandle(int32_t unit, char* name, int32_t* name_length);
FOR_EXPORT int64_t __msportlib_d_curpos_i8(int32_t unit);
FOR_EXPORT int32_t __msportlib_d_curpos(int32_t unit);
/* origin: 0 the start, 1 the current position, 2 the end. 0 or -1. */
FOR_EXPORT int32_t __msportlib_d_fseek_i8(int32_t unit, uint32_t offset_low, int32_t offset_high,
                                          int32_t origin);
FOR_EXPORT int32_t __msportlib_d_fseek(int32_t unit, int32_t offset, int32_t origin);
/* The next byte (0..255), -2 at the end of the file, -1 on failure. */
FOR_EXPORT int32_t __msportlib_d_readchar(int32_t unit);
FOR_EXPORT int32_t __msportlib_d_writechar(int32_t unit, int32_t byte);
FOR_EXPORT int32_t FOR_FORTRAN_CALL COMMITQQ(const int32_t* unit);

#ifdef __cplusplus
}
static_assert(sizeof(for_file_info) == 273, "the file-information record is 273 bytes");
#else
_Static_assert(sizeof(for_file_info) == 273, "the file-information record is 273 bytes");
#endif

#endif
