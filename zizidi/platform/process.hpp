// The process in Windows terms: interrupt signals, environment, the command line, ending,
// debugging, and starting other programs.
#pragma once

#include <cstdint>

namespace vornmd {
// The library's own handlers of the process's attach and detach notifications (defined by
// start-up); the Windows DLL's entry point calls them.
void library_process_attach();
void library_process_detach();
}  // namespace vornmd

namespace vornmd::plat {

// ---- Signals: the asynchronous reentrancy mode ignores SIGINT and SIGABRT meanwhile ----
struct signal_save {
    void* sigint_handler;
    void* sigabrt_handler;
};
void ignore_interrupt_signals(signal_save* save);
void restore_interrupt_signals(const signal_save* save);

// ---- Process ----
const char* get_env(const char* name);   // null when the variable is not set
bool set_env(const char* name, const char* value);  // value null removes it
const char* command_line();              // the whole command line, as one text
void crt_arguments(int* count, char*** vector);  // the run-time library's argc and argv
void set_error_mode(uint32_t mode);      // SetErrorMode (no effect on POSIX)
uint32_t get_error_mode();               // the mode last set (GetErrorMode)
// Ends the process. On POSIX the exit status keeps the low 8 bits of the code.
[[noreturn]] void exit_process(uint32_t code);
[[noreturn]] void abort_process();       // the run-time library's abort (crash dump)
void debug_break();                      // break into an attached debugger
bool debugger_present();
// Raises a software exception (RaiseException); on POSIX a SIGTRAP that an attached
// debugger catches and that is ignored otherwise.
void raise_exception(uint32_t code, uint32_t flags);
// (The exception codes are in exceptions.hpp.)
namespace exception_flag {
inline constexpr uint32_t noncontinuable = 0x1;  // EXCEPTION_NONCONTINUABLE
}

// ---- Starting other programs ----
// Starts a command through the system's command interpreter without waiting for it.
bool start_process(const char* command_line);
// The run-time library's system(): runs a command and waits; returns its status.
int run_command(const char* command_line);
// Runs a program with an argument vector, found on PATH, without any command interpreter,
// so no argument can change what is run. With wait: its exit status (-1 when it cannot be
// started); without: 0 when started.
int run_program(const char* const* argv, bool wait);
#ifdef _WIN32
// Starts this exact command line (CreateProcessA) and waits for it: its exit code, -1 when
// it cannot be started.
int run_command_line_and_wait(const char* command_line);
#endif

}  // namespace vornmd::plat
