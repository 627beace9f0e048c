// The thread's last system error and the system's English texts for error codes.
#include <cstdio>
#include <cstring>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

namespace {

// Each thread starts at 0 and sees only the codes it set itself, so a failure in one thread does
// not disturb another that is about to read its own.
thread_local uint32_t thread_last_error = 0;

// One row of the table below. The text is stored without its line ending, which system_error_text
// adds when it copies.
struct error_text {
    uint32_t code;
    const char* text;
};

// The texts the system's message formatter gives for these codes (English, no inserts).
constexpr error_text system_texts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {12, "The access code is invalid."},
    {13, "The data is invalid."},
    {14, "Not enough storage is available to complete this operation."},
    {15, "The system cannot find the drive specified."},
    {16, "The directory cannot be removed."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {21, "The device is not ready."},
    {23, "Data error (cyclic redundancy check)."},
    {25, "The drive cannot locate a specific area or track on the disk."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion "
         "of the file."},
    {38, "Reached the end of the file."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {82, "The directory or file cannot be created."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {131, "An attempt was made to move the file pointer before the beginning of the file."},
    {145, "The directory is not empty."},
    {161, "The specified path is invalid."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {232, "The pipe is being closed."},
    {267, "The directory name is invalid."},
    {995, "The I/O operation has been aborted because of either a thread exit or an "
          "application request."},
    {998, "Invalid access to memory location."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1167, "The device is not connected."},
};

}  // namespace

// Reading does not clear the code. It stays until the next set_last_error on the same thread, so
// it is meaningful only right after a call that reported failure.
uint32_t last_error() { return thread_last_error; }
void set_last_error(uint32_t code) { thread_last_error = code; }

// Searches the table row by row, so the rows need no order, but for a repeated code only the first
// would be found. A code that is not listed returns false and leaves the buffer as it was, so the
// caller must supply its own text.
bool system_error_text(uint32_t code, char* buffer, size_t size) {
    for (const error_text& entry : system_texts) {
        if (entry.code != code) continue;
        // Without a buffer the call only tells whether the code has a text.
        if (buffer == nullptr || size == 0) return true;
        // The system's formatter ends each message with CR LF.
        std::snprintf(buffer, size, "%s\r\n", entry.text);
        // The result is true even when the text was cut to fit; snprintf still ends it with a
        // terminator. Code 5 has 17 characters, so with CR LF and the terminator it needs 20
        // bytes. A size of 18 loses the line ending, and a size of 8 leaves "Access ".
        return true;
    }
    return false;
}

}  // namespace vornmd::plat
