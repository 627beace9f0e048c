// The traceback appended to a diagnostic: the table of the active call frames with image,
// program counter, routine, line and source file, short or verbose.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "zizidi/platform/stack.hpp"

namespace vornmd {

// Appends the traceback of the calling thread to the text in `buffer` (`capacity` bytes,
// terminated), cutting what does not fit. With exception pointers the walk starts at the
// exception's context, and in the verbose form the registers are dumped first; null
// pointers (or pointers without a context) walk from the caller. Appends nothing when the
// system's walker cannot be had, or when this thread is already making a traceback.
//
// The handling of exceptions and signals reaches it in two ways: while it handles one, it
// keeps its plat::exception_pointers in the exception context record (exception_pointers),
// from which every diagnostic's traceback then starts; and TRACEBACKQQ takes the address of
// a variable that holds them. On POSIX the pointers' context is the ucontext_t of the
// signal handler that is still running on the interrupted stack.
void append_traceback(const plat::exception_pointers* pointers, char* buffer, size_t capacity);

// Text appended to a terminated buffer, cut so that it ends at the buffer's last byte
// before the terminator.
struct text_sink {
    char* buffer;
    size_t capacity;
    size_t length;
    void append(const char* text, size_t count);
    void append(const char* text);
    void appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// The register dump of the verbose form: every register group the context holds.
void append_register_dump(text_sink& sink, const plat::exception_pointers* pointers);

// Whether an image's ".text" bytes start, after any 0xCC filler, with the 0xE9 jump of an
// incrementally linked image, whose PCs are not correlated.
bool incrementally_linked(const uint8_t* text, size_t size);
// The part of a file name after its last directory separator ('/' or '\').
const char* file_name_part(const char* path);

}  // namespace vornmd
