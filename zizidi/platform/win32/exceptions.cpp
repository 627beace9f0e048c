// Exceptions and console events on Windows: the process's unhandled-exception filter, the
// console control handler, software exceptions, and the floating-point state of a CONTEXT.
#include <windows.h>

#include <csignal>
#include <cstring>

#include "zizidi/platform/exceptions.hpp"
#include "zizidi/platform/fpenv.hpp"

static_assert(sizeof(void*) == 4, "the Windows build is the 32-bit x86 DLL");

namespace vornmd::plat {
namespace {

exception_filter installed_filter = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER earlier_filter = nullptr;
console_handler installed_console = nullptr;
// The exception being delivered to the program's own handler by a filter further on.
thread_local exception_pointers* delivering = nullptr;

// The room kept for the handler of a stack overflow (SetThreadStackGuarantee, where the
// system has it).
constexpr ULONG stack_guarantee = 64 * 1024;

// The run-time library's own values in its table of signal actions.
const auto crt_get = reinterpret_cast<void (*)(int)>(2);
const auto crt_sge = reinterpret_cast<void (*)(int)>(3);
const auto crt_ack = reinterpret_cast<void (*)(int)>(4);

// FXSAVE's layout inside CONTEXT.ExtendedRegisters.
constexpr size_t fx_control = 0, fx_status = 2, fx_tag = 4, fx_mxcsr = 24, fx_registers = 32;
constexpr size_t fx_register_size = 16;

LONG WINAPI unhandled_filter(EXCEPTION_POINTERS* system_pointers) {
    auto* pointers = reinterpret_cast<exception_pointers*>(system_pointers);
    // The filter runs with the program's traps masked (the system gives it the program's
    // modes, with the exception's flag still pending after an x87 fault); the filter further
    // on gets them back, as it would without this one.
    fp_environment program_modes;
    enter_quiet_fp_environment(&program_modes);
    const int decision =
        installed_filter ? installed_filter(pointers) : filter_result::continue_search;
    restore_fp_environment(program_modes);
    if (decision == filter_result::continue_execution) return EXCEPTION_CONTINUE_EXECUTION;
    if (earlier_filter == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    delivering = pointers;
    LONG result = earlier_filter(system_pointers);
    delivering = nullptr;
    return result;
}

// A stack overflow leaves its handler a page or so of stack, less than the diagnostic, its
// traceback and the exit handler need: the filter runs on a thread of its own for it, which
// reads the overflowing thread's context and stack, while that thread waits.
constexpr SIZE_T overflow_thread_stack = 512 * 1024;

DWORD WINAPI filter_overflow(void* system_pointers) {
    return static_cast<DWORD>(unhandled_filter(static_cast<EXCEPTION_POINTERS*>(system_pointers)));
}

LONG WINAPI overflow_handler(EXCEPTION_POINTERS* system_pointers) {
    if (system_pointers->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    HANDLE thread = CreateThread(nullptr, overflow_thread_stack, filter_overflow, system_pointers,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    WaitForSingleObject(thread, INFINITE);
    DWORD result = static_cast<DWORD>(EXCEPTION_CONTINUE_SEARCH);
    GetExitCodeThread(thread, &result);
    CloseHandle(thread);
    return static_cast<LONG>(result);
}

BOOL WINAPI console_routine(DWORD event) {
    return installed_console != nullptr && installed_console(event) ? TRUE : FALSE;
}

uint16_t tag_of_contents(const uint8_t* reg) {
    uint64_t significand;
    std::memcpy(&significand, reg, sizeof significand);
    uint16_t exponent = static_cast<uint16_t>((reg[8] | (reg[9] << 8)) & 0x7FFF);
    if (exponent == 0x7FFF) return 2;
    if (exponent == 0) return significand == 0 ? 1 : 2;
    return (significand >> 63) ? 0 : 2;
}

CONTEXT* context_of(const exception_pointers* pointers) {
    return pointers ? static_cast<CONTEXT*>(pointers->context) : nullptr;
}

bool has(const CONTEXT* c, DWORD flags) { return (c->ContextFlags & flags) == flags; }

}  // namespace

void install_exception_filter(exception_filter filter) {
    if (installed_filter != nullptr) return;
    installed_filter = filter;
    earlier_filter = SetUnhandledExceptionFilter(unhandled_filter);
    AddVectoredExceptionHandler(0, overflow_handler);
    prepare_thread_for_faults();
}

void reclaim_fault_signals() {}

void prepare_thread_for_faults() {
    using guarantee_routine = BOOL(WINAPI*)(PULONG);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto routine = reinterpret_cast<guarantee_routine>(
        reinterpret_cast<void*>(kernel ? GetProcAddress(kernel, "SetThreadStackGuarantee") : nullptr));
    if (routine != nullptr) {
        ULONG size = stack_guarantee;
        routine(&size);
    }
}

void raise_software_exception(uint32_t code, uint32_t flags, uint32_t count,
                              const uintptr_t* arguments) {
    ULONG_PTR values[EXCEPTION_MAXIMUM_PARAMETERS];
    if (count > EXCEPTION_MAXIMUM_PARAMETERS) count = EXCEPTION_MAXIMUM_PARAMETERS;
    for (uint32_t i = 0; i < count; ++i) values[i] = arguments[i];
    RaiseException(code, flags, count, count ? values : nullptr);
}

bool program_signal_handler(int crt_signal_number) {
    // The run-time library's table is read by putting the default in and the found action
    // back at once.
    auto found = std::signal(crt_signal_number, SIG_DFL);
    if (found == SIG_ERR) return false;
    std::signal(crt_signal_number, found);
    return found != SIG_DFL && found != SIG_IGN && found != crt_get && found != crt_sge &&
           found != crt_ack;
}

exception_pointers* delivered_exception_pointers() {
    if (delivering != nullptr) return delivering;
    // The run-time library's own delivery of a signal keeps the pointers there.
    return static_cast<exception_pointers*>(*__pxcptinfoptrs());
}

void install_console_control_handler(console_handler handler) {
    if (installed_console != nullptr) return;
    installed_console = handler;
    SetConsoleCtrlHandler(console_routine, TRUE);
}

bool read_memory(uintptr_t address, void* out, size_t count) {
    SIZE_T done = 0;
    return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(address), out, count,
                             &done) &&
           done == count;
}

bool write_memory(uintptr_t address, const void* data, size_t count) {
    SIZE_T done = 0;
    return WriteProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(address), data,
                              count, &done) &&
           done == count;
}

bool read_saved_fp_state(const exception_pointers* pointers, saved_fp_state* out) {
    const CONTEXT* c = context_of(pointers);
    if (c == nullptr) return false;
    std::memset(out, 0, sizeof *out);
    if (has(c, CONTEXT_FLOATING_POINT)) {
        const FLOATING_SAVE_AREA& f = c->FloatSave;
        out->control = static_cast<uint16_t>(f.ControlWord);
        out->status = static_cast<uint16_t>(f.StatusWord);
        out->tag = static_cast<uint16_t>(f.TagWord);
        out->error_offset = f.ErrorOffset;
        out->data_offset = f.DataOffset;
        std::memcpy(out->registers, f.RegisterArea, sizeof out->registers);
    } else if (has(c, CONTEXT_EXTENDED_REGISTERS)) {
        const BYTE* fx = c->ExtendedRegisters;
        std::memcpy(&out->control, fx + fx_control, 2);
        std::memcpy(&out->status, fx + fx_status, 2);
        for (int i = 0; i < 8; ++i)
            std::memcpy(out->registers[i], fx + fx_registers + i * fx_register_size, 10);
        const int top = (out->status & x87::top_mask) >> x87::top_shift;
        for (int physical = 0; physical < 8; ++physical) {
            uint16_t t = (fx[fx_tag] & (1u << physical))
                             ? tag_of_contents(out->registers[(physical - top) & 7])
                             : 3;
            out->tag = static_cast<uint16_t>(out->tag | (t << (2 * physical)));
        }
    } else {
        return false;
    }
    if (has(c, CONTEXT_EXTENDED_REGISTERS)) {
        out->has_mxcsr = true;
        std::memcpy(&out->mxcsr, c->ExtendedRegisters + fx_mxcsr, 4);
    }
    // The 32-bit system reports the SSE unit's exceptions under codes of their own.
    out->simd_fault = false;
    return true;
}

bool write_saved_fp_state(exception_pointers* pointers, const saved_fp_state& state) {
    CONTEXT* c = context_of(pointers);
    if (c == nullptr) return false;
    bool written = false;
    if (has(c, CONTEXT_FLOATING_POINT)) {
        FLOATING_SAVE_AREA& f = c->FloatSave;
        f.ControlWord = (f.ControlWord & 0xFFFF0000u) | state.control;
        f.StatusWord = (f.StatusWord & 0xFFFF0000u) | state.status;
        f.TagWord = (f.TagWord & 0xFFFF0000u) | state.tag;
        std::memcpy(f.RegisterArea, state.registers, sizeof state.registers);
        written = true;
    }
    // Where the context carries the FXSAVE image too, the system may restore from either.
    if (has(c, CONTEXT_EXTENDED_REGISTERS)) {
        BYTE* fx = c->ExtendedRegisters;
        std::memcpy(fx + fx_control, &state.control, 2);
        std::memcpy(fx + fx_status, &state.status, 2);
        uint8_t abridged = 0;
        for (int physical = 0; physical < 8; ++physical)
            if (((state.tag >> (2 * physical)) & 3u) != 3u) abridged |= static_cast<uint8_t>(1u << physical);
        fx[fx_tag] = abridged;
        for (int i = 0; i < 8; ++i)
            std::memcpy(fx + fx_registers + i * fx_register_size, state.registers[i], 10);
        if (state.has_mxcsr) std::memcpy(fx + fx_mxcsr, &state.mxcsr, 4);
        written = true;
    }
    return written;
}

bool step_with_underflow_flushed(exception_pointers*) { return false; }

}  // namespace vornmd::plat
