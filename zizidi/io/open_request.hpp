// The decoded OPEN specifiers: built by OPEN and by the implicit OPEN, consumed by connect.
#pragma once

#include <cstdint>

namespace vornmd {

// Keyword codes of the OPEN specifier list (the byte after each item's head).
namespace open_key {
inline constexpr int access = 2, assoc_variable_ref = 4, assoc_variable = 5, blank = 6,
                     carriage_control = 8, default_file = 10, disposition = 12, file = 13,
                     form = 15, organization = 18, readonly = 20, recl = 21,
                     record_type = 23, shared = 25, status = 26, name = 43, max_record = 49,
                     block_size = 50, buffer_count = 51, convert = 52, ignored_54 = 54,
                     ignored_55 = 55, ignored_56 = 56, user_open = 57, action = 58,
                     delim = 59, pad = 60, position = 61, recl_bytes = 65, iofocus = 66,
                     mode = 67, share = 68, title = 69, buffering = 71;
// The edit modes of the newer standards, after the table of the older ones.
inline constexpr int decimal = 72, round = 73, sign = 74;
inline constexpr int lowest = 2, highest = 76;
// Codes of INQUIRE's result variables beyond those of OPEN (NAME= and the others shared
// with OPEN return the unit's value under the same code).
inline constexpr int exist = 27, named = 29, nextrec = 31, number = 33, opened = 35,
                     direct = 37, formatted = 39, keyed = 41, sequential = 45,
                     unformatted = 47, read = 62, readwrite = 63, write = 64, binary = 70,
                     stream = 75, position_in_file = 76;
}  // namespace open_key

// Values of the specifiers (0 always means "not given").
namespace open_value {
namespace access {
inline constexpr uint32_t sequential = 1, direct = 2, append = 3, keyed = 4, stream = 5;
}
namespace blank { inline constexpr uint32_t zero = 1, null = 2; }
namespace disposition {
inline constexpr uint32_t keep = 1, del = 2, print = 3, submit = 4, print_delete = 5,
                          submit_delete = 6;
}
namespace form {
// binary_alternative is a second code of FORM='BINARY'.
inline constexpr uint32_t formatted = 1, unformatted = 2, binary_alternative = 3, binary = 4;
}
namespace organization { inline constexpr uint32_t sequential = 1, relative = 2, indexed = 3; }
namespace status {
inline constexpr uint32_t old = 1, new_file = 2, scratch = 3, unknown = 4, replace = 5;
}
namespace convert {
inline constexpr uint32_t big_endian = 1, little_endian = 2, zold = 3, zolg = 4, ibm = 5,
                          cray = 6, fdx = 7, fgx = 8, native = 9;
}
namespace action { inline constexpr uint32_t read = 1, readwrite = 2, write = 3; }
namespace delim { inline constexpr uint32_t apostrophe = 1, none = 2, quote = 3; }
namespace pad { inline constexpr uint32_t no = 1, yes = 2; }
namespace position { inline constexpr uint32_t append = 1, asis = 2, rewind = 3; }
namespace share {
inline constexpr uint32_t compat = 1, denynone = 2, denyrd = 3, denyrw = 4, denywr = 5;
}
namespace buffering { inline constexpr uint32_t no = 1, yes = 2; }
namespace decimal { inline constexpr uint32_t comma = 1, point = 2; }
namespace round {
inline constexpr uint32_t up = 1, down = 2, zero = 3, nearest = 4, compatible = 5,
                          processor_defined = 6;
}
namespace sign { inline constexpr uint32_t plus = 1, suppress = 2, processor_defined = 3; }
}  // namespace open_value

// The user-open routine: the system open's arguments by address, the unit, the name's
// length; returns the handle.
using user_open_routine = intptr_t (*)(const char* name, uint32_t* access, uint32_t* share,
                                       uint32_t* reserved, uint32_t* creation,
                                       uint32_t* attributes, uint32_t* reserved2,
                                       int32_t* unit, int32_t name_length);

struct open_request {
    uint32_t access;
    void* assoc_variable;
    uint8_t assoc_type;
    uint32_t blank;
    uint32_t block_size;
    uint32_t buffer_count;
    uint32_t carriage_control;
    uint32_t convert;
    const char* default_file_spec;
    int32_t default_file_spec_length;
    uint32_t disposition;
    const char* file_spec;
    int32_t file_spec_length;
    uint32_t form;
    uint32_t max_record;
    uint32_t organization;
    uint32_t readonly;
    uint32_t recl;
    uint32_t record_type;
    uint32_t shared;
    uint32_t status;
    uint32_t ignored[3];
    user_open_routine user_open;
    uint32_t action;
    uint32_t delim;
    uint32_t pad;
    uint32_t position;
    uint32_t recl_in_bytes;
    uint32_t implicit;
    uint32_t iofocus_given;
    uint32_t iofocus;
    uint32_t mode;
    uint32_t share;
    const char* title;
    int32_t title_length;
    uint32_t buffering;
    uint32_t decimal;
    uint32_t round;
    uint32_t sign;
};

}  // namespace vornmd
