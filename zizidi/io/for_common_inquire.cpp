// Module for_common_inquire: the INQUIRE results that other statements share (EXIST=,
// OPENED=, NEXTREC=, CONVERT=, MODE=, SHARE=, BINARY=, the block size, IOFOCUS=) and the
// storing of results into the program's variables.
#include <cstring>

#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/inquire.hpp"
#include "zizidi/io/positioning.hpp"

namespace vornmd {
namespace {

// Each answer takes two steps: a helper maps the unit's flag bits to a keyword or number, then a
// put function stores it in the program's variable. Slots that were not given are skipped by the
// put functions, so fill_common_results runs straight through its list and tests a slot first only
// where working out the answer can itself fail. Results are stored as they are found, so a
// non-zero return can leave earlier variables already set.
constexpr char module_name[] = "for_common_inquire";

// The value-table words of the numbers a unit keeps.
const char* action_word(uint32_t value) { return keyword_value_word(open_key::action, value); }

// read_only is tested first and wins if write_only is also set; with neither, the unit counts as
// readwrite.
const char* access_rights_word(const lub* unit) {
    if (unit->open_flags & open_flag::read_only) return action_word(open_value::action::read);
    if (unit->option_flags & option_flag::write_only) return action_word(open_value::action::write);
    return action_word(open_value::action::readwrite);
}

// convert_code counts only while conversion_active is set. A code outside 0 to 6 gives nullptr,
// which the caller must catch before storing.
const char* convert_word(const lub* unit) {
    auto word = [](uint32_t value) { return keyword_value_word(open_key::convert, value); };
    if (!(unit->option_flags & option_flag::conversion_active))
        return word(open_value::convert::native);
    switch (unit->convert_code) {
    case 0:
        return word((unit->option_flags & option_flag::big_endian) ? open_value::convert::big_endian
                                                                   : open_value::convert::little_endian);
    case 1: return word(open_value::convert::zolg);
    case 2: return word(open_value::convert::zold);
    case 3: return word(open_value::convert::ibm);
    case 4: return word(open_value::convert::cray);
    case 5: return word(open_value::convert::fdx);
    case 6: return word(open_value::convert::fgx);
    default: return nullptr;
    }
}

// The first match wins: share_compat overrides the device flags, and a unit with none of these
// bits gives word_unknown.
const char* share_word(const lub* unit) {
    auto word = [](uint32_t value) { return keyword_value_word(open_key::share, value); };
    if (unit->option_flags & option_flag::share_compat) return word(open_value::share::compat);
    const uint32_t mode = unit->device_flags;
    if (mode & device_flag::share_shared) return word(open_value::share::denynone);
    if (mode & device_flag::share_deny_read) return word(open_value::share::denyrd);
    if (mode & device_flag::share_deny_both) return word(open_value::share::denyrw);
    if (mode & device_flag::share_deny_write) return word(open_value::share::denywr);
    return word_unknown;
}

}  // namespace

// The words are borrowed from the PAD= value table.
const char* yes_no(bool yes) {
    return keyword_value_word(open_key::pad, yes ? open_value::pad::yes : open_value::pad::no);
}

// A connected unit answers by its own option flag; the statement's flags count only without a
// connection.
bool inquire_undefined_words(const inquire_state& st) {
    if (inquire_connected(st)) return (st.unit->option_flags & option_flag::newer_rules) != 0;
    return (st.flags & FOR_SF_NEWER_RULES) != 0;
}

void put_text(const inquire_slot& slot, const char* text, int32_t length) {
    if (!slot.given || slot.address == nullptr || slot.length <= 0) return;
    char* out = static_cast<char*>(slot.address);
    // The result is cut or blank-padded and gets no terminating zero: "READ" in a 10-character
    // variable is followed by 6 blanks, in a 3-character one it becomes "REA".
    const int32_t n = length < slot.length ? length : slot.length;
    if (n > 0) std::memcpy(out, text, static_cast<size_t>(n));
    std::memset(out + n, ' ', static_cast<size_t>(slot.length - n));
}

void put_text(const inquire_slot& slot, const char* text) {
    // strlen runs even when the slot was not given, so text must never be null.
    put_text(slot, text, static_cast<int32_t>(std::strlen(text)));
}

// A slot that was not given counts as success. False means the type code could not be stored; the
// error is then already reported under the caller's module and line, so callers only return.
bool put_integer(const inquire_slot& slot, int64_t value, const char* module, int line) {
    if (!slot.given || slot.address == nullptr) return true;
    if (store_by_type_code(slot.address, slot.type, value)) return true;
    for__internal_error(module, line);
    return false;
}

bool put_logical(const inquire_state& st, const inquire_slot& slot, bool value,
                 const char* module, int line) {
    // True is stored as 1 or -1, chosen by the connected unit's flag or else by the statement's;
    // false is 0 either way.
    bool one = inquire_connected(st) ? (st.unit->device_flags & device_flag::eof_returns_one) != 0
                                     : (st.flags & FOR_SF_COMPAT) != 0;
    return put_integer(slot, value ? (one ? 1 : -1) : 0, module, line);
}

for_status fill_common_results(inquire_state& st) {
    const inquire_slot* slot = st.slot;
    const lub* unit = st.unit;
    const bool connected = inquire_connected(st);
    if (!put_logical(st, slot[open_key::exist], st.exists, module_name, __LINE__) ||
        !put_logical(st, slot[open_key::opened], connected, module_name, __LINE__))
        return cond::internal_error;
    // NEXTREC= is 0 unless the unit has the direct flag.
    const int64_t next = unit != nullptr && (unit->open_flags & open_flag::direct)
                             ? unit->record_number : 0;
    if (!put_integer(slot[open_key::nextrec], next, module_name, __LINE__) ||
        !put_integer(slot[open_key::block_size], connected ? unit->block_size : 0, module_name,
                     __LINE__))
        return cond::internal_error;
    put_text(slot[open_key::mode], connected ? access_rights_word(unit) : word_unknown);
    // An unformatted stream unit has the BINARY layout but was asked for as UNFORMATTED.
    put_text(slot[open_key::binary],
             connected ? yes_no((unit->option_flags & option_flag::binary) != 0 && !is_unformatted_stream(unit))
                       : word_unknown);
    put_text(slot[open_key::share], connected ? share_word(unit) : word_unknown);
    // The slot is tested first so that an unknown conversion code fails only an INQUIRE that asks
    // for CONVERT=.
    if (slot[open_key::convert].given) {
        const char* word = connected ? convert_word(unit) : word_unknown;
        if (word == nullptr) {
            for__internal_error(module_name, __LINE__);
            return cond::internal_error;
        }
        put_text(slot[open_key::convert], word);
    }
    // Without this test, any INQUIRE on a connected non-window unit would end in
    // iofocus_non_window.
    if (slot[open_key::iofocus].given) {
        // This library has no window units.
        if (connected && !(unit->device_flags & device_flag::window_unit))
            return cond::iofocus_non_window;
        if (!put_logical(st, slot[open_key::iofocus], false, module_name, __LINE__))
            return cond::internal_error;
    }
    return 0;
}

// ACTION= differs from MODE= only for a unit that is not connected.
const char* inquire_action_word(const inquire_state& st) {
    // Without a connection this gives word_undefined, where the MODE= slot gets word_unknown.
    return inquire_connected(st) ? access_rights_word(st.unit) : word_undefined;
}

}  // namespace vornmd
