// VORNMD.DLL's attach and detach notifications: start-up, and per-thread blocks that end
// with their thread. (A program linked with the static archive starts the library from the
// run-time's constructors and ends threads through the TLS callback of threads.cpp.)
#include <windows.h>

#include "zizidi/platform/process.hpp"

namespace vornmd::plat {
void run_thread_exit_destructors();
HINSTANCE library_module = nullptr;  // VORNMD.DLL's own module handle
}  // namespace vornmd::plat

#ifndef VORNMD_STATIC
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        vornmd::plat::library_module = module;
        vornmd::library_process_attach();
        break;
    case DLL_THREAD_DETACH:
        vornmd::plat::run_thread_exit_destructors();
        break;
    case DLL_PROCESS_DETACH:
        // Only the calling thread's block; the units are left to the exit handler.
        vornmd::library_process_detach();
        break;
    default: break;
    }
    return TRUE;
}
#endif
