// Threads, mutexes, thread-local slots and the last system error on Windows.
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
