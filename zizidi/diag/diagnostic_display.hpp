// Where diagnostics go: the one-time FORT0 redirection, standard error, and the traceback hook.
#pragma once

#include <cstddef>

namespace vornmd {

// The first diagnostic or system message of the process reopens standard error on the
// file FORT0 names (appending); the decision is taken once, even when FORT0 is not set.
void redirect_standard_error_once();
// Writes text to the standard error handle (at the end of the file after a redirection).
bool write_standard_error(const char* text, size_t length);

// Capacity of the diagnostic buffer that a diagnostic line and its traceback share.
inline constexpr size_t diagnostic_buffer_size = 16384;
// Appends the traceback of the calling thread to the text in `buffer` (which holds
// `capacity` bytes). No traceback is produced yet, so this leaves the text as it is.
void append_traceback(void* exception_pointers, char* buffer, size_t capacity);

}  // namespace vornmd
