// Standard handles, file types, reading, writing and positioning on Windows.
#include <windows.h>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

namespace {
HANDLE win(handle h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

// The enumerators must have the values of STD_INPUT_HANDLE and its fellows, as their numbers are
// passed on unchanged.
handle std_handle(std_stream which) {
    return reinterpret_cast<handle>(GetStdHandle(static_cast<DWORD>(static_cast<int>(which))));
}

bool set_std_handle(std_stream which, handle h) {
    return SetStdHandle(static_cast<DWORD>(static_cast<int>(which)), win(h)) != 0;
}

file_type get_file_type(handle h) {
    switch (GetFileType(win(h))) {
    case FILE_TYPE_DISK: return file_type::disk;
    case FILE_TYPE_CHAR: return file_type::character;
    case FILE_TYPE_PIPE: return file_type::pipe;
    // Also reached when GetFileType fails, for instance on an invalid handle.
    default: return file_type::unknown;
    }
}

bool close_handle(handle h) { return CloseHandle(win(h)) != 0; }

bool read_file(handle h, void* buffer, uint32_t count, uint32_t* done) {
    DWORD got = 0;
    // At the end of a disk file this succeeds with a count of 0, so callers must look at done as
    // well as the result. A pipe whose writer has closed fails instead.
    BOOL ok = ReadFile(win(h), buffer, count, &got, nullptr);
    *done = got;
    return ok != 0;
}

bool write_file(handle h, const void* buffer, uint32_t count, uint32_t* done) {
    const char* at = static_cast<const char*>(buffer);
    uint32_t total = 0;
    // Goes on after a partial write: if 4 of 10 bytes go out, the next call sends 6 from at + 4. A
    // count of 0 writes nothing and succeeds.
    while (total < count) {
        DWORD put = 0;
        if (!WriteFile(win(h), at + total, count - total, &put, nullptr)) {
            *done = total;
            return false;
        }
        // A successful write of nothing would otherwise loop for ever; the shortfall makes the
        // result false.
        if (put == 0) break;
        total += put;
    }
    *done = total;
    return total == count;
}

bool seek(handle h, int64_t offset, seek_from from, int64_t* new_position) {
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(win(h), distance, &result, static_cast<DWORD>(from))) return false;
    // The new position is optional; a null pointer just moves.
    if (new_position) *new_position = result.QuadPart;
    return true;
}

// Cuts or extends the file at its current position, so seek comes first.
bool set_end_of_file(handle h) { return SetEndOfFile(win(h)) != 0; }
bool flush_file(handle h) { return FlushFileBuffers(win(h)) != 0; }

bool file_size(handle h, int64_t* size) {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(win(h), &s)) return false;
    *size = s.QuadPart;
    return true;
}

// Two handles refer to the same file when both volume and index match; the index alone is unique
// only within one volume.
bool get_file_identity(handle h, file_identity* id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(win(h), &info)) return false;
    id->volume = info.dwVolumeSerialNumber;
    id->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

}  // namespace vornmd::plat
