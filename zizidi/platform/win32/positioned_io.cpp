// Positioned reading and writing on Windows: ReadFile and WriteFile with the offset in an
// OVERLAPPED record, on a synchronous handle (the call completes before it returns).
#include <windows.h>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

namespace {

HANDLE win(handle h) { return reinterpret_cast<HANDLE>(h); }

OVERLAPPED at_offset(int64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return where;
}

}  // namespace

bool read_file_at(handle h, int64_t offset, void* buffer, uint32_t count, uint32_t* done) {
    *done = 0;
    char* into = static_cast<char*>(buffer);
    uint32_t got = 0;
    while (got < count) {
        OVERLAPPED where = at_offset(offset + got);
        DWORD n = 0;
        if (!ReadFile(win(h), into + got, count - got, &n, &where)) {
            // A positioned read at or beyond the end fails with "end of file": no bytes.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            *done = got;
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    *done = got;
    return true;
}

bool write_file_at(handle h, int64_t offset, const void* buffer, uint32_t count, uint32_t* done) {
    *done = 0;
    const char* from = static_cast<const char*>(buffer);
    uint32_t put = 0;
    while (put < count) {
        OVERLAPPED where = at_offset(offset + put);
        DWORD n = 0;
        if (!WriteFile(win(h), from + put, count - put, &n, &where)) {
            *done = put;
            return false;
        }
        if (n == 0) break;
        put += n;
    }
    *done = put;
    return put == count;
}

}  // namespace vornmd::plat
