// The value scanner of list-directed input: separators, nulls, repeat counts, the slash,
// quoted and undelimited character values, logical and numeric values, complex constants.
#include "zizidi/transfer/list_scanner.hpp"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/cvt_float_in_digits.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/io/for_get.hpp"

namespace vornmd {
namespace {

namespace f = list_scan_flag;

// Room for one saved part of a repeated complex constant: half the constant buffer.
constexpr int32_t saved_part_bytes = list_constant_bytes / 2;

inline bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }
inline bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
inline bool is_exponent_letter(uint8_t c) {
    return c == 'D' || c == 'E' || c == 'Q' || c == 'd' || c == 'e' || c == 'q';
}
// The end of the run of digits that starts at `p`, eight bytes at a time: a byte's high
// nibble is nonzero in `other` unless it is a digit. The addition's carries only leave a
// byte that is no digit, so the first such byte is always marked; on a little-endian
// machine it is the lowest marked one. The last bytes before `end` go one at a time.
__attribute__((always_inline)) inline uint8_t* end_of_digits(uint8_t* p, const uint8_t* end) {
    constexpr uint64_t high = 0xF0F0F0F0F0F0F0F0ull, threes = 0x3030303030303030ull;
    constexpr uint64_t sixes = 0x0606060606060606ull;
    while (fast_paths && end - p >= 8) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        const uint64_t other = ((v & high) ^ threes) | (((v + sixes) & high) ^ threes);
        if (other != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return p + (__builtin_ctzll(other) >> 3);
            break;
        }
        p += 8;
    }
    while (p < end && is_digit(*p)) ++p;
    return p;
}
inline bool is_logical_letter(uint8_t c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }
inline bool is_quote(uint8_t c) { return c == '\'' || c == '"'; }

uint8_t* cursor(list_input_state* st) { return st->unit->record_cursor; }
uint8_t* limit(list_input_state* st) { return st->unit->record_limit; }
void set_cursor(list_input_state* st, uint8_t* at) { st->unit->record_cursor = at; }

// Passes over a run of spaces eight at a time (on a little-endian machine the first byte
// that is no space is the lowest nonzero one of v ^ spaces), stopping at the first other
// character; the last bytes before `end` are left to the caller.
uint8_t* end_of_spaces(uint8_t* p, const uint8_t* end) {
    constexpr uint64_t spaces = 0x2020202020202020ull;
    if constexpr (std::endian::native == std::endian::little) {
        while (fast_paths && end - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, sizeof v);
            const uint64_t other = v ^ spaces;
            if (other != 0) return p + (__builtin_ctzll(other) >> 3);
            p += 8;
        }
    }
    return p;
}

// Passes over blanks, reading further records as needed.
[[gnu::always_inline]] inline for_status skip_blanks(list_input_state* st) {
    for (;;) {
        uint8_t* p = end_of_spaces(cursor(st), limit(st));
        uint8_t* end = limit(st);
        while (p < end && is_blank(*p)) ++p;
        set_cursor(st, p);
        if (p < end) return 0;
        if (for_status s = list_next_record(st)) return s;
    }
}

// What the scan of a numeric value (or of a repeat count when it ends in "*") finds.
struct numeric_scan {
    int32_t length;  // characters before any "*"
    uint32_t flags;
    bool star;
};

// A blank, ",", "/" or ")" ends a value (";" in place of the comma under DECIMAL='COMMA').
inline bool ends_value(uint8_t c, uint8_t separator = ',') {
    return is_blank(c) || c == ')' || c == separator || c == '/';
}

// The common forms in one pass: [sign] digits [. [digits]], then [letter [sign] digits] or
// [sign digits], ended by a blank, ",", "/", ")" or the record end. Each form this takes is
// one the character loop below accepts with the same result; anything else (a repeat count,
// an exponent without digits, errors) is left to that loop, its reference.
bool scan_plain_number(uint8_t* start, const uint8_t* end, numeric_scan* out) {
    uint8_t* p = start;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    uint8_t* run_end = end_of_digits(p, end);
    bool digits = run_end != p;
    p = run_end;
    const bool point = p < end && *p == '.';
    if (point) {
        run_end = end_of_digits(p + 1, end);
        digits |= run_end != p + 1;
        p = run_end;
    }
    if (!digits) return false;
    const bool exponent = p < end && is_exponent_letter(*p);
    if (exponent || (p < end && (*p == '+' || *p == '-'))) {
        ++p;
        if (exponent && p < end && (*p == '+' || *p == '-')) ++p;
        run_end = end_of_digits(p, end);
        if (run_end == p) return false;
        p = run_end;
    }
    if (p < end && !ends_value(*p)) return false;
    out->length = static_cast<int32_t>(p - start);
    out->star = false;
    out->flags = f::numeric;
    if (point) out->flags |= f::decimal_point;
    if (!point && !exponent) out->flags |= f::integer_form;
    return true;
}

// The same scan that also gathers the number's digits and exponent as the floating-point
// field scanner does, for a REAL item to convert without reading the text again. It takes
// exactly the forms scan_plain_number takes.
[[gnu::always_inline]] inline bool scan_plain_number_gathering(uint8_t* start, const uint8_t* end,
                                                               numeric_scan* out,
                                                               cvt::plain_decimal* x) {
    const char* p = reinterpret_cast<const char*>(start);
    const char* const stop = reinterpret_cast<const char*>(end);
    x->negative = false;
    if (p < stop && (*p == '+' || *p == '-')) x->negative = *p++ == '-';
    uint64_t w = 0;
    int64_t count = 0;
    bool beyond = false;
    const char* const integer_begin = p;
    while (p < stop && *p == '0') ++p;
    const char* first = p;
    p = cvt::digit_run(p, stop, w, count, beyond);
    bool digits = p != integer_begin;
    const bool point = p < stop && *p == '.';
    x->fraction_digits = 0;
    if (point) {
        const char* const fraction_begin = ++p;
        if (count == 0) {
            while (p < stop && *p == '0') ++p;
            first = p;
        }
        p = cvt::digit_run(p, stop, w, count, beyond);
        x->fraction_digits = p - fraction_begin;
        digits |= p != fraction_begin;
    }
    if (!digits) return false;
    x->digits_end = p;
    x->exponent = 0;
    const bool exponent = p < stop && is_exponent_letter(static_cast<uint8_t>(*p));
    if (exponent || (p < stop && (*p == '+' || *p == '-'))) {
        bool negative = *p == '-';
        ++p;
        if (exponent && p < stop && (*p == '+' || *p == '-')) negative = *p++ == '-';
        const char* const exponent_begin = p;
        int64_t value = 0;
        p = cvt::exponent_run(p, stop, value);
        if (p == exponent_begin) return false;
        x->exponent = negative ? -value : value;
    }
    if (p < stop && !ends_value(static_cast<uint8_t>(*p))) return false;
    x->w = w;
    x->significant = count;
    x->truncated = beyond;
    x->digits_begin = first;
    x->point = point;
    out->length = static_cast<int32_t>(p - reinterpret_cast<const char*>(start));
    out->star = false;
    out->flags = f::numeric;
    if (point) out->flags |= f::decimal_point;
    if (!point && !exponent) out->flags |= f::integer_form;
    return true;
}

// The numeric value (or the repeat count before a "*") at start, character by character,
// with the statement's value separator and decimal symbol.
for_status scan_numeric_by_character(uint8_t* start, const uint8_t* end, numeric_scan* out,
                                     uint8_t separator = ',', uint8_t decimal_symbol = '.') {
    uint8_t* p = start;
    bool digit_seen = false, digit_after_sign = false, any_sign = false;
    bool previous_sign = false, point = false, exponent = false, star = false;
    if (p < end && *p == '*') return cond::list_syntax;
    for (; p < end; ++p) {
        const uint8_t c = *p;
        if (is_digit(c)) {
            p = end_of_digits(p + 1, end) - 1;  // the rest of the run changes nothing
            digit_seen = digit_after_sign = true;
            previous_sign = false;
        } else if (c == '+' || c == '-') {
            if (previous_sign) return cond::list_syntax;
            previous_sign = any_sign = true;
            digit_after_sign = false;
        } else if (c == decimal_symbol) {
            if (point) return cond::list_syntax;
            point = true;
            previous_sign = false;
        } else if (is_exponent_letter(c)) {
            if (!digit_seen || previous_sign || exponent) return cond::list_syntax;
            exponent = true;
        } else if (c == '*') {
            star = true;
            break;
        } else if (ends_value(c, separator)) {
            break;
        } else {
            return cond::list_syntax;
        }
    }
    if (!digit_seen || (any_sign && !digit_after_sign)) return cond::list_syntax;
    out->length = static_cast<int32_t>(p - start);
    out->star = star;
    out->flags = f::numeric;
    if (point) out->flags |= f::decimal_point;
    if (!point && !exponent) out->flags |= f::integer_form;
    return 0;
}

// A numeric value from the cursor, checked as it is scanned. The cursor moves past the
// value (and past the "*" of a repeat count). With `plain`, a value of a common form also
// has its digits gathered there.
[[gnu::always_inline]] inline for_status scan_numeric(list_input_state* st, numeric_scan* out,
                                                    list_plain_value* plain = nullptr) {
    uint8_t* const start = cursor(st);
    // The one-pass scans know the period as the decimal symbol (and the comma as the
    // separator) only.
    const bool one_pass =
        fast_paths && st->decimal_symbol == '.' &&
        (plain != nullptr ? (plain->valid = scan_plain_number_gathering(start, limit(st), out,
                                                                        &plain->number))
                          : scan_plain_number(start, limit(st), out));
    if (!one_pass) {
        if (for_status s = scan_numeric_by_character(start, limit(st), out, st->separator,
                                                     st->decimal_symbol))
            return s;
    }
    set_cursor(st, start + out->length + (out->star ? 1 : 0));
    return 0;
}

// A logical value: it runs to a separator or ")", and only its first letter counts.
void scan_logical(list_input_state* st) {
    uint8_t* p = cursor(st);
    uint8_t* const end = limit(st);
    if (*p == '.') ++p;
    st->value_start = p;
    st->value_length = 1;
    while (p < end && !is_blank(*p) && *p != st->separator && *p != '/' && *p != ')') ++p;
    set_cursor(st, p);
    st->scan_flags |= f::logical;
}

// A quoted character constant into the constant buffer; it may span records.
for_status scan_quoted(list_input_state* st, split_delimiter split, bool* file_ended) {
    const uint8_t delimiter = *cursor(st);
    set_cursor(st, cursor(st) + 1);
    st->scan_flags |= f::character | f::string_open;
    if (delimiter == '"') st->scan_flags |= f::quotation_mark;
    int32_t n = 0;
    auto close = [&](uint8_t* at) {
        set_cursor(st, at);
        st->scan_flags = (st->scan_flags & ~f::string_open) | f::string_closed;
        st->value_start = st->constant;
        st->value_length = n;
        return for_status{0};
    };
    for (;;) {
        uint8_t* p = cursor(st);
        uint8_t* const end = limit(st);
        bool resumed = false;
        while (p < end) {
            const uint8_t c = *p++;
            if (c == delimiter) {
                if (p < end && *p == delimiter) {
                    ++p;
                } else if (p < end || split == split_delimiter::closes) {
                    return close(p);
                } else {
                    // The delimiter ends the record: the next record tells whether it is
                    // the first of a doubled pair. At the end of the file it closes.
                    set_cursor(st, p);
                    const for_status s = list_next_record(st);
                    if (s == cond::end_of_file) {
                        if (file_ended != nullptr) *file_ended = true;
                        return close(p);
                    }
                    if (s != 0) return s;
                    uint8_t* next = cursor(st);
                    if (next >= limit(st) || *next != delimiter) return close(next);
                    if (split == split_delimiter::refused) return cond::list_syntax;
                    if (n >= list_constant_limit) return cond::list_syntax;
                    st->constant[n++] = c;
                    set_cursor(st, next + 1);
                    resumed = true;
                    break;
                }
            }
            if (n >= list_constant_limit) return cond::list_syntax;
            st->constant[n++] = c;
        }
        if (resumed) continue;
        set_cursor(st, p);
        if (for_status s = list_next_record(st)) return s;
    }
}

// An undelimited character value: up to a blank, comma, slash, NUL or the record end.
for_status scan_undelimited(list_input_state* st) {
    uint8_t* p = cursor(st);
    uint8_t* const end = limit(st);
    uint8_t* const start = p;
    while (p < end && !is_blank(*p) && *p != st->separator && *p != '/' && *p != 0) ++p;
    if (p - start > list_constant_limit) return cond::list_syntax;
    set_cursor(st, p);
    st->value_start = start;
    st->value_length = static_cast<int32_t>(p - start);
    st->scan_flags |= f::character | f::undelimited;
    return 0;
}

// The repeat count before a "*", converted with the I edit descriptor.
for_status convert_repeat_count(list_input_state* st, const uint8_t* text, int32_t length,
                                int32_t* count) {
    stmt_block* block = st->unit->statement_block;
    format_state& fmt = block->fmt;
    fmt.opcode = fmt_op::iw;
    fmt.w = length;
    fmt.d = 0;
    fmt.e = 0;
    fmt.scale = 0;
    fmt.modes = 0;
    const uint32_t options = block->edit_options;
    block->edit_options = options & ~edit_option::free_form;
    int32_t value = 0;
    const desc_item item{&value, 4, FOR_TYPE_INT4, 4};
    const for_status s = edit_input(block, text, item);
    block->edit_options = options;
    *count = value;
    return s;
}

// Numeric or logical text that must stand at the cursor (parts of a complex constant).
for_status scan_part(list_input_state* st) {
    uint8_t* p = cursor(st);
    const uint8_t c = *p;
    if (is_logical_letter(c) || (c == '.' && p + 1 < limit(st) && is_logical_letter(p[1]))) {
        scan_logical(st);
        return 0;
    }
    if (c == st->separator || c == ')' || c == '(' || c == '/' || is_quote(c)) return cond::list_syntax;
    numeric_scan n;
    if (for_status s = scan_numeric(st, &n)) return s;
    if (n.star) return cond::list_syntax;
    st->value_start = p;
    st->value_length = n.length;
    st->scan_flags |= n.flags;
    return 0;
}

// One step inside an open complex constant, at a non-blank character: reads the real or
// imaginary part (returns with *done set), takes the separating comma, or closes the
// constant with ")".
for_status complex_step(list_input_state* st, bool* done) {
    uint32_t& flags = st->scan_flags;
    uint8_t* p = cursor(st);
    const uint8_t c = *p;
    *done = false;
    if (!(flags & f::real_part_done)) {
        if (for_status s = scan_part(st)) return s;
        flags |= f::real_part_done;
        *done = true;
        return 0;
    }
    if (!(flags & f::imaginary_part_done)) {
        if (c == st->separator) {
            if (flags & f::imaginary_comma_seen) return cond::list_syntax;
            flags |= f::imaginary_comma_seen;
            set_cursor(st, p + 1);
            return 0;
        }
        if (for_status s = scan_part(st)) return s;
        flags |= f::imaginary_part_done;
        *done = true;
        return 0;
    }
    // Both parts read: only the closing parenthesis may follow, after a comma between them.
    if (c != ')' || !(flags & f::imaginary_comma_seen)) return cond::list_syntax;
    set_cursor(st, p + 1);
    flags &= f::new_record;
    st->after_comma = false;
    return 0;
}

// Copies the current value's text as saved part `k` of a repeated complex constant.
for_status save_part(list_input_state* st, int k) {
    if (st->value_length > saved_part_bytes) return cond::list_syntax;
    uint8_t* to = st->constant + k * saved_part_bytes;
    std::memmove(to, st->value_start, static_cast<size_t>(st->value_length));
    st->saved_part[k] = to;
    st->saved_length[k] = st->value_length;
    st->saved_flags[k] = st->scan_flags & f::kind_mask;
    return 0;
}

// A whole complex constant after a repeat count: both parts are saved and the ")" taken.
for_status scan_repeated_complex(list_input_state* st) {
    set_cursor(st, cursor(st) + 1);
    st->scan_flags |= f::complex | f::parenthesis_seen;
    for (int k = 0; k < 2;) {
        if (for_status s = skip_blanks(st)) return s;
        bool done = false;
        const uint32_t kept = st->scan_flags & ~f::kind_mask;
        st->scan_flags = kept;
        if (for_status s = complex_step(st, &done)) return s;
        if (done) {
            if (for_status s = save_part(st, k)) return s;
            st->scan_flags &= ~f::kind_mask;
            ++k;
        }
    }
    if (for_status s = skip_blanks(st)) return s;
    bool done = false;
    if (for_status s = complex_step(st, &done)) return s;  // the ")"
    st->scan_flags = (st->scan_flags & f::new_record) | f::repeated | f::saved_complex;
    return 0;
}

// The value that a repeat count applies to, standing directly after the "*".
for_status scan_repeated_value(list_input_state* st) {
    uint8_t* p = cursor(st);
    uint8_t* const end = limit(st);
    if (p == end || *p == ' ' || *p == '\t' || *p == '\n' || *p == st->separator) {
        // r* alone: r null values. A separator after the "*" is its own.
        st->after_comma = p < end && *p == st->separator;
        if (p < end) set_cursor(st, p + 1);
        st->scan_flags |= f::null | f::repeated;
        return 0;
    }
    st->after_comma = false;
    const uint8_t c = *p;
    if (c == '/') {
        st->repeat_count = 0;
        st->scan_flags |= f::slash;
        return 0;
    }
    if (c == '(') return scan_repeated_complex(st);
    if (c == ')') return cond::list_syntax;
    if (is_quote(c)) {
        if (for_status s = scan_quoted(st, split_delimiter::closes, nullptr)) return s;
    } else {
        if (for_status s = scan_part(st)) return s;
    }
    st->scan_flags |= f::repeated;
    return 0;
}

// A run of digits directly followed by "*" (a repeat count, also before a character item).
bool starts_repeat_count(const uint8_t* p, const uint8_t* end) {
    const uint8_t* q = p;
    while (q < end && is_digit(*q)) ++q;
    return q > p && q < end && *q == '*';
}

}  // namespace

for_status list_scan_numeric_text(uint8_t* start, const uint8_t* end, bool by_character,
                                  list_numeric_text* out) {
    numeric_scan n{};
    const for_status s = by_character || !fast_paths || !scan_plain_number(start, end, &n)
                             ? scan_numeric_by_character(start, end, &n)
                             : for_status{0};
    out->length = s == 0 ? n.length : 0;
    out->flags = s == 0 ? n.flags : 0;
    out->star = s == 0 && n.star;
    return s;
}

bool list_scan_plain_text(uint8_t* start, const uint8_t* end, list_numeric_text* out,
                          cvt::plain_decimal* number) {
    numeric_scan n{};
    if (!scan_plain_number_gathering(start, end, &n, number)) return false;
    out->length = n.length;
    out->flags = n.flags;
    out->star = n.star;
    return true;
}

for_status list_next_record(list_input_state* st) {
    lub* unit = st->unit;
    if (st->internal) {
        const int32_t length = st->internal_record_length;
        if (st->internal_records_left <= 0) return cond::end_of_file;
        // An element whose second byte is NUL ends the file (a terminated text).
        if (length > 1 && st->internal_next[1] == 0) return cond::end_of_file;
        unit->record_start = st->internal_next;
        unit->record_cursor = st->internal_next;
        unit->record_limit = st->internal_next + length;
        st->internal_next += length;
        --st->internal_records_left;
    } else {
        if (for_status s = get_record(unit)) return s;
        unit->record_start = unit->record_cursor;
        if (st->columns_skipped != 0)
            unit->record_cursor += unit->record_limit - unit->record_cursor < st->columns_skipped
                                       ? unit->record_limit - unit->record_cursor
                                       : st->columns_skipped;
    }
    ++unit->record_number;
    st->scan_flags |= f::new_record;
    return 0;
}

for_status list_find_value(list_input_state* st, bool character_item, list_plain_value* plain) {
    if (plain != nullptr) plain->valid = false;
    st->value_length = 0;
    for (;;) {
        if (for_status s = skip_blanks(st)) return s;
        uint8_t* p = cursor(st);
        uint8_t* const end = limit(st);
        const uint8_t c = *p;
        if (st->scan_flags & f::complex) {
            bool done = false;
            if (for_status s = complex_step(st, &done)) return s;
            if (done) {
                st->after_comma = false;
                return 0;
            }
            continue;
        }
        if (c == st->separator) {
            set_cursor(st, p + 1);
            if (st->after_comma) {
                st->scan_flags |= f::null;
                return 0;
            }
            st->after_comma = true;
            st->scan_flags |= f::comma_seen;
            continue;
        }
        if (c == '/') {
            st->scan_flags |= f::slash;
            return 0;
        }
        if (is_quote(c)) {
            st->after_comma = false;
            return scan_quoted(st, split_delimiter::closes, nullptr);
        }
        if (character_item && st->undelimited_allowed && !starts_repeat_count(p, end)) {
            st->after_comma = false;
            return scan_undelimited(st);
        }
        if (c == '(') {
            set_cursor(st, p + 1);
            st->scan_flags |= f::complex | f::parenthesis_seen;
            continue;
        }
        if (c == ')') return cond::list_syntax;
        st->after_comma = false;
        if (is_logical_letter(c) || (c == '.' && p + 1 < end && is_logical_letter(p[1]))) {
            scan_logical(st);
            return 0;
        }
        numeric_scan n;
        if (for_status s = scan_numeric(st, &n, plain)) return s;
        if (!n.star) {
            st->value_start = p;
            st->value_length = n.length;
            st->scan_flags |= n.flags;
            return 0;
        }
        int32_t count = 0;
        if (for_status s = convert_repeat_count(st, p, n.length, &count)) return s;
        st->repeat_count = count - 1;  // this value is the first use
        if (for_status s = scan_repeated_value(st)) return s;
        if (st->repeat_count < 0) st->repeat_count = 0;
        return 0;
    }
}

for_status list_edit_value(stmt_block* block, uint8_t opcode, bool free_form,
                           const uint8_t* text, int32_t length, const desc_item& item) {
    format_state& fmt = block->fmt;
    fmt.opcode = opcode;
    fmt.w = length;
    fmt.d = 0;
    fmt.e = 0;
    fmt.scale = 0;
    fmt.modes = block->list_input.modes;  // DC and the rounding mode; no BN or BZ
    if (free_form) block->edit_options |= edit_option::free_form;
    else block->edit_options &= ~edit_option::free_form;
    return edit_input(block, text, item);
}

for_status list_scan_quoted(list_input_state* st, split_delimiter split, bool* file_ended) {
    return scan_quoted(st, split, file_ended);
}

for_status list_skip_complex_rest(list_input_state* st) {
    uint32_t& flags = st->scan_flags;
    if (for_status s = skip_blanks(st)) return s;
    uint8_t* p = cursor(st);
    if (*p != st->separator) return cond::list_syntax;
    set_cursor(st, p + 1);
    if (for_status s = skip_blanks(st)) return s;
    p = cursor(st);
    uint8_t* const end = limit(st);
    if (p < end && (*p == '+' || *p == '-')) ++p;
    bool digits = false;
    while (p < end && is_digit(*p)) ++p, digits = true;
    if (p < end && *p == st->decimal_symbol) {
        ++p;
        while (p < end && is_digit(*p)) ++p, digits = true;
    }
    if (!digits) return cond::list_syntax;
    if (p < end && is_exponent_letter(*p)) {
        ++p;
        while (p < end && is_digit(*p)) ++p;
    }
    set_cursor(st, p);
    if (for_status s = skip_blanks(st)) return s;
    p = cursor(st);
    if (*p != ')') return cond::list_syntax;
    set_cursor(st, p + 1);
    flags &= f::new_record;
    st->after_comma = false;
    return 0;
}

}  // namespace vornmd
