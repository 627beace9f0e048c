// Where diagnostics go: the one-time FORT0 redirection, standard error, the message box.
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

}  // namespace vornmd
