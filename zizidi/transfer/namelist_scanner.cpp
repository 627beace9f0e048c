// The token scanner of NAMELIST input. Records come through the list-directed scanner's
// record step (which passes over the carriage-control column), numbers are checked by its
// numeric scan and quoted constants read by its constant scan; what is NAMELIST's own is
// here: names and marks, the header in column 2, comments, subscripts and substrings, the
// word that is a name only before "=", "(" or "%", and undelimited character values.
#include "zizidi/transfer/namelist_scanner.hpp"

#include <cstring>

#include "zizidi/diag/for_diags.hpp"
#include "zizidi/transfer/list_scanner.hpp"

namespace vornmd {
namespace {

namespace c = nml_class;

inline bool is_blank(uint8_t ch) { return ch == ' ' || ch == '\t'; }
inline bool is_letter(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
inline bool is_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
inline bool is_name_char(uint8_t ch) {
    return is_letter(ch) || is_digit(ch) || ch == '_' || ch == '$';
}
inline bool is_quote(uint8_t ch) { return ch == '\'' || ch == '"'; }
inline uint8_t upper(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; }
inline bool is_logical_letter(uint8_t ch) { return upper(ch) == 'T' || upper(ch) == 'F'; }
inline bool is_exponent_letter(uint8_t ch) {
    return upper(ch) == 'D' || upper(ch) == 'E' || upper(ch) == 'Q';
}
// Where a number, a part of a parenthesised value or a repeat count ends.
inline bool ends_number(uint8_t ch) {
    return is_blank(ch) || ch == ',' || ch == '/' || ch == '!' || ch == ')';
}
// Where an undelimited character value ends.
inline bool ends_undelimited(uint8_t ch) {
    return is_blank(ch) || ch == ',' || ch == '/' || ch == '$' || ch == '&' || ch == '?' ||
           ch == '!' || ch == 0;
}

list_input_state& list_state(nml_scanner* sc) { return sc->unit->statement_block->list_input; }
uint8_t*& cursor(nml_scanner* sc) { return sc->unit->record_cursor; }
uint8_t* limit(nml_scanner* sc) { return sc->unit->record_limit; }

// Makes the next record current; *ended at the end of the file.
for_status next_record(nml_scanner* sc, bool* ended) {
    *ended = false;
    const for_status s = list_next_record(&list_state(sc));
    sc->record_consumed = false;
    if (s == cond::end_of_file) {
        sc->file_ended = true;
        *ended = true;
        return 0;
    }
    return s;
}

void skip_blanks_in_record(nml_scanner* sc) {
    uint8_t* p = cursor(sc);
    while (p < limit(sc) && is_blank(*p)) ++p;
    cursor(sc) = p;
}

// Passes over blanks, comments and, with `records`, record ends; false when the file ended
// or (without `records`) the record did.
for_status skip_separation(nml_scanner* sc, bool records, bool* more) {
    for (;;) {
        skip_blanks_in_record(sc);
        if (cursor(sc) < limit(sc) && *cursor(sc) != '!') {
            *more = true;
            return 0;
        }
        cursor(sc) = limit(sc);  // a comment runs to the end of the record
        if (!records) {
            *more = false;
            return 0;
        }
        bool ended = false;
        if (for_status s = next_record(sc, &ended)) return s;
        if (ended) {
            *more = false;
            return 0;
        }
    }
}

void set_token(nml_token* t, uint8_t cls, const uint8_t* text = nullptr, int32_t length = 0) {
    t->cls = cls;
    t->text = text;
    t->length = length;
}

// A name: a letter, then letters, digits, "_" and "$"; copied, since looking past it may
// read another record. A "/" right after it is refused unless the free-form rules hold.
for_status scan_word(nml_scanner* sc, int32_t* length) {
    uint8_t* start = cursor(sc);
    uint8_t* p = start;
    while (p < limit(sc) && is_name_char(*p)) ++p;
    const int32_t n = static_cast<int32_t>(p - start);
    if (n > nml_token_bytes) return cond::namelist_syntax;
    if (!sc->free_form && p < limit(sc) && *p == '/') return cond::namelist_syntax;
    std::memcpy(sc->buffer, start, static_cast<size_t>(n));
    cursor(sc) = p;
    *length = n;
    return 0;
}

// Whether "=", "(" or "%" follows, after blanks (and record ends with `records`).
for_status name_follows(nml_scanner* sc, bool records, bool* name) {
    bool more = false;
    if (for_status s = skip_separation(sc, records, &more)) return s;
    const uint8_t ch = more ? *cursor(sc) : 0;
    *name = more && (ch == '=' || ch == '(' || ch == '%');
    return 0;
}

// A signed integer of a subscript list.
bool scan_integer(const uint8_t*& p, const uint8_t* end, for_sword* out) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || !is_digit(*p)) return false;
    int64_t v = 0;
    while (p < end && is_digit(*p)) {
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, *p - '0', &v))
            return false;
        ++p;
    }
    if (negative) v = -v;
    if (static_cast<for_sword>(v) != v) return false;
    *out = static_cast<for_sword>(v);
    return true;
}

// "(" subscripts or triplets ")" within the record.
for_status scan_subscripts(nml_scanner* sc, nml_token* t) {
    const uint8_t* p = cursor(sc) + 1;
    const uint8_t* const end = limit(sc);
    auto blanks = [&] { while (p < end && is_blank(*p)) ++p; };
    int32_t count = 0;
    for (;;) {
        if (count == FOR_MAX_RANK) return cond::namelist_invalid_reference;
        nml_subscript& s = t->subscript[count++];
        s = {};
        s.step = 1;
        blanks();
        s.has_first = scan_integer(p, end, &s.first);
        blanks();
        if (p < end && *p == ':') {
            s.triplet = true;
            ++p;
            blanks();
            s.has_last = scan_integer(p, end, &s.last);
            blanks();
            if (p < end && *p == ':') {
                ++p;
                blanks();
                if (!scan_integer(p, end, &s.step)) return cond::namelist_syntax;
                s.has_step = true;
                blanks();
            }
        } else if (!s.has_first) {
            return cond::namelist_syntax;
        }
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        if (p < end && *p == ')') break;
        return cond::namelist_syntax;
    }
    cursor(sc) = const_cast<uint8_t*>(p) + 1;
    t->subscript_count = count;
    return 0;
}

// The extent of a number from the cursor, checked by the list-directed numeric scan.
for_status scan_number_text(nml_scanner* sc, list_numeric_text* n, uint8_t** end_out) {
    uint8_t* start = cursor(sc);
    uint8_t* end = start;
    while (end < limit(sc) && !ends_number(*end)) ++end;
    if (list_scan_numeric_text(start, end, false, n) != 0) return cond::namelist_syntax;
    *end_out = end;
    return 0;
}

// A number that is a value (no repeat count follows it).
for_status scan_plain_number(nml_scanner* sc, nml_token* t) {
    uint8_t* start = cursor(sc);
    list_numeric_text n;
    uint8_t* end = nullptr;
    if (for_status s = scan_number_text(sc, &n, &end)) return s;
    if (n.star) return cond::namelist_syntax;
    cursor(sc) = start + n.length;
    if (!sc->free_form && cursor(sc) < limit(sc) && *cursor(sc) == '/')
        return cond::namelist_syntax;
    set_token(t, c::number, start, n.length);
    t->number_flags = n.flags;
    return 0;
}

// "(" part "," part ")": blanks, comments and record ends may stand around each part.
for_status scan_parenthesised(nml_scanner* sc, nml_token* t) {
    ++cursor(sc);
    constexpr int32_t part_bytes = nml_token_bytes / 2;
    for (int k = 0; k < 2; ++k) {
        bool more = false;
        if (for_status s = skip_separation(sc, true, &more)) return s;
        if (!more) return cond::end_of_file;
        uint8_t* start = cursor(sc);
        list_numeric_text n;
        uint8_t* end = nullptr;
        if (for_status s = scan_number_text(sc, &n, &end)) return s;
        if (n.star || n.length > part_bytes) return cond::namelist_syntax;
        uint8_t* to = sc->parts + k * part_bytes;
        std::memcpy(to, start, static_cast<size_t>(n.length));
        t->part[k] = to;
        t->part_length[k] = n.length;
        cursor(sc) = start + n.length;
        if (for_status s = skip_separation(sc, true, &more)) return s;
        if (!more) return cond::end_of_file;
        const uint8_t expected = k == 0 ? ',' : ')';
        if (*cursor(sc) != expected) return cond::namelist_syntax;
        ++cursor(sc);
    }
    set_token(t, c::complex);
    return 0;
}

for_status scan_quoted(nml_scanner* sc, nml_token* t) {
    list_input_state& st = list_state(sc);
    st.scan_flags = 0;
    bool ended = false;
    const for_status s = list_scan_quoted(
        &st, sc->free_form ? split_delimiter::refused : split_delimiter::joins, &ended);
    if (s == cond::list_syntax) return cond::namelist_syntax;
    if (s != 0) return s;
    if (ended) sc->file_ended = true;
    set_token(t, c::character, st.value_start, st.value_length);
    return 0;
}

// A character value without delimiters: up to a blank, ",", "/", "$", "&", "?", "!", NUL or
// the end of the record.
for_status scan_undelimited(nml_scanner* sc, nml_token* t) {
    uint8_t* start = cursor(sc);
    uint8_t* p = start;
    while (p < limit(sc) && !ends_undelimited(*p)) ++p;
    const int32_t n = static_cast<int32_t>(p - start);
    if (n > nml_token_bytes) return cond::namelist_syntax;
    if (n == 0) {
        // A character that ends a value stands where one begins (a NUL): no rule takes it.
        ++cursor(sc);
        set_token(t, c::other);
        return 0;
    }
    std::memcpy(sc->buffer, start, static_cast<size_t>(n));
    cursor(sc) = p;
    set_token(t, c::character, sc->buffer, n);
    return 0;
}

// A logical value: its letter (after a period) is what counts; the rest of the word, and a
// closing period, go with it.
void scan_logical(nml_scanner* sc, nml_token* t) {
    uint8_t* p = cursor(sc);
    if (*p == '.') ++p;
    uint8_t* letter = p;
    while (p < limit(sc) && is_name_char(*p)) ++p;
    if (p < limit(sc) && *p == '.' && *cursor(sc) == '.') ++p;
    sc->buffer[0] = *letter;
    cursor(sc) = p;
    set_token(t, c::logical, sc->buffer, 1);
}

bool dot_logical(nml_scanner* sc) {
    uint8_t* p = cursor(sc);
    return *p == '.' && p + 1 < limit(sc) && is_logical_letter(p[1]);
}

// The value right after "r*": a value of its own, or nothing (r null values).
for_status scan_repeated(nml_scanner* sc, bool character_target, nml_token* t) {
    uint8_t* p = cursor(sc);
    const uint8_t ch = p < limit(sc) ? *p : ' ';
    if (is_blank(ch) || ch == ',' || ch == '!' || ch == '/') {
        set_token(t, character_target ? c::character : c::complex);
        t->null = true;
        return 0;
    }
    if (is_quote(ch)) return scan_quoted(sc, t);
    if (ch == '(') {
        if (character_target) {
            ++cursor(sc);
            set_token(t, c::complex);
            return 0;
        }
        return scan_parenthesised(sc, t);
    }
    if (character_target) return scan_undelimited(sc, t);
    if (is_logical_letter(ch) || dot_logical(sc)) {
        scan_logical(sc, t);
        return 0;
    }
    if (is_exponent_letter(ch)) {
        int32_t n = 0;
        if (for_status s = scan_word(sc, &n)) return s;
        set_token(t, c::exponent_word, sc->buffer, n);
        return 0;
    }
    if (is_digit(ch) || ch == '+' || ch == '-' || ch == '.') return scan_plain_number(sc, t);
    return cond::namelist_syntax;
}

// "r*" at the cursor: the count (digits only, positive) and what follows it.
for_status scan_repeat(nml_scanner* sc, const list_numeric_text& n, bool character_target,
                       nml_token* t) {
    const uint8_t* p = cursor(sc);
    int64_t count = 0;
    for (int32_t i = 0; i < n.length; ++i) {
        if (!is_digit(p[i])) return cond::namelist_syntax;
        if (__builtin_mul_overflow(count, 10, &count) ||
            __builtin_add_overflow(count, p[i] - '0', &count))
            return cond::namelist_syntax;
    }
    if (count <= 0) return cond::namelist_syntax;
    cursor(sc) += n.length + 1;
    if (for_status s = scan_repeated(sc, character_target, t)) return s;
    t->repeat = count;
    return 0;
}

// A run of digits right before "*" is a repeat count, also before a character value.
bool at_repeat_count(nml_scanner* sc) {
    const uint8_t* p = cursor(sc);
    const uint8_t* q = p;
    while (q < limit(sc) && is_digit(*q)) ++q;
    return q > p && q < limit(sc) && *q == '*';
}

// A value, or the name that follows the values.
for_status scan_value(nml_scanner* sc, bool character_target, nml_token* t) {
    const uint8_t ch = *cursor(sc);
    if (is_quote(ch)) return scan_quoted(sc, t);
    if (ch == '(') {
        if (character_target) {
            ++cursor(sc);  // refused when it is stored
            set_token(t, c::complex);
            return 0;
        }
        return scan_parenthesised(sc, t);
    }
    if (is_letter(ch)) {
        // A word is the next name when "=", "(" or "%" follows it.
        bool name = false;
        if (character_target) {
            // Only blanks may stand between, so the value's own record is still current.
            uint8_t* start = cursor(sc);
            uint8_t* p = start;
            while (p < limit(sc) && is_name_char(*p)) ++p;
            cursor(sc) = p;
            if (for_status s = name_follows(sc, false, &name)) return s;
            cursor(sc) = start;
            if (!name) return scan_undelimited(sc, t);
        }
        int32_t n = 0;
        if (for_status s = scan_word(sc, &n)) return s;
        if (character_target || !(is_logical_letter(ch) || is_exponent_letter(ch))) {
            set_token(t, c::name, sc->buffer, n);
            return 0;
        }
        if (for_status s = name_follows(sc, true, &name)) return s;
        if (name) {
            set_token(t, c::name, sc->buffer, n);
        } else if (is_exponent_letter(ch)) {
            set_token(t, c::exponent_word, sc->buffer, n);
        } else {
            sc->buffer[0] = ch;
            set_token(t, c::logical, sc->buffer, 1);
        }
        return 0;
    }
    if (character_target) {
        if (at_repeat_count(sc)) {
            list_numeric_text n{};
            n.length = 0;
            while (is_digit(cursor(sc)[n.length])) ++n.length;
            return scan_repeat(sc, n, true, t);
        }
        return scan_undelimited(sc, t);
    }
    if (dot_logical(sc)) {
        scan_logical(sc, t);
        return 0;
    }
    if (is_digit(ch) || ch == '+' || ch == '-' || ch == '.') {
        list_numeric_text n;
        uint8_t* end = nullptr;
        if (for_status s = scan_number_text(sc, &n, &end)) return s;
        if (n.star) return scan_repeat(sc, n, false, t);
        return scan_plain_number(sc, t);
    }
    set_token(t, c::other);
    ++cursor(sc);
    return 0;
}

// The header's marks only in column 2 (anywhere under the free-form rules); names, "=",
// "?" and "=?" as usual; anything else passes over the rest of the record.
for_status scan_seeking(nml_scanner* sc, nml_token* t) {
    const uint8_t ch = *cursor(sc);
    lub* unit = sc->unit;
    if ((ch == '$' || ch == '&') && (sc->free_form || cursor(sc) == unit->record_start + 1)) {
        ++cursor(sc);
        set_token(t, c::mark);
        return 0;
    }
    if (is_letter(ch)) {
        int32_t n = 0;
        uint8_t* p = cursor(sc);
        while (p < limit(sc) && is_name_char(*p)) ++p;
        n = static_cast<int32_t>(p - cursor(sc));
        if (n > nml_token_bytes) n = nml_token_bytes;
        std::memcpy(sc->buffer, cursor(sc), static_cast<size_t>(n));
        cursor(sc) = p;
        set_token(t, c::name, sc->buffer, n);
        return 0;
    }
    if (ch == '=' || ch == '?') {
        const bool query_values = ch == '=' && cursor(sc) + 1 < limit(sc) && cursor(sc)[1] == '?';
        cursor(sc) += query_values ? 2 : 1;
        set_token(t, query_values ? c::query_values : ch == '=' ? c::equals : c::query);
        return 0;
    }
    cursor(sc) = limit(sc);
    sc->record_consumed = true;
    set_token(t, c::end_of_record);
    return 0;
}

}  // namespace

void nml_scanner_begin(nml_scanner* sc, lub* unit, bool free_form) {
    sc->unit = unit;
    sc->free_form = free_form;
    sc->file_ended = false;
    sc->record_consumed = false;
}

for_status nml_next_token(nml_scanner* sc, nml_context context, bool character_target,
                          bool paren_substring, nml_token* t) {
    t->repeat = 0;
    t->null = false;
    t->number_flags = 0;
    t->subscript_count = 0;
    if (!sc->file_ended && sc->record_consumed) {
        bool ended = false;
        if (for_status s = next_record(sc, &ended)) return s;
    }
    if (sc->file_ended) {
        set_token(t, c::end_of_file);
        return 0;
    }
    skip_blanks_in_record(sc);
    if (cursor(sc) >= limit(sc) || *cursor(sc) == '!') {
        cursor(sc) = limit(sc);
        sc->record_consumed = true;
        set_token(t, c::end_of_record);
        return 0;
    }
    if (context == nml_context::seeking) return scan_seeking(sc, t);

    const uint8_t ch = *cursor(sc);
    auto single = [&](uint8_t cls) {
        ++cursor(sc);
        set_token(t, cls);
        return for_status{0};
    };
    switch (ch) {
    case '$': case '&': return single(c::mark);
    case '/': return single(context == nml_context::header ? c::other : c::mark);
    case '?': return single(c::query);
    case ',': return single(c::comma);
    case '%': return single(c::component);
    case '=':
        if (cursor(sc) + 1 < limit(sc) && cursor(sc)[1] == '?') {
            cursor(sc) += 2;
            set_token(t, c::query_values);
            return 0;
        }
        return single(c::equals);
    default: break;
    }
    const bool after_name =
        context == nml_context::after_name || context == nml_context::after_subscripts;
    if (ch == '.' && after_name) return single(c::component);
    if (ch == '(' && after_name) {
        const bool substring = context == nml_context::after_subscripts || paren_substring;
        if (for_status s = scan_subscripts(sc, t)) return s;
        if (substring) {
            const nml_subscript& r = t->subscript[0];
            if (t->subscript_count != 1 || !r.triplet || r.has_step) return cond::namelist_syntax;
        }
        t->cls = substring ? c::substring : c::subscripts;
        return 0;
    }
    if (context == nml_context::values) return scan_value(sc, character_target, t);
    if (is_letter(ch)) {
        int32_t n = 0;
        if (for_status s = scan_word(sc, &n)) return s;
        set_token(t, c::name, sc->buffer, n);
        return 0;
    }
    if (is_digit(ch) || ch == '+' || ch == '-' || ch == '.') return scan_plain_number(sc, t);
    return single(c::other);
}

}  // namespace vornmd
