// The console keyboard key by key on Windows (the run-time library's _kbhit and _getch on a
// console; the bytes of a pipe or a file otherwise), and the speaker.
#include <windows.h>

#include <conio.h>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

namespace {

bool is_console_input(HANDLE h) {
    DWORD mode = 0;
    return GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode) != 0;
}

}  // namespace

bool console_key_waiting() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return false;
    if (is_console_input(in)) return _kbhit() != 0;
    switch (GetFileType(in)) {
    case FILE_TYPE_PIPE: {
        DWORD available = 0;
        return PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr) && available != 0;
    }
    case FILE_TYPE_DISK: {
        LARGE_INTEGER at{}, size{}, zero{};
        return SetFilePointerEx(in, zero, &at, FILE_CURRENT) && GetFileSizeEx(in, &size) &&
               at.QuadPart < size.QuadPart;
    }
    default:
        return false;
    }
}

int console_read_key() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (is_console_input(in)) return _getch();
    unsigned char c = 0;
    DWORD got = 0;
    if (!ReadFile(in, &c, 1, &got, nullptr)) return -1;
    if (got == 0) {
        SetLastError(ERROR_HANDLE_EOF);
        return -1;
    }
    return c;
}

void beep(uint32_t frequency, uint32_t duration_ms) {
    // No tone only waits; Beep refuses frequencies it cannot make, and the call still
    // takes its time.
    if (frequency == 0 || !Beep(frequency, duration_ms)) Sleep(duration_ms);
}

}  // namespace vornmd::plat
