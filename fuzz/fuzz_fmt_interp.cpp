// Fuzz target: arbitrary bytes taken as a compiled format never make the interpreter read
// outside the fmt_code's 32767 bytes, crash or hang, in every positioning mode and with
// the stop request and end-of-list marks; VFE references are pointed at a real table.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"

namespace {

using namespace vornmd;

constexpr int32_t values[16] = {0,   1,     -1,    2,     5,      127,     128,      -128,
                                -129, 255,  256,   32767, 32768,  65535,   0x10000,  INT32_MIN};
constexpr int routine_slots = 8;
constexpr int first_routine_slot = 16;

int32_t vfe_routine(for_word context) { return static_cast<int32_t>(context); }

// Compiled code only writes references of kind 3 or 10 with type 9 into a table it owns;
// the walk below makes every reference of the input such a reference, leaving the rest
// of the bytes as they are. It steps through elements exactly as the interpreter does.
void aim_references(uint8_t* code) {
    size_t at = 0;
    while (at + 4 <= FOR_FMT_MAX_BYTES) {
        const uint8_t op = code[at];
        size_t size = 0;
        if (op <= FOR_FMT_LAST_LONG && op != FOR_FMT_STRING) {
            const bool refs = (code[at + 1] & FOR_FMT_VFE_ALL) != 0;
            size = refs ? FOR_FMT_LONG_VFE_BYTES : FOR_FMT_LONG_BYTES;
            if (refs && at + size <= FOR_FMT_MAX_BYTES) {
                for (size_t k = 0; k < 4; ++k) {
                    uint8_t* ref = code + at + FOR_FMT_LONG_BYTES + 4 * k;
                    const bool routine = (ref[2] & 1) != 0;
                    const uint16_t index = routine
                        ? static_cast<uint16_t>(first_routine_slot + 2 * (ref[0] % routine_slots))
                        : static_cast<uint16_t>(ref[0] % 16);
                    ref[0] = static_cast<uint8_t>(index);
                    ref[1] = 0;
                    ref[2] = routine ? FOR_VFE_KIND_ROUTINE : FOR_VFE_KIND_VARIABLE;
                    ref[3] = FOR_TYPE_INT4;
                }
            }
        } else if (op == FOR_FMT_STRING) {
            const size_t n = code[at + 2] | (size_t{code[at + 3]} << 8);
            size = FOR_FMT_STRING_HEAD_BYTES + ((n + 3) & ~size_t{3});
        } else if (op >= FOR_FMT_FIRST_SHORT && op <= FOR_FMT_LAST_SHORT) {
            size = FOR_FMT_SHORT_BYTES;
        } else {
            return;
        }
        at += size;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("FOR_DISABLE_DIAGNOSTIC_DISPLAY", "yes", 1);
    setenv("FOR_DISABLE_STACK_TRACE", "yes", 1);
    // A reference the walk above could not aim (one reached only through a jump the walk
    // does not follow) is an internal consistency failure; with the continue mark set the
    // severe diagnostic returns to the interpreter instead of ending the process.
    if (vornmd::exception_context* context = vornmd::exception_context_record())
        context->continue_mark = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0];   // positioning, fixed records, marks
    const uint8_t room = data[1];   // record length
    data += 2;
    size -= 2;
    // A heap block of exactly the fmt_code's largest size: reading past it is caught.
    uint8_t* code = static_cast<uint8_t*>(std::calloc(FOR_FMT_MAX_BYTES, 1));
    std::memcpy(code, data, size < FOR_FMT_MAX_BYTES ? size : FOR_FMT_MAX_BYTES);
    aim_references(code);

    static int32_t variables[16];
    std::memcpy(variables, values, sizeof variables);
    for_word table[first_routine_slot + 2 * routine_slots];
    for (int i = 0; i < 16; ++i) table[i] = reinterpret_cast<for_word>(&variables[i]);
    for (int i = 0; i < routine_slots; ++i) {
        table[first_routine_slot + 2 * i] = static_cast<for_word>(static_cast<uint32_t>(values[i * 2 + 1]));
        table[first_routine_slot + 2 * i + 1] = reinterpret_cast<for_word>(&vfe_routine);
    }
    for_word frame[FOR_FRAME_WORDS] = {};
    frame[FOR_FRAME_VFE_TABLE] = reinterpret_cast<for_word>(table);

    const uint32_t record_bytes = room % 128u + 1;
    uint8_t* record = static_cast<uint8_t*>(std::malloc(record_bytes));
    std::memset(record, ' ', record_bytes);
    lub unit{};
    stmt_block block{};
    unit.buffer_base = unit.record_base = unit.record_start = unit.record_cursor = record;
    unit.record_limit = record + record_bytes;
    unit.buffer_size = unit.record_length = record_bytes;
    // Output records here cannot grow (growth is exercised by the unit tests), so a move
    // beyond the end ends with error 66 instead of a huge allocation.
    unit.record_type = (mode & 4) ? record_type::fixed : record_type::variable;
    unit.statement_block = &block;
    unit.statement_frame = frame;
    block.owner = &unit;
    block.fmt.positioning = static_cast<uint8_t>(mode % 3);
    start_format(&block.fmt, code);

    uint32_t text_sum = 0;
    for (int i = 0; i < 64; ++i) {
        if (mode & 8) block.fmt.marks |= format_mark::end_of_list;
        if ((mode & 16) && (i % 3 == 0)) block.fmt.marks |= format_mark::stop_request;
        if (next_descriptor(&unit) != 0) break;
        const format_state& f = block.fmt;
        if (f.marks & format_mark::vfe_held) {
            block.fmt.marks &= ~format_mark::stop_request;  // the next call goes on
            continue;
        }
        if (f.opcode == fmt_op::string)
            for (int32_t k = 0; k < f.w; ++k) text_sum += static_cast<uint8_t>(f.text[k]);
        if (f.opcode >= fmt_op::a && f.opcode != fmt_op::string && f.w > 0 && f.w < 64) {
            // As a transfer would: a field moves the position, within the record.
            const int64_t left = unit.record_limit - unit.record_cursor;
            if (left >= f.w) unit.record_cursor += f.w;
        }
        if (unit.record_cursor < unit.record_start) __builtin_trap();
        if (f.depth > 8) __builtin_trap();
    }
    (void)text_sum;
    std::free(record);
    std::free(code);
    return 0;
}
