// Stack walks on POSIX through the compiler's unwinder (_Unwind_Backtrace), guarded so
// that a fault while reading a damaged stack ends the walk; the images of code addresses;
// the registers of a signal's context.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <link.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <cstring>

#include "zizidi/platform/stack.hpp"

namespace vornmd::plat {
namespace {

// DWARF register number of the frame pointer.
#if defined(__x86_64__)
constexpr int frame_pointer_register = 6;  // rbp
#elif defined(__i386__)
constexpr int frame_pointer_register = 5;  // ebp
#endif

// Raw frames before those above the first wanted one are dropped.
constexpr size_t raw_frame_capacity = max_walked_frames + 32;

struct raw_walk {
    stack_frame frames[raw_frame_capacity];
    size_t count;
};

_Unwind_Reason_Code take_frame(struct _Unwind_Context* context, void* argument) {
    raw_walk* walk = static_cast<raw_walk*>(argument);
    if (walk->count == raw_frame_capacity) return _URC_NORMAL_STOP;
    int before_instruction = 0;
    uintptr_t pc = _Unwind_GetIPInfo(context, &before_instruction);
    // The outermost frame of a thread has no PC; the unwinder ends the walk after it.
    if (pc == 0) return _URC_NO_REASON;
    stack_frame& f = walk->frames[walk->count++];
    std::memset(&f, 0, sizeof f);
    f.pc = {pc, 0, address_mode::flat};
    f.stack = {static_cast<uintptr_t>(_Unwind_GetCFA(context)), 0, address_mode::flat};
#ifdef frame_pointer_register
    f.frame = {static_cast<uintptr_t>(_Unwind_GetGR(context, frame_pointer_register)), 0,
               address_mode::flat};
#else
    f.frame = {0, 0, address_mode::flat};
#endif
    f.return_address = {0, 0, address_mode::flat};
    f.pc_is_return_address = before_instruction == 0;
    return _URC_NO_REASON;
}

// The fault guard of a walk: SIGSEGV and SIGBUS on the walking thread jump back to the
// walk; on any other thread they go to the actions that were in force.
thread_local sigjmp_buf* walk_escape = nullptr;
pthread_mutex_t guard_lock = PTHREAD_MUTEX_INITIALIZER;
struct sigaction saved_segv, saved_bus;

void walk_fault(int signal_number, siginfo_t*, void*) {
    if (walk_escape != nullptr) siglongjmp(*walk_escape, 1);
    // Not a walk's fault: put the earlier action back; the faulting instruction runs again
    // and meets it.
    sigaction(signal_number, signal_number == SIGSEGV ? &saved_segv : &saved_bus, nullptr);
}

void install_guard(sigset_t* previous_mask) {
    pthread_mutex_lock(&guard_lock);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = walk_fault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &saved_segv);
    sigaction(SIGBUS, &action, &saved_bus);
    // A walk from inside a fault's own handler must still be able to catch a fault.
    sigset_t faults;
    sigemptyset(&faults);
    sigaddset(&faults, SIGSEGV);
    sigaddset(&faults, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &faults, previous_mask);
}

void remove_guard(const sigset_t* previous_mask) {
    sigaction(SIGSEGV, &saved_segv, nullptr);
    sigaction(SIGBUS, &saved_bus, nullptr);
    pthread_sigmask(SIG_SETMASK, previous_mask, nullptr);
    pthread_mutex_unlock(&guard_lock);
}

uintptr_t context_pc(const exception_pointers* pointers) {
    if (pointers == nullptr || pointers->context == nullptr) return 0;
    const ucontext_t* uc = static_cast<const ucontext_t*>(pointers->context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#else
    (void)uc;
    return 0;
#endif
}

// The first frame at `pc`, or `count` when there is none.
size_t frame_at(const raw_walk& raw, uintptr_t pc) {
    for (size_t i = 0; i < raw.count; ++i)
        if (raw.frames[i].pc.offset == pc) return i;
    return raw.count;
}

}  // namespace

bool walk_stack(symbol_session*, const exception_pointers* pointers, const void* first_pc,
                stack_walk* walk) {
    walk->count = 0;
    walk->ending = walk_ending::end_of_stack;
    // Static: the raw frames are too large for a signal handler's stack.
    static raw_walk raw;
    static pthread_mutex_t raw_lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&raw_lock);
    raw.count = 0;

    sigset_t previous_mask;
    install_guard(&previous_mask);
    sigjmp_buf escape;
    _Unwind_Reason_Code reason = _URC_END_OF_STACK;
    bool faulted = false;
    if (sigsetjmp(escape, 1) == 0) {
        walk_escape = &escape;
        reason = _Unwind_Backtrace(take_frame, &raw);
    } else {
        faulted = true;
    }
    walk_escape = nullptr;
    remove_guard(&previous_mask);

    // From the interrupted instruction of an exception; else from the first wanted frame.
    size_t first = raw.count;
    if (uintptr_t pc = context_pc(pointers)) first = frame_at(raw, pc);
    if (first == raw.count) first = frame_at(raw, reinterpret_cast<uintptr_t>(first_pc));
    if (first == raw.count) first = 0;

    size_t taken = raw.count - first;
    bool cut = taken > max_walked_frames;
    if (cut) taken = max_walked_frames;
    std::memcpy(walk->frames, raw.frames + first, taken * sizeof(stack_frame));
    walk->count = taken;
    for (size_t i = 0; i + 1 < taken; ++i)
        walk->frames[i].return_address.offset = walk->frames[i + 1].pc.offset;
    if (first + taken < raw.count)
        walk->frames[taken - 1].return_address.offset = raw.frames[first + taken].pc.offset;

    if (faulted) walk->ending = walk_ending::abnormal;
    else if (cut || reason == _URC_NORMAL_STOP) walk->ending = walk_ending::more_frames;
    else if (reason != _URC_END_OF_STACK) walk->ending = walk_ending::walk_failed;
    pthread_mutex_unlock(&raw_lock);
    return taken > 0;
}

namespace {

struct image_search {
    uintptr_t address;
    image_info* out;
    bool found;
};

int match_image(struct dl_phdr_info* info, size_t, void* argument) {
    image_search* search = static_cast<image_search*>(argument);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (search->address - start >= segment.p_memsz) continue;
        search->out->base = info->dlpi_addr;
        const char* name = info->dlpi_name;
        if (name == nullptr || name[0] == '\0') {
            // The main program is listed without its name.
            ssize_t n = readlink("/proc/self/exe", search->out->path, image_path_capacity - 1);
            search->out->path[n > 0 ? n : 0] = '\0';
        } else {
            std::strncpy(search->out->path, name, image_path_capacity - 1);
            search->out->path[image_path_capacity - 1] = '\0';
        }
        search->found = true;
        return 1;
    }
    return 0;
}

}  // namespace

bool image_of(uintptr_t address, image_info* out) {
    image_search search{address, out, false};
    dl_iterate_phdr(match_image, &search);
    return search.found;
}

bool read_exception_registers(const exception_pointers* pointers, exception_registers* out) {
    std::memset(out, 0, sizeof *out);
    if (pointers == nullptr || pointers->context == nullptr) return false;
    const ucontext_t* uc = static_cast<const ucontext_t*>(pointers->context);
    const greg_t* r = uc->uc_mcontext.gregs;
#if defined(__x86_64__)
    // CS, GS and FS share one word; the 64-bit context has no SS, DS or ES.
    out->has_control = out->has_integer = true;
    out->eflags = static_cast<uintptr_t>(r[REG_EFL]);
    out->cs = static_cast<uintptr_t>(r[REG_CSGSFS]) & 0xFFFF;
    out->eip = static_cast<uintptr_t>(r[REG_RIP]);
    out->esp = static_cast<uintptr_t>(r[REG_RSP]);
    out->ebp = static_cast<uintptr_t>(r[REG_RBP]);
    out->eax = static_cast<uintptr_t>(r[REG_RAX]);
    out->ebx = static_cast<uintptr_t>(r[REG_RBX]);
    out->ecx = static_cast<uintptr_t>(r[REG_RCX]);
    out->edx = static_cast<uintptr_t>(r[REG_RDX]);
    out->esi = static_cast<uintptr_t>(r[REG_RSI]);
    out->edi = static_cast<uintptr_t>(r[REG_RDI]);
    if (const auto* fp = uc->uc_mcontext.fpregs) {
        out->has_float = true;
        out->control_word = fp->cwd;
        out->status_word = fp->swd;
        out->tag_word = fp->ftw;
        out->error_offset = static_cast<uint32_t>(fp->rip);
        out->data_offset = static_cast<uint32_t>(fp->rdp);
        for (int i = 0; i < 8; ++i) {
            std::memcpy(out->register_area + 10 * i, fp->_st[i].significand, 8);
            std::memcpy(out->register_area + 10 * i + 8, &fp->_st[i].exponent, 2);
        }
    }
#elif defined(__i386__)
    out->has_control = out->has_integer = out->has_segments = true;
    out->eflags = static_cast<uintptr_t>(r[REG_EFL]);
    out->cs = static_cast<uintptr_t>(r[REG_CS]) & 0xFFFF;
    out->eip = static_cast<uintptr_t>(r[REG_EIP]);
    out->ss = static_cast<uintptr_t>(r[REG_SS]) & 0xFFFF;
    out->esp = static_cast<uintptr_t>(r[REG_UESP]);
    out->ebp = static_cast<uintptr_t>(r[REG_EBP]);
    out->eax = static_cast<uintptr_t>(r[REG_EAX]);
    out->ebx = static_cast<uintptr_t>(r[REG_EBX]);
    out->ecx = static_cast<uintptr_t>(r[REG_ECX]);
    out->edx = static_cast<uintptr_t>(r[REG_EDX]);
    out->esi = static_cast<uintptr_t>(r[REG_ESI]);
    out->edi = static_cast<uintptr_t>(r[REG_EDI]);
    out->ds = static_cast<uintptr_t>(r[REG_DS]) & 0xFFFF;
    out->es = static_cast<uintptr_t>(r[REG_ES]) & 0xFFFF;
    out->fs = static_cast<uintptr_t>(r[REG_FS]) & 0xFFFF;
    out->gs = static_cast<uintptr_t>(r[REG_GS]) & 0xFFFF;
    if (const auto* fp = uc->uc_mcontext.fpregs) {
        out->has_float = true;
        out->control_word = static_cast<uint32_t>(fp->cw);
        out->status_word = static_cast<uint32_t>(fp->sw);
        out->tag_word = static_cast<uint32_t>(fp->tag);
        out->error_offset = static_cast<uint32_t>(fp->ipoff);
        out->error_selector = static_cast<uint32_t>(fp->cssel);
        out->data_offset = static_cast<uint32_t>(fp->dataoff);
        out->data_selector = static_cast<uint32_t>(fp->datasel);
        out->cr0_npx_state = static_cast<uint32_t>(fp->status);
        for (int i = 0; i < 8; ++i) {
            std::memcpy(out->register_area + 10 * i, fp->_st[i].significand, 8);
            std::memcpy(out->register_area + 10 * i + 8, &fp->_st[i].exponent, 2);
        }
    }
#else
    (void)r;
#endif
    return true;
}

}  // namespace vornmd::plat
