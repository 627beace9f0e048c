// Other programs (RUNQQ, SYSTEMQQ), sleeping and beeping.
#include <cstdlib>

#include "vornmd/portlib.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/portlib/port_text.hpp"

namespace vornmd {
namespace {

constexpr int32_t not_started = -1;

// A count the caller gives, negative ones taken as 0.
uint32_t non_negative(const int32_t* value) { return *value > 0 ? static_cast<uint32_t>(*value) : 0; }

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL RUNQQ(const char* program, int32_t program_length,
                                          const char* command_line, int32_t command_length) {
    input_text name(program, program_length);
    input_text line(command_line, command_length);
    if (!name.ok() || !line.ok() || name.length == 0) return not_started;
    // The command line becomes the program's arguments as the system's programs split
    // their own command line (blanks between arguments, quotes around blanks); no command
    // interpreter sees it, so nothing in it can change what runs.
    int count = 0;
    char** split = split_command_line(line.text, &count);
    if (split == nullptr) {
        set_error_indicator(port_error::no_memory);
        return not_started;
    }
    auto** argv = static_cast<const char**>(std::malloc(sizeof(char*) * (static_cast<size_t>(count) + 2)));
    int32_t status = not_started;
    if (argv != nullptr) {
        argv[0] = name.text;
        for (int i = 0; i < count; ++i) argv[i + 1] = split[i];
        argv[count + 1] = nullptr;
        status = plat::run_program(argv, true);
        std::free(argv);
    } else {
        set_error_indicator(port_error::no_memory);
    }
    if (count != 0) std::free(split[0]);  // the texts, in one block
    std::free(split);
    return status;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SYSTEMQQ(const char* command, int32_t command_length) {
    // Running the command through the command interpreter is what the routine is for.
    input_text text(command, command_length);
    if (!text.ok()) return 0;
    return plat::run_command(text.text) != not_started ? 1 : 0;
}

FOR_EXPORT void FOR_FORTRAN_CALL SLEEPQQ(const int32_t* milliseconds) {
    plat::sleep_ms(non_negative(milliseconds));
}

FOR_EXPORT void FOR_FORTRAN_CALL BEEPQQ(const int32_t* frequency, const int32_t* duration) {
    plat::beep(non_negative(frequency), non_negative(duration));
}

}  // extern "C"
