// The format compiler: format text to a compiled format (fmt_code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "vornmd/abi.h"

namespace vornmd {

// Compiles `length` characters of format text into a newly allocated fmt_code (released
// with release_compiled_format). Returns 0; cond::format_syntax for a syntax error, after
// the diagnostic cond::format_syntax_at when the error is at a character; cond::no_memory
// when memory runs out. On failure *out is null.
for_status compile_format(const char* text, size_t length, uint8_t** out);
void release_compiled_format(uint8_t* code);

// The compiler's buffer grows in steps of this many bytes.
inline constexpr uint32_t fmt_compile_block = 512;

}  // namespace vornmd
