// The traceback: walks the stack, names each frame's image and correlates its PC (the
// image's ".trace" section, else its debug information), and appends the short table or
// the verbose frame blocks to the diagnostic text.
#include "zizidi/diag/traceback.hpp"

#include <cstdio>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/pc_correlation.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {

void text_sink::append(const char* text, size_t count) {
    if (length + 1 >= capacity) return;
    size_t room = capacity - 1 - length;
    if (count > room) count = room;
    std::memcpy(buffer + length, text, count);
    length += count;
    buffer[length] = '\0';
}

void text_sink::append(const char* text) { append(text, std::strlen(text)); }

void text_sink::appendf(const char* format, ...) {
    // The longest piece is a verbose frame block with an image's full name.
    static char piece[plat::image_path_capacity + 2048];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsnprintf(piece, sizeof piece, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    if (n < 0) return;
    const size_t length = static_cast<size_t>(n);
    append(piece, length < sizeof piece ? length : sizeof piece - 1);
}

bool incrementally_linked(const uint8_t* text, size_t size) {
    constexpr uint8_t filler = 0xCC, jump = 0xE9;
    size_t at = 0;
    while (at < size && text[at] == filler) ++at;
    return at < size && text[at] == jump;
}

const char* file_name_part(const char* path) {
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') part = p + 1;
    return part;
}

namespace {

constexpr size_t max_shown_frames = 20;
// A verbose block is appended only while this much room is left after it.
constexpr size_t verbose_spare = 525;
constexpr char unknown[] = "Unknown";

// Guards the process-wide walk record and texts below.
volatile int32_t traceback_lock = 0;
// Set while this thread makes a traceback: a fault or signal whose handler asks for another
// one meanwhile gets none, instead of waiting for the lock this thread holds.
thread_local bool making_traceback = false;
plat::stack_walk walk;

const char* mode_name(plat::address_mode mode) {
    switch (mode) {
    case plat::address_mode::mode_1616: return "AddrMode1616";
    case plat::address_mode::mode_1632: return "AddrMode1632";
    case plat::address_mode::real: return "AddrModeReal";
    case plat::address_mode::flat: return "AddrModeFlat";
    }
    return "";
}

// What one frame's PC correlates to; each text is "Unknown" when not found.
struct frame_names {
    char image[plat::image_path_capacity];
    char routine[correlation_name_capacity];
    char source[correlation_name_capacity];
    char line[16];
};

// What is known of the image the previous frame was in, so that frames of one image
// look its sections up once.
struct image_facts {
    bool known;
    plat::image_info info;
    bool incremental;
    const uint8_t* trace;
    size_t trace_size;
};

void set_unknown(char* text, size_t capacity) { std::snprintf(text, capacity, "%s", unknown); }
// Keeps "Unknown" where the answer has no text.
void set_known(char* text, size_t capacity, const char* answer) {
    if (answer[0] != '\0') std::snprintf(text, capacity, "%s", answer);
}
void set_line(frame_names* names, int32_t line) {
    std::snprintf(names->line, sizeof names->line, "%d", static_cast<int>(line));
}

void learn_image(uintptr_t pc, image_facts* facts) {
    static plat::image_info info;
    bool known = plat::image_of(pc, &info);
    if (known && facts->known && info.base == facts->info.base &&
        std::strcmp(info.path, facts->info.path) == 0)
        return;
    facts->known = known;
    facts->incremental = false;
    facts->trace = nullptr;
    facts->trace_size = 0;
    if (!known) return;
    facts->info = info;
    const uint8_t* text = nullptr;
    size_t text_size = 0;
    if (plat::image_section(facts->info, ".text", &text, &text_size))
        facts->incremental = incrementally_linked(text, text_size);
    if (!plat::image_section(facts->info, ".trace", &facts->trace, &facts->trace_size))
        facts->trace = nullptr;
}

// Names the frame; returns false when its image is incrementally linked (not correlated).
bool name_frame(plat::symbol_session* session, const plat::stack_frame& frame,
                image_facts* facts, frame_names* names) {
    set_unknown(names->routine, sizeof names->routine);
    set_unknown(names->source, sizeof names->source);
    set_unknown(names->line, sizeof names->line);
    const uintptr_t pc = frame.pc.offset;
    learn_image(pc, facts);
    if (!facts->known) {
        set_unknown(names->image, sizeof names->image);
        return true;
    }
    std::snprintf(names->image, sizeof names->image, "%s", facts->info.path);
    if (facts->incremental) return false;

    if (facts->trace != nullptr) {
        // The compiler's table answers for its image; its addresses are 32-bit.
        static pc_correlation answer;
        if (pc <= UINT32_MAX &&
            correlate_pc(facts->trace, facts->trace_size, static_cast<uint32_t>(pc), &answer)) {
            set_known(names->routine, sizeof names->routine, answer.routine);
            set_known(names->source, sizeof names->source, answer.source);
            set_line(names, answer.line);
        }
        return true;
    }
    // An image without the table: its debug information, looked up at the call itself
    // when the PC is a return address.
    static plat::source_line found;
    uintptr_t address = frame.pc_is_return_address ? pc - 1 : pc;
    if (plat::debug_source_line(session, address, &found)) {
        set_known(names->routine, sizeof names->routine, found.routine);
        set_known(names->source, sizeof names->source, found.file);
        if (found.line > 0) set_line(names, found.line);
    }
    return true;
}

void append_short_line(text_sink& sink, const plat::stack_frame& frame, const frame_names& names,
                       bool full_source) {
    sink.appendf("%-17.17s  %8.8lX  %-17.17s  %10.10s  %s\n", file_name_part(names.image),
                 static_cast<unsigned long>(frame.pc.offset), names.routine, names.line,
                 full_source ? names.source : file_name_part(names.source));
}

// The verbose block of one frame, or false when it would leave less than the spare room.
bool append_verbose_block(text_sink& sink, unsigned number, const plat::stack_frame& f,
                          const frame_names& names) {
    static char block[plat::image_path_capacity + 2048];
    auto address = [](const plat::frame_address& a) {
        return static_cast<unsigned long>(a.offset);
    };
    auto segment = [](const plat::frame_address& a) {
        return static_cast<unsigned long>(a.segment);
    };
    int n = std::snprintf(
        block, sizeof block,
        "\n\n--------- Frame # %u ---------------------------------------\n\n"
        "Image:         %s\nRoutine name:  %s\nSource file:   %s\nLine number:   %s\n\n"
        "%s%s%8.8lX%s%4.4lX%s%s\n%s%8.8lX%s%4.4lX%s%s\n%s%8.8lX%s%4.4lX%s%s\n"
        "%s%8.8lX%s%4.4lX%s%s\n\n%s%8.8lX%s%8.8lX\n%s%8.8lX%s%8.8lX\n\n",
        number, names.image, names.routine, names.source, names.line,
        "Info from StackFrame is:\n\n",
        "PC.Offset:      ", address(f.pc), "  PC.Segment:      ", segment(f.pc),
        "  PC.Mode:      ", mode_name(f.pc.mode),
        "Return.Offset:      ", address(f.return_address), "  Return.Segment:      ",
        segment(f.return_address), "  Return.Mode:      ", mode_name(f.return_address.mode),
        "Frame.Offset:      ", address(f.frame), "  Frame.Segment:      ", segment(f.frame),
        "  Frame.Mode:      ", mode_name(f.frame.mode),
        "Stack.Offset:      ", address(f.stack), "  Stack.Segment:      ", segment(f.stack),
        "  Stack.Mode:      ", mode_name(f.stack.mode),
        "Params[0]:      ", static_cast<unsigned long>(f.params[0]),
        "  Params[1]:   ", static_cast<unsigned long>(f.params[1]),
        "Params[2]:      ", static_cast<unsigned long>(f.params[2]),
        "  Params[3]:   ", static_cast<unsigned long>(f.params[3]));
    if (n < 0) return false;
    size_t length = static_cast<size_t>(n);
    if (length >= sizeof block) length = sizeof block - 1;
    if (sink.length + length + verbose_spare > sink.capacity) return false;
    sink.append(block, length);
    return true;
}

void write_standard_output_line_feed() {
    plat::handle out = plat::std_handle(plat::std_stream::output);
    uint32_t done = 0;
    if (plat::is_valid(out)) plat::write_file(out, "\n", 1, &done);
}

void append_frames(plat::symbol_session* session, const plat::exception_pointers* pointers,
                   const void* first_pc, text_sink& sink, bool verbose) {
    if (!plat::walk_stack(session, pointers, first_pc, &walk)) {
        if (walk.ending == plat::walk_ending::abnormal)
            sink.append("\nStack trace terminated abnormally.\n");
        else if (walk.ending == plat::walk_ending::walk_failed)
            write_standard_output_line_feed();
        return;
    }
    const bool full_source = for_check_env_name("FOR_FULL_SRC_FILE_SPEC") != 0;
    static frame_names names;
    static image_facts facts;
    facts.known = false;
    bool incremental_seen = false;
    size_t shown = 0;
    bool walk_exhausted = true;
    for (size_t i = 0; i < walk.count; ++i) {
        if (shown == max_shown_frames) {
            walk_exhausted = false;
            break;
        }
        const plat::stack_frame& frame = walk.frames[i];
        if (!name_frame(session, frame, &facts, &names)) incremental_seen = true;
        if (verbose) {
            if (shown == 0) sink.append("\n\nTraceback symbolic or hex stack dump follows:\n\n");
            if (!append_verbose_block(sink, static_cast<unsigned>(shown + 1), frame, names)) {
                walk_exhausted = false;
                break;
            }
        } else {
            if (shown == 0)
                sink.appendf("%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n", "Image", "PC",
                             "Routine", "Line", "Source");
            append_short_line(sink, frame, names, full_source);
        }
        ++shown;
        // A frame that returns nowhere is the last; the walk's own ending is reported
        // only when its last frame was reached.
        if (frame.return_address.offset == 0 && i + 1 < walk.count) {
            walk_exhausted = false;
            break;
        }
    }
    if (walk_exhausted) {
        if (walk.ending == plat::walk_ending::abnormal)
            sink.append("\nStack trace terminated abnormally.\n");
        else if (walk.ending == plat::walk_ending::walk_failed)
            write_standard_output_line_feed();
    }
    if (incremental_seen) sink.append("\nIncrementally linked image--PC correlation disabled.\n");
}

}  // namespace

void append_traceback(const plat::exception_pointers* pointers, char* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0 || making_traceback) return;
    // The first frame shown is this routine's caller.
    const void* first_pc = __builtin_return_address(0);
    making_traceback = true;
    plat::symbol_session* session = plat::begin_symbols();
    if (session == nullptr) {
        making_traceback = false;
        return;
    }
    // Two tracebacks at once share the walk record: the second waits for the first (and
    // goes on regardless should the lock never come free).
    for_status locked = global_lock_acquire(&traceback_lock);

    text_sink sink{buffer, capacity, strnlen(buffer, capacity - 1)};
    const bool verbose = for_check_env_name("FOR_ENABLE_VERBOSE_STACK_TRACE") != 0;
    if (verbose && pointers != nullptr && pointers->record != nullptr &&
        pointers->record->code != 0)
        append_register_dump(sink, pointers);
    append_frames(session, pointers, first_pc, sink, verbose);

    if (locked == 0) global_lock_release(&traceback_lock);
    plat::end_symbols(session);
    making_traceback = false;
}

}  // namespace vornmd
