// Walking the calling thread's stack and naming what a code address lies in: its image, the
// image's sections, the routine, file and line its debug information gives, and the
// processor registers of an exception.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornmd::plat {

// The system's exception record and exception pointers (on Windows the system's own
// EXCEPTION_RECORD and EXCEPTION_POINTERS). On POSIX `context` is the ucontext_t that a
// signal handler installed with SA_SIGINFO received; a walk from it starts at the
// interrupted instruction while the handler still runs on the interrupted stack.
struct exception_record {
    uint32_t code;
    uint32_t flags;
    exception_record* next;
    void* address;
    uint32_t parameter_count;
    uintptr_t parameters[15];
};
struct exception_pointers {
    exception_record* record;
    void* context;
};

// How a frame's address is read (the system's ADDRESS_MODE).
enum class address_mode : uint32_t { mode_1616 = 0, mode_1632 = 1, real = 2, flat = 3 };
struct frame_address {
    uintptr_t offset;
    uint16_t segment;
    address_mode mode;
};
struct stack_frame {
    frame_address pc, return_address, frame, stack;
    uintptr_t params[4];         // the frame's first four parameter words (0 where unknown)
    bool pc_is_return_address;   // the PC follows a call: its source line is that of PC - 1
};

inline constexpr size_t max_walked_frames = 64;
enum class walk_ending : uint32_t {
    end_of_stack,   // the last frame was reached
    more_frames,    // max_walked_frames were taken and the stack goes on
    walk_failed,    // the system's walker could go no further
    abnormal,       // a fault while reading the stack ended the walk
};
// The frames of one walk, innermost first.
struct stack_walk {
    stack_frame frames[max_walked_frames];
    size_t count;
    walk_ending ending;
};

// The symbol handling that walks and lookups use between begin_symbols and end_symbols
// (SymInitialize and SymCleanup of imagehlp.dll, loaded at run time, on Windows; the
// process's modules and their DWARF data on POSIX). Null when the system's walker cannot
// be had: there is then no traceback.
struct symbol_session;
symbol_session* begin_symbols();
void end_symbols(symbol_session* session);

// Walks the calling thread's stack: from the exception's processor context when `pointers`
// and its context are given, else from here, leaving out the frames above the first one
// whose PC is `first_pc` (the walker's own callers). False when no frame could be taken.
bool walk_stack(symbol_session* session, const exception_pointers* pointers,
                const void* first_pc, stack_walk* walk);

// The image (executable or library) that holds a code address.
inline constexpr size_t image_path_capacity = 2048;
struct image_info {
    uintptr_t base;
    char path[image_path_capacity];  // the image file's full name
};
bool image_of(uintptr_t address, image_info* out);
// The bytes of a named section of the image (".trace", ".text"): as loaded when the section
// is part of the image in memory, else as read from the image's file, kept for the life of
// the process. False when the image has no such section.
bool image_section(const image_info& image, const char* name, const uint8_t** data,
                   size_t* size);

// Routine, source file and line of a code address from the image's debug information
// (DWARF line tables and debug entries on POSIX, where the library was built with elfutils'
// libdw). False when there is none for the address.
inline constexpr size_t source_name_capacity = 260;
struct source_line {
    char routine[source_name_capacity];  // empty when unknown
    char file[source_name_capacity];     // full name; empty when unknown
    int32_t line;                        // 0 when unknown
};
bool debug_source_line(symbol_session* session, uintptr_t address, source_line* out);

// The processor registers an exception's context holds, by group (the system's CONTEXT
// flags); each group's values are meaningful when its mark is set.
struct exception_registers {
    bool has_control, has_integer, has_segments, has_float;
    uintptr_t eflags, cs, eip, ss, esp, ebp;
    uintptr_t eax, ebx, ecx, edx, esi, edi;
    uintptr_t ds, es, fs, gs;
    uint32_t control_word, status_word, tag_word, error_offset, error_selector, data_offset,
        data_selector, cr0_npx_state;
    uint8_t register_area[80];  // the eight 10-byte x87 registers
};
bool read_exception_registers(const exception_pointers* pointers, exception_registers* out);

}  // namespace vornmd::plat
