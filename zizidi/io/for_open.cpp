// Module for_open: the OPEN statement (statement options, the specifier list and its value
// tables, re-OPEN of a connected unit) and the numeric conversion of unformatted units.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/open_request.hpp"
#include "zizidi/platform/ascii_case.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// One accepted spelling and the number it stands for. Words are stored in upper case because
// match_keyword_value raises the program's text before comparing. Values start at 1, since 0 means
// "no match" there and "not given" in the request.
struct value_word {
    const char* word;
    uint32_t value;
};
// Ties one keyword code to its list of words, so that a single search routine serves every
// specifier that takes a word.
struct value_table {
    int keyword;
    const value_word* words;
    int count;
};

constexpr value_word access_words[] = {
    {"SEQUENTIAL", 1}, {"DIRECT", 2}, {"APPEND", 3}, {"KEYED", 4}, {"STREAM", 5}};
constexpr value_word blank_words[] = {{"ZERO", 1}, {"NULL", 2}};
constexpr value_word carriage_words[] = {{"FORTRAN", 1}, {"LIST", 2}, {"NONE", 3}};
// SAVE and KEEP share the value 1. Going from text to number both work, but keyword_value_word
// returns the first entry that fits, so 1 is reported as SAVE. Reordering the two would change
// that answer.
constexpr value_word disposition_words[] = {
    {"SAVE", 1}, {"KEEP", 1}, {"DELETE", 2}, {"PRINT", 3}, {"SUBMIT", 4},
    {"PRINT/DELETE", 5}, {"SUBMIT/DELETE", 6}};
constexpr value_word form_words[] = {{"FORMATTED", 1}, {"UNFORMATTED", 2}, {"BINARY", 4}};
constexpr value_word organization_words[] = {
    {"SEQUENTIAL", 1}, {"RELATIVE", 2}, {"INDEXED", 3}};
constexpr value_word record_type_words[] = {
    {"FIXED", 1}, {"VARIABLE", 2}, {"SEGMENTED", 3}, {"STREAM", 5}, {"STREAM_LF", 6},
    {"STREAM_CR", 7}};
constexpr value_word status_words[] = {
    {"OLD", 1}, {"NEW", 2}, {"SCRATCH", 3}, {"UNKNOWN", 4}, {"REPLACE", 5}};
constexpr value_word convert_words[] = {
    {"BIG_ENDIAN", 1}, {"LITTLE_ENDIAN", 2}, {"ZOLD", 3}, {"ZOLG", 4}, {"IBM", 5},
    {"CRAY", 6}, {"FDX", 7}, {"FGX", 8}, {"NATIVE", 9}};
// Serves both the action and the mode keyword in value_tables, so a change here alters both.
constexpr value_word action_words[] = {{"READ", 1}, {"READWRITE", 2}, {"WRITE", 3}};
constexpr value_word delim_words[] = {{"APOSTROPHE", 1}, {"NONE", 2}, {"QUOTE", 3}};
constexpr value_word pad_words[] = {{"NO", 1}, {"YES", 2}};
constexpr value_word position_words[] = {{"APPEND", 1}, {"ASIS", 2}, {"REWIND", 3}};
constexpr value_word share_words[] = {
    {"COMPAT", 1}, {"DENYNONE", 2}, {"DENYRD", 3}, {"DENYRW", 4}, {"DENYWR", 5}};
constexpr value_word buffering_words[] = {{"NO", 1}, {"YES", 2}};
constexpr value_word decimal_words[] = {{"COMMA", 1}, {"POINT", 2}};
constexpr value_word round_words[] = {
    {"UP", 1}, {"DOWN", 2}, {"ZERO", 3}, {"NEAREST", 4}, {"COMPATIBLE", 5},
    {"PROCESSOR_DEFINED", 6}};
constexpr value_word sign_words[] = {{"PLUS", 1}, {"SUPPRESS", 2}, {"PROCESSOR_DEFINED", 3}};

// The count is worked out from the array's size, so adding a word needs no second edit. It holds
// only for true arrays; a pointer passed as words would give a wrong count.
#define VORNMD_TABLE(code, words) {code, words, static_cast<int>(sizeof(words) / sizeof(words[0]))}
// A keyword code must have one entry only. match_keyword_value keeps the last table that fits and
// keyword_value_word stops at the first, so a second entry would make the two directions disagree.
constexpr value_table value_tables[] = {
    VORNMD_TABLE(open_key::access, access_words),
    VORNMD_TABLE(open_key::blank, blank_words),
    VORNMD_TABLE(open_key::carriage_control, carriage_words),
    VORNMD_TABLE(open_key::disposition, disposition_words),
    VORNMD_TABLE(open_key::form, form_words),
    VORNMD_TABLE(open_key::organization, organization_words),
    VORNMD_TABLE(open_key::record_type, record_type_words),
    VORNMD_TABLE(open_key::status, status_words),
    VORNMD_TABLE(open_key::convert, convert_words),
    VORNMD_TABLE(open_key::action, action_words),
    VORNMD_TABLE(open_key::delim, delim_words),
    VORNMD_TABLE(open_key::pad, pad_words),
    VORNMD_TABLE(open_key::position, position_words),
    VORNMD_TABLE(open_key::mode, action_words),
    VORNMD_TABLE(open_key::share, share_words),
    VORNMD_TABLE(open_key::buffering, buffering_words),
    VORNMD_TABLE(open_key::decimal, decimal_words),
    VORNMD_TABLE(open_key::round, round_words),
    VORNMD_TABLE(open_key::sign, sign_words),
};
#undef VORNMD_TABLE

// The keyword codes OPEN knows.
constexpr int known_keywords[] = {
    open_key::access, open_key::assoc_variable_ref, open_key::assoc_variable, open_key::blank,
    open_key::carriage_control, open_key::default_file, open_key::disposition, open_key::file,
    open_key::form, open_key::organization, open_key::readonly, open_key::recl,
    open_key::record_type, open_key::shared, open_key::status, open_key::name,
    open_key::max_record, open_key::block_size, open_key::buffer_count, open_key::convert,
    open_key::ignored_54, open_key::ignored_55, open_key::ignored_56, open_key::user_open,
    open_key::action, open_key::delim, open_key::pad, open_key::position, open_key::recl_bytes,
    open_key::iofocus, open_key::mode, open_key::share, open_key::title, open_key::buffering,
    open_key::decimal, open_key::round, open_key::sign};

// The range test in decode_open_specifiers is not enough by itself, because a code may lie between
// lowest and highest and still not be listed. A new specifier must be added to known_keywords as
// well as to the decoder's switch.
bool is_known_keyword(int code) {
    for (int k : known_keywords)
        if (k == code) return true;
    return false;
}

// These keywords carry free text, such as a file name, so the decoder stores pointer and length
// and never looks them up in value_tables.
bool is_text_keyword(int code) {
    return code == open_key::default_file || code == open_key::file || code == open_key::name ||
           code == open_key::title;
}

}  // namespace

// Matches a keyword's text value (upper case, trailing blanks stripped); 0 when no entry
// matches. Shared with CLOSE, whose disposition table is that of OPEN.
uint32_t match_keyword_value(int keyword, const char* text, int32_t length) {
    const value_table* table = nullptr;
    for (const value_table& t : value_tables)
        if (t.keyword == keyword) table = &t;
    // A keyword without a table, such as the record length, gives 0 for any text. The decoder
    // turns that 0 into open_keyword_value, so a character value is refused where a number is
    // needed.
    if (table == nullptr || text == nullptr) return 0;
    while (length > 1 && text[length - 1] == ' ') --length;
    if (length < 1) length = 1;
    // The longest word, PROCESSOR_DEFINED, has 17 characters, so 24 bytes hold every entry with
    // its terminator. Text of 24 or more characters after stripping can match nothing and is
    // refused before the copy. For example, "old  " with length 5 shrinks to 3, becomes "OLD" and
    // gives 1 for the status keyword.
    char word[24];
    if (length >= static_cast<int32_t>(sizeof word)) return 0;
    for (int32_t i = 0; i < length; ++i) word[i] = ascii::upper(text[i]);
    word[length] = '\0';
    for (int i = 0; i < table->count; ++i)
        if (std::strcmp(table->words[i].word, word) == 0) return table->words[i].value;
    return 0;
}

// The reverse of match_keyword_value: from number to word. It returns nullptr for a keyword
// without a table and for a value no word has, which includes 0, so callers must be ready for a
// null pointer.
const char* keyword_value_word(int keyword, uint32_t value) {
    for (const value_table& t : value_tables) {
        if (t.keyword != keyword) continue;
        for (int i = 0; i < t.count; ++i)
            if (t.words[i].value == value) return t.words[i].word;
        return nullptr;
    }
    return nullptr;
}

// Copies the decimal, round and sign modes from the request to the unit, where 0 means the
// specifier was not given. With none given it succeeds on any unit; with at least one given the
// unit must be formatted.
for_status take_edit_modes(lub* unit, const open_request& request) {
    if (request.decimal == 0 && request.round == 0 && request.sign == 0) return 0;
    if (!(unit->open_flags & open_flag::formatted)) return cond::inconsistent_open_close;
    // Numeric specifier values reach this point without a table lookup, so the range is checked
    // here. All three are tested before the first store, so a bad one leaves unit_modes untouched.
    if (request.decimal > open_value::decimal::point || request.round > open_value::round::processor_defined ||
        request.sign > open_value::sign::processor_defined)
        return cond::invalid_argument;
    edit_modes& m = unit->unit_modes;
    if (request.decimal != 0) m.decimal = static_cast<uint8_t>(request.decimal);
    if (request.round != 0) m.round = static_cast<uint8_t>(request.round);
    if (request.sign != 0) m.sign = static_cast<uint8_t>(request.sign);
    return 0;
}

// A numeric specifier value of any integer kind.
int64_t keyword_item_integer(const desc_item& item) {
    const void* p = item.address;
    if (p == nullptr) return 0;
    // The item's own size decides how many bytes are read, and memcpy avoids relying on the
    // address being aligned. Signed types keep the sign: a one-byte -1 comes back as -1, not 255.
    // Sizes other than 1, 2 and 8 are read as four bytes.
    switch (type_size(item.type)) {
    case 1: return *static_cast<const int8_t*>(p);
    case 2: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case 8: { int64_t v; std::memcpy(&v, p, 8); return v; }
    default: { int32_t v; std::memcpy(&v, p, 4); return v; }
    }
}

namespace {

// Decodes the specifier list into the request; returns the first failure.
for_status decode_open_specifiers(const uint8_t* desc, const for_word* addr, open_request* req) {
    // The cursor steps through the descriptor bytes and the address list together, one specifier
    // per turn. When a specifier is repeated, the later value replaces the earlier one in the
    // request.
    item_cursor cursor{desc, addr};
    for (;;) {
        desc_item item;
        array_shape shape;
        int8_t keyword = 0;
        bool at_end = false;
        if (for_status s = next_keyword_item(&cursor, &item, &shape, &keyword, &at_end)) return s;
        if (at_end) return 0;
        const int code = keyword;
        if (code < open_key::lowest || code > open_key::highest || !is_known_keyword(code))
            return cond::invalid_argument;
        const bool character = item.type == FOR_TYPE_CHARACTER;
        if (is_text_keyword(code)) {
            const char* text = static_cast<const char*>(item.address);
            // A character item brings its own length. Any other type is taken as a C string ending
            // in a zero byte, and a null address then counts as length 0.
            int32_t length = character ? item.length
                                       : (text ? static_cast<int32_t>(std::strlen(text)) : 0);
            if (length < 0) length = 0;
            switch (code) {
            case open_key::default_file:
                // The request keeps the caller's pointer, not a copy, so that storage must stay
                // valid while the request is in use. Unlike the title and file texts below, a null
                // default stays null here.
                req->default_file_spec = text;
                req->default_file_spec_length = length;
                break;
            case open_key::title:
                // A null text becomes an empty string so that the pointer still shows the
                // specifier was given; reopen tests title against nullptr to refuse it.
                req->title = text ? text : "";
                req->title_length = length;
                break;
            default:
                // The file and name keywords both end here, so they are two spellings of the same
                // request field.
                req->file_spec = text ? text : "";
                req->file_spec_length = length;
                break;
            }
            continue;
        }
        uint32_t value;
        if (character) {
            value = match_keyword_value(code, static_cast<const char*>(item.address), item.length);
            if (value == 0) return cond::open_keyword_value;
        } else if (code == open_key::assoc_variable_ref) {
            // Here the item's address leads to a pointer, which is copied out to find the
            // variable. In the assoc_variable case below, the item's address is the variable
            // itself.
            void* target = nullptr;
            if (item.address) std::memcpy(&target, item.address, sizeof target);
            req->assoc_variable = target;
            req->assoc_type = static_cast<uint8_t>(item.type);
            continue;
        } else if (code == open_key::assoc_variable) {
            req->assoc_variable = item.address;
            req->assoc_type = static_cast<uint8_t>(item.type);
            continue;
        } else if (code == open_key::user_open) {
            req->user_open = reinterpret_cast<user_open_routine>(item.address);
            continue;
        } else {
            // The value is cut to 32 unsigned bits. A negative number therefore turns large, -1
            // becoming 4294967295, and the later "greater than" checks reject it without a
            // separate test for negatives.
            value = static_cast<uint32_t>(keyword_item_integer(item));
        }
        switch (code) {
        case open_key::access: req->access = value; break;
        case open_key::blank: req->blank = value; break;
        case open_key::carriage_control: req->carriage_control = value; break;
        case open_key::disposition: req->disposition = value; break;
        case open_key::form: req->form = value; break;
        case open_key::organization: req->organization = value; break;
        case open_key::readonly: req->readonly = value; break;
        case open_key::recl: req->recl = value; break;
        // Both record length keywords fill the same field; recl_in_bytes tells later code that
        // this one was given in bytes.
        case open_key::recl_bytes:
            req->recl = value;
            req->recl_in_bytes = 1;
            break;
        case open_key::record_type: req->record_type = value; break;
        case open_key::shared: req->shared = value; break;
        case open_key::status: req->status = value; break;
        case open_key::max_record: req->max_record = value; break;
        case open_key::block_size: req->block_size = value; break;
        case open_key::buffer_count: req->buffer_count = value; break;
        // In the request 0 means "not given", and resolve_conversion skips it. A numeric 0 written
        // in the statement is therefore stored as native, so that it still counts as a choice.
        case open_key::convert: req->convert = value == 0 ? open_value::convert::native : value; break;
        case open_key::ignored_54: req->ignored[0] = value; break;
        case open_key::ignored_55: req->ignored[1] = value; break;
        case open_key::ignored_56: req->ignored[2] = value; break;
        case open_key::action: req->action = value; break;
        case open_key::delim: req->delim = value; break;
        case open_key::pad: req->pad = value; break;
        case open_key::position: req->position = value; break;
        case open_key::iofocus:
            // The value itself may be 0, so a separate mark records that the specifier was
            // present. reopen tests the mark, not the value.
            req->iofocus_given = 1;
            req->iofocus = value;
            break;
        case open_key::mode: req->mode = value; break;
        case open_key::share: req->share = value; break;
        case open_key::buffering: req->buffering = value; break;
        case open_key::decimal: req->decimal = value; break;
        case open_key::round: req->round = value; break;
        case open_key::sign: req->sign = value; break;
        default: break;
        }
    }
}

// Clears as well as sets, so a bit left from earlier use of the unit does not survive when the
// option is absent. The bit argument may hold several bits, which then change together.
void set_bit(uint32_t* word, uint32_t bit, bool on) {
    if (on) *word |= bit;
    else *word &= ~bit;
}

// The connection options of the OPEN statement's flags word and extra flags byte.
void copy_statement_options(lub* u, uint32_t flags, uint32_t extra) {
    // Runs for a unit that is not yet connected, and again in reopen after the old file is closed.
    // It must come before error reporting, which depends on the err_handled mark.
    set_bit(&u->open_flags, open_flag::err_handled, flags & FOR_SF_ERR_HANDLED);
    set_bit(&u->open_flags, open_flag::default_option, flags & FOR_SF_BLANK_ZERO);
    set_bit(&u->option_flags, option_flag::newer_rules, flags & FOR_SF_NEWER_RULES);
    set_bit(&u->option_flags, option_flag::compat | option_flag::compat_errors, flags & FOR_SF_COMPAT);
    set_bit(&u->option_flags, option_flag::no_blank_before_char, flags & FOR_SF_NO_BLANK_BEFORE_CHAR);
    set_bit(&u->option_flags, option_flag::big_endian, flags & FOR_SF_BIG_ENDIAN);
    set_bit(&u->device_flags, device_flag::prompt_for_name, flags & FOR_SF_PROMPT_BLANK_NAME);
    set_bit(&u->device_flags, device_flag::compat_scratch_here | device_flag::eof_returns_one,
            flags & FOR_SF_COMPAT);
    set_bit(&u->device_flags, device_flag::compat_widths | device_flag::compat_layout_default,
            flags & FOR_SF_COMPAT_WIDTHS);
    // The extra word counts only when the flags announce it. Otherwise it is taken as 0, which
    // turns the extra options below off instead of leaving their old state.
    if (!(flags & FOR_SF_EXTRA)) extra = 0;
    set_bit(&u->device_flags, device_flag::keep_negative_zero, extra & FOR_XF_KEEP_NEGATIVE_ZERO);
    set_bit(&u->device_flags, device_flag::buffered_default, extra & FOR_XF_BUFFERED);
    // Moves the carriage field from its place in extra to its place in device_flags. The old field
    // is masked out first, because OR alone would mix the two values.
    u->device_flags = (u->device_flags & ~device_flag::carriage_default_mask) |
                      (((extra & FOR_XF_CARRIAGE_MASK) >> FOR_XF_CARRIAGE_SHIFT)
                       << device_flag::carriage_default_shift);
    // A conversion chosen when the program was compiled.
    uint32_t code = (flags & FOR_SF_CONVERT_MASK) >> FOR_SF_CONVERT_SHIFT;
    // Codes 0 and 255 by themselves ask for no conversion. The big-endian flag is enough without a
    // code: with code 0, conversion becomes active and convert_code stays 0.
    if ((flags & FOR_SF_BIG_ENDIAN) || (code != 0 && code != 255)) {
        u->option_flags |= option_flag::conversion_active;
        u->convert_code = static_cast<uint8_t>(code);
    }
}

// Treats CON and CONOUT$ as one device in any letter case; other names are equal when they differ
// at most in case.
bool names_same_device(const char* a, const char* b) {
    auto canonical = [](const char* n) -> const char* {
        // Seven characters and a terminator are just enough for CONOUT$. The later test that the
        // name has ended keeps a longer one, such as CONOUT$2, from passing on its first seven
        // characters.
        char up[8];
        int i = 0;
        for (; n[i] && i < 7; ++i) up[i] = ascii::upper(n[i]);
        up[i] = '\0';
        if (n[i] == '\0' && (std::strcmp(up, "CON") == 0 || std::strcmp(up, "CONOUT$") == 0))
            return "CONOUT$";
        return nullptr;
    };
    const char* ca = canonical(a);
    const char* cb = canonical(b);
    if (ca && cb) return true;
    return ascii::equal_nocase(a, b);
}

// Whether the resolved name is the file the unit is connected to.
bool is_same_file(const lub* u, const resolved_name& r) {
    const char* current = u->file_name ? u->file_name : "";
    // File identities make sense only for two disk files. If either side is a device, or the unit
    // is not on disk, the names are compared instead.
    if (r.device != device_code::not_a_device ||
        classify_device(current, static_cast<int32_t>(std::strlen(current))) != device_code::not_a_device ||
        !(u->open_flags & open_flag::disk_file)) {
        return names_same_device(current, r.name);
    }
    // The probe asks for no read or write access, shares with other users and opens only what
    // exists, so the test creates no file. If it cannot be opened, the names must be equal
    // character by character, case included.
    plat::handle probe = plat::open_file(r.name, 0, plat::share::both, plat::creation::open_existing,
                                         plat::attribute::normal);
    if (!plat::is_valid(probe)) return std::strcmp(current, r.name) == 0;
    plat::file_identity a{}, b{};
    // Compares the system's identity of the two open files, so different paths to one file are
    // recognised. The index is unique only within a volume, hence both parts must agree.
    bool same = plat::get_file_identity(probe, &a) && plat::get_file_identity(u->os_handle, &b) &&
                a.volume == b.volume && a.index == b.index;
    plat::close_handle(probe);
    return same;
}

// Picks the device class from access, form and whether the name is a device. The device argument
// matters only for formatted access that is neither direct nor keyed.
int32_t class_for(const open_request& req, const lub* u, bool device) {
    const bool direct = req.access == open_value::access::direct;
    const bool keyed = req.access == open_value::access::keyed;
    const bool stream = req.access == open_value::access::stream;
    uint32_t form = req.form;
    // Without a form, direct, keyed and stream access default to unformatted and the rest to
    // formatted. So ACCESS='DIRECT' alone gives unfmt_direct, while an OPEN with neither specifier
    // on a disk file gives fmt_seq_file.
    if (form == 0)
        form = (direct || keyed || stream) ? open_value::form::unformatted : open_value::form::formatted;
    // Unformatted stream access is the BINARY form of sequential access.
    if (stream && form == open_value::form::unformatted) return device_class::binary_seq;
    if (form == open_value::form::formatted) {
        if (direct) return device_class::fmt_direct;
        if (keyed) return device_class::fmt_keyed;
        return device ? device_class::fmt_seq_device : device_class::fmt_seq_file;
    }
    if (form == open_value::form::binary_alternative || form == open_value::form::binary)
        return direct ? device_class::binary_direct : keyed ? device_class::binary_keyed
                                                            : device_class::binary_seq;
    // The compatibility layout changes only the sequential class; direct and keyed units get the
    // same class either way.
    if (u->device_flags & device_flag::compat_layout_default)
        return direct ? device_class::unfmt_direct : keyed ? device_class::unfmt_keyed
                                                           : device_class::unfmt_seq_compat;
    return direct ? device_class::unfmt_direct : keyed ? device_class::unfmt_keyed
                                                       : device_class::unfmt_seq;
}

// The specifiers a re-OPEN of the same file may change.
for_status apply_changeable(lub* u, const open_request& req) {
    // Works directly on the live unit, one specifier after another, with 0 leaving a setting as it
    // is. Changes made before a failing specifier stay in force.
    uint32_t& of = u->open_flags;
    switch (req.blank) {
    case 0: break;
    case open_value::blank::zero: of &= ~open_flag::blank_null; break;
    case open_value::blank::null: of |= open_flag::blank_null; break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_blank_value);
    }
    if (req.carriage_control > 3)
        return open_error(u, cond::invalid_argument, cond::illegal_carriagecontrol_value);
    if (req.carriage_control != 0) u->carriage_control = static_cast<uint8_t>(req.carriage_control);
    switch (req.delim) {
    case 0: break;
    case open_value::delim::apostrophe: u->delim_char = '\''; break;
    case open_value::delim::none: u->delim_char = 0; break;
    case open_value::delim::quote: u->delim_char = '"'; break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_delim_value);
    }
    // The marks are gathered in a separate variable and merged only when disposition_marks
    // succeeds. The merge adds marks and clears none.
    uint32_t close_marks = 0;
    if (for_status s = disposition_marks(req.disposition, of, &close_marks)) return s;
    of |= close_marks;
    switch (req.pad) {
    case 0: break;
    case open_value::pad::no: u->option_flags &= ~option_flag::pad; break;
    case open_value::pad::yes:
        // PAD='YES' takes effect only under the newer rules; without them the bit is cleared, just
        // as for PAD='NO'.
        set_bit(&u->option_flags, option_flag::pad, u->option_flags & option_flag::newer_rules);
        break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_pad_value);
    }
    if (for_status s = take_edit_modes(u, req)) return s;
    // Conversion concerns unformatted and binary data, so CONVERT= is not looked at for other
    // units. Here resolve_conversion runs even when CONVERT= is absent, which means the
    // environment variables are read again on each such re-OPEN.
    if ((of & open_flag::unformatted) ||
        (u->option_flags & (option_flag::compat_layout | option_flag::binary)))
        return resolve_conversion(u, req.convert);
    return 0;
}

for_status reopen(lub* u, const open_request& req, uint32_t flags, uint32_t extra) {
    // 1. Output still pending on the unit.
    if (u->node != nullptr && u->node->record_pending && u->node->pending_writer == u) {
        if (for_status s = complete_pending_record(u->node)) return s;
    }
    if (u->open_flags & open_flag::held_back) {
        if (low_level_write(u, nullptr, 0) < 0) return cond::write_error;
    }
    // 2. The new name.
    resolved_name resolved;
    // Name, access, form and window-only specifiers are all checked before the current file is
    // closed, so a statement refused here leaves the unit connected as it was.
    if (for_status s = resolve_file_name(u, req, &resolved)) return s;
    // 3-5. The class the new specifiers give.
    if (req.access > open_value::access::stream)
        return open_error(u, cond::invalid_argument, cond::illegal_access_value);
    if (req.form > 4) return open_error(u, cond::invalid_argument, cond::illegal_form_value);
    if (req.iofocus_given) return cond::iofocus_non_window;
    if (req.title != nullptr) return cond::title_non_window;
    const bool device = resolved.device != device_code::not_a_device;
    const int32_t new_class = class_for(req, u, device);
    // A device can be only formatted sequential or binary sequential. A request for direct access
    // to one therefore fails here, whatever its form.
    if (device && new_class != device_class::fmt_seq_device && new_class != device_class::binary_seq)
        return open_error(u, cond::inconsistent_file_organization, cond::terminal_not_consistent);
    // 6-7. The same file: only the changeable specifiers apply.
    if (is_same_file(u, resolved)) {
        const bool compat = (u->option_flags & option_flag::compat) != 0;
        // Only in compatibility mode is a class change on the same file refused, and only if
        // access or form was written out. With neither given, new_class comes from defaults and
        // says nothing about what the program wanted.
        if (compat && (req.access != 0 || req.form != 0) && new_class != u->device_class)
            return cond::already_open_mismatch;
        return apply_changeable(u, req);
    }
    // 8. A different file: close the current one with its disposition, then connect.
    u->device_flags |= device_flag::closing_for_reopen;
    for_status closed = disconnect(u, 0);
    // The mark is meant for the disconnect call alone, so it is dropped before the result is
    // examined and cannot remain after a failed close.
    u->device_flags &= ~device_flag::closing_for_reopen;
    // The closed block carries this statement's options again before anything is reported,
    // so a failed close reaches IOSTAT= like any other error of the statement.
    copy_statement_options(u, flags, extra);
    // An informational result from the close does not stop the OPEN; anything more severe is
    // returned and the new file is not connected.
    if (closed != 0 && condition_severity(closed) != severity::info) return closed;
    return connect_unit(req, u);
}

int open_statement(for_word* frame, int32_t number, uint32_t flags, const uint8_t* desc,
                   const for_word* addr, uint32_t extra) {
    // Unit -5 is a statement's internal file: a file connected to it could be neither used
    // nor closed.
    if (number == FOR_UNIT_INTERNAL) return for__error_before_unit(cond::invalid_unit, flags, number);
    lub* u = nullptr;
    // Until this succeeds there is no unit to report on, so errors go through
    // for__error_before_unit. Afterwards each exit goes through for__io_error with a release or
    // reset action, or through release_unit at the end; a new exit must do the same.
    if (for_status s = acquire_unit(number, &u, frame, statement_kind::open))
        return for__error_before_unit(s, flags, number);
    // Read once, before anything can change it, because reopen may disconnect the unit on its way.
    const bool connected = (u->open_flags & open_flag::connected) != 0;
    if (!connected) {
        copy_statement_options(u, flags, extra);
    } else {
        // A connected unit keeps its connection options; the statement's own marks apply.
        set_bit(&u->open_flags, open_flag::err_handled, flags & FOR_SF_ERR_HANDLED);
    }
    if (u->open_flags & open_flag::define_file) {
        for_status s = cond::duplicate_file_specifications;
        return for__io_error(io_action::release, s, s, u);
    }
    open_request req;
    // Zero throughout is what "not given" means to the code that reads the request, so it must be
    // cleared before decoding.
    std::memset(&req, 0, sizeof req);
    if (for_status s = decode_open_specifiers(desc, addr, &req))
        return for__io_error(connected ? io_action::release : io_action::reset, s, s, u);
    if (connected) {
        if (for_status s = reopen(u, req, flags, extra)) {
            // The flag is tested afresh, since a failed re-OPEN may have come before or after the
            // old file was closed. A unit still connected is only released; one that lost its file
            // is reset.
            int action = (u->open_flags & open_flag::connected) ? io_action::release : io_action::reset;
            return for__io_error(action, s, s, u);
        }
    } else if (for_status s = connect_unit(req, u)) {
        return for__io_error(io_action::reset, s, s, u);
    }
    // These marks belong to the finished statement. They are cleared before the unit is released
    // so that the next statement does not inherit them.
    u->open_flags &= ~(open_flag::err_handled | open_flag::has_end |
                       open_flag::reserved_statement_marks);
    u->option_flags &= ~option_flag::reserved_statement_marks;
    release_unit(number, false);
    if (frame) frame[FOR_FRAME_LUB] = 0;
    return 0;
}

// Applies one FORT_CONVERT environment value to the unit.
for_status apply_convert_environment(lub* u, const char* value) {
    // Only the first 20 characters of the value count, plus a terminator. Case and trailing blanks
    // do not matter, so "ibm " is looked up as IBM.
    char word[21];
    int n = 0;
    for (; value[n] && n < 20; ++n) word[n] = ascii::upper(value[n]);
    while (n > 0 && word[n - 1] == ' ') --n;
    word[n] = '\0';
    // Wipes what CONVERT= or the compiled-in option had chosen, then assumes an active conversion.
    // The matching entry below switches it off again, adds big-endian order or sets a code.
    u->option_flags |= option_flag::conversion_active;
    u->option_flags &= ~option_flag::big_endian;
    u->convert_code = conversion_code::none;
    // The off column marks the names that need no conversion, and big those whose data is
    // big-endian. IBM, for example, leaves conversion active, sets big_endian and stores the ibm
    // code.
    struct { const char* word; int code; bool big; bool off; } const words[] = {
        {"NATIVE", conversion_code::none, false, true},
        {"LITTLE_ENDIAN", conversion_code::none, false, true},
        {"BIG_ENDIAN", conversion_code::none, true, false},
        {"ZOLD", conversion_code::zold, false, false},
        {"ZOLG", conversion_code::zolg, false, false},
        {"FDX", conversion_code::fdx, false, false},
        {"FGX", conversion_code::fgx, false, false},
        {"IBM", conversion_code::ibm, true, false},
        {"CRAY", conversion_code::cray, true, false}};
    for (const auto& w : words) {
        if (std::strcmp(w.word, word) != 0) continue;
        if (w.off) u->option_flags &= ~option_flag::conversion_active;
        if (w.big) u->option_flags |= option_flag::big_endian;
        u->convert_code = static_cast<uint8_t>(w.code);
        return 0;
    }
    // A name not in the list, or a blank value, makes the OPEN fail instead of being ignored.
    return cond::inconsistent_open_close;
}

}  // namespace

// Settles the conversion in rising order of priority: what the unit already has, CONVERT=, the
// variable for the file's extension, then the variable for the unit number. For unit 10 on
// data.dat, FORT_CONVERT10 wins over FORT_CONVERT.dat.
for_status resolve_conversion(lub* u, uint32_t convert) {
    uint32_t& op = u->option_flags;
    // A non-native format: its code, and big-endian data for IBM and CRAY.
    auto non_native = [u, &op](uint8_t code, bool big_endian) {
        u->convert_code = code;
        op |= option_flag::conversion_active | (big_endian ? option_flag::big_endian : 0u);
    };
    switch (convert) {
    case 0: break;
    case open_value::convert::big_endian:
        // Big-endian data in the native number formats needs no format code, only the active mark
        // and the byte order.
        op |= option_flag::conversion_active | option_flag::big_endian;
        u->convert_code = conversion_code::none;
        break;
    case open_value::convert::little_endian:
        u->convert_code = conversion_code::none;
        op &= ~(option_flag::conversion_active | option_flag::big_endian);
        break;
    case open_value::convert::zold: non_native(conversion_code::zold, false); break;
    case open_value::convert::zolg: non_native(conversion_code::zolg, false); break;
    case open_value::convert::ibm: non_native(conversion_code::ibm, true); break;
    case open_value::convert::cray: non_native(conversion_code::cray, true); break;
    case open_value::convert::fdx: non_native(conversion_code::fdx, false); break;
    case open_value::convert::fgx: non_native(conversion_code::fgx, false); break;
    case open_value::convert::native: op &= ~option_flag::conversion_active; break;
    default: return cond::invalid_argument;
    }
    // The file name's extension: FORT_CONVERT.ext, else FORT_CONVERT_ext.
    const char* name = u->file_name;
    if (name != nullptr && u->file_name_length != 0) {
        // The search for the dot starts at the last separator, so a dot in a directory name is not
        // taken for an extension: runs.v2/data has none. In a.tar.gz the last dot counts and gives
        // gz.
        const char* last_separator = nullptr;
        for (const char* p = name; *p; ++p)
            if (*p == '\\' || *p == '/') last_separator = p;
        const char* dot = std::strrchr(last_separator ? last_separator : name, '.');
        if (dot != nullptr && dot[1] != '\0') {
            char variable[max_file_name + 16];
            int n = std::snprintf(variable, sizeof variable, "FORT_CONVERT.%s", dot + 1);
            // A name that did not fit the buffer is skipped, since a shortened one could match the
            // wrong variable.
            if (n > 0 && static_cast<size_t>(n) < sizeof variable) {
                const char* value = plat::get_env(variable);
                if (value == nullptr) {
                    // FORT_CONVERT has 12 letters, so index 12 is the dot; replacing it gives the
                    // second spelling without building the name again.
                    variable[12] = '_';
                    value = plat::get_env(variable);
                }
                if (value != nullptr) {
                    // A bad value ends the search with an error, but a good one does not end it,
                    // since the unit's own variable may still override it.
                    if (for_status s = apply_convert_environment(u, value)) return s;
                }
            }
        }
    }
    // The unit: FORT_CONVERTn.
    char variable[32];
    std::snprintf(variable, sizeof variable, "FORT_CONVERT%d", static_cast<int>(u->unit_number));
    if (const char* value = plat::get_env(variable)) return apply_convert_environment(u, value);
    return 0;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_open(for_word* frame, int32_t unit, uint32_t flags,
                                   const uint8_t* desc, const for_word* addr, ...) {
    // The optional last argument matters only when flags contains FOR_SF_EXTRA; without it,
    // copy_statement_options replaces the value by 0.
    VORNMD_EXTRA_FLAGS(extra, flags, addr);
    return open_statement(frame, unit, flags, desc, addr, extra);
}
