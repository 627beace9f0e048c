// Fuzz target: any format text either compiles into a well-formed fmt_code (format start
// first, format end last, every element inside 32767 bytes with a valid opcode) that the
// interpreter can walk, or fails with error 62 and no buffer; nothing crashes or leaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zizidi/core/lub.hpp"
#include "zizidi/format/for_fmt_comp.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"

namespace {

using namespace vornmd;

// Opcodes the compiler may write: long elements, and the 4-byte edit-mode elements.
bool compiler_opcode(uint8_t op) {
    return op >= 1 && op <= 51 && op != 36 && op != 39 && op != 41 && op != 44;
}
bool mode_opcode(uint8_t op) { return op >= FOR_FMT_FIRST_MODE && op <= FOR_FMT_LAST_MODE; }

void check_layout(const uint8_t* code) {
    size_t at = 0;
    bool first = true;
    for (;;) {
        if (at + 4 > FOR_FMT_MAX_BYTES) __builtin_trap();
        const uint8_t op = code[at];
        if (!compiler_opcode(op) && !mode_opcode(op)) __builtin_trap();
        if (first != (op == 1)) __builtin_trap();  // exactly one format start, at the start
        first = false;
        if (op == FOR_FMT_STRING) {
            const size_t n = code[at + 2] | (size_t{code[at + 3]} << 8);
            if (code[at + 1] != 0) __builtin_trap();
            at += FOR_FMT_STRING_HEAD_BYTES + ((n + 3) & ~size_t{3});
        } else if (mode_opcode(op)) {
            if (code[at + 1] != 0 || code[at + 2] != 0 || code[at + 3] != 0) __builtin_trap();
            at += FOR_FMT_SHORT_BYTES;
        } else {
            if (code[at + 1] != 0) __builtin_trap();  // the compiler writes no VFE flags
            at += FOR_FMT_LONG_BYTES;
        }
        if (at > FOR_FMT_MAX_BYTES) __builtin_trap();
        if (op == 2) return;
    }
}

// Walks the compiled format as a statement would, a bounded number of steps.
void interpret(const uint8_t* code) {
    uint8_t record[64];
    std::memset(record, ' ', sizeof record);
    lub unit{};
    stmt_block block{};
    unit.buffer_base = unit.record_base = unit.record_start = unit.record_cursor = record;
    unit.record_limit = record + sizeof record;
    unit.buffer_size = sizeof record;
    unit.statement_block = &block;
    block.owner = &unit;
    block.fmt.positioning = fmt_positioning::pending_columns;
    start_format(&block.fmt, code);
    for (int i = 0; i < 64; ++i) {
        if (next_descriptor(&unit) != 0) return;
        if (block.fmt.opcode == fmt_op::string && block.fmt.w > 0 &&
            (block.fmt.text[0] == 0x7F && block.fmt.text[block.fmt.w - 1] == 0x7F))
            unit.record_cursor = unit.record_start;  // touches both ends of the text
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("FOR_DISABLE_DIAGNOSTIC_DISPLAY", "yes", 1);
    setenv("FOR_DISABLE_STACK_TRACE", "yes", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text is an exact-size heap copy, so reading past its end is caught.
    char* text = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0) std::memcpy(text, data, size);
    uint8_t* code = reinterpret_cast<uint8_t*>(1);
    const for_status s = compile_format(text, size, &code);
    if (s == 0) {
        if (code == nullptr) __builtin_trap();
        check_layout(code);
        interpret(code);
        release_compiled_format(code);
    } else if (s != 0xC000003Eu || code != nullptr) {
        __builtin_trap();
    }
    std::free(text);
    return 0;
}
