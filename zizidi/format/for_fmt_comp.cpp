// The format compiler: turns run-time format text into the fmt_code the interpreter walks.
#include "zizidi/format/for_fmt_comp.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/platform/ascii_case.hpp"

namespace vornmd {
namespace {

constexpr size_t quoted_text_limit = 80;
constexpr int max_depth = 8;  // the outermost parenthesis included

// Operand counts the compiler fills for each long opcode; -1 where it never emits one.
constexpr int8_t field_count[FOR_FMT_LAST_LONG + 1] = {
    -1, 0, 0, 1, 0, 0, 0, 0, 0, 0,   // 0..9
    2, 1, 2, 2, 2, 0, 0, 0, 0, 1,    // 10..19
    1, 1, 1, 1, 1, 1, 1, 1, -1, 2,   // 20..29
    3, 3, 4, 3, 3, 4, -1, 3, 2, -1,  // 30..39
    3, -1, 3, 1, -1, 3, 1, 3, 4, 1,  // 40..49
    3, 4};                           // 50..51

// The wider form an opcode takes when more operands were written than it carries.
uint8_t wider_form(uint8_t op) {
    // complete() applies this once per element. One step is enough, since the pending opcode is
    // either the bare form its letter began or an exponent form, which has nothing wider. An
    // opcode without a wider form comes back unchanged, so a surplus operand is then caught by the
    // count check there.
    switch (op) {
    case fmt_op::a: return fmt_op::aw;
    case fmt_op::d: return fmt_op::dw;
    case fmt_op::e: return fmt_op::ew;
    case fmt_op::f: return fmt_op::fw;
    case fmt_op::g: return fmt_op::gw;
    case fmt_op::i: return fmt_op::iwm;
    case fmt_op::l: return fmt_op::lw;
    case fmt_op::o: return fmt_op::owm;
    case fmt_op::z: return fmt_op::zwm;
    case fmt_op::b: return fmt_op::bwm;
    case fmt_op::enw: return fmt_op::enwd;
    case fmt_op::esw: return fmt_op::eswd;
    case fmt_op::ew: return fmt_op::ewe;
    case fmt_op::gw: return fmt_op::gwe;
    case fmt_op::enwd: return fmt_op::enwde;
    case fmt_op::eswd: return fmt_op::eswde;
    default: return op;
    }
}

// The exponent form reached by an "E" after the width and fraction digits.
uint8_t exponent_form(uint8_t op) {
    // Goes straight to the widest form, because w and d are already known when the E arrives. 0
    // marks an opcode that takes no exponent width, so the E in F8.3E2 becomes a syntax error in
    // character().
    switch (op) {
    case fmt_op::e: return fmt_op::ewe;
    case fmt_op::g: return fmt_op::gwe;
    case fmt_op::enw: return fmt_op::enwde;
    case fmt_op::esw: return fmt_op::eswde;
    default: return 0;
    }
}

// A sign that run() has read and no descriptor has used yet. P applies it (-2P is a scale of -2);
// the other descriptor letters reject a waiting sign.
enum class sign_mark : uint8_t { none, minus, plus };

// Single-pass state machine over the text. A data descriptor or T letter opens a pending element
// in begin(), digits gather in number, '.' and a second E move number into an operand, and
// complete() writes the element at the next separator. Other elements are written as soon as they
// are recognized. Methods return errors without freeing anything; compile_format does that.
struct compiler {
    const char* text;
    size_t length;
    size_t pos;
    // reserve() may move this block, so places in it are kept as the offset `used` and not as
    // pointers.
    uint8_t* buffer;
    uint32_t capacity;
    uint32_t used;
    // The element begun by a descriptor letter and not yet written.
    int pending;  // opcode, or -1
    // Operands gathered for the pending element, the repeat count r being the first. It also
    // decides where the next number goes: at 1 into w, at 2 into d (which is m for I, O, Z and B),
    // at 3 into e.
    int fields;
    int64_t r, w, d, e;
    bool m_preset;  // I, O, Z, B: m starts at 1
    // The number being read since the last element or separator.
    int64_t number;
    // Tells a written 0 from no number at all: G0 has a width of 0, a bare G has none.
    bool has_number;
    sign_mark sign;
    int depth;
    // Data descriptors written so far, and for each open group begun by "*(" the count when
    // it opened (-1 for other groups): an unlimited group without one would never end.
    int64_t data_descriptors;
    // Indexed by depth. The outermost group needs no mark, because run() finishes at its closing
    // parenthesis before looking one up.
    int64_t unlimited_mark[max_depth + 1];

    // pending has to be -1 here, as 0 would pass the `pending >= 0` tests for an open element.
    // Number and sign are lost too, so a caller that needs them reads them first.
    void clear_pending() {
        pending = -1;
        fields = 0;
        r = w = d = e = 0;
        m_preset = false;
        number = 0;
        has_number = false;
        sign = sign_mark::none;
    }

    // Syntax error at text[at]: diagnostic 58 quoting the text from there (at most 80
    // characters, never past its end).
    for_status syntax_at(size_t at) const {
        // `at` equals length when the text ended too early; the quoted part is then empty.
        const size_t rest = at < length ? length - at : 0;
        const int shown = static_cast<int>(rest < quoted_text_limit ? rest : quoted_text_limit);
        for__signal(cond::format_syntax_at, 2, shown, rest != 0 ? text + at : "");
        return cond::format_syntax;
    }

    // Ensures room for `bytes` more at buffer + used. It does not advance `used`; the emit
    // functions do so after copying.
    for_status reserve(uint32_t bytes) {
        // Summed in 64 bits so that the limit test cannot be fooled by a wrapped 32-bit total.
        const uint64_t needed = uint64_t{used} + bytes;
        if (needed > FOR_FMT_MAX_BYTES) return cond::format_syntax;  // offsets must fit 16 bits
        if (needed <= capacity) return 0;
        // Rounds up to whole blocks: with 512-byte blocks, 516 bytes needed give 1024.
        const uint32_t grown = static_cast<uint32_t>(
            (needed + fmt_compile_block - 1) / fmt_compile_block * fmt_compile_block);
        void* p = std::realloc(buffer, grown);
        // A failed realloc leaves the old block valid and `buffer` still pointing at it, so
        // compile_format can free it.
        if (p == nullptr) return cond::no_memory;
        buffer = static_cast<uint8_t*>(p);
        capacity = grown;
        return 0;
    }

    for_status emit_long(uint8_t op, int64_t er, int64_t ew, int64_t ed, int64_t ee) {
        if (ed > 255 || ee > 255) return cond::format_syntax;  // d, m and e are one byte each
        if (for_status s = reserve(FOR_FMT_LONG_BYTES)) return s;
        for_fmt_long el{};
        el.opcode = op;
        el.vfe_flags = 0;
        el.e = static_cast<uint8_t>(ee);
        el.d = static_cast<uint8_t>(ed);
        // Numbers read from digits are at most INT32_MAX, and P only negates one, so they survive
        // the narrowing of r and w.
        el.r = static_cast<int32_t>(er);
        el.w = static_cast<int32_t>(ew);
        std::memcpy(buffer + used, &el, sizeof el);
        used += FOR_FMT_LONG_BYTES;
        return 0;
    }

    // Clearing afterwards keeps a number or sign from reaching the next descriptor: in 1PE12.4 the
    // 1 is used up by P, and E starts with a repeat count of 1.
    for_status emit_control(uint8_t op, int64_t er = 0, int64_t ew = 0) {
        for_status s = emit_long(op, er, ew, 0, 0);
        clear_pending();
        return s;
    }

    // An edit-mode element (DC, DP, RU .. RP): the opcode and three unused bytes.
    for_status emit_mode(uint8_t op) {
        if (for_status s = reserve(FOR_FMT_SHORT_BYTES)) return s;
        const for_fmt_short el{op, {0, 0, 0}};
        std::memcpy(buffer + used, &el, sizeof el);
        used += FOR_FMT_SHORT_BYTES;
        clear_pending();
        return 0;
    }

    // DC and DP after a D, RU, RD, RZ, RN, RC and RP after an R: the mode element when the
    // letter stands alone and is followed by one of its second letters, else 0.
    uint8_t mode_of_pair(char first, char second) const {
        // With a number, sign or open element in front, this is no mode pair. character() then
        // goes on with D as a data descriptor and reports R as an error.
        if (!letter_alone()) return 0;
        if (first == 'D') return second == 'C' ? fmt_op::dc : second == 'P' ? fmt_op::dp : 0;
        switch (second) {
        case 'U': return fmt_op::ru;
        case 'D': return fmt_op::rd;
        case 'Z': return fmt_op::rz;
        case 'N': return fmt_op::rn;
        case 'C': return fmt_op::rc;
        case 'P': return fmt_op::rp;
        default: return 0;
        }
    }

    for_status emit_string(const char* s, size_t n) {
        // The length field has 16 bits. Testing first also keeps the padded size below within 32
        // bits.
        if (n > 0xFFFFu) return cond::format_syntax;
        // The text is filled with zeros to a multiple of four bytes, while head.length keeps the
        // real count: 5 characters occupy 8 bytes.
        const uint32_t padded = static_cast<uint32_t>((n + 3) & ~size_t{3});
        if (for_status st = reserve(FOR_FMT_STRING_HEAD_BYTES + padded)) return st;
        for_fmt_string_head head{};
        head.opcode = FOR_FMT_STRING;
        head.length = static_cast<uint16_t>(n);
        std::memcpy(buffer + used, &head, sizeof head);
        std::memcpy(buffer + used + FOR_FMT_STRING_HEAD_BYTES, s, n);
        std::memset(buffer + used + FOR_FMT_STRING_HEAD_BYTES + n, 0, padded - n);
        used += FOR_FMT_STRING_HEAD_BYTES + padded;
        return 0;
    }

    void begin(uint8_t op, bool preset_m) {
        // Taken before clear_pending() wipes number: 3I5 gives 3, I5 gives 1.
        const int64_t count = has_number ? number : 1;
        clear_pending();
        pending = op;
        fields = 1;
        r = count;
        m_preset = preset_m;
        // m travels in d, and this 1 stands until a written m replaces it in complete().
        if (preset_m) d = 1;
    }

    // Writes the pending element, if any, after storing a pending number in its next
    // operand. A mismatch of operands and opcode is a silent error.
    for_status complete() {
        // Not an error: ':', ')' and quotes call this whether or not an element is open.
        if (pending < 0) return 0;
        if (has_number) {
            // For F8.3 the '.' has already stored w = 8 and set fields to 2, so the 3 lands in d
            // and fields becomes 3.
            switch (fields) {
            case 1: w = number; break;
            case 2: d = number; m_preset = false; break;
            case 3: e = number; break;
            default: return cond::format_syntax;
            }
            ++fields;
        }
        uint8_t op = static_cast<uint8_t>(pending);
        // Widening has to come before the G0 default below, which tests for the wide opcode.
        if (fields > field_count[op]) op = wider_form(op);
        if (fields == 2 && m_preset) fields = 3;  // "I5" is I5.1
        if (op == fmt_op::gw && fields == 2 && w == 0) fields = 3;  // "G0" is G0.0
        if (fields != field_count[op]) return cond::format_syntax;
        for_status s = emit_long(op, r, w, d, e);
        // T, TL and TR only move the position and transfer no item, so they must not satisfy the
        // unlimited group test in run().
        if (op != fmt_op::t && op != fmt_op::tl && op != fmt_op::tr) ++data_descriptors;
        clear_pending();
        return s;
    }

    // The next character that is not a blank or tab, upper-cased, and its index.
    char peek_letter(size_t* at) const {
        // pos stays where it is; the caller moves it to *at only after accepting the pair. Blanks
        // may separate the two letters, so "B N" is BN. At the end of the text the result is 0 and
        // *at is length.
        size_t i = pos + 1;
        while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
        *at = i;
        if (i >= length) return 0;
        return ascii::upper(text[i]);
    }

    // The condition for descriptors that take no number in front and cannot directly follow an
    // element still open.
    bool letter_alone() const { return pending < 0 && !has_number && sign == sign_mark::none; }

    // Quoted text from the opening quote at pos; a doubled quote keeps one quote character
    // in the element before it and opens the next segment.
    for_status quoted() {
        const char quote = text[pos];
        size_t open = pos;
        bool after_doubled = false;
        for (;;) {
            const size_t start = open + 1;
            const void* found = start < length ? std::memchr(text + start, quote, length - start)
                                               : nullptr;
            if (found == nullptr) return syntax_at(length);
            const size_t close = static_cast<size_t>(static_cast<const char*>(found) - text);
            const size_t n = close - start;
            if (close + 1 < length && text[close + 1] == quote) {
                // n + 1 takes in the first quote of the pair, so the text is copied straight from
                // the source with no unescaping: 'it''s' becomes the two elements it' and s.
                if (for_status s = emit_string(text + start, n + 1)) return s;
                open = close + 1;
                after_doubled = true;
                continue;
            }
            // '' is an error, but in '''' the empty tail after the doubled quote is just the end
            // of the text, and the one quote has already been written.
            if (n == 0 && !after_doubled) return syntax_at(open);
            if (n != 0)
                if (for_status s = emit_string(text + start, n)) return s;
            pos = close + 1;
            return 0;
        }
    }

    for_status run();
    for_status character(char c);
};

// c is the upper-cased text[pos]. On success each case leaves pos beyond what it consumed, which
// is what makes the loop in run() advance. Literal text is copied from `text` itself and so keeps
// its case.
for_status compiler::character(char c) {
    const bool signed_pending = sign != sign_mark::none;
    switch (c) {
    case '(': {
        if (pending >= 0 || sign == sign_mark::minus) return syntax_at(pos);
        // Tested before unlimited_mark[depth] is written, which keeps the index inside the array.
        if (++depth > max_depth) return syntax_at(pos);
        // Has to be worked out before emit_control() below clears number.
        const bool unlimited = has_number && number == fmt_unlimited_repeat;
        unlimited_mark[depth] = unlimited ? data_descriptors : -1;
        if (for_status s = emit_control(fmt_op::group_start, has_number && number >= 2 ? number : 1))
            return s;
        ++pos;
        return 0;
    }
    case '*': {
        // The unlimited group "*(...)": its repeat count is the interpreter's unlimited one.
        size_t at = 0;
        // Nothing may stand before the '*', so 3*(I5) is an error.
        if (!letter_alone() || peek_letter(&at) != '(') return syntax_at(pos);
        number = fmt_unlimited_repeat;
        has_number = true;
        // Stops on the parenthesis, so the next round handles it as a group with number already
        // set.
        pos = at;
        return 0;
    }
    case ')':
        return cond::format_syntax;  // handled by run()
    case ',':
        if (signed_pending) return syntax_at(pos);
        // Elements such as 1X or quoted text are already written by now, so a comma after them has
        // nothing to do. A number with no descriptor, as in (3,I5), is an error.
        if (pending < 0) {
            if (has_number) return syntax_at(pos);
            ++pos;
            return 0;
        }
        if (for_status s = complete()) return s;
        ++pos;
        return 0;
    case '/': {
        if (signed_pending) return syntax_at(pos);
        // Without a written count the slash carries 0, unlike X, which carries 1; 3/ carries 3.
        int64_t count = 0;
        if (pending >= 0) {
            if (for_status s = complete()) return s;
        } else if (has_number) {
            count = number;
        }
        if (for_status s = emit_control(fmt_op::slash, count)) return s;
        ++pos;
        return 0;
    }
    case ':':
    case '$':
    case '\\':
        if (signed_pending) return syntax_at(pos);
        // No comma is needed before these: in I5: the I5 is written first, then the colon.
        if (for_status s = complete()) return s;
        if (for_status s = emit_control(c == ':' ? fmt_op::colon : fmt_op::dollar)) return s;
        ++pos;
        return 0;
    case '.':
        // Requires a width and no earlier '.', so F.3 and F8.3.1 are both rejected here.
        if (pending < 0 || fields != 1 || !has_number || signed_pending) return syntax_at(pos);
        w = number;
        fields = 2;
        number = 0;
        has_number = false;
        ++pos;
        return 0;
    case '\'':
    case '"':
        // Quoted text takes no repeat count, so 3'ab' is an error. In I5'ab' the 5 belongs to the
        // open I, which is written first.
        if (signed_pending || (has_number && pending < 0)) return syntax_at(pos);
        if (for_status s = complete()) return s;
        clear_pending();
        return quoted();
    case 'H': {
        if (pending >= 0 || signed_pending) return syntax_at(pos);
        const int64_t n = has_number ? number : 1;
        if (n == 0) return syntax_at(pos);
        // pos is below length here, so the subtraction cannot wrap.
        if (static_cast<uint64_t>(n) > length - pos - 1) return syntax_at(length);
        // The counted characters are taken as they stand, blanks, commas and quotes included: 5HA
        // b,c yields "A b,c".
        if (for_status s = emit_string(text + pos + 1, static_cast<size_t>(n))) return s;
        pos += 1 + static_cast<size_t>(n);
        clear_pending();
        return 0;
    }
    case 'R': {
        size_t at = 0;
        const uint8_t mode = mode_of_pair('R', peek_letter(&at));
        if (mode == 0) return syntax_at(pos);
        if (for_status s = emit_mode(mode)) return s;
        pos = at + 1;
        return 0;
    }
    case 'A': case 'D': case 'F': case 'G': case 'L': case 'I': case 'O': case 'Z': {
        if (c == 'D') {
            size_t at = 0;
            if (const uint8_t mode = mode_of_pair('D', peek_letter(&at))) {
                if (for_status s = emit_mode(mode)) return s;
                pos = at + 1;
                return 0;
            }
        }
        // Two data descriptors need a separator between them: I5F8.3 fails at the F.
        if (pending >= 0 || signed_pending) return syntax_at(pos);
        uint8_t op = 0;
        switch (c) {
        case 'A': op = fmt_op::a; break;
        case 'D': op = fmt_op::d; break;
        case 'F': op = fmt_op::f; break;
        case 'G': op = fmt_op::g; break;
        case 'L': op = fmt_op::l; break;
        case 'I': op = fmt_op::i; break;
        case 'O': op = fmt_op::o; break;
        default: op = fmt_op::z; break;
        }
        begin(op, c == 'I' || c == 'O' || c == 'Z');
        ++pos;
        return 0;
    }
    case 'E': {
        if (pending < 0) {
            if (signed_pending) return syntax_at(pos);
            size_t at = 0;
            const char next = peek_letter(&at);
            uint8_t op = fmt_op::e;
            if (next == 'N' || next == 'S') {
                op = next == 'N' ? fmt_op::enw : fmt_op::esw;
                // Now on the second letter; the shared ++pos below steps over it.
                pos = at;
            }
            begin(op, false);
            ++pos;
            return 0;
        }
        // With an element open, E introduces the exponent width. In E12.4E3 the '.' has stored w =
        // 12, the 4 goes into d here, and the 3 is left for complete() to store in e. E12E3 fails
        // because fields is still 1.
        const uint8_t op = exponent_form(static_cast<uint8_t>(pending));
        if (op == 0 || fields != 2 || !has_number || signed_pending) return syntax_at(pos);
        d = number;
        fields = 3;
        pending = op;
        number = 0;
        has_number = false;
        ++pos;
        return 0;
    }
    case 'B': {
        size_t at = 0;
        const char next = peek_letter(&at);
        if (next == 'N' || next == 'Z') {
            if (!letter_alone()) return syntax_at(pos);
            if (for_status s = emit_control(next == 'N' ? fmt_op::bn : fmt_op::bz)) return s;
            pos = at + 1;
            return 0;
        }
        if (pending >= 0 || signed_pending) return syntax_at(pos);
        begin(fmt_op::b, true);
        ++pos;
        return 0;
    }
    case 'P': {
        if (pending >= 0) return syntax_at(pos);
        if (signed_pending && !has_number) return syntax_at(pos);
        // The signed scale factor is passed in w, and a bare P means 0.
        const int64_t k = has_number ? (sign == sign_mark::minus ? -number : number) : 0;
        if (for_status s = emit_control(fmt_op::p, 0, k)) return s;
        ++pos;
        return 0;
    }
    case 'Q':
        if (!letter_alone()) return syntax_at(pos);
        if (for_status s = emit_control(fmt_op::q)) return s;
        ++pos;
        return 0;
    case 'S': {
        if (!letter_alone()) return syntax_at(pos);
        size_t at = 0;
        const char next = peek_letter(&at);
        uint8_t op = fmt_op::s;
        if (next == 'P' || next == 'S') {
            op = next == 'P' ? fmt_op::sp : fmt_op::ss;
            pos = at;
        }
        if (for_status s = emit_control(op)) return s;
        ++pos;
        return 0;
    }
    case 'T': {
        if (!letter_alone()) return syntax_at(pos);
        size_t at = 0;
        const char next = peek_letter(&at);
        uint8_t op = fmt_op::t;
        if (next == 'L' || next == 'R') {
            op = next == 'L' ? fmt_op::tl : fmt_op::tr;
            pos = at;
        }
        // The position follows the letter and ends up in w, so T10 is stored with r = 1 and w =
        // 10.
        begin(op, false);
        ++pos;
        return 0;
    }
    case 'X':
        if (signed_pending) return syntax_at(pos);
        if (pending >= 0) return cond::format_syntax;  // silent: X glued to a pending element
        if (for_status s = emit_control(fmt_op::x, has_number ? number : 1)) return s;
        ++pos;
        return 0;
    default:
        return syntax_at(pos);
    }
}

for_status compiler::run() {
    while (pos < length && text[pos] == ' ') ++pos;
    // Only blanks are skipped before the opening parenthesis; a tab there is an error, though tabs
    // are accepted later on.
    if (pos >= length || text[pos] != '(') return syntax_at(pos);
    if (for_status s = emit_control(fmt_op::format_start)) return s;
    depth = 1;
    ++pos;
    while (pos < length) {
        const char c = ascii::upper(text[pos]);
        // Blanks do not end a number: "I1 2" is read as I12.
        if (c == ' ' || c == '\t') {
            ++pos;
            continue;
        }
        if (c >= '0' && c <= '9') {
            // The old value is at most INT32_MAX, so this cannot overflow 64 bits before the test
            // below.
            number = number * 10 + (c - '0');
            if (number > INT32_MAX) return cond::format_syntax;  // cannot be placed in an operand
            has_number = true;
            ++pos;
            continue;
        }
        if (c == '-' || c == '+') {
            // A sign has to come before its digits, and only one is allowed.
            if (sign != sign_mark::none || has_number) return syntax_at(pos);
            sign = c == '-' ? sign_mark::minus : sign_mark::plus;
            ++pos;
            continue;
        }
        if (c == ')') {
            if (sign != sign_mark::none) return syntax_at(pos);
            // Written before the test below, so that a last descriptor such as the I5 in *(I5) is
            // counted.
            if (for_status s = complete()) return s;
            // The rest of the text is not examined.
            if (depth == 1) return emit_control(fmt_op::format_end);
            // The count only grows, so an unchanged one means nothing was added, nested groups
            // included: *(1X) opens and closes at the same count and is rejected, since X is not a
            // data descriptor.
            if (unlimited_mark[depth] >= 0 && unlimited_mark[depth] == data_descriptors)
                return syntax_at(pos);  // an unlimited group without a data descriptor
            if (for_status s = emit_control(fmt_op::group_end)) return s;
            --depth;
            ++pos;
            continue;
        }
        if (for_status s = character(c)) return s;
    }
    return syntax_at(length);  // the outermost parenthesis was never closed
}

}  // namespace

// `out` must not be null. On success the caller owns the buffer.
for_status compile_format(const char* text, size_t length, uint8_t** out) {
    *out = nullptr;
    // Value-initialization zeroes pos, used, depth and the counters; clear_pending() is still
    // needed to set pending to -1.
    compiler c{};
    c.text = text != nullptr ? text : "";
    c.length = text != nullptr ? length : 0;
    c.clear_pending();
    c.buffer = static_cast<uint8_t*>(std::malloc(fmt_compile_block));
    if (c.buffer == nullptr) return cond::no_memory;
    c.capacity = fmt_compile_block;
    const for_status status = c.run();
    if (status != 0) {
        // Frees through c.buffer, because growth may have moved the block allocated above.
        std::free(c.buffer);
        return status;
    }
    *out = c.buffer;
    return 0;
}

// Pairs with malloc and realloc above. Null is accepted, so the result of a failed compilation may
// be passed too.
void release_compiled_format(uint8_t* code) { std::free(code); }

}  // namespace vornmd

extern "C" FOR_EXPORT for_status for_fmt_compile(const for_text_descriptor* text,
                                                 uint8_t** fmt_code) {
    // Treated like empty text: run() finds no opening parenthesis and reports a syntax error.
    if (text == nullptr) return vornmd::compile_format(nullptr, 0, fmt_code);
    return vornmd::compile_format(text->address, static_cast<size_t>(text->length), fmt_code);
}
