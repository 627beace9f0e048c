// The extra flags argument of the statement entry points.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "vornmd/abi.h"

// Declares `uint32_t name`: the extra flags byte, an optional last argument that is there only
// when the flags word announces it (FOR_SF_EXTRA), else 0. A macro because only the variadic
// entry itself may start its argument list; `last` is its last named parameter.
#define VORNMD_EXTRA_FLAGS(name, flags, last)                    \
    uint32_t name = 0;                                           \
    if ((flags) & FOR_SF_EXTRA) {                                \
        va_list name##_arguments;                                \
        va_start(name##_arguments, last);                        \
        name = va_arg(name##_arguments, uint32_t) & 0xFFu;       \
        va_end(name##_arguments);                                \
    }                                                            \
    static_assert(true, "a statement follows")

// Declares `uint32_t name` as VORNMD_EXTRA_FLAGS does, and `const for_transfer_specifiers*
// specifiers`: the statement's further specifiers, one more argument after the extra flags
// when they have FOR_XF_SPECIFIERS, else null.
#define VORNMD_EXTRA_ARGUMENTS(name, specifiers, flags, last)                                \
    uint32_t name = 0;                                                                       \
    const for_transfer_specifiers* specifiers = nullptr;                                     \
    if ((flags) & FOR_SF_EXTRA) {                                                            \
        va_list name##_arguments;                                                            \
        va_start(name##_arguments, last);                                                    \
        name = va_arg(name##_arguments, uint32_t) & 0xFFu;                                   \
        if (name & FOR_XF_SPECIFIERS)                                                        \
            specifiers = va_arg(name##_arguments, const for_transfer_specifiers*);           \
        va_end(name##_arguments);                                                            \
    }                                                                                        \
    static_assert(true, "a statement follows")
