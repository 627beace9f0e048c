// The format compiler: turns run-time format text into the fmt_code the interpreter walks.
#include "zizidi/format/for_fmt_comp.hpp"

#include <cstdlib>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

for_status compile_format(const char* text, size_t length, uint8_t** out) {
    *out = nullptr;
    return 0xC000003Eu;
}

void release_compiled_format(uint8_t* code) { std::free(code); }

}  // namespace vornmd

extern "C" FOR_EXPORT for_status for_fmt_compile(const for_text_descriptor* text,
                                                 uint8_t** fmt_code) {
    return vornmd::compile_format(text->address, static_cast<size_t>(text->length), fmt_code);
}
