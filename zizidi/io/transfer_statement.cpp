// The start and end steps that every data-transfer statement shares: acquiring the unit,
// the statement's flag copies, the implicit OPEN, the access and form checks, the release.
#include <bit>
#include <cstddef>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/open_request.hpp"
#include "zizidi/io/positioning.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {
namespace {

inline void copy_bit(uint32_t& word, uint32_t bit, bool on) {
    word = on ? (word | bit) : (word & ~bit);
}

// The bits `From` of `flags` moved to the place of the bits `To` (masks of one shape:
// a single bit or a run of bits).
template <uint32_t From, uint32_t To>
constexpr uint32_t moved_bits(uint32_t flags) {
    static_assert(From != 0 && From >> std::countr_zero(From) == To >> std::countr_zero(To));
    constexpr int from = std::countr_zero(From);
    constexpr int to = std::countr_zero(To);
    if constexpr (from >= to)
        return (flags & From) >> (from - to);
    else
        return (flags & From) << (to - from);
}

constexpr uint32_t statement_open_bits = open_flag::err_handled | open_flag::has_end;
constexpr uint32_t statement_option_bits = option_flag::has_eor | option_flag::fmt_input_options |
                                           option_flag::fmt_reinterpret |
                                           option_flag::quiet_conversion;

// Bits of the flags word that hold for this statement only, each word written once.
void copy_statement_flags(lub* unit, uint32_t flags) {
    const uint32_t open = moved_bits<FOR_SF_ERR_HANDLED, open_flag::err_handled>(flags) |
                          moved_bits<FOR_SF_END, open_flag::has_end>(flags);
    const uint32_t option =
        moved_bits<FOR_SF_EOR, option_flag::has_eor>(flags) |
        moved_bits<FOR_SF_FMT_INPUT_OPTIONS, option_flag::fmt_input_options>(flags) |
        moved_bits<FOR_SF_REINTERPRET, option_flag::fmt_reinterpret>(flags) |
        moved_bits<FOR_SF_QUIET_CONVERSION, option_flag::quiet_conversion>(flags);
    unit->open_flags = (unit->open_flags & ~statement_open_bits) | open;
    unit->option_flags = (unit->option_flags & ~statement_option_bits) | option;
    unit->previous_value_type = 0;
    unit->last_item_empty_array = 0;
}

// The numeric conversion chosen when the program was compiled: big-endian data from bit
// 16, a conversion code from bits 8..15 (0 and 255 mean none).
void copy_conversion_flags(lub* unit, uint32_t flags) {
    copy_bit(unit->option_flags, option_flag::big_endian, flags & FOR_SF_BIG_ENDIAN);
    const uint32_t code = (flags & FOR_SF_CONVERT_MASK) >> FOR_SF_CONVERT_SHIFT;
    if ((flags & FOR_SF_BIG_ENDIAN) || (code != 0 && code != 255)) {
        unit->option_flags |= option_flag::conversion_active;
        unit->convert_code = static_cast<uint8_t>(code == 255 ? 0 : code);
    }
}

struct open_defaults {
    open_access access;
    open_status status;
    open_form form;
};

open_defaults implicit_open_defaults(family fam) {
    const open_status status = family_reads(fam) ? open_status::old : open_status::unknown;
    switch (fam) {
    case family::write_seq_unformatted: case family::read_seq_unformatted:
    case family::rewrite_unformatted:
        return {open_access::sequential, status, open_form::unformatted};
    case family::write_direct_unformatted: case family::read_direct_unformatted:
        return {open_access::direct, status, open_form::unformatted};
    case family::write_direct_formatted: case family::read_direct_formatted:
        return {open_access::direct, status, open_form::formatted};
    default:
        return {open_access::sequential, status, open_form::formatted};
    }
}

// Connects an unconnected unit with its family's defaults. The connection layer keeps
// the record limit, RECL and associated variable of a unit described by DEFINE FILE.
for_status connect_implicitly(lub* unit, family fam) {
    const open_defaults d = implicit_open_defaults(fam);
    return implicit_open(unit, d.access, d.status, d.form);
}

// One check of the connection: when `test` holds, the statement fails, the diagnostic
// showing `shown` and IOSTAT= receiving `returned`.
enum class mismatch : uint8_t {
    read_only, keyed, direct, direct_unless_compat, formatted, unformatted, sequential,
    compat_not_direct
};
struct access_check {
    mismatch test;
    for_status shown;
    for_status returned;
};

constexpr access_check k_read_only{mismatch::read_only, cond::write_readonly, cond::write_readonly};
constexpr access_check k_direct_seq{mismatch::direct_unless_compat, cond::sequential_on_direct, cond::mixed_access};
constexpr access_check k_direct_seq_always{mismatch::direct, cond::sequential_on_direct, cond::mixed_access};
constexpr access_check k_formatted{mismatch::formatted, cond::unformatted_on_formatted, cond::mixed_access};
constexpr access_check k_unformatted{mismatch::unformatted, cond::formatted_on_unformatted, cond::mixed_access};
constexpr access_check k_keyed{mismatch::keyed, cond::direct_on_keyed, cond::mixed_access};
constexpr access_check k_keyed_mixed{mismatch::keyed, cond::mixed_access, cond::mixed_access};
constexpr access_check k_sequential{mismatch::sequential, cond::mixed_access, cond::mixed_access};
constexpr access_check k_compat_direct{mismatch::compat_not_direct, cond::direct_not_consistent,
                                       cond::direct_not_consistent};

// The bit of the open flags without which `test` cannot fail; 0 when none suffices.
constexpr uint32_t needed_open_bit(mismatch test) {
    switch (test) {
    case mismatch::read_only: return open_flag::read_only;
    case mismatch::keyed: return open_flag::keyed;
    case mismatch::direct: case mismatch::direct_unless_compat: return open_flag::direct;
    case mismatch::formatted: return open_flag::formatted;
    case mismatch::unformatted: return open_flag::unformatted;
    case mismatch::sequential: return open_flag::sequential;
    case mismatch::compat_not_direct: return 0;
    }
    return 0;
}

// A family's checks, with the open flags of which at least one must be set for any of
// them to fail (`always` when some check depends on other flags), so that a sound
// connection passes them with one test.
struct check_list {
    const access_check* checks;
    int count;
    uint32_t open_mask;
    bool always;
};

template <int N>
constexpr check_list list(const access_check (&checks)[N]) {
    check_list l{checks, N, 0, false};
    for (int i = 0; i < N; ++i) {
        const uint32_t bit = needed_open_bit(checks[i].test);
        l.open_mask |= bit;
        if (bit == 0) l.always = true;
    }
    return l;
}

constexpr access_check write_seq_unformatted_checks[] = {k_read_only, k_direct_seq, k_formatted};
constexpr access_check read_seq_unformatted_checks[] = {k_direct_seq, k_formatted};
constexpr access_check write_seq_formatted_checks[] = {k_read_only, k_direct_seq, k_unformatted};
constexpr access_check read_seq_formatted_checks[] = {k_direct_seq, k_unformatted};
constexpr access_check write_list_checks[] = {k_read_only, k_keyed_mixed, k_direct_seq, k_unformatted};
constexpr access_check read_list_checks[] = {k_keyed, k_unformatted};
constexpr access_check write_namelist_checks[] = {k_read_only, k_direct_seq_always, k_unformatted};
constexpr access_check read_namelist_checks[] = {k_direct_seq_always, k_unformatted};
constexpr access_check write_direct_unformatted_checks[] = {k_read_only, k_keyed};
constexpr access_check read_direct_unformatted_checks[] = {k_keyed};
constexpr access_check write_direct_formatted_checks[] = {k_read_only, k_keyed, k_unformatted,
                                                          k_compat_direct};
constexpr access_check read_direct_formatted_checks[] = {k_keyed, k_unformatted, k_compat_direct};
constexpr access_check rewrite_unformatted_checks[] = {k_read_only, k_formatted, k_sequential};
constexpr access_check rewrite_formatted_checks[] = {k_read_only, k_unformatted, k_sequential};

// Indexed by family; the internal families have no checks.
constexpr check_list family_checks[] = {
    list(write_seq_unformatted_checks), list(read_seq_unformatted_checks),
    list(write_seq_formatted_checks), list(read_seq_formatted_checks),
    list(write_list_checks), list(read_list_checks),
    list(write_namelist_checks), list(read_namelist_checks),
    list(write_direct_unformatted_checks), list(read_direct_unformatted_checks),
    list(write_direct_formatted_checks), list(read_direct_formatted_checks),
    list(rewrite_unformatted_checks), list(rewrite_formatted_checks),
    {nullptr, 0, 0, false}, {nullptr, 0, 0, false},
};
static_assert(sizeof family_checks / sizeof family_checks[0] ==
              static_cast<size_t>(family::read_internal) + 1);

const check_list& checks_of(family fam) { return family_checks[static_cast<uint8_t>(fam)]; }

bool fails(mismatch test, const lub* unit) {
    const uint32_t open = unit->open_flags;
    const bool compat = unit->option_flags & option_flag::compat;
    switch (test) {
    case mismatch::read_only: return open & open_flag::read_only;
    case mismatch::keyed: return open & open_flag::keyed;
    case mismatch::direct: return open & open_flag::direct;
    case mismatch::direct_unless_compat: return (open & open_flag::direct) && !compat;
    case mismatch::formatted: return open & open_flag::formatted;
    case mismatch::unformatted: return open & open_flag::unformatted;
    case mismatch::sequential: return open & open_flag::sequential;
    case mismatch::compat_not_direct: return compat && !(open & open_flag::direct);
    }
    return false;
}

// The per-statement bits that the statement's end clears.
void clear_statement_bits(lub* unit, family fam) {
    if (family_writes_sequential_text(fam)) {
        unit->open_flags &= ~(open_flag::err_handled | open_flag::has_end |
                              open_flag::end_of_file | open_flag::reserved_statement_marks);
        unit->option_flags &= ~option_flag::reserved_statement_marks;
        unit->device_flags &= ~device_flag::item_transferred;
        return;
    }
    // The other families clear what their start copied.
    unit->open_flags &= ~statement_open_bits;
    unit->option_flags &= ~statement_option_bits;
}

}  // namespace

// Bits that shape a connection, taken only when this statement connects the unit.
void copy_connection_flags(lub* unit, uint32_t flags, uint32_t extra) {
    copy_bit(unit->open_flags, open_flag::default_option, flags & FOR_SF_BLANK_ZERO);
    copy_bit(unit->option_flags, option_flag::newer_rules, flags & FOR_SF_NEWER_RULES);
    copy_bit(unit->option_flags, option_flag::no_blank_before_char,
             flags & FOR_SF_NO_BLANK_BEFORE_CHAR);
    const bool compat = flags & FOR_SF_COMPAT;
    copy_bit(unit->option_flags, option_flag::compat | option_flag::compat_errors, compat);
    copy_bit(unit->device_flags, device_flag::compat_scratch_here | device_flag::eof_returns_one,
             compat);
    copy_bit(unit->device_flags, device_flag::prompt_for_name, flags & FOR_SF_PROMPT_BLANK_NAME);
    copy_bit(unit->device_flags, device_flag::compat_widths | device_flag::compat_layout_default,
             flags & FOR_SF_COMPAT_WIDTHS);
    if (flags & FOR_SF_EXTRA) {
        copy_bit(unit->device_flags, device_flag::keep_negative_zero,
                 extra & FOR_XF_KEEP_NEGATIVE_ZERO);
        copy_bit(unit->device_flags, device_flag::buffered_default, extra & FOR_XF_BUFFERED);
        const uint32_t carriage = (extra & FOR_XF_CARRIAGE_MASK) >> FOR_XF_CARRIAGE_SHIFT;
        unit->device_flags = (unit->device_flags & ~device_flag::carriage_default_mask) |
                             (carriage << device_flag::carriage_default_shift);
    }
}

namespace {

// Steps after the flags copy for a unit that is not yet connected: the implicit OPEN, then
// the access and form checks.
[[gnu::noinline]] start_result connect_and_check(lub* unit, uint32_t flags, uint32_t extra,
                                                 family fam);

// The access and form checks of a connected unit.
[[gnu::noinline]] start_result check_connection(lub* unit, const check_list& checks) {
    for (int i = 0; i < checks.count; ++i) {
        const access_check& c = checks.checks[i];
        if (fails(c.test, unit))
            return {nullptr, for__io_error(io_action::release, c.shown, c.returned, unit)};
    }
    return {unit, 0};
}

start_result connect_and_check(lub* unit, uint32_t flags, uint32_t extra, family fam) {
    copy_connection_flags(unit, flags, extra);
    if (family_unformatted(fam)) copy_conversion_flags(unit, flags);
    if (for_status s = connect_implicitly(unit, fam))
        return {nullptr, for__io_error(io_action::reset, s, s, unit)};
    return check_connection(unit, checks_of(fam));
}

// Another unit on the same file still holds an output record: it goes out first.
[[gnu::noinline]] for_status complete_other_record(lub* unit, int32_t number) {
    if (for_status s = complete_pending_record(unit->node)) {
        release_unit(number, false);
        return s;
    }
    return 0;
}

// One mode specifier of the statement: 0 when not given, else its keyword's value; false
// when the text is none of the table's words.
bool take_mode(const for_text_descriptor& text, int keyword, uint8_t* mode) {
    if (text.length == 0) return true;
    const uint32_t value = match_keyword_value(keyword, text.address, static_cast<int32_t>(text.length));
    if (value == 0 || value > 0xFF) return false;
    *mode = static_cast<uint8_t>(value);
    return true;
}

// The statement's own specifiers over the unit's modes, and POS=.
[[gnu::noinline]] for_status take_specifiers(lub* unit, const for_transfer_specifiers& specs,
                                             family fam) {
    edit_modes& m = unit->statement_modes;
    if (!take_mode(specs.decimal, open_key::decimal, &m.decimal) ||
        !take_mode(specs.round, open_key::round, &m.round) ||
        !take_mode(specs.sign, open_key::sign, &m.sign) ||
        !take_mode(specs.blank, open_key::blank, &m.blank) ||
        !take_mode(specs.pad, open_key::pad, &m.pad) ||
        !take_mode(specs.delim, open_key::delim, &m.delim))
        return cond::invalid_argument;
    if (specs.position == 0) return 0;
    if (family_medium(fam) != transfer_medium::sequential ||
        !(unit->option_flags & option_flag::stream_access))
        return cond::mixed_access;
    if (specs.position < 0) return cond::invalid_argument;
    return position_stream_unit(unit, specs.position,
                                family_reads(fam) ? cond::read_error : cond::write_error);
}

// The statement's edit modes: the unit's, then the statement's specifiers.
template <family F>
inline start_result take_statement_modes(start_result r, const for_transfer_specifiers* specs) {
    if (r.unit == nullptr) return r;
    lub* unit = r.unit;
    unit->statement_modes = family_traits<F>::is_internal ? edit_modes{} : unit->unit_modes;
    if (specs == nullptr) return r;
    if (for_status s = take_specifiers(unit, *specs, F))
        return {nullptr, for__io_error(io_action::release, s, s, unit)};
    return r;
}

// Acquiring, the flag copies, the implicit OPEN and the checks.
template <family F>
inline start_result start_and_check(for_word* frame, int32_t unit_number, uint32_t flags,
                                    uint32_t extra) {
    using traits = family_traits<F>;
    const int32_t number = traits::is_internal ? FOR_UNIT_INTERNAL : unit_number;
    lub* unit = nullptr;
    if (for_status s = acquire_unit(number, &unit, frame, traits::statement_kind))
        return {nullptr, for__error_before_unit(s, flags, number)};

    if constexpr (traits::writes_sequential_text) {
        const file_node* node = unit->node;
        if (node != nullptr && node->record_pending && node->pending_writer != unit) {
            if (for_status s = complete_other_record(unit, number))
                return {nullptr, static_cast<int>(condition_number(s))};
        }
    }

    copy_statement_flags(unit, flags);
    if constexpr (traits::is_internal) {
        return {unit, 0};
    } else {
        if (!(unit->open_flags & open_flag::connected)) return connect_and_check(unit, flags, extra, F);
        if constexpr (traits::medium == transfer_medium::sequential) {
            // A sequential statement on a direct-access unit goes on from its last record.
            if (!settle_record_position(unit))
                return {nullptr, for__io_error(io_action::release, cond::needs_seek,
                                               cond::needs_seek, unit)};
        }
        const check_list& checks = checks_of(F);
        // Short way: a connection without any of the bits the checks test passes them all.
        // Reference: check_connection.
        if (fast_paths && !checks.always && (unit->open_flags & checks.open_mask) == 0)
            return {unit, 0};
        return check_connection(unit, checks);
    }
}

}  // namespace

template <family F>
[[gnu::flatten]] start_result start_statement(for_word* frame, int32_t unit_number,
                                              uint32_t flags, uint32_t extra,
                                              const for_transfer_specifiers* specifiers) {
    return take_statement_modes<F>(start_and_check<F>(frame, unit_number, flags, extra),
                                   specifiers);
}

template start_result start_statement<family::write_seq_unformatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::read_seq_unformatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::write_seq_formatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::read_seq_formatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::write_list>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::read_list>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::write_namelist>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::read_namelist>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::write_direct_unformatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::read_direct_unformatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::write_direct_formatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::read_direct_formatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::rewrite_unformatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::rewrite_formatted>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::write_internal>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);
template start_result start_statement<family::read_internal>(
    for_word*, int32_t, uint32_t, uint32_t, const for_transfer_specifiers*);

int end_statement(for_word* frame, lub* unit, family fam) {
    clear_statement_bits(unit, fam);
    const for_status s = release_unit(unit->unit_number, false);
    if (frame != nullptr) frame[FOR_FRAME_LUB] = 0;
    return condition_number(s);
}

}  // namespace vornmd
