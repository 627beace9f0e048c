// NAMELIST input: READ (u, NML=g). A parser of twelve states over the scanner's tokens finds
// the group's header, selects each variable named (subscripts, a substring, components),
// stores its values (repeat counts, nulls), lists the group for "?" and "=?", and ends at the
// group's end mark.
#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/transfer_statement.hpp"
#include "zizidi/transfer/list_scanner.hpp"
#include "zizidi/transfer/namelist_group.hpp"
#include "zizidi/transfer/namelist_scanner.hpp"
#include "zizidi/transfer/namelist_store.hpp"

namespace vornmd {
namespace {

// Goes with each group and selection call that may have to report a broken descriptor stream.
constexpr char module_name[] = "for_rseq_nml";

namespace c = nml_class;

// The parser's states; 0 is a syntax error.
namespace state {
// The value 0 for error matters: table cells that make_transitions leaves alone are zero and so
// refuse their token.
inline constexpr uint8_t error = 0, seek = 1, list_names = 2, list_values = 3, mark_seen = 4,
                         group_name = 5, variable = 6, substring = 7, subscripts = 8,
                         after_equals = 9, value = 10, end = 11, after_component = 12;
// Sizes the table's rows, so it must stay one above the highest state.
inline constexpr int count = 13;
}  // namespace state

struct transition_table {
    uint8_t next[state::count][c::count];
};

// Starts with every cell at error, then writes the allowed moves. A new state or token class is
// therefore a syntax error until a move is listed for it, except in the two seeking rows filled
// below.
constexpr transition_table make_transitions() {
    transition_table t{};
    auto set = [&t](uint8_t from, std::initializer_list<std::pair<uint8_t, uint8_t>> moves) {
        for (const auto& [cls, to] : moves) t.next[from][cls] = to;
    };
    // Seeking the header and after its mark, every token not listed stays (or goes back) to
    // seeking.
    for (int cls = 0; cls < c::count; ++cls) {
        // This fill has to come before the calls of set, which overwrite single cells of these two
        // rows.
        t.next[state::seek][cls] = state::seek;
        t.next[state::mark_seen][cls] = state::seek;
    }
    set(state::seek, {{c::end_of_file, state::end}, {c::mark, state::mark_seen},
                      {c::query, state::list_names}, {c::query_values, state::list_values},
                      {c::component, state::error}, {c::other, state::error}});
    set(state::mark_seen, {{c::end_of_file, state::end}, {c::mark, state::seek},
                           {c::name, state::group_name}, {c::component, state::error},
                           {c::other, state::error}});
    set(state::group_name, {{c::end_of_file, state::end}, {c::mark, state::end},
                            {c::name, state::variable}, {c::query, state::list_names},
                            {c::end_of_record, state::group_name},
                            {c::query_values, state::list_values}});
    set(state::variable, {{c::end_of_file, state::end}, {c::equals, state::after_equals},
                          {c::end_of_record, state::variable}, {c::subscripts, state::subscripts},
                          {c::substring, state::substring}, {c::component, state::after_component}});
    set(state::substring, {{c::end_of_file, state::end}, {c::equals, state::after_equals},
                           {c::end_of_record, state::substring}});
    set(state::subscripts, {{c::end_of_file, state::end}, {c::equals, state::after_equals},
                            {c::end_of_record, state::subscripts}, {c::substring, state::substring},
                            {c::component, state::after_component}});
    set(state::after_equals, {{c::end_of_file, state::end}, {c::mark, state::end},
                              {c::end_of_record, state::after_equals}, {c::number, state::value},
                              {c::exponent_word, state::value}, {c::character, state::value},
                              {c::logical, state::value}, {c::complex, state::value},
                              {c::comma, state::value}});
    set(state::value, {{c::end_of_file, state::end}, {c::mark, state::end},
                       {c::name, state::variable}, {c::query, state::list_names},
                       {c::end_of_record, state::value}, {c::number, state::value},
                       {c::exponent_word, state::value}, {c::character, state::value},
                       {c::logical, state::value}, {c::complex, state::value},
                       {c::comma, state::value}, {c::query_values, state::list_values}});
    set(state::after_component, {{c::end_of_file, state::end}, {c::name, state::variable},
                                 {c::end_of_record, state::after_component}});
    return t;
}
// For example, a name in state value leads to variable, while a comma in state variable finds a
// zero cell and ends the READ with a syntax error.
constexpr transition_table transitions = make_transitions();

// Tells the scanner what may come next, as the same characters can mean different things by place.
// The default serves group_name and after_component, the remaining states parse can rest in.
nml_context context_of(uint8_t s) {
    switch (s) {
    case state::seek: return nml_context::seeking;
    case state::mark_seen: return nml_context::header;
    case state::variable: return nml_context::after_name;
    case state::subscripts: return nml_context::after_subscripts;
    case state::substring: return nml_context::after_substring;
    case state::after_equals: case state::value: return nml_context::values;
    default: return nml_context::names;
    }
}

// The state of one READ, shared by parse and its helpers. The statement's own arguments are kept
// beside the parser's data because list_group passes them on to a WRITE of the same group.
struct reader {
    lub* unit;
    uint32_t flags;
    uint32_t extra;
    const uint8_t* desc;
    const for_word* addr;
    bool exact_names;
    const char* group;
    int32_t group_length;
    item_cursor variables;  // the group's first variable
    nml_scanner scanner;
    nml_token token;
    nml_selection selection;
    bool after_comma;       // a comma (or the "=") came last: another comma is a null
    // True from the "=" to the first comma or value. It lets a scalar take one null value, as in
    // "x = ,".
    bool after_equals;
};

// The group listed on the TYPE unit: names only for "?", names and values for "=?". The
// listing's own failures do not end the READ.
void list_group(reader& r, bool values) {
    // The listing is a statement of its own on another unit, so it gets its own frame and leaves
    // the one of the running READ alone.
    for_word frame[FOR_FRAME_WORDS] = {};
    // Only these two flags carry over from the READ; its other flags are not handed to the WRITE.
    constexpr uint32_t kept = uint32_t{FOR_SF_NML_EXACT_NAMES} | uint32_t{FOR_SF_NEWER_RULES};
    uint32_t flags = FOR_SF_ERR_HANDLED | (r.flags & kept);
    if (!values) flags |= FOR_SF_NML_NAMES_ONLY;
    // The extra word is a variadic argument, so it is passed exactly when its flag announces it.
    if (r.flags & FOR_SF_EXTRA)
        for_write_seq_nml(frame, FOR_UNIT_TYPE, flags | FOR_SF_EXTRA, r.desc, r.addr, r.extra);
    else
        for_write_seq_nml(frame, FOR_UNIT_TYPE, flags, r.desc, r.addr);
}

// A comma in the values: a separator, or (after another comma or the "=") a null value.
for_status take_comma(reader& r) {
    // In "1,,3" the first comma follows a value and only separates. The second finds after_comma
    // set and skips the second element, so 3 goes to the third. A scalar has nothing to skip: "x =
    // ," is accepted once, but a second comma there, or in "x = 5,,", is one value too many.
    if (r.after_comma) {
        if (r.selection.scalar) {
            if (!r.after_equals) return cond::namelist_too_many_values;
        } else {
            if (for_status s = nml_skip_element(&r.selection)) return s;
        }
    }
    r.after_comma = true;
    r.after_equals = false;
    return 0;
}

// The actions of entering state `to` from `from` with the current token; *next is the state
// the parser goes to (seeking again after another group's name).
for_status enter(reader& r, uint8_t from, uint8_t to, uint8_t* next) {
    const nml_token& t = r.token;
    nml_selection& sel = r.selection;
    *next = to;
    switch (to) {
    case state::group_name:
        // Another group's name sends the parser back to seeking, so that group is passed over and
        // the search for the header goes on.
        if (from == state::mark_seen &&
            !nml_same_name(reinterpret_cast<const char*>(t.text), t.length, r.group,
                           r.group_length, r.exact_names))
            *next = state::seek;
        return 0;
    case state::variable:
        if (t.cls != c::name) return 0;
        // For "a%b" the name a is looked up among the group's variables. The name b arrives from
        // after_component, and the flag makes it a component of the structure selected before.
        return nml_select(&sel, r.variables, from == state::after_component,
                          reinterpret_cast<const char*>(t.text), t.length, r.exact_names,
                          module_name);
    case state::subscripts: return nml_select_subscripts(&sel, t, module_name);
    case state::substring: return nml_select_substring(&sel, t);
    case state::after_component:
        // Only a structure can be followed by a component; the check runs before the component's
        // name is read.
        return sel.current.structure ? 0 : cond::namelist_invalid_reference;
    case state::after_equals:
        if (t.cls != c::equals) return 0;
        // The "=" counts as a comma, so a comma directly after it stands for a null value and not
        // for a separator.
        r.after_comma = true;
        r.after_equals = true;
        // Comes only now because subscripts, substring and components, which stand before the "=",
        // have by then all narrowed the selection.
        return nml_begin_values(&sel, module_name);
    case state::value:
        if (t.cls == c::comma) return take_comma(r);
        if (t.cls == c::end_of_record) return 0;
        // After a value the next comma is a plain separator, so both marks are dropped.
        r.after_comma = false;
        r.after_equals = false;
        return nml_store(&sel, r.unit->statement_block, t);
    default:
        return 0;
    }
}

// Reads the group; 0 at its end, else the statement's error.
for_status parse(reader& r) {
    // Each turn reads one token in the context of the current state, looks up the move, and lets
    // enter carry out its action. Errors, listings, the end and record ends inside a state are
    // dealt with before enter is called.
    uint8_t s = state::seek;
    for (;;) {
        // The selected item's type matters to the scanner only where a value may come.
        const bool character_target =
            (s == state::after_equals || s == state::value) && r.selection.character;
        // After a name, "(" can open subscripts or a substring. The selection knows which one fits
        // the variable and tells the scanner.
        const bool paren_substring = s == state::variable && r.selection.substring_next;
        if (for_status e = nml_next_token(&r.scanner, context_of(s), character_target,
                                          paren_substring, &r.token))
            return e;
        uint8_t to = transitions.next[s][r.token.cls];
        if (to == state::error) return cond::namelist_syntax;
        if (to == state::list_names || to == state::list_values) {
            list_group(r, to == state::list_values);
            // A listing ends the value list: after "x = 1 ?" a further value is a syntax error,
            // and a name or the end mark must follow. From the other states the parser stays where
            // it was.
            if (s == state::value) s = state::group_name;
            continue;
        }
        // The end mark is the only successful end. It may come right after an "=", which then
        // stores nothing. The end of the file is an error status in every state, even after
        // complete values.
        if (to == state::end)
            return r.token.cls == c::end_of_file ? cond::end_of_file : 0;
        // A record end inside a state changes nothing.
        if (to == s && r.token.cls == c::end_of_record) continue;
        // enter may replace the target, as it does for another group's name.
        uint8_t next = to;
        if (for_status e = enter(r, s, to, &next)) return e;
        s = next;
    }
}

// Failures after a successful start_statement return through here, so that the unit is given up
// along with the error report.
int fail(lub* unit, for_status s) { return for__io_error(io_action::release, s, s, unit); }

int read_namelist(for_word* frame, int32_t unit_number, uint32_t flags, const uint8_t* desc,
                  const for_word* addr, uint32_t extra) {
    const start_result started =
        start_statement<family::read_namelist>(frame, unit_number, flags, extra);
    // Without a unit there is nothing to release, so the status goes back directly and not through
    // fail.
    if (started.unit == nullptr) return started.status;
    lub* unit = started.unit;
    if (unit->statement_block == nullptr) {
        for__internal_error(module_name, __LINE__);
        return fail(unit, cond::internal_error);
    }
    const bool free_form = (flags & FOR_SF_NEWER_RULES) != 0;
    unit->statement_block->edit_options = 0;
    list_input_state& st = unit->statement_block->list_input;
    list_scan_begin(&st, unit, false, free_form);
    // Must follow list_scan_begin, which sets this to 0. Without the newer rules the first column
    // of each record is passed over.
    st.columns_skipped = free_form ? 0 : 1;

    // The struct has no initial values, so every field has to be set before parse uses it; the
    // token is filled by the first nml_next_token.
    reader r;
    r.unit = unit;
    r.flags = flags;
    r.extra = extra;
    r.desc = desc;
    r.addr = addr;
    r.exact_names = (flags & FOR_SF_NML_EXACT_NAMES) != 0;
    r.after_comma = false;
    r.after_equals = false;
    nml_selection_clear(&r.selection);
    // nml_group_name moves this cursor on to the first variable, while r.desc and r.addr stay at
    // the group name, where a listing has to begin.
    r.variables = {desc, addr};
    if (for_status s = nml_group_name(&r.variables, module_name, &r.group, &r.group_length))
        return fail(unit, s);
    nml_scanner_begin(&r.scanner, unit, free_form);
    if (list_input_record_pending(unit)) {
        // The record a non-advancing READ left is read again from its start.
        uint8_t* start = unit->record_start + st.columns_skipped;
        // A record shorter than the skipped columns would put the start past its end. An empty
        // record with one column to skip gives limit + 1, and the cursor is held at the limit.
        unit->record_cursor = start < unit->record_limit ? start : unit->record_limit;
        // Cleared because the reposition is now done; left set, the next READ would go back to the
        // start again. The node is not null here, as list_input_record_pending has tested it.
        unit->node->needs_reposition = 0;
    } else {
        r.scanner.record_consumed = true;  // the first token reads the first record
    }
    // Only a group read to its end mark reaches end_statement; any other outcome is reported by
    // fail.
    if (for_status s = parse(r)) return fail(unit, s);
    return end_statement(frame, unit, family::read_namelist);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_read_seq_nml(for_word* frame, int32_t unit, uint32_t flags,
                                           const uint8_t* desc, const for_word* addr, ...) {
    // Declares extra, taken from the arguments behind addr, the last named parameter. The flags
    // have to say whether the caller passed one.
    VORNMD_EXTRA_FLAGS(extra, flags, addr);
    return read_namelist(frame, unit, flags, desc, addr, extra);
}
