// The library's attach and detach notifications: per-thread blocks end with their thread.
#include <windows.h>

namespace vornmd::plat {
void run_thread_exit_destructors();
}

// Start-up itself runs from the library's initializer (a constructor the C run-time calls
// before this notification); process attach finds the work done.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_THREAD_DETACH || reason == DLL_PROCESS_DETACH)
        vornmd::plat::run_thread_exit_destructors();
    return TRUE;
}
