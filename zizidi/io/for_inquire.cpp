// Module for_inquire: the INQUIRE statement, by unit and by file. The keyword list names
// the result variables; the unit (or, by file, the unit connected to the file) answers.
#include <cstdint>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/inquire.hpp"
#include "zizidi/io/positioning.hpp"
#include "zizidi/io/transfer_statement.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// Answers an INQUIRE statement in one pass: the keyword list is decoded into result slots, a unit
// is looked up, the slots are filled and the unit is let go. An inquire_state on the stack carries
// all of this, and the decoding must come first because the lookup needs the file name and
// existence_only from it. A missing unit or file is an ordinary answer, so the filling functions
// work with a null st.unit and give the words and numbers for "not connected". A unit that is
// found stays held from the lookup until release_inquired, or the error path, gives it back.
constexpr char module_name[] = "for_inquire";

// Text results need a character variable and number results one that is not character; input marks
// a value the statement supplies, and none a code that is refused.
enum class result_kind : uint8_t { none, text, number, input };

// What each keyword code of INQUIRE carries.
constexpr result_kind kind_of(int code) {
    // The logical results (EXIST=, NAMED=, OPENED=) count as numbers, since what matters here is
    // that their variable is not character. POSITION= gives a word, while position_in_file, the
    // POS= keyword, gives a number.
    switch (code) {
    case open_key::default_file: case open_key::file:
        return result_kind::input;
    case open_key::recl: case open_key::exist: case open_key::named: case open_key::nextrec:
    case open_key::number: case open_key::opened: case open_key::block_size:
    case open_key::iofocus: case open_key::position_in_file:
        return result_kind::number;
    case open_key::access: case open_key::blank: case open_key::carriage_control:
    case open_key::form: case open_key::organization: case open_key::record_type:
    case open_key::direct: case open_key::formatted: case open_key::keyed: case open_key::name:
    case open_key::sequential: case open_key::unformatted: case open_key::convert:
    case open_key::action: case open_key::delim: case open_key::pad: case open_key::position:
    case open_key::read: case open_key::readwrite: case open_key::write: case open_key::mode:
    case open_key::share: case open_key::binary: case open_key::buffering:
    case open_key::decimal: case open_key::round: case open_key::sign: case open_key::stream:
        return result_kind::text;
    default:
        return result_kind::none;
    }
}

// When this holds for each keyword in the list, find_by_file can skip its walk over the connected
// units.
bool asks_only_existence(int code) {
    return code == open_key::file || code == open_key::default_file || code == open_key::exist;
}

// Decodes the keyword list into the state's result slots.
for_status decode_inquire_list(const uint8_t* desc, const for_word* addr, inquire_state* st) {
    item_cursor cursor{desc, addr};
    // Starts true and is cleared by the first keyword that asks for more than existence, so an
    // empty list leaves it true.
    st->existence_only = true;
    for (;;) {
        desc_item item;
        array_shape shape;
        int8_t keyword = 0;
        bool at_end = false;
        if (for_status s = next_keyword_item(&cursor, &item, &shape, &keyword, &at_end)) return s;
        if (at_end) return 0;
        const int code = keyword;
        // The range is checked before the code is classified. A code outside it becomes none and
        // is refused below, so it never serves as an index into st->slot.
        const result_kind kind = code >= open_key::lowest && code <= open_key::highest
                                     ? kind_of(code) : result_kind::none;
        const bool character = item.type == FOR_TYPE_CHARACTER;
        // A mismatch ends the decoding before anything is stored in the program's variables,
        // because results are written only after the whole list has been accepted. Input values
        // pass with either type.
        if (kind == result_kind::none || (kind == result_kind::text && !character) ||
            (kind == result_kind::number && character))
            return cond::invalid_argument;
        if (!asks_only_existence(code)) st->existence_only = false;
        if (kind == result_kind::input) {
            // A character value, or a NUL-terminated text.
            const char* text = static_cast<const char*>(item.address);
            // The declared length counts for a character item; any other item is taken as the
            // address of a text and measured up to its NUL.
            int32_t length = character ? item.length
                                       : (text ? static_cast<int32_t>(std::strlen(text)) : 0);
            // With a null address or negative length turned into 0, later loops over the text run
            // zero times and do not touch the pointer.
            if (length < 0 || text == nullptr) length = 0;
            if (code == open_key::file) {
                st->file = text;
                st->file_length = length;
                // Set even when the text is blank: find_by_file tests for blanks itself, and
                // NAMED= of an inquiry by file reports this flag.
                st->file_given = true;
            } else {
                st->default_file = text;
                st->default_file_length = length;
            }
            continue;
        }
        // A keyword given twice keeps its last variable. The length is stored as 0 for a variable
        // that is not character.
        st->slot[code] = {item.address, character ? item.length : 0, item.type, true};
    }
}

// Folds ASCII letters only: 'a' (97) becomes 'A' (65), and other bytes must match exactly. The
// final test needs both texts to end together, so "ab" does not equal "abc".
bool names_equal_ignoring_case(const char* a, const char* b) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (upper(*a) != upper(*b)) return false;
    return *a == *b;
}

// NUL bytes count as blanks, and a length of 0 is blank without the text being read, which covers
// a null pointer.
bool is_blank_text(const char* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\0') return false;
    return true;
}

// INQUIRE by file: the file's full name as OPEN would make it, and the first connected
// unit whose file has that name (held for the statement).
for_status find_by_file(inquire_state* st) {
    // A missing or blank name is answered, not refused: the file does not exist, no unit is set
    // and the status is 0, so the other results are filled as for an unconnected file.
    if (!st->file_given || is_blank_text(st->file, st->file_length)) {
        st->exists = false;
        return 0;
    }
    // The connection's name rules for a unit of no number in particular, under the
    // statement's compatibility choices; a blank name is never asked for.
    lub scratch;
    // A unit block on the stack, used only to carry a number and flags into resolve_file_name; it
    // is neither acquired nor released.
    std::memset(&scratch, 0, sizeof scratch);
    scratch.unit_number = 1;  // any ordinary unit: FILE= names the file
    copy_connection_flags(&scratch, st->flags, 0);
    // Cleared after the flags are copied, so that the copy cannot leave it set; an inquiry must
    // not stop to ask for a name.
    scratch.device_flags &= ~device_flag::prompt_for_name;
    open_request request;
    std::memset(&request, 0, sizeof request);
    request.file_spec = st->file;
    request.file_spec_length = st->file_length;
    request.default_file_spec = st->default_file;
    request.default_file_spec_length = st->default_file_length;
    if (for_status s = resolve_file_name(&scratch, request, &st->resolved)) return s;
    // Without this walk st->unit stays null, and EXIST= is decided by the file system and the
    // device code alone.
    if (!st->existence_only) {
        int32_t cursor = -1;
        for (;;) {
            lub* candidate = nullptr;
            // Passing over a unit held by this thread relies on the cursor having moved. While it
            // is still -1, another try would be the same call again, so recursive_io is then
            // returned as an error.
            const for_status s = next_unit(&candidate, &cursor, statement_kind::inquire);
            // A unit this thread's own statement holds is not the one asked about.
            if (s == cond::recursive_io && cursor != -1) continue;
            if (s != 0) return s;
            if (candidate == nullptr) break;
            // Being connected and having a name are both tested before the comparison, which reads
            // through file_name.
            if ((candidate->open_flags & open_flag::connected) && candidate->file_name != nullptr &&
                names_equal_ignoring_case(candidate->file_name, st->resolved.name)) {
                // Leaves the loop without releasing the candidate: it now belongs to the
                // statement, and inquire_statement gives it back once the results are filled.
                st->unit = candidate;
                break;
            }
            // Each unit that does not match is released before the next is asked for, so the walk
            // holds at most one candidate at a time.
            release_unit(candidate->unit_number, false);
        }
    }
    // One of three things is enough: a connected unit with this name, an entry in the file system,
    // or a name that resolves to a device. The file system is not asked when a unit was found.
    st->exists = st->unit != nullptr ||
                 plat::get_file_attributes(st->resolved.name) != plat::attribute::invalid ||
                 st->resolved.device != device_code::not_a_device;
    return 0;
}

for_status find_by_unit(inquire_state* st, for_word* frame) {
    lub* unit = nullptr;
    const for_status s = acquire_unit(st->number, &unit, frame, statement_kind::inquire);
    // st->unit stays null here, so the results are those of an unconnected unit; other failures of
    // acquire_unit end the statement with an error.
    if (s == cond::invalid_unit) {
        st->exists = false;  // no such unit number: not an error here
        return 0;
    }
    if (s != 0) return s;
    st->unit = unit;
    // EXIST= by unit means that the unit number is valid. It is true for a unit with no file
    // connected, too.
    st->exists = true;
    return 0;
}

// "UNDEFINED" or "UNKNOWN", as the caller's choice of words says.
const char* unknown_word(const inquire_state& st) {
    return inquire_undefined_words(st) ? word_undefined : word_unknown;
}

// Stream access is tested before the sequential flag, so a unit with both answers as a stream. A
// value still 0 means that no access flag was set, and the answer falls back to the unknown word.
const char* access_word(const inquire_state& st) {
    if (inquire_connected(st)) {
        const uint32_t open = st.unit->open_flags;
        uint32_t value = 0;
        if (st.unit->option_flags & option_flag::stream_access) value = open_value::access::stream;
        else if (open & open_flag::sequential) value = open_value::access::sequential;
        else if (open & open_flag::direct) value = open_value::access::direct;
        else if (open & open_flag::keyed) value = open_value::access::keyed;
        if (value != 0) return keyword_value_word(open_key::access, value);
    }
    return unknown_word(st);
}

// Asks for a unit but not for a connection, so form flags set on an unconnected unit are reported.
// The unformatted stream test must precede the binary one: such a unit also has BINARY's layout
// and would otherwise answer BINARY.
const char* form_word(const inquire_state& st) {
    auto word = [](uint32_t value) { return keyword_value_word(open_key::form, value); };
    if (const lub* u = st.unit) {
        if (u->open_flags & open_flag::formatted) return word(open_value::form::formatted);
        if (is_unformatted_stream(u)) return word(open_value::form::unformatted);
        if (u->option_flags & option_flag::binary) return word(open_value::form::binary);
        if ((u->open_flags & open_flag::unformatted) || (u->option_flags & option_flag::compat_layout))
            return word(open_value::form::unformatted);
    }
    return unknown_word(st);
}

// The unit's value word of a keyword; null (error 48) for a value the table does not have.
const char* unit_value_word(int keyword, uint32_t value, const char* unknown) {
    if (value == 0) return unknown;
    return keyword_value_word(keyword, value);
}

// For a sequential unit the ASIS mark outranks the record number. Without it, the unknown record
// number reads as APPEND and 0 or 1 as REWIND, while a unit standing at record 5, say, is
// UNDEFINED. A direct unit answers REWIND only while its last_was_rewind flag is set.
const char* position_word(const inquire_state& st) {
    if (!inquire_connected(st)) return word_undefined;
    const lub* u = st.unit;
    auto word = [](uint32_t value) { return keyword_value_word(open_key::position, value); };
    if (u->open_flags & open_flag::direct)
        return (u->device_flags & device_flag::last_was_rewind) ? word(open_value::position::rewind)
                                                                 : word_undefined;
    if (!(u->open_flags & open_flag::sequential)) return word_undefined;
    if (u->option_flags & option_flag::position_asis) return word(open_value::position::asis);
    if (u->record_number == record_number_unknown) return word(open_value::position::append);
    if (u->record_number == 0 || u->record_number == 1) return word(open_value::position::rewind);
    return word_undefined;
}

// The unit must not be null. A delimiter outside the three known ones gives null, which
// fill_connection_results turns into cond::invalid_argument.
const char* delim_word(const lub* u) {
    auto word = [](uint32_t value) { return keyword_value_word(open_key::delim, value); };
    switch (u->delim_char) {
    case 0: return word(open_value::delim::none);
    case '"': return word(open_value::delim::quote);
    case '\'': return word(open_value::delim::apostrophe);
    default: return nullptr;
    }
}

// DECIMAL=, ROUND= and SIGN= of a formatted unit ("UNDEFINED" for any other), those its
// OPEN did not give with their defaults.
void fill_edit_mode_results(const inquire_state& st) {
    const lub* u = st.unit;
    // The connection test comes first because u may be null. This flag then guards each read of
    // unit_modes below, where 0 stands in for a mode that cannot be read.
    const bool formatted = inquire_connected(st) && (u->open_flags & open_flag::formatted);
    struct mode_word {
        int keyword;
        uint8_t value;
        uint32_t default_value;
    };
    const mode_word modes[] = {
        {open_key::decimal, formatted ? u->unit_modes.decimal : uint8_t{0}, open_value::decimal::point},
        {open_key::round, formatted ? u->unit_modes.round : uint8_t{0}, open_value::round::processor_defined},
        {open_key::sign, formatted ? u->unit_modes.sign : uint8_t{0}, open_value::sign::processor_defined},
    };
    for (const mode_word& m : modes) {
        const char* word = !formatted ? word_undefined
                                      : keyword_value_word(m.keyword, m.value != 0 ? m.value : m.default_value);
        put_text(st.slot[m.keyword], word);
    }
}

// POS= of a stream unit: where the program stands, 1 for the file's first byte. Nothing is
// stored for any other unit, or when the position cannot be told.
for_status fill_stream_position(inquire_state& st) {
    const inquire_slot& slot = st.slot[open_key::position_in_file];
    if (!slot.given || !inquire_connected(st) || !(st.unit->option_flags & option_flag::stream_access))
        return 0;
    int64_t at = 0;
    if (!program_position(st.unit, &at)) return 0;
    // The position from program_position counts from 0 and POS= from 1, so offset 0 is stored as 1
    // and offset 100 as 101.
    return put_integer(slot, at + 1, module_name, __LINE__) ? 0 : cond::internal_error;
}

// The name results: NAMED=, NUMBER=, NAME=.
for_status fill_name_results(inquire_state& st) {
    const inquire_slot* slot = st.slot;
    const lub* u = st.unit;
    const bool connected = inquire_connected(st);
    const bool named_file = connected && u->file_name != nullptr && u->file_name_length != 0;
    // By file, NAMED= tells only whether FILE= was given, whether or not the file exists. By unit
    // it takes a connected unit with a number of 0 or more and a file name that is not a scratch
    // file's.
    bool named = st.by_file ? st.file_given
                            : connected && u->unit_number >= 0 && named_file &&
                                  !(u->open_flags & open_flag::scratch);
    if (!put_logical(st, slot[open_key::named], named, module_name, __LINE__))
        return cond::internal_error;
    const bool minus_one = (st.flags & FOR_SF_NEWER_RULES) != 0;
    // An unconnected inquiry answers 0 by file and the number asked about by unit; the newer rules
    // turn both into -1. Unit 7 without a connection thus gives 7, or -1 under those rules.
    int64_t number = connected ? u->unit_number : (st.by_file ? 0 : st.number);
    if (!connected && minus_one) number = -1;
    if (!put_integer(slot[open_key::number], number, module_name, __LINE__))
        return cond::internal_error;
    const bool unknown_name = (st.flags & FOR_SF_COMPAT) != 0;
    // A scratch file's name is still reported here although NAMED= says false. Without a
    // connection the compatibility word comes first, then the resolved name by file, which is
    // given even when no such file exists.
    if (connected) {
        if (u->unit_number < 0 || (u->open_flags & open_flag::define_file) || !named_file)
            put_text(slot[open_key::name], "", 0);
        else
            put_text(slot[open_key::name], u->file_name, u->file_name_length);
    } else if (unknown_name) {
        put_text(slot[open_key::name], word_unknown);
    } else if (st.by_file) {
        put_text(slot[open_key::name], st.resolved.name, st.resolved.length);
    } else {
        put_text(slot[open_key::name], "", 0);
    }
    return 0;
}

// The results of the connection's form and access.
void fill_form_results(inquire_state& st) {
    const inquire_slot* slot = st.slot;
    const lub* u = st.unit;
    const bool connected = inquire_connected(st);
    // Both words are 0 without a unit, so the flag tests below come out false and need no null
    // check of their own.
    const uint32_t open = u != nullptr ? u->open_flags : 0;
    const uint32_t option = u != nullptr ? u->option_flags : 0;
    const bool formatted = (open & open_flag::formatted) != 0;
    // An unformatted stream unit was asked for as UNFORMATTED, though it has BINARY's layout.
    const bool stream = (option & option_flag::stream_access) != 0;
    // Taking streams out here and adding them to unformatted below keeps FORMATTED= and
    // UNFORMATTED= in step with form_word.
    const bool binary = (option & option_flag::binary) != 0 && !stream;
    const bool unformatted = (open & open_flag::unformatted) || (option & option_flag::compat_layout) ||
                             (stream && !formatted);

    put_text(slot[open_key::access], access_word(st));
    put_text(slot[open_key::form], form_word(st));
    // A stream unit is not sequential even if its sequential flag is set. A formatted direct unit
    // under the compatibility option does count as sequential as well.
    const bool sequential_ok = ((open & open_flag::sequential) && !stream) ||
                               (formatted && (open & open_flag::direct) && (option & option_flag::compat));
    put_text(slot[open_key::stream], !connected ? word_unknown : yes_no(stream));
    put_text(slot[open_key::sequential], !connected ? word_unknown : yes_no(sequential_ok));
    // The direct flag is tested before the connection: a unit that has the flag but no connection
    // answers YES, and one with neither answers UNKNOWN. KEYED= works the same way, except that
    // define_file also settles it as NO.
    put_text(slot[open_key::direct], u == nullptr              ? word_unknown
                                     : (open & open_flag::direct) ? yes_no(true)
                                     : connected                 ? yes_no(false)
                                                                 : word_unknown);
    put_text(slot[open_key::keyed], u == nullptr              ? word_unknown
                                    : (open & open_flag::keyed) ? yes_no(true)
                                    : (connected || (open & open_flag::define_file)) ? yes_no(false)
                                                                                     : word_unknown);
    put_text(slot[open_key::formatted], u == nullptr                     ? word_unknown
                                        : formatted                      ? yes_no(true)
                                        : (unformatted || binary)        ? yes_no(false)
                                                                         : word_unknown);
    // A binary unit answers NO both here and for FORMATTED=. When no form flag is set, the
    // compatibility option makes this NO, while FORMATTED= stays UNKNOWN.
    put_text(slot[open_key::unformatted], u == nullptr             ? word_unknown
                                          : (formatted || binary)  ? yes_no(false)
                                          : unformatted            ? yes_no(true)
                                          : (option & option_flag::compat) ? yes_no(false)
                                                                           : word_unknown);
    // Blank treatment has a meaning only for a connected formatted unit; there, ZERO is the answer
    // whenever the blank_null flag is clear.
    const char* blank = !connected || !formatted
                            ? unknown_word(st)
                            : keyword_value_word(open_key::blank, (open & open_flag::blank_null)
                                                                      ? open_value::blank::null
                                                                      : open_value::blank::zero);
    put_text(slot[open_key::blank], blank);
}

// The access rights, DELIM=, PAD=, POSITION= and the buffering.
for_status fill_connection_results(inquire_state& st) {
    const inquire_slot* slot = st.slot;
    const lub* u = st.unit;
    const bool connected = inquire_connected(st);
    // Each right is the absence of the opposite restriction: a read-only unit gives YES for READ=,
    // NO for WRITE= and NO for READWRITE=. The two restrictions sit in different flag words.
    const bool read_only = connected && (u->open_flags & open_flag::read_only);
    const bool write_only = connected && (u->option_flags & option_flag::write_only);
    put_text(slot[open_key::action], inquire_action_word(st));
    put_text(slot[open_key::read], connected ? yes_no(!write_only) : word_unknown);
    put_text(slot[open_key::write], connected ? yes_no(!read_only) : word_unknown);
    put_text(slot[open_key::readwrite], connected ? yes_no(!read_only && !write_only) : word_unknown);
    // The word is looked up only when asked for, so a delimiter without a word fails just those
    // inquiries that name DELIM=.
    if (slot[open_key::delim].given) {
        const char* word = word_undefined;
        if (connected && (u->open_flags & open_flag::formatted)) word = delim_word(u);
        if (word == nullptr) return cond::invalid_argument;
        put_text(slot[open_key::delim], word);
    }
    put_text(slot[open_key::pad], !connected ? yes_no(true)
                                             : yes_no((u->option_flags & option_flag::pad) != 0));
    put_text(slot[open_key::position], position_word(st));
    fill_edit_mode_results(st);
    // No unit at all answers NO, but a unit without a connection answers UNKNOWN.
    put_text(slot[open_key::buffering], u == nullptr ? yes_no(false)
                                        : !connected ? word_unknown
                                                     : yes_no((u->device_flags & device_flag::buffered) != 0));
    return 0;
}

// RECL=, the carriage control, the organization and the record type.
for_status fill_record_results(inquire_state& st) {
    const inquire_slot* slot = st.slot;
    const lub* u = st.unit;
    if (!put_integer(slot[open_key::recl], u != nullptr ? u->recl : 0, module_name, __LINE__))
        return cond::internal_error;
    // Without a unit the compatibility choice comes from the statement's flags; further down it
    // comes from the unit's own options.
    if (u == nullptr) {
        put_text(slot[open_key::carriage_control],
                 (st.flags & FOR_SF_COMPAT) ? word_undefined : word_unknown);
        put_text(slot[open_key::organization], word_unknown);
        put_text(slot[open_key::record_type], word_unknown);
        return 0;
    }
    struct record_word {
        int keyword;
        uint32_t value;
        const char* unknown;
    };
    // The two codes for VARIABLE records are brought to one before the lookup, so both report the
    // same word. The read layer's normalized_type folds them the other way.
    const uint8_t type = u->record_type == record_type::variable ? record_type::variable_old
                                                                 : u->record_type;
    const record_word words[] = {
        {open_key::carriage_control, u->carriage_control,
         (u->option_flags & option_flag::compat) ? word_undefined : word_unknown},
        {open_key::organization, u->organization, word_unknown},
        {open_key::record_type, type, word_unknown},
    };
    for (const record_word& w : words) {
        // Skipping keywords that were not given also keeps a value without a word from failing an
        // inquiry that did not ask about it.
        if (!slot[w.keyword].given) continue;
        const char* word = unit_value_word(w.keyword, w.value, w.unknown);
        if (word == nullptr) return cond::invalid_argument;
        put_text(slot[w.keyword], word);
    }
    return 0;
}

// The first failing step ends the filling. Variables stored by earlier steps keep their new
// values, since nothing is undone.
for_status fill_results(inquire_state& st) {
    if (for_status s = fill_common_results(st)) return s;
    if (for_status s = fill_name_results(st)) return s;
    fill_form_results(st);
    if (for_status s = fill_connection_results(st)) return s;
    if (for_status s = fill_stream_position(st)) return s;
    return fill_record_results(st);
}

// The statement's marks on the unit go; the unit is released.
for_status release_inquired(lub* unit) {
    // The marks are cleared while the unit is still held: after release_unit another statement may
    // take it, and must not find this one's error handling on it.
    unit->open_flags &= ~(open_flag::err_handled | open_flag::has_end |
                          open_flag::reserved_statement_marks);
    unit->option_flags &= ~option_flag::reserved_statement_marks;
    return release_unit(unit->unit_number, false);
}

int inquire_statement(for_word* frame, int32_t number, uint32_t flags, const uint8_t* desc,
                      const for_word* addr) {
    inquire_state st;
    // Zeroing makes each slot "not given", st.unit null and exists false, the starting values that
    // the functions below count on.
    std::memset(&st, 0, sizeof st);
    st.flags = flags;
    st.number = number;
    // One reserved unit number tells an inquiry by file from one by unit.
    st.by_file = number == FOR_UNIT_PRINT;
    if (for_status s = decode_inquire_list(desc, addr, &st))
        return for__error_before_unit(s, flags, number);
    const for_status found = st.by_file ? find_by_file(&st) : find_by_unit(&st, frame);
    // The lookup functions set st.unit only when they succeed, so a failure here has no unit to
    // report against.
    if (found != 0) return for__error_before_unit(found, flags, number);
    if (st.unit != nullptr) {
        // Set or cleared to suit this statement, so that an err_handled mark already on the unit
        // cannot decide how an error in this inquiry is treated.
        if (flags & FOR_SF_ERR_HANDLED) st.unit->open_flags |= open_flag::err_handled;
        else st.unit->open_flags &= ~open_flag::err_handled;
    }
    if (for_status s = fill_results(st)) {
        if (st.unit == nullptr) return for__error_before_unit(s, flags, number);
        // The frame's unit entry is cleared before the error call, which is told to release the
        // unit, so the frame does not go on naming a unit no longer held. The frame itself may be
        // null.
        if (frame != nullptr) frame[FOR_FRAME_LUB] = 0;
        return for__io_error(io_action::release, s, s, st.unit);
    }
    if (st.unit != nullptr) {
        if (for_status s = release_inquired(st.unit))
            return for__io_error(io_action::none, s, s, st.unit);
    }
    if (frame != nullptr) frame[FOR_FRAME_LUB] = 0;
    return 0;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

// Passing FOR_UNIT_PRINT as the unit selects the inquiry by file. Arguments after addr are
// accepted and not read.
extern "C" FOR_EXPORT int for_inquire(for_word* frame, int32_t unit, uint32_t flags,
                                      const uint8_t* desc, const for_word* addr, ...) {
    // The extra flags byte shapes nothing an inquiry reports.
    return inquire_statement(frame, unit, flags, desc, addr);
}
