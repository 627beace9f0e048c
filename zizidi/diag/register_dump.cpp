// The register dump of the verbose traceback: each register group that an exception's
// context holds, in hexadecimal.
#include <cstring>

#include "zizidi/diag/traceback.hpp"

namespace vornmd {
namespace {

// Variadic arguments are not converted to the type a format names, so each register value goes
// through this cast to match %lX, whatever its own width.
unsigned long word(uintptr_t value) { return static_cast<unsigned long>(value); }

// An x87 register of 10 bytes as its 16-bit sign and exponent, then the high and low
// halves of its significand.
void append_x87_register(text_sink& sink, const char* label, const uint8_t* bytes) {
    uint16_t exponent;
    uint32_t high, low;
    // The bytes are copied because a register at a multiple of 10 need not be aligned for a 32-bit
    // load. The least significant part comes first, so 1.0 (exponent 3FFF, significand 80000000
    // 00000000) prints as 3FFF8000000000000000.
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + 4, 4);
    std::memcpy(&exponent, bytes + 8, 2);
    sink.appendf("%s%4.4lX%8.8lX%8.8lX", label, word(exponent), word(high), word(low));
}

}  // namespace

void append_register_dump(text_sink& sink, const plat::exception_pointers* pointers) {
    plat::exception_registers r;
    // When no registers can be read, the sink is left untouched, without even the heading.
    if (!plat::read_exception_registers(pointers, &r)) return;
    sink.append("\nHex Dump Of Exception Record Context Information:\n\n");
    // Each group depends on its own flag alone, so a partial context gives a partial dump. Labels
    // are %s arguments, so labels and values must alternate exactly as the format does.
    if (r.has_control)
        sink.appendf("%s\n\n%s%8.8lX\n%s%8.8lX%s%8.8lX%s%8.8lX%s%8.8lX%s%8.8lX\n\n",
                     "Exception Context:  Processor Control and Status Registers.",
                     "EFlags:  ", word(r.eflags), "CS:  ", word(r.cs), "  EIP:  ", word(r.eip),
                     "  SS:   ", word(r.ss), "  ESP:  ", word(r.esp), "  EBP:  ", word(r.ebp));
    if (r.has_integer)
        sink.appendf("%s\n\n%s%8.8lX%s%8.8lX%s%8.8lX%s%8.8lX\n%s%8.8lX%s%8.8lX\n\n",
                     "Exception Context:  Processor Integer Registers.", "EAX: ", word(r.eax),
                     "  EBX:  ", word(r.ebx), "  ECX:  ", word(r.ecx), "  EDX:  ", word(r.edx),
                     "ESI: ", word(r.esi), "  EDI:  ", word(r.edi));
    if (r.has_segments)
        sink.appendf("%s\n\n%s%8.8lX%s%8.8lX%s%8.8lX%s%8.8lX\n\n",
                     "Exception Context:  Processor Segment Registers.", "DS:  ", word(r.ds),
                     "  ES:   ", word(r.es), "  FS:   ", word(r.fs), "  GS:   ", word(r.gs));
    if (r.has_float) {
        sink.appendf("%s\n\n%s%8.8lX%s%8.8lX%s%8.8lX\n%s%8.8lX%s%8.8lX%s%8.8lX\n"
                     "%s%8.8lX%s%8.8lX\n\n",
                     "Exception Context:  Floating Point Control and Status Registers.",
                     "ControlWord:  ", word(r.control_word), "  ErrorOffset:    ",
                     word(r.error_offset), "  DataOffset:    ", word(r.data_offset),
                     "StatusWord:   ", word(r.status_word), "  ErrorSelector:  ",
                     word(r.error_selector), "  DataSelector:  ", word(r.data_selector),
                     "TagWord:      ", word(r.tag_word), "  Cr0NpxState:    ",
                     word(r.cr0_npx_state));
        sink.append("Exception Context:  Floating Point RegisterArea.\n\n");
        // Two registers a line, labelled by their byte offsets 00, 10, ... 70.
        static const char* const labels[8] = {
            "RegisterArea[00]:  ",   "  RegisterArea[10]:  ", "RegisterArea[20]:  ",
            "  RegisterArea[30]:  ", "RegisterArea[40]:  ",   "  RegisterArea[50]:  ",
            "RegisterArea[60]:  ",   "  RegisterArea[70]:  "};
        for (int i = 0; i < 8; ++i) {
            // Registers are packed 10 bytes apart: i = 7 starts at byte 70 and reads through byte
            // 79, so the area must hold 80 bytes. The bracketed offsets in the labels are
            // therefore decimal.
            append_x87_register(sink, labels[i], r.register_area + 10 * i);
            // Odd indexes close a line, which is why their labels carry two leading spaces as a
            // column gap.
            if (i % 2 == 1) sink.append("\n");
        }
        sink.append("\n");
    }
    // Written even when no group was present, so a dump that has its heading also ends with this
    // newline.
    sink.append("\n");
}

}  // namespace vornmd
