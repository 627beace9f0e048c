// Faults, software exceptions and console events on POSIX: the fault signals become the
// system's exception records (Windows codes, the signal's ucontext_t as the context) for the
// process's exception filter; SIGINT, SIGQUIT and SIGHUP become console control events.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <signal.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zizidi/platform/exceptions.hpp"
#include "zizidi/platform/fpenv.hpp"
#include "zizidi/platform/process.hpp"

namespace vornmd::plat {
namespace {

#if defined(__x86_64__)
constexpr int pc_register = REG_RIP, sp_register = REG_RSP, flags_register = REG_EFL;
#else
constexpr int pc_register = REG_EIP, sp_register = REG_UESP, flags_register = REG_EFL;
#endif
constexpr int trap_number_register = REG_TRAPNO, error_code_register = REG_ERR;
// The processor's exception vectors that raise SIGFPE for floating point.
constexpr greg_t x87_fault_vector = 16, simd_fault_vector = 19;
// The page fault's error code: a write, an instruction fetch.
constexpr greg_t page_fault_write = 0x2, page_fault_fetch = 0x10;
// The access violation's first argument: what the program did.
constexpr uintptr_t access_read = 0, access_write = 1, access_execute = 8;
constexpr greg_t trap_flag = 0x100;

// MXCSR's fields that the underflow fix-up changes.
constexpr uint32_t mxcsr_underflow_mask = 0x0800u, mxcsr_flush_to_zero = 0x8000u;
constexpr uint32_t mxcsr_mask_shift = 7;

// Room for the handler of a fault that has used up the thread's own stack: the diagnostic,
// its traceback and the exit handler run there.
constexpr size_t alternate_stack_size = 256 * 1024;
// A fault this close below the stack pointer, or above it within a frame just made, is the
// stack's end being hit.
constexpr uintptr_t stack_reach_below = 256 * 1024, stack_reach_above = 64 * 1024;

#define VORNMD_PLATFORM_TLS __attribute__((tls_model("initial-exec")))

exception_filter installed_filter = nullptr;
console_handler installed_console = nullptr;

constexpr int fault_signals[] = {SIGFPE, SIGSEGV, SIGILL, SIGBUS, SIGTRAP};
constexpr int console_signals[] = {SIGINT, SIGQUIT, SIGHUP};

// The action each signal had before the library's own: an exception or event that is passed
// on goes there.
struct sigaction earlier_actions[NSIG];

thread_local exception_pointers* delivering VORNMD_PLATFORM_TLS = nullptr;

// An SSE instruction being run again with its underflow flushed (step_with_underflow_flushed).
struct pending_step {
    bool active;
    uint32_t mxcsr;  // the modes to restore after the step
};
thread_local pending_step step VORNMD_PLATFORM_TLS = {false, 0};

void on_fault(int signal_number, siginfo_t* info, void* context);
void on_console(int signal_number, siginfo_t* info, void* context);

void* handler_of(const struct sigaction& action) {
    if (action.sa_flags & SA_SIGINFO) return reinterpret_cast<void*>(action.sa_sigaction);
    return reinterpret_cast<void*>(action.sa_handler);
}

bool is_library_action(const struct sigaction& action) {
    void* handler = handler_of(action);
    return handler == reinterpret_cast<void*>(on_fault) ||
           handler == reinterpret_cast<void*>(on_console);
}

bool is_program_handler(const struct sigaction& action) {
    void* handler = handler_of(action);
    return handler != reinterpret_cast<void*>(SIG_DFL) &&
           handler != reinterpret_cast<void*>(SIG_IGN) && !is_library_action(action);
}

void set_action(int signal_number, void (*handler)(int, siginfo_t*, void*),
                struct sigaction* previous) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, previous);
}

// Passes a signal on to the action in force before the library's: the program's own handler
// is called; otherwise the default action ends the process when the handler returns.
void pass_on(int signal_number, siginfo_t* info, void* context, exception_pointers* pointers) {
    const struct sigaction& earlier = earlier_actions[signal_number];
    if (is_program_handler(earlier)) {
        delivering = pointers;
        if (earlier.sa_flags & SA_SIGINFO) earlier.sa_sigaction(signal_number, info, context);
        else earlier.sa_handler(signal_number);
        delivering = nullptr;
        return;
    }
    if (handler_of(earlier) == reinterpret_cast<void*>(SIG_IGN) &&
        (signal_number == SIGINT || signal_number == SIGQUIT || signal_number == SIGHUP))
        return;
    // The signal is blocked while its handler runs: raised again, it is delivered with the
    // default action as soon as the handler returns.
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    raise(signal_number);
}

#if defined(__x86_64__)
using fp_area = struct _libc_fpstate;
#else
// The i386 signal frame: the FSAVE image, then (when `magic` is 0) the FXSAVE image.
struct fp_area {
    uint32_t cw, sw, tag, ipoff, cssel, dataoff, datasel;
    uint8_t st[8][10];
    uint16_t status, magic;
    uint32_t fxsr_env[6];
    uint32_t mxcsr;
};
constexpr uint16_t fxsr_magic = 0;
#endif

fp_area* fp_area_of(const exception_pointers* pointers) {
    if (pointers == nullptr || pointers->context == nullptr) return nullptr;
    auto* context = static_cast<ucontext_t*>(pointers->context);
    return reinterpret_cast<fp_area*>(context->uc_mcontext.fpregs);
}

greg_t& register_of(const exception_pointers* pointers, int which) {
    return static_cast<ucontext_t*>(pointers->context)->uc_mcontext.gregs[which];
}

uint32_t* mxcsr_of(fp_area* area) {
#if defined(__x86_64__)
    return &area->mxcsr;
#else
    return area->magic == fxsr_magic ? &area->mxcsr : nullptr;
#endif
}

#if defined(__x86_64__)
// The full tag of a physical register that FXSAVE's abridged tag marks as in use.
uint16_t tag_of_contents(const uint8_t* reg) {
    uint64_t significand;
    std::memcpy(&significand, reg, sizeof significand);
    uint16_t exponent = static_cast<uint16_t>((reg[8] | (reg[9] << 8)) & 0x7FFF);
    if (exponent == 0x7FFF) return 2;
    if (exponent == 0) return significand == 0 ? 1 : 2;
    return (significand >> 63) ? 0 : 2;
}
#endif

// The pending exception flags of the unit that raised the exception, by priority.
uint32_t float_code(const siginfo_t* info, const exception_pointers* pointers) {
    if (info->si_code == FPE_INTDIV) return exception_code::integer_divide_by_zero;
    if (info->si_code == FPE_INTOVF) return exception_code::integer_overflow;
    if (info->si_code == FPE_FLTSUB) return exception_code::array_bounds_exceeded;
    saved_fp_state state;
    uint32_t pending = 0;
    if (read_saved_fp_state(pointers, &state)) {
        if (state.simd_fault)
            pending = state.mxcsr & x87::exception_bits &
                      ~((state.mxcsr >> mxcsr_mask_shift) & x87::exception_bits);
        else
            pending = state.status & ~state.control & x87::exception_bits;
    }
    if (pending & x87::invalid)
        return (!state.simd_fault && (state.status & x87::stack_fault))
                   ? exception_code::float_stack_check
                   : exception_code::float_invalid_operation;
    if (pending & x87::denormal) return exception_code::float_denormal_operand;
    if (pending & x87::zero_divide) return exception_code::float_divide_by_zero;
    if (pending & x87::overflow) return exception_code::float_overflow;
    if (pending & x87::underflow) return exception_code::float_underflow;
    if (pending & x87::precision) return exception_code::float_inexact_result;
    switch (info->si_code) {
    case FPE_FLTDIV: return exception_code::float_divide_by_zero;
    case FPE_FLTOVF: return exception_code::float_overflow;
    case FPE_FLTUND: return exception_code::float_underflow;
    case FPE_FLTRES: return exception_code::float_inexact_result;
    default: return exception_code::float_invalid_operation;
    }
}

void translate(int signal_number, const siginfo_t* info, const exception_pointers* pointers,
               exception_record* record) {
    std::memset(record, 0, sizeof *record);
    const uintptr_t pc = static_cast<uintptr_t>(register_of(pointers, pc_register));
    record->address = reinterpret_cast<void*>(pc);
    switch (signal_number) {
    case SIGFPE:
        record->code = float_code(info, pointers);
        break;
    case SIGSEGV: {
        const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
        const uintptr_t sp = static_cast<uintptr_t>(register_of(pointers, sp_register));
        const greg_t error = register_of(pointers, error_code_register);
        const bool near_stack = info->si_code != SI_KERNEL &&
                                (address <= sp ? sp - address < stack_reach_below
                                               : address - sp < stack_reach_above);
        record->code = near_stack ? exception_code::stack_overflow
                                  : exception_code::access_violation;
        record->parameter_count = 2;
        record->parameters[0] = (error & page_fault_fetch)   ? access_execute
                                : (error & page_fault_write) ? access_write
                                                             : access_read;
        record->parameters[1] = info->si_code == SI_KERNEL ? ~uintptr_t{0} : address;
        break;
    }
    case SIGBUS:
        record->code = info->si_code == BUS_ADRALN ? exception_code::datatype_misalignment
                                                   : exception_code::in_page_error;
        record->parameter_count = 2;
        record->parameters[1] = reinterpret_cast<uintptr_t>(info->si_addr);
        break;
    case SIGILL:
        record->code = (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG)
                           ? exception_code::privileged_instruction
                           : exception_code::illegal_instruction;
        break;
    default:  // SIGTRAP
        if (info->si_code == TRAP_TRACE) {
            record->code = exception_code::single_step;
        } else {
            // The breakpoint instruction lies just before the point the processor reports.
            record->code = exception_code::breakpoint;
            record->address = reinterpret_cast<void*>(pc - 1);
        }
        break;
    }
}

// The trap after an SSE instruction was run again with its underflow flushed: the unit's
// modes come back, without the flags the run raised.
bool finish_step(exception_pointers* pointers) {
    if (!step.active) return false;
    step.active = false;
    register_of(pointers, flags_register) &= ~trap_flag;
    fp_area* area = fp_area_of(pointers);
    if (uint32_t* mx = area ? mxcsr_of(area) : nullptr) {
        constexpr uint32_t modes = mxcsr_underflow_mask | mxcsr_flush_to_zero;
        *mx = (*mx & ~modes & ~static_cast<uint32_t>(x87::underflow | x87::precision)) |
              (step.mxcsr & modes);
    }
    return true;
}

void on_fault(int signal_number, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    exception_record record;
    exception_pointers pointers{&record, context};
    if (signal_number == SIGTRAP && info->si_code == TRAP_TRACE && finish_step(&pointers)) {
        errno = saved_errno;
        return;
    }
    translate(signal_number, info, &pointers, &record);
    const int decision =
        installed_filter ? installed_filter(&pointers) : filter_result::continue_search;
    if (decision != filter_result::continue_execution)
        pass_on(signal_number, info, context, &pointers);
    errno = saved_errno;
}

void on_console(int signal_number, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    const uint32_t event = signal_number == SIGINT    ? console_event::control_c
                           : signal_number == SIGQUIT ? console_event::control_break
                                                      : console_event::close;
    if (installed_console == nullptr || !installed_console(event))
        pass_on(signal_number, info, context, nullptr);
    errno = saved_errno;
}

int posix_signal_of(int crt_signal_number) {
    switch (crt_signal_number) {
    case crt_signal::sigint: return SIGINT;
    case crt_signal::sigill: return SIGILL;
    case crt_signal::sigfpe: return SIGFPE;
    case crt_signal::sigsegv: return SIGSEGV;
    case crt_signal::sigterm: return SIGTERM;
    case crt_signal::sigbreak: return SIGQUIT;
    case crt_signal::sigabrt: return SIGABRT;
    default: return 0;
    }
}

// The signal that the run-time library's filter delivers an exception code to.
int signal_of_code(uint32_t code) {
    switch (code) {
    case exception_code::access_violation: return SIGSEGV;
    case exception_code::illegal_instruction:
    case exception_code::privileged_instruction: return SIGILL;
    case exception_code::float_denormal_operand:
    case exception_code::float_divide_by_zero:
    case exception_code::float_inexact_result:
    case exception_code::float_invalid_operation:
    case exception_code::float_overflow:
    case exception_code::float_stack_check:
    case exception_code::float_underflow: return SIGFPE;
    default: return 0;
    }
}

}  // namespace

void prepare_thread_for_faults() {
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= alternate_stack_size)
        return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* area = mmap(nullptr, alternate_stack_size + page, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (area == MAP_FAILED) return;
    // The lowest page stays unmapped: a handler that overruns the area faults at once.
    mprotect(area, page, PROT_NONE);
    stack_t alternate;
    alternate.ss_sp = static_cast<char*>(area) + page;
    alternate.ss_size = alternate_stack_size;
    alternate.ss_flags = 0;
    if (sigaltstack(&alternate, nullptr) != 0) munmap(area, alternate_stack_size + page);
}

void install_exception_filter(exception_filter filter) {
    if (installed_filter != nullptr) return;
    installed_filter = filter;
    for (int s : fault_signals) set_action(s, on_fault, &earlier_actions[s]);
    prepare_thread_for_faults();
}

void reclaim_fault_signals() {
    // An action that replaced the library's (a language run-time's start-up installs its
    // own) becomes the one that exceptions are passed on to.
    struct sigaction current;
    if (installed_filter != nullptr)
        for (int s : fault_signals)
            if (sigaction(s, nullptr, &current) == 0 && !is_library_action(current)) {
                earlier_actions[s] = current;
                set_action(s, on_fault, nullptr);
            }
    if (installed_console != nullptr)
        for (int s : console_signals)
            if (sigaction(s, nullptr, &current) == 0 && !is_library_action(current) &&
                handler_of(current) != reinterpret_cast<void*>(SIG_IGN)) {
                earlier_actions[s] = current;
                set_action(s, on_console, nullptr);
            }
}

void install_console_control_handler(console_handler handler) {
    if (installed_console != nullptr) return;
    installed_console = handler;
    for (int s : console_signals) {
        struct sigaction current;
        // A terminal hang-up that the process was started to ignore (nohup) stays ignored.
        if (sigaction(s, nullptr, &current) == 0 &&
            handler_of(current) == reinterpret_cast<void*>(SIG_IGN))
            continue;
        set_action(s, on_console, &earlier_actions[s]);
    }
}

void raise_software_exception(uint32_t code, uint32_t flags, uint32_t count,
                              const uintptr_t* arguments) {
    exception_record record;
    std::memset(&record, 0, sizeof record);
    record.code = code;
    record.flags = flags;
    record.address = __builtin_return_address(0);
    record.parameter_count = count < 15 ? count : 15;
    for (uint32_t i = 0; i < record.parameter_count; ++i) record.parameters[i] = arguments[i];
    ucontext_t context;
    std::memset(&context, 0, sizeof context);
    getcontext(&context);
#if !defined(__x86_64__)
    // getcontext keeps the x87 environment only: no FXSAVE image follows it.
    reinterpret_cast<fp_area*>(context.uc_mcontext.fpregs)->magic = 0xFFFF;
#endif
    exception_pointers pointers{&record, &context};
    // The filter runs with the program's traps masked, as a signal's handler does.
    fp_environment program_modes;
    enter_quiet_fp_environment(&program_modes);
    const int decision =
        installed_filter ? installed_filter(&pointers) : filter_result::continue_search;
    restore_fp_environment(program_modes);
    if (decision != filter_result::continue_execution) {
        // Passed on: the program's own handler of the matching signal gets it, as the
        // run-time library's filter would deliver it; nobody else: the process ends.
        const int signal_number = signal_of_code(code);
        struct sigaction current;
        if (signal_number == 0 || sigaction(signal_number, nullptr, &current) != 0 ||
            !is_program_handler(current))
            exit_process(code);
        delivering = &pointers;
        raise(signal_number);
        delivering = nullptr;
    }
    if (flags & exception_noncontinuable)
        raise_software_exception(exception_code::noncontinuable_exception,
                                 exception_noncontinuable, 0, nullptr);
}

bool program_signal_handler(int crt_signal_number) {
    const int signal_number = posix_signal_of(crt_signal_number);
    struct sigaction current;
    if (signal_number == 0 || sigaction(signal_number, nullptr, &current) != 0) return false;
    return is_program_handler(current);
}

exception_pointers* delivered_exception_pointers() { return delivering; }

bool read_memory(uintptr_t address, void* out, size_t count) {
    iovec local{out, count};
    iovec remote{reinterpret_cast<void*>(address), count};
    ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
        // Where the system refuses the call, a pipe tells whether the bytes can be read.
        int ends[2];
        if (pipe(ends) != 0) return false;
        bool readable = write(ends[1], reinterpret_cast<void*>(address), count) ==
                        static_cast<ssize_t>(count);
        if (readable) std::memcpy(out, reinterpret_cast<void*>(address), count);
        close(ends[0]);
        close(ends[1]);
        return readable;
    }
    return n == static_cast<ssize_t>(count);
}

bool write_memory(uintptr_t address, const void* data, size_t count) {
    iovec local{const_cast<void*>(data), count};
    iovec remote{reinterpret_cast<void*>(address), count};
    ssize_t n = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
    if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
        std::memcpy(reinterpret_cast<void*>(address), data, count);
        return true;
    }
    return n == static_cast<ssize_t>(count);
}

bool read_saved_fp_state(const exception_pointers* pointers, saved_fp_state* out) {
    fp_area* area = fp_area_of(pointers);
    if (area == nullptr) return false;
    std::memset(out, 0, sizeof *out);
#if defined(__x86_64__)
    out->control = area->cwd;
    out->status = area->swd;
    out->error_offset = area->rip;
    out->data_offset = area->rdp;
    for (int i = 0; i < 8; ++i) std::memcpy(out->registers[i], &area->_st[i], 10);
    // FXSAVE keeps one bit per physical register; the full tag is made from the contents.
    const int top = (out->status & x87::top_mask) >> x87::top_shift;
    uint16_t tag = 0;
    for (int physical = 0; physical < 8; ++physical) {
        const uint16_t t = (area->ftw & (1u << physical))
                               ? tag_of_contents(out->registers[(physical - top) & 7])
                               : 3;
        tag = static_cast<uint16_t>(tag | (t << (2 * physical)));
    }
    out->tag = tag;
#else
    out->control = static_cast<uint16_t>(area->cw);
    out->status = static_cast<uint16_t>(area->sw);
    out->tag = static_cast<uint16_t>(area->tag);
    out->error_offset = area->ipoff;
    out->data_offset = area->dataoff;
    std::memcpy(out->registers, area->st, sizeof out->registers);
#endif
    if (uint32_t* mx = mxcsr_of(area)) {
        out->has_mxcsr = true;
        out->mxcsr = *mx;
    }
    if (pointers->record != nullptr)
        out->simd_fault = register_of(pointers, trap_number_register) == simd_fault_vector;
    (void)x87_fault_vector;
    return true;
}

bool write_saved_fp_state(exception_pointers* pointers, const saved_fp_state& state) {
    fp_area* area = fp_area_of(pointers);
    if (area == nullptr) return false;
#if defined(__x86_64__)
    area->cwd = state.control;
    area->swd = state.status;
    uint16_t abridged = 0;
    for (int physical = 0; physical < 8; ++physical)
        if (((state.tag >> (2 * physical)) & 3u) != 3u) abridged |= static_cast<uint16_t>(1u << physical);
    area->ftw = abridged;
    for (int i = 0; i < 8; ++i) std::memcpy(&area->_st[i], state.registers[i], 10);
#else
    area->cw = (area->cw & 0xFFFF0000u) | state.control;
    area->sw = (area->sw & 0xFFFF0000u) | state.status;
    area->tag = (area->tag & 0xFFFF0000u) | state.tag;
    std::memcpy(area->st, state.registers, sizeof area->st);
#endif
    if (uint32_t* mx = mxcsr_of(area); mx != nullptr && state.has_mxcsr) *mx = state.mxcsr;
    return true;
}

bool step_with_underflow_flushed(exception_pointers* pointers) {
    fp_area* area = fp_area_of(pointers);
    uint32_t* mx = area ? mxcsr_of(area) : nullptr;
    if (mx == nullptr || step.active) return false;
    step.active = true;
    step.mxcsr = *mx;
    *mx |= mxcsr_underflow_mask | mxcsr_flush_to_zero;
    register_of(pointers, flags_register) |= trap_flag;
    return true;
}

}  // namespace vornmd::plat
