// The families of data-transfer statements and what each family is, known at compile time.
#pragma once

#include <cstdint>

#include "zizidi/core/lub.hpp"

namespace vornmd {

// Statement families of the common start call.
enum class family : uint8_t {
    write_seq_unformatted, read_seq_unformatted,
    write_seq_formatted, read_seq_formatted,
    write_list, read_list,
    write_namelist, read_namelist,
    write_direct_unformatted, read_direct_unformatted,
    write_direct_formatted, read_direct_formatted,
    rewrite_unformatted, rewrite_formatted,
    write_internal, read_internal
};

// Where a family's records come from and go to. REWRITE replaces the record last
// transferred, so its record is addressed as a direct-access one is.
enum class transfer_medium : uint8_t { sequential, direct, internal };

// What a family is, as functions of the family: code that is handed the family as a constant
// has the other families' steps folded away, and family_traits names the same answers for
// code written for one family.
constexpr bool family_reads(family f) {
    switch (f) {
    case family::read_seq_unformatted: case family::read_seq_formatted: case family::read_list:
    case family::read_namelist: case family::read_direct_unformatted:
    case family::read_direct_formatted: case family::read_internal:
        return true;
    default:
        return false;
    }
}

constexpr transfer_medium family_medium(family f) {
    switch (f) {
    case family::write_direct_unformatted: case family::read_direct_unformatted:
    case family::write_direct_formatted: case family::read_direct_formatted:
    case family::rewrite_unformatted: case family::rewrite_formatted:
        return transfer_medium::direct;
    case family::write_internal: case family::read_internal:
        return transfer_medium::internal;
    default:
        return transfer_medium::sequential;
    }
}

constexpr bool family_rewrites(family f) {
    return f == family::rewrite_unformatted || f == family::rewrite_formatted;
}

constexpr bool family_unformatted(family f) {
    return f == family::write_seq_unformatted || f == family::read_seq_unformatted ||
           f == family::write_direct_unformatted || f == family::read_direct_unformatted ||
           f == family::rewrite_unformatted;
}

// Sequential formatted and list-directed WRITE share the console's pending-record rules.
constexpr bool family_writes_sequential_text(family f) {
    return f == family::write_seq_formatted || f == family::write_list;
}

// The statement kind the family's start acquires its unit with.
constexpr uint8_t family_statement_kind(family f) {
    if (family_reads(f)) return statement_kind::read;
    if (family_writes_sequential_text(f)) return statement_kind::write_seq_fmt;
    if (family_rewrites(f)) return statement_kind::rewrite;
    return statement_kind::write;
}

template <family F>
struct family_traits {
    static constexpr family value = F;
    static constexpr bool is_read = family_reads(F);
    static constexpr transfer_medium medium = family_medium(F);
    static constexpr bool is_internal = medium == transfer_medium::internal;
    static constexpr bool is_rewrite = family_rewrites(F);
    static constexpr bool is_unformatted = family_unformatted(F);
    static constexpr bool writes_sequential_text = family_writes_sequential_text(F);
    static constexpr uint8_t statement_kind = family_statement_kind(F);
};

}  // namespace vornmd
