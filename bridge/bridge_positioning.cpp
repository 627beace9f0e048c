// BACKSPACE, REWIND, ENDFILE and INQUIRE of gfortran-compiled code, carried out by the
// library's positioning and INQUIRE entries.
#include <climits>
#include <cstring>

#include "bridge/bridge.hpp"
#include "zizidi/io/open_request.hpp"

namespace vornmd::bridge {
namespace {

// The CHARACTER results that the library answers, by their keyword codes.
struct text_result {
    // The flag bit that tells whether the specifier was given, with the offsets of the caller's
    // buffer pointer and of its length. The bit alone does not say which flag word it belongs to:
    // that depends on the table holding the entry.
    gf_inquire::place at;
    int keyword;
};
constexpr text_result text_results[] = {
    {gf_inquire::access_at, open_key::access},
    {gf_inquire::form_at, open_key::form},
    {gf_inquire::blank_at, open_key::blank},
    {gf_inquire::position_at, open_key::position},
    {gf_inquire::action_at, open_key::action},
    {gf_inquire::delim_at, open_key::delim},
    {gf_inquire::pad_at, open_key::pad},
    {gf_inquire::name_at, open_key::name},
    {gf_inquire::sequential_at, open_key::sequential},
    {gf_inquire::direct_at, open_key::direct},
    {gf_inquire::formatted_at, open_key::formatted},
    {gf_inquire::unformatted_at, open_key::unformatted},
    {gf_inquire::read_at, open_key::read},
    {gf_inquire::write_at, open_key::write},
    {gf_inquire::readwrite_at, open_key::readwrite},
    {gf_inquire::convert_at, open_key::convert},
};
// These bits are counted in the second flag word, so an entry moved into text_results would be
// tested against the wrong word.
constexpr text_result text_results2[] = {
    {gf_inquire::share_at, open_key::share},
    {gf_inquire::carriagecontrol_at, open_key::carriage_control},
    {gf_inquire::decimal_at, open_key::decimal},
    {gf_inquire::round_at, open_key::round},
    {gf_inquire::sign_at, open_key::sign},
    {gf_inquire::stream_at, open_key::stream},
};

// Specifiers of the second flag word that the library's INQUIRE does not have.
struct missing_specifier {
    // A bit position, not a mask: the statement shifts the second flag word right by it.
    int bit;
    const char* what;
};
// Looked up before any item is built, so a statement that uses one of these is refused as a whole
// and stores none of its other results.
constexpr missing_specifier missing_specifiers2[] = {
    {gf_inquire::asynchronous2, "the ASYNCHRONOUS= specifier of INQUIRE"},
    {gf_inquire::encoding2, "the ENCODING= specifier of INQUIRE"},
    {gf_inquire::pending2, "the PENDING= specifier of INQUIRE"},
    {gf_inquire::size2, "the SIZE= specifier of INQUIRE"},
    {gf_inquire::id2, "the ID= specifier of INQUIRE"},
};

// The LOGICAL results: the library's true (all bits, or 1) becomes gfortran's 1.
struct logical_result {
    int bit;
    // Offset of the pointer to the program's variable, which is written only after the library has
    // answered.
    size_t at;
    int keyword;
};
constexpr logical_result logical_results[] = {
    {gf_inquire::exist, gf_inquire::exist_at, open_key::exist},
    {gf_inquire::opened, gf_inquire::opened_at, open_key::opened},
    {gf_inquire::named, gf_inquire::named_at, open_key::named},
};
constexpr size_t logical_count = sizeof logical_results / sizeof logical_results[0];

// The library's flags word of a positioning statement: IOSTAT= and ERR= only (none of
// them meets an end of file).
uint32_t positioning_flags(const gf_common* c) { return handler_flags(c) & FOR_SF_ERR_HANDLED; }

// A statement whose unit number already failed the compiled code's range check does
// nothing more.
bool already_failed(const gf_common* c) { return (c->flags & gf::libreturn_mask) != 0; }

}  // namespace

// Both a zero result and a true answer are required, so an inquiry that fails also counts as not
// connected.
bool unit_is_connected(int32_t unit) {
    if (unit < 0) return false;
    item_stream items;
    int32_t opened = 0;
    // An answer takes two entries in the list: first where it goes, then the keyword it belongs
    // to. The end mark closes the list.
    items.ref(FOR_TYPE_LOGICAL4, &opened);
    items.keyword(open_key::opened);
    items.end();
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_inquire(frame, unit, FOR_SF_ERR_HANDLED, items.desc, items.addr) == 0 && opened != 0;
}

bool unit_has_stream_access(int32_t unit) {
    if (unit < 0) return false;
    item_stream items;
    // Three characters hold YES exactly. NO and UNKNOWN cannot compare equal to it, whether cut or
    // padded, and the comparison leaves out the literal's terminating null.
    char stream[3] = {};
    items.chars(stream, sizeof stream);
    items.keyword(open_key::stream);
    items.end();
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_inquire(frame, unit, FOR_SF_ERR_HANDLED, items.desc, items.addr) == 0 &&
           std::memcmp(stream, "YES", sizeof stream) == 0;
}

}  // namespace vornmd::bridge

using namespace vornmd;
using namespace vornmd::bridge;

BRIDGE_ENTRY void _gfortran_st_backspace(void* block) {
    gf_common* c = static_cast<gf_common*>(block);
    if (already_failed(c)) return;
    // Done before the library is entered, so that its closing work at exit is arranged even if
    // this is the program's first input/output statement.
    ensure_exit_flush();
    for_word frame[FOR_FRAME_WORDS] = {};
    report(c, for_backspace(frame, c->unit, positioning_flags(c)), c->unit);
}

BRIDGE_ENTRY void _gfortran_st_rewind(void* block) {
    gf_common* c = static_cast<gf_common*>(block);
    if (already_failed(c)) return;
    ensure_exit_flush();
    // The frame can be local because the statement is complete when the call returns. A data
    // transfer, which spans several calls, keeps its frame in the parameter block instead.
    for_word frame[FOR_FRAME_WORDS] = {};
    report(c, for_rewind(frame, c->unit, positioning_flags(c)), c->unit);
}

// ENDFILE connects a unit not yet connected, as an unformatted sequential file.
BRIDGE_ENTRY void _gfortran_st_endfile(void* block) {
    gf_common* c = static_cast<gf_common*>(block);
    if (already_failed(c)) return;
    ensure_exit_flush();
    for_word frame[FOR_FRAME_WORDS] = {};
    // positioning_flags masks FOR_SF_NEWER_RULES away, so it is put back here. Since this
    // statement may make the connection, the byte order and the buffering choice have to go along;
    // FOR_SF_EXTRA announces the additional argument.
    const uint32_t flags = positioning_flags(c) | FOR_SF_NEWER_RULES | conversion_flags() |
                           FOR_SF_EXTRA;
    report(c, for_endfile(frame, c->unit, flags, extra_flags()), c->unit);
}

BRIDGE_ENTRY void _gfortran_st_inquire(void* block) {
    gf_common* c = static_cast<gf_common*>(block);
    if (already_failed(c)) return;
    ensure_exit_flush();
    // The second word counts only when flags2_valid is set. Otherwise 0 replaces it, and both
    // loops that test it find nothing.
    const int32_t flags2 = has(c, gf_inquire::flags2_valid) ? field<int32_t>(block, gf_inquire::flags2_at) : 0;
    for (const missing_specifier& m : missing_specifiers2) {
        if ((flags2 >> m.bit) & 1) {
            // With IOSTAT= or ERR= this call records the error and comes back, so the return after
            // it is needed; without them it ends the program.
            unsupported(c, m.what);
            return;
        }
    }

    item_stream items;
    const bool by_file = has(c, gf_inquire::file);
    if (by_file) {
        gf_text name = text_field(block, gf_inquire::file_at.pointer_at, gf_inquire::file_at.length_at);
        items.chars(name.text, name.length);
        items.keyword(open_key::file);
    }
    // The library writes these answers straight into the program's CHARACTER variables, so nothing
    // has to be copied back after the call.
    for (const text_result& t : text_results) {
        if (!has(c, t.at.bit)) continue;
        items.chars(field<char*>(block, t.at.pointer_at), field<size_t>(block, t.at.length_at));
        items.keyword(t.keyword);
    }
    for (const text_result& t : text_results2) {
        if (!((flags2 >> t.at.bit) & 1)) continue;
        items.chars(field<char*>(block, t.at.pointer_at), field<size_t>(block, t.at.length_at));
        items.keyword(t.keyword);
    }
    // LOGICAL answers land here first because the library's true may have all bits set. The index
    // is that of the table: a program asking only for NAMED= uses logical[2], and the other two
    // are never stored.
    int32_t logical[logical_count] = {};
    for (size_t i = 0; i < logical_count; ++i) {
        if (!has(c, logical_results[i].bit)) continue;
        items.ref(FOR_TYPE_LOGICAL4, &logical[i]);
        items.keyword(logical_results[i].keyword);
    }
    // The type code must match the width of the program's variable: four bytes for NUMBER=, eight
    // for NEXTREC=, RECL= and POS=.
    if (has(c, gf_inquire::number)) {
        items.ref(FOR_TYPE_INT4, field<int32_t*>(block, gf_inquire::number_at));
        items.keyword(open_key::number);
    }
    if (has(c, gf_inquire::nextrec)) {
        items.ref(FOR_TYPE_INT8, field<int64_t*>(block, gf_inquire::nextrec_at));
        items.keyword(open_key::nextrec);
    }
    if (has(c, gf_inquire::recl)) {
        items.ref(FOR_TYPE_INT8, field<int64_t*>(block, gf_inquire::recl_at));
        items.keyword(open_key::recl);
    }
    // POS= is the numeric place in the file. It has a keyword of its own, apart from the CHARACTER
    // result POSITION= in text_results.
    if (has(c, gf_inquire::pos)) {
        items.ref(FOR_TYPE_INT8, field<int64_t*>(block, gf_inquire::pos_at));
        items.keyword(open_key::position_in_file);
    }
    items.end();

    // No unit of a gfortran program has a negative number (the library's units -4..-1
    // are its own defaults): such a number is asked about as one that does not exist.
    int32_t unit = by_file ? FOR_UNIT_PRINT : c->unit;
    if (!by_file && unit < 0) unit = INT32_MIN;
    for_word frame[FOR_FRAME_WORDS] = {};
    // IOSTAT= also makes handler_flags set the end-of-file and end-of-record bits; they are
    // dropped here.
    const uint32_t flags = handler_flags(c) & (FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES);
    const int result = for_inquire(frame, unit, flags, items.desc, items.addr);
    // After a failure the program's LOGICAL variables keep their old values.
    if (result == 0) {
        for (size_t i = 0; i < logical_count; ++i)
            if (has(c, logical_results[i].bit))
                *field<int32_t*>(block, logical_results[i].at) = logical[i] != 0 ? 1 : 0;
    }
    // Takes the number the library was given, which for INQUIRE by file is not the one in the
    // block.
    report(c, result, unit);
}
