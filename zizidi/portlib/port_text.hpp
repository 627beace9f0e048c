// The string conventions of the portability routines (CHARACTER arguments taken as names or
// texts, texts stored into CHARACTER variables) and their error indicator, errno.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornmd {

// The error indicator: the run-time library's errno of the calling thread, which the
// routines set to one of these when they fail.
namespace port_error {
inline constexpr int no_entry = 2;        // ENOENT
inline constexpr int no_memory = 12;      // ENOMEM
inline constexpr int access_denied = 13;  // EACCES
inline constexpr int invalid = 22;        // EINVAL
}  // namespace port_error
void set_error_indicator(int value);
int error_indicator();
// The indicator's value for a failure of the system with this (Windows) error code.
int error_for_system_code(uint32_t code);

// A CHARACTER argument taken as a text: without its trailing blanks, NUL-terminated, in
// memory of its own that goes with this. When that memory cannot be had, text is null and
// the indicator says ENOMEM.
struct input_text {
    input_text(const char* argument, int32_t length);
    ~input_text();
    input_text(const input_text&) = delete;
    input_text& operator=(const input_text&) = delete;
    bool ok() const { return text != nullptr; }

    char* text = nullptr;
    size_t length = 0;
};

// A CHARACTER argument taken as a file name, in the form the file system takes
// (plat::native_name). When it cannot be had, name is null and `failure` holds the
// indicator's value: ENOMEM, or ENOENT for a drive the system does not have.
struct input_name {
    input_name(const char* argument, int32_t length);
    ~input_name();
    input_name(const input_name&) = delete;
    input_name& operator=(const input_name&) = delete;
    bool ok() const { return name != nullptr; }

    char* name = nullptr;
    int failure = 0;
};

// Stores a text into a CHARACTER variable: left-justified and blank-padded, or cut to the
// variable's length. Returns the number of characters of the text stored.
int32_t store_text(char* variable, int32_t variable_length, const char* text, size_t length);
int32_t store_text(char* variable, int32_t variable_length, const char* text);

// The length of a CHARACTER argument without its trailing blanks.
size_t trimmed_length(const char* argument, int32_t length);

}  // namespace vornmd
