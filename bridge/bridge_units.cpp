// OPEN, CLOSE, STOP and ERROR STOP of gfortran-compiled code; statements the library lacks.
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

#include "bridge/bridge.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/io/open_request.hpp"

namespace vornmd::bridge {
namespace {

struct text_specifier {
    gf_open::place at;
    int keyword;
};
// The specifiers the library's OPEN takes as they are written (ACCESS='STREAM' among them:
// the library's stream access).
constexpr text_specifier text_specifiers[] = {
    {gf_open::file_at, open_key::file},         {gf_open::status_at, open_key::status},
    {gf_open::access_at, open_key::access},     {gf_open::form_at, open_key::form},
    {gf_open::blank_at, open_key::blank},       {gf_open::position_at, open_key::position},
    {gf_open::action_at, open_key::action},     {gf_open::delim_at, open_key::delim},
    {gf_open::pad_at, open_key::pad},           {gf_open::convert_at, open_key::convert},
    {gf_open::decimal_at, open_key::decimal},   {gf_open::round_at, open_key::round},
    {gf_open::sign_at, open_key::sign},
};

// Specifiers accepted only with the value that matches the library's fixed behaviour.
struct fixed_specifier {
    gf_open::place at;
    const char* accepted;  // null: no value is accepted
    const char* what;
};
constexpr fixed_specifier fixed_specifiers[] = {
    {gf_open::encoding_at, "DEFAULT", "ENCODING='UTF-8'"},
    {gf_open::asynchronous_at, "NO", "ASYNCHRONOUS='YES'"},
    {gf_open::cc_at, nullptr, "the CARRIAGECONTROL= specifier"},
    {gf_open::share_at, nullptr, "the SHARE= specifier"},
};

// NEWUNIT= numbers: the library's units are non-negative, so they come from a range
// that programs rarely name themselves.
std::atomic<int32_t> next_new_unit{20000};

}  // namespace
}  // namespace vornmd::bridge

using namespace vornmd::bridge;

BRIDGE_ENTRY void _gfortran_st_open(void* block) {
    gf_common* c = static_cast<gf_common*>(block);
    ensure_exit_flush();
    for (const fixed_specifier& f : fixed_specifiers) {
        if (!has(c, f.at.bit)) continue;
        if (f.accepted == nullptr ||
            !text_is(text_field(block, f.at.pointer_at, f.at.length_at), f.accepted)) {
            unsupported(c, f.what);
            return;
        }
    }

    item_stream items;
    for (const text_specifier& t : text_specifiers) {
        if (!has(c, t.at.bit)) continue;
        gf_text value = text_field(block, t.at.pointer_at, t.at.length_at);
        items.chars(value.text, value.length);
        items.keyword(t.keyword);
    }
    int32_t recl = 0;
    if (has(c, gf_open::recl)) {
        const int64_t r = field<int64_t>(block, gf_open::recl_at);
        if (r <= 0 || r > INT32_MAX) {
            unsupported(c, "a RECL= value outside 1..2147483647");
            return;
        }
        recl = static_cast<int32_t>(r);
        items.ref(FOR_TYPE_INT4, &recl);
        items.keyword(vornmd::open_key::recl_bytes);
    }
    int32_t readonly = 1;
    if (has(c, gf_open::readonly) && field<int32_t>(block, gf_open::readonly_at) != 0) {
        items.ref(FOR_TYPE_INT4, &readonly);
        items.keyword(vornmd::open_key::readonly);
    }
    items.end();

    int32_t unit = c->unit;
    int32_t* newunit = nullptr;
    if (has(c, gf_open::newunit)) {
        newunit = field<int32_t*>(block, gf_open::newunit_at);
        unit = next_new_unit.fetch_add(1);
    }
    for_word frame[FOR_FRAME_WORDS] = {};
    const uint32_t flags = (handler_flags(c) & (FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES)) |
                          conversion_flags() | FOR_SF_EXTRA;
    const int result = for_open(frame, unit, flags, items.desc, items.addr, extra_flags());
    if (result == 0 && newunit != nullptr) *newunit = unit;
    report(c, result, unit);
}

BRIDGE_ENTRY void _gfortran_st_close(void* block) {
    gf_common* c = static_cast<gf_common*>(block);
    item_stream items;
    if (has(c, gf_close::status)) {
        gf_text value = text_field(block, gf_close::status_pointer_at, gf_close::status_length_at);
        items.chars(value.text, value.length);
        items.keyword(vornmd::open_key::disposition);
    }
    items.end();
    for_word frame[FOR_FRAME_WORDS] = {};
    const uint32_t flags = handler_flags(c) & FOR_SF_ERR_HANDLED;
    report(c, for_close(frame, c->unit, flags, items.desc, items.addr), c->unit);
}

// FLUSH: the nearest the library has is COMMITQQ, which writes out what the unit holds back
// and asks the system to put the file's data on the disk. An unconnected unit has nothing
// to flush; a unit whose data could not be written out reports the write error.
BRIDGE_ENTRY void _gfortran_st_flush(void* block) {
    gf_common* c = static_cast<gf_common*>(block);
    const int32_t unit = c->unit;
    if (COMMITQQ(&unit) == 0 && unit_is_connected(unit))
        report(c, vornmd::error_number::write_error, unit);
    else
        report(c, 0, unit);
}

// Statements the library has no entry for yet.
#define BRIDGE_MISSING(entry, what) \
    BRIDGE_ENTRY void _gfortran_##entry(void* block) { unsupported(static_cast<gf_common*>(block), what); }
BRIDGE_MISSING(st_wait, "the WAIT statement")
BRIDGE_MISSING(st_wait_async, "the WAIT statement")
BRIDGE_MISSING(st_iolength, "INQUIRE (IOLENGTH=)")
BRIDGE_ENTRY void _gfortran_st_iolength_done(void*) {}

// A unit number that does not fit the statement, found by the compiled code's own check.
BRIDGE_ENTRY void _gfortran_generate_error(void* block, int code, const char* message) {
    gf_common* c = static_cast<gf_common*>(block);
    char what[300];
    std::snprintf(what, sizeof what, "a unit number outside the default integer range (%s)",
                  message != nullptr ? message : "");
    unsupported(c, what);
}

namespace {
int decimal_text(int32_t code, char* out) {
    return std::snprintf(out, 16, "%d", static_cast<int>(code));
}

[[noreturn]] void exit_with(int32_t status) {
    for_exit(&status);
    __builtin_unreachable();
}
}  // namespace

BRIDGE_ENTRY void _gfortran_stop_string(const char* text, size_t length, bool quiet) {
    if (text == nullptr || quiet) length = 0;
    if (length > INT_MAX) length = INT_MAX;
    for_stop_core(text, static_cast<int>(length), FOR_SF_EXTRA, 0, 0, extra_flags());
    exit_with(0);
}

BRIDGE_ENTRY void _gfortran_stop_numeric(int32_t code, bool quiet) {
    if (quiet) exit_with(code);
    char text[16];
    const int n = decimal_text(code, text);
    for_stop_core(text, n, FOR_SF_EXTRA, code, 1, extra_flags());
    exit_with(code);
}

// ERROR STOP: the text as one record on the error unit, then a failing exit status.
BRIDGE_ENTRY void _gfortran_error_stop_string(const char* text, size_t length, bool quiet) {
    if (text != nullptr && length > 0 && !quiet) {
        static constexpr char format[] = "(A)";
        const for_text_descriptor format_text{sizeof format - 1, format};
        item_stream items;
        items.chars(text, length);
        items.end();
        for_word frame[FOR_FRAME_WORDS] = {};
        for_write_seq_fmt(frame, FOR_UNIT_ERROR,
                          FOR_SF_ERR_HANDLED | FOR_SF_FORMAT_TEXT | FOR_SF_EXTRA, items.desc,
                          items.addr, &format_text, extra_flags());
    }
    exit_with(1);
}

BRIDGE_ENTRY void _gfortran_error_stop_numeric(int32_t code, bool quiet) {
    if (quiet) exit_with(code);
    char text[16];
    const int n = decimal_text(code, text);
    for_stop_core(text, n, FOR_SF_EXTRA, code, 1, extra_flags());
    exit_with(code);
}
