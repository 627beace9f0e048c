// TRACEBACKQQ: the program's own traceback, with its text, shown like a diagnostic; then
// the program ends with the user's exit code, or goes on when that code is -1.
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/diagnostic_display.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/for_exit_handler.hpp"
#include "zizidi/diag/traceback.hpp"
#include "zizidi/platform/platform.hpp"

namespace {
// The user exit code that returns to the program instead of ending it.
constexpr int32_t return_to_program = -1;
}  // namespace

// The buffer must stay a terminated string throughout: append_traceback writes after the text
// already there, and display_diagnostic gets the two as one message. status is written only when
// the call returns to the program.
extern "C" FOR_EXPORT void FOR_FORTRAN_CALL TRACEBACKQQ(const char* text, int length,
                                                        const int32_t* user_exit_code,
                                                        int32_t* status,
                                                        void* const* exception_pointers) {
    using namespace vornmd;
    const bool no_traceback = for_check_env_name("FOR_DISABLE_STACK_TRACE") != 0;
    const bool returns = user_exit_code != nullptr && *user_exit_code == return_to_program;
    const size_t text_length = (text != nullptr && length > 0) ? static_cast<size_t>(length) : 0;
    const size_t capacity = text_length + diagnostic_buffer_size + 1;

    // Zero-filled memory supplies the terminator that append_traceback measures from, and leaves
    // an empty string when text is null.
    char* buffer = static_cast<char*>(std::calloc(1, capacity));
    if (buffer == nullptr) {
        if (returns) {
            if (status != nullptr) *status = static_cast<int32_t>(cond::no_memory);
            return;
        }
        for__signal(cond::no_memory, 0);
        return;
    }
    if (text != nullptr) {
        std::memcpy(buffer, text, text_length);
        buffer[text_length] = '\n';
    }
    redirect_standard_error_once();
    if (!no_traceback) {
        // The argument is the address of a variable holding the pointers, hence one dereference;
        // if either is null, the stack walk starts from this call.
        const auto* pointers = static_cast<const plat::exception_pointers*>(
            exception_pointers != nullptr ? *exception_pointers : nullptr);
        append_traceback(pointers, buffer, capacity);
    }
    display_diagnostic(false, buffer);
    std::free(buffer);

    if (returns) {
        if (status != nullptr) *status = 0;
        return;
    }
    // Reached only when the program is to end. The exit handler runs before the exception context
    // is released, and both come before the process ends by abort or exit.
    if (for_check_env_name("FOR__IS_DEBUGGER_PRESENT")) plat::debug_break();
    run_exit_handler();
    release_exception_context();
    if (for_check_env_name("f77_dump_flag") || for_check_env_name("qelfort_dump_flag"))
        plat::abort_process();
    // The code is passed on as unsigned, so -2 becomes 4294967294; a null user_exit_code ends with
    // 0.
    plat::exit_process(user_exit_code != nullptr ? static_cast<uint32_t>(*user_exit_code) : 0u);
}
