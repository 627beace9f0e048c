// Start-up of the library: the load-time initializer, for_rtl_init_, for_set_reentrancy,
// for_check_env_name and the capture and splitting of the command line.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/fp_control.hpp"
#include "zizidi/platform/process.hpp"

namespace vornmd {

namespace {

volatile int32_t initialization_lock = 0;
volatile int32_t initialized = 0;

int captured_count = 0;
char** captured_vector = nullptr;

void capture_arguments(int* argc, char** argv) {
    int count = 0;
    char** vector = nullptr;
    if (argc != nullptr) {
        count = *argc;
        vector = argv;
    } else {
        plat::crt_arguments(&count, &vector);
    }
    if (count == 0) vector = split_command_line(plat::command_line(), &count);
    captured_count = count;
    captured_vector = vector;
}

}  // namespace

int argument_count() { return captured_count; }
char** argument_vector() { return captured_vector; }

char** split_command_line(const char* line, int* count) {
    *count = 0;
    if (line == nullptr) line = "";
    size_t length = std::strlen(line);
    // One byte more than the line: an argument that runs to its end still gets its NUL.
    char* texts = static_cast<char*>(std::malloc(length + 1));
    size_t capacity = 11;
    char** vector = static_cast<char**>(std::malloc(capacity * sizeof(char*)));
    if (texts == nullptr || vector == nullptr) {
        std::free(texts);
        std::free(vector);
        return nullptr;
    }
    char* out = texts;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
    int found = 0;
    for (;;) {
        while (*p != '\0' && std::isspace(*p)) ++p;
        if (*p == '\0') break;
        // Keep room for this argument and the null that ends the vector.
        if (static_cast<size_t>(found) + 2 > capacity) {
            capacity += 10;
            auto** bigger = static_cast<char**>(std::realloc(vector, capacity * sizeof(char*)));
            if (bigger == nullptr) {
                std::free(texts);
                std::free(vector);
                return nullptr;
            }
            vector = bigger;
        }
        vector[found++] = out;
        bool quoted = false;
        while (*p != '\0' && (quoted || !std::isspace(*p))) {
            if (*p != '"') {
                *out++ = static_cast<char>(*p++);
            } else if (!quoted) {
                quoted = true;
                ++p;
            } else if (p[1] == '"') {
                // Two quotes inside a section: one quote is kept and the section ends.
                *out++ = '"';
                p += 2;
                quoted = false;
            } else {
                quoted = false;
                ++p;
            }
        }
        *out++ = '\0';
    }
    vector[found] = nullptr;
    if (found == 0) {
        std::free(texts);
        vector[0] = nullptr;
    }
    *count = found;
    return vector;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_rtl_init_(int* argc, char** argv) {
    ensure_unit_tables();
    // Start-up goes on even when the lock could not be had within its budget.
    for_status locked = global_lock_acquire(&initialization_lock);
    if (__atomic_load_n(&initialized, __ATOMIC_ACQUIRE) == 1) {
        if (locked == 0) global_lock_release(&initialization_lock);
        return 1;
    }
    allocate_exception_context();
    plat::set_last_error(plat::win_error::success);
    install_console_control_handler();
    install_exception_handling();
    if (for_check_env_name("FOR_NOERROR_DIALOGS")) plat::set_error_mode(0x8003);
    clear_fp_status();
    capture_arguments(argc, argv);
    int control_word = static_cast<int>(load_control_word_from_mode());
    __atomic_store_n(&initialized, 1, __ATOMIC_RELEASE);
    if (locked == 0) global_lock_release(&initialization_lock);
    return control_word;
}

extern "C" FOR_EXPORT int for_set_reentrancy(int* mode) {
    if (mode == nullptr || *mode == reentrancy::inquire) return reentrancy_mode();
    return set_reentrancy_mode(*mode);
}

extern "C" FOR_EXPORT int for_check_env_name(const char* name) {
    if (name == nullptr) return 0;
    const char* value = plat::get_env(name);
    if (value == nullptr || *value == '\0') return 0;
    char first = value[0];
    if (first == 't' || first == 'T' || first == 'y' || first == 'Y') return 1;
    // Decimal digits only, and not all zeros.
    bool nonzero = false;
    for (const char* p = value; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        if (*p != '0') nonzero = true;
    }
    return nonzero ? 1 : 0;
}

// Process attach: the library is brought up before any compiled code runs. The second
// call stands for the attach handler, which finds the work done.
namespace vornmd {
void library_process_attach() { for_rtl_init_(nullptr, nullptr); }

// Process detach frees the calling thread's block; the process block is static. The
// units are left to the exit handler.
void library_process_detach() { free_calling_thread_state(); }
}  // namespace vornmd

// VORNMD.DLL calls these from its DllMain (zizidi/platform/win32/dllmain.cpp); POSIX builds
// and programs linked with the Windows archive use the run-time's constructors.
#if !defined(_WIN32) || defined(VORNMD_STATIC)
namespace {

__attribute__((constructor)) void library_attach() {
    library_process_attach();
    library_process_attach();
}

__attribute__((destructor)) void library_detach() { library_process_detach(); }

}  // namespace
#endif
