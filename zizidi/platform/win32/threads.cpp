// Threads, mutexes, events, thread-local slots and the last system error on Windows.
#include <windows.h>

#include <cstring>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

uint32_t last_error() { return GetLastError(); }
void set_last_error(uint32_t code) { SetLastError(code); }

// The system allocates the text, so one longer than the caller's buffer is cut, not lost.
bool system_error_text(uint32_t code, char* buffer, size_t size) {
    char* text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<char*>(&text), 0, nullptr);
    if (n == 0 || text == nullptr) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return false;
    }
    if (buffer != nullptr && size > 0) {
        size_t keep = n < size ? n : size - 1;
        std::memcpy(buffer, text, keep);
        buffer[keep] = '\0';
    }
    LocalFree(text);
    return true;
}

uint32_t current_thread_id() { return GetCurrentThreadId(); }
void yield_thread() { Sleep(0); }
void sleep_ms(uint32_t milliseconds) { Sleep(milliseconds); }

int32_t atomic_exchange(volatile int32_t* target, int32_t value) {
    return InterlockedExchange(reinterpret_cast<volatile LONG*>(target), value);
}

handle mutex_create() {
    HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
    return m ? reinterpret_cast<handle>(m) : no_handle;
}
bool mutex_wait(handle mutex) {
    DWORD r = WaitForSingleObject(reinterpret_cast<HANDLE>(mutex), INFINITE);
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}
void mutex_release(handle mutex) { ReleaseMutex(reinterpret_cast<HANDLE>(mutex)); }
void mutex_close(handle mutex) { CloseHandle(reinterpret_cast<HANDLE>(mutex)); }

// ---- Threads of the library's own and events ----

namespace {

HANDLE win(handle h) { return reinterpret_cast<HANDLE>(h); }

// The routine and its argument, handed to the system's thread procedure (which has the
// system's calling convention) and freed by it.
struct thread_start_block {
    thread_routine routine;
    void* argument;
};

DWORD WINAPI thread_procedure(LPVOID p) {
    const thread_start_block start = *static_cast<thread_start_block*>(p);
    HeapFree(GetProcessHeap(), 0, p);
    return start.routine(start.argument);
}

wait_status wait_status_of(DWORD result) {
    switch (result) {
    case WAIT_OBJECT_0: return wait_status::signaled;
    case WAIT_TIMEOUT: return wait_status::timeout;
    default: return wait_status::failed;
    }
}

}  // namespace

handle thread_create(thread_routine routine, void* argument, bool suspended, uint32_t* id) {
    auto* start = static_cast<thread_start_block*>(
        HeapAlloc(GetProcessHeap(), 0, sizeof(thread_start_block)));
    if (start == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return no_handle;
    }
    start->routine = routine;
    start->argument = argument;
    DWORD new_id = 0;
    HANDLE t = CreateThread(nullptr, 0, thread_procedure, start,
                            suspended ? CREATE_SUSPENDED : 0, &new_id);
    if (t == nullptr) {
        const DWORD error = GetLastError();
        HeapFree(GetProcessHeap(), 0, start);
        SetLastError(error);
        return no_handle;
    }
    if (id != nullptr) *id = new_id;
    return reinterpret_cast<handle>(t);
}

bool thread_resume(handle thread) { return ResumeThread(win(thread)) != static_cast<DWORD>(-1); }
bool thread_set_priority(handle thread, int priority) {
    return SetThreadPriority(win(thread), priority) != 0;
}
wait_status thread_wait(handle thread, uint32_t milliseconds) {
    return wait_status_of(WaitForSingleObject(win(thread), milliseconds));
}
bool thread_exit_code(handle thread, uint32_t* code) {
    DWORD c = 0;
    if (!GetExitCodeThread(win(thread), &c)) return false;
    *code = c;
    return true;
}
bool thread_terminate(handle thread, uint32_t code) {
    return TerminateThread(win(thread), code) != 0;
}
bool thread_close(handle thread) { return CloseHandle(win(thread)) != 0; }

handle event_create(bool manual_reset, bool initially_set) {
    HANDLE e = CreateEventA(nullptr, manual_reset ? TRUE : FALSE, initially_set ? TRUE : FALSE,
                            nullptr);
    return e ? reinterpret_cast<handle>(e) : no_handle;
}
bool event_set(handle event) { return SetEvent(win(event)) != 0; }
bool event_reset(handle event) { return ResetEvent(win(event)) != 0; }
wait_status event_wait(handle event, uint32_t milliseconds) {
    return wait_status_of(WaitForSingleObject(win(event), milliseconds));
}
bool event_close(handle event) { return CloseHandle(win(event)) != 0; }

uint32_t tls_alloc() { return TlsAlloc(); }
void* tls_get(uint32_t index) { return TlsGetValue(index); }
bool tls_set(uint32_t index, void* value) { return TlsSetValue(index, value) != 0; }

// Slot destructors run from the library's thread-detach notification.
namespace {
struct slot_destructor {
    uint32_t index;
    void (*destructor)(void*);
};
slot_destructor destructors[8];
volatile LONG destructor_count = 0;
}  // namespace

void tls_on_thread_exit(uint32_t index, void (*destructor)(void*)) {
    LONG n = InterlockedIncrement(&destructor_count) - 1;
    if (n >= static_cast<LONG>(sizeof destructors / sizeof destructors[0])) return;
    destructors[n] = {index, destructor};
}

void run_thread_exit_destructors();

#ifdef VORNMD_STATIC
// In a program linked with the archive there is no DllMain: the image's TLS callback
// receives the thread-detach notification instead.
namespace {
void NTAPI thread_notification(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_DETACH) run_thread_exit_destructors();
}
}  // namespace
extern "C" {
__attribute__((section(".CRT$XLV"), used)) const PIMAGE_TLS_CALLBACK vornmd_thread_notification =
    thread_notification;
}
#endif

void run_thread_exit_destructors() {
    LONG n = destructor_count;
    if (n > static_cast<LONG>(sizeof destructors / sizeof destructors[0]))
        n = sizeof destructors / sizeof destructors[0];
    for (LONG i = 0; i < n; ++i) {
        if (destructors[i].destructor == nullptr) continue;
        void* value = TlsGetValue(destructors[i].index);
        if (value != nullptr) {
            TlsSetValue(destructors[i].index, nullptr);
            destructors[i].destructor(value);
        }
    }
}

}  // namespace vornmd::plat
