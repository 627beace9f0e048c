// The specifiers a data-transfer statement passes beside its arguments (POS=, DECIMAL=,
// ROUND=, SIGN=, BLANK=, PAD=, DELIM=), and the statements that pass them, as compiled code
// calls them: the extra flags announce the record, whose address follows them.
#pragma once

#include <cstdint>
#include <cstring>

#include "support/items.hpp"
#include "vornmd/vornmd.h"

namespace vornmd::test {

// Specifiers().pos(5).decimal("COMMA") for WRITE (u, ..., POS=5, DECIMAL='COMMA').
struct Specifiers {
    // Value-initialised, so a specifier that no call sets keeps its empty state:
    // Specifiers().pos(5) fills position and leaves the six texts alone.
    for_transfer_specifiers record{};

    // Each setter returns the object itself, so calls chain on a temporary, which lives until the
    // statement call it is passed to has returned. Setting a specifier twice keeps the later
    // value.
    Specifiers& pos(int64_t position) {
        record.position = position;
        return *this;
    }
    // The word goes in unchecked and exactly as written, so a test can also pass a misspelt one.
    Specifiers& decimal(const char* word) { return set(record.decimal, word); }
    Specifiers& round(const char* word) { return set(record.round, word); }
    Specifiers& sign(const char* word) { return set(record.sign, word); }
    Specifiers& blank(const char* word) { return set(record.blank, word); }
    Specifiers& pad(const char* word) { return set(record.pad, word); }
    Specifiers& delim(const char* word) { return set(record.delim, word); }

private:
    // Stores the length without the terminating null (5 for "COMMA") and the pointer itself: the
    // characters must outlive the statement that uses the record, as a literal's do. A null word
    // is not allowed, since strlen reads through it.
    Specifiers& set(for_text_descriptor& text, const char* word) {
        text = {static_cast<for_word>(std::strlen(word)), word};
        return *this;
    }
};

// Every wrapper below ORs this in, so a caller's own flags cannot leave the record unannounced.
inline constexpr uint32_t with_specifiers = FOR_SF_EXTRA;

// Formatted statements: `format` is a fmt_code.
inline int write_seq_fmt(int32_t unit, const void* format, Items& it, const Specifiers& s,
                         uint32_t flags = FOR_SF_ERR_HANDLED) {
    // The extra flags and the record's address come last, after the format; uint32_t{} fixes the
    // argument's width whatever the constant's own type. A caller's flags replace the default, so
    // FOR_SF_ERR_HANDLED must be repeated to be kept.
    return for_write_seq_fmt(it.frame(), unit, flags | with_specifiers, it.desc(), it.addr(),
                             format, uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
inline int read_seq_fmt(int32_t unit, const void* format, Items& it, const Specifiers& s,
                        uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_read_seq_fmt(it.frame(), unit, flags | with_specifiers, it.desc(), it.addr(),
                            format, uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
// Internal files: the internal file is the first item of `it`.
inline int write_int_fmt(const void* format, Items& it, const Specifiers& s, uint32_t flags = 0) {
    // There is no unit to pass, and the default flags are 0: FOR_SF_ERR_HANDLED is set only when
    // the caller gives it.
    return for_write_int_fmt(it.frame(), flags | with_specifiers, it.desc(), it.addr(), format,
                             uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
inline int read_int_fmt(const void* format, Items& it, const Specifiers& s, uint32_t flags = 0) {
    return for_read_int_fmt(it.frame(), flags | with_specifiers, it.desc(), it.addr(), format,
                            uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
// List-directed statements.
inline int write_seq_lis(int32_t unit, Items& it, const Specifiers& s,
                         uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES) {
    // With no format argument, the extra flags follow the item address directly.
    return for_write_seq_lis(it.frame(), unit, flags | with_specifiers, it.desc(), it.addr(),
                             uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
inline int read_seq_lis(int32_t unit, Items& it, const Specifiers& s,
                        uint32_t flags = FOR_SF_ERR_HANDLED) {
    // Only the list-directed writes have FOR_SF_NEWER_RULES by default; a read gets it through
    // flags.
    return for_read_seq_lis(it.frame(), unit, flags | with_specifiers, it.desc(), it.addr(),
                            uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
inline int write_int_lis(Items& it, const Specifiers& s, uint32_t flags = FOR_SF_NEWER_RULES) {
    return for_write_int_lis(it.frame(), flags | with_specifiers, it.desc(), it.addr(),
                             uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
inline int read_int_lis(Items& it, const Specifiers& s, uint32_t flags = 0) {
    return for_read_int_lis(it.frame(), flags | with_specifiers, it.desc(), it.addr(),
                            uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
// Unformatted sequential statements.
inline int write_seq_unf(int32_t unit, Items& it, const Specifiers& s,
                         uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_write_seq(it.frame(), unit, flags | with_specifiers, it.desc(), it.addr(),
                         uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}
inline int read_seq_unf(int32_t unit, Items& it, const Specifiers& s,
                        uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_END) {
    // FOR_SF_END is a default of this read alone; passing just FOR_SF_ERR_HANDLED drops it.
    return for_read_seq(it.frame(), unit, flags | with_specifiers, it.desc(), it.addr(),
                        uint32_t{FOR_XF_SPECIFIERS}, &s.record);
}

}  // namespace vornmd::test
