/* A C program that shows its traceback twice: through TRACEBACKQQ, which returns with
   status 0 when the user exit code is -1, then with a severe diagnostic that ends it. The
   marked lines are the calls whose line numbers the frames of the traceback must show
   (tests/programs/check_traceback.sh reads the marks).

   Built with WITH_TRACE_SECTION, the program carries the ".trace" section a compiler of the
   system writes: one record per routine, with the routine's name, this file's name and the
   line of each marked call, so that the frames are named from that table instead of the
   debug information. Its addresses are absolute 32-bit ones: the program is linked at a
   fixed address (no position-independent executable). */
#include <stdio.h>
#include <string.h>
#include <vornmd/vornmd.h>

/* Keeps a call from becoming a jump, so that every routine keeps its frame. */
#define KEEP_FRAME() __asm__ volatile("" ::: "memory")

#ifdef WITH_TRACE_SECTION
#define STRING(x) #x
#define TEXT(x) STRING(x)
#ifdef _WIN32
/* COFF has no section stack: the routines' code is in .text. */
#define TRACE_SECTION ".section .trace,\"dr\"\n"
#define TRACE_SECTION_END ".text\n"
#else
#define TRACE_SECTION ".pushsection .trace,\"\"\n"
#define TRACE_SECTION_END ".popsection\n"
#endif
/* The record of `fn` (its symbol `fn`, its name `length` characters long): the header,
   the file name, the routine and file items. Its code ends at the label fn_end and the
   record at fn_record_end; the line and address items follow from each TRACE_CALL. Step 0
   is the routine's start at line 0. */
#define TRACE_BEGIN(fn, length)                                                              \
    __asm__ volatile(TRACE_SECTION                                                           \
                     #fn "_record: .byte 1, 1, 0, 0\n"                                       \
                     ".long " #fn ", " #fn "_end - " #fn ", " #fn "_record_end - " #fn "_record\n" \
                     ".short 19\n .ascii \"traceback_program.c\"\n"                          \
                     ".byte 2, 0\n .short " #length "\n .long " #fn "\n .ascii \"" #fn "\"\n" \
                     ".byte 3\n .long 0\n"                                                   \
                     ".set " #fn "_0, " #fn "\n .set " #fn "_line_0, 0\n"                     \
                     TRACE_SECTION_END)
/* Step k after a call, from step `previous`: the line of this statement, reached by the
   address just past the call's return address (a one-byte filler keeps the return address
   inside the step). */
#define TRACE_CALL(fn, k, previous)                                                          \
    __asm__ volatile("nop\n" #fn "_" #k ":\n" TRACE_SECTION                                  \
                     ".set " #fn "_line_" #k ", " TEXT(__LINE__) "\n"                         \
                     ".byte 6\n .long " #fn "_line_" #k " - " #fn "_line_" #previous "\n"     \
                     ".byte 9\n .long " #fn "_" #k " - " #fn "_" #previous " - 1\n"          \
                     TRACE_SECTION_END)
#define TRACE_END(fn)                                                                        \
    __asm__ volatile(#fn "_end:\n" TRACE_SECTION #fn "_record_end:\n" TRACE_SECTION_END)
/* Routines are named by their own symbols on every target (no leading underscore). */
#define ROUTINE(fn) __asm__(#fn)
#else
#define TRACE_BEGIN(fn, length)
#define TRACE_CALL(fn, k, previous)
#define TRACE_END(fn)
#define ROUTINE(fn)
#endif

void checkpoint(void) ROUTINE(checkpoint);
void give_up(int depth) ROUTINE(give_up);
void descend(int depth) ROUTINE(descend);

__attribute__((noinline)) void checkpoint(void) {
    static const char text[] = "checkpoint reached";
    int32_t user_exit_code = -1, status = 99;
    TRACE_BEGIN(checkpoint, 10);
    TRACEBACKQQ(text, (int)strlen(text), &user_exit_code, &status, NULL); TRACE_CALL(checkpoint, 1, 0); /* traceback 1: checkpoint */
    TRACE_END(checkpoint);
    printf("TRACEBACKQQ returned, status %d\n", (int)status);
    fflush(stdout);
}

__attribute__((noinline)) void give_up(int depth) {
    TRACE_BEGIN(give_up, 7);
    for_emit_diagnostic(0x10000000, "giving up at depth %d", 0, depth); TRACE_CALL(give_up, 1, 0); /* traceback 2: give_up */
    TRACE_END(give_up);
    KEEP_FRAME();
}

__attribute__((noinline)) void descend(int depth) {
    TRACE_BEGIN(descend, 7);
    if (depth == 0) checkpoint(); TRACE_CALL(descend, 1, 0); /* traceback 1: descend */
    give_up(depth); TRACE_CALL(descend, 2, 1); /* traceback 2: descend */
    TRACE_END(descend);
    KEEP_FRAME();
}

int main(void) {
    descend(0);
    KEEP_FRAME();
    puts("not reached");
    return 0;
}
