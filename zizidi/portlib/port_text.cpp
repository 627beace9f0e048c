// The string conventions and the error indicator of the portability routines.
#include "zizidi/portlib/port_text.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "zizidi/platform/platform.hpp"

namespace vornmd {

// Turns blank-padded CHARACTER arguments, which arrive as a pointer and a length, into
// NUL-terminated C strings and back, and keeps failure numbers in errno. On the way in,
// trimmed_length finds where the text ends, input_text copies that much, and input_name passes
// such a copy through plat::native_name into a second buffer. On the way out, store_text pads or
// cuts. The constructors report failure by a null pointer, so ok() has to be tested before the
// text or name is used.
static_assert(port_error::no_entry == ENOENT && port_error::no_memory == ENOMEM &&
                  port_error::access_denied == EACCES && port_error::invalid == EINVAL,
              "the run-time library's errno numbers are the system's");

void set_error_indicator(int value) { errno = value; }
int error_indicator() { return errno; }

int error_for_system_code(uint32_t code) {
    namespace e = plat::win_error;
    switch (code) {
    case e::file_not_found:
    case e::path_not_found:
    case e::invalid_drive:
    case e::no_more_files:
        return port_error::no_entry;
    case e::not_enough_memory:
        return port_error::no_memory;
    case e::access_denied:
    case e::sharing_violation:
    case e::lock_violation:
    case e::write_protect:
    case e::file_exists:
    case e::already_exists:
    case e::dir_not_empty:
        return port_error::access_denied;
    default:
        return port_error::invalid;
    }
}

size_t trimmed_length(const char* argument, int32_t length) {
    // The sign test must precede the cast, since a negative length would become a huge size_t. "AB
    // " with length 4 gives 2; an all-blank argument gives 0.
    if (argument == nullptr || length <= 0) return 0;
    size_t n = static_cast<size_t>(length);
    while (n > 0 && argument[n - 1] == ' ') --n;
    return n;
}

input_text::input_text(const char* argument, int32_t length) {
    const size_t n = trimmed_length(argument, length);
    text = static_cast<char*>(std::malloc(n + 1));
    if (text == nullptr) {
        set_error_indicator(port_error::no_memory);
        return;
    }
    // A null argument has n == 0, and memcpy must not be given a null pointer even for no bytes;
    // the result is then an empty string.
    if (n != 0) std::memcpy(text, argument, n);
    text[n] = '\0';
    this->length = n;
}

input_text::~input_text() { std::free(text); }

input_name::input_name(const char* argument, int32_t length) {
    input_text given(argument, length);
    if (!given.ok()) {
        // input_text has already set the indicator here, so only `failure` is filled in.
        failure = port_error::no_memory;
        return;
    }
    // The file system's form is never longer than the name as given.
    const uint32_t size = static_cast<uint32_t>(given.length + 1);
    name = static_cast<char*>(std::malloc(size));
    if (name == nullptr) {
        failure = port_error::no_memory;
        set_error_indicator(failure);
        return;
    }
    if (!plat::native_name(given.text, name, size)) {
        // A null name is what makes ok() false, and it keeps the destructor from freeing the
        // buffer twice. This branch records the error in `failure` alone.
        std::free(name);
        name = nullptr;
        failure = port_error::no_entry;
    }
}

input_name::~input_name() { std::free(name); }

int32_t store_text(char* variable, int32_t variable_length, const char* text, size_t length) {
    if (variable == nullptr || variable_length <= 0) return 0;
    const size_t room = static_cast<size_t>(variable_length);
    const size_t n = length < room ? length : room;
    if (n != 0) std::memcpy(variable, text, n);
    // "AB" into 5 characters stores "AB" and three blanks and returns 2; "ABCDEF" into 4 stores
    // "ABCD" and returns 4. No NUL is added.
    if (n < room) std::memset(variable + n, ' ', room - n);
    return static_cast<int32_t>(n);
}

int32_t store_text(char* variable, int32_t variable_length, const char* text) {
    return store_text(variable, variable_length, text, text != nullptr ? std::strlen(text) : 0);
}

}  // namespace vornmd
