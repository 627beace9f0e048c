// Module for_nt_open_proc: connecting a unit to a file or device as an OPEN request says
// (access, sharing and creation rules, record layout defaults, positioning, the buffer).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/for_exit_handler.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/open_request.hpp"
#include "zizidi/platform/ascii_case.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {

// Picks between two codes for the same failure. A unit with the compat_errors option gets the
// second code, any other the first. A null unit gets the first, so this can be called before a
// unit is known.
for_status open_error(const lub* unit, for_status standard, for_status compat) {
    bool alternative = unit != nullptr && (unit->option_flags & option_flag::compat_errors);
    return alternative ? compat : standard;
}

// Turns a disposition into the flags that act at close, without touching the unit. The marks are
// cleared first, so every refusal hands back 0. The caller must already have put scratch and
// read_only into open_flags, since the checks here read them from there.
for_status disposition_marks(uint32_t disposition, uint32_t open_flags, uint32_t* marks) {
    *marks = 0;
    const bool scratch = (open_flags & open_flag::scratch) != 0;
    const bool read_only = (open_flags & open_flag::read_only) != 0;
    switch (disposition) {
    case 0: return 0;
    case open_value::disposition::keep:
        return scratch ? cond::inconsistent_open_close : 0;
    case open_value::disposition::del:
        // Deleting a read-only file is refused. On a scratch file it is accepted, because such a
        // file goes away at close anyway.
        if (read_only) return cond::inconsistent_open_close;
        *marks = open_flag::delete_at_close;
        return 0;
    case open_value::disposition::print:
    case open_value::disposition::submit:
        if (scratch) return cond::inconsistent_open_close;
        *marks = disposition == open_value::disposition::print ? open_flag::print_at_close
                                                               : open_flag::submit_at_close;
        return 0;
    case open_value::disposition::print_delete:
    case open_value::disposition::submit_delete:
        // The combined forms carry the limits of both halves: printing or submitting rules out
        // scratch, deleting rules out read-only.
        if (scratch || read_only) return cond::inconsistent_open_close;
        *marks = open_flag::delete_at_close;
        *marks |= disposition == open_value::disposition::print_delete ? open_flag::print_at_close
                                                                       : open_flag::submit_at_close;
        return 0;
    default: return cond::invalid_argument;
    }
}

namespace {

constexpr uint8_t end_file_byte = 26;

bool is_blank_or_zero(uint8_t c) { return c == ' ' || c == 0; }

// Reads `count` bytes ending at the end of the file; false when the file is shorter.
bool read_tail(plat::handle h, int64_t size, uint8_t* out, uint32_t count) {
    // This test also keeps size - count below from going negative, so the seek target is inside
    // the file.
    if (size < static_cast<int64_t>(count)) return false;
    int64_t at = 0;
    if (!plat::seek(h, size - count, plat::seek_from::begin, &at)) return false;
    uint32_t done = 0;
    // A short read counts as failure, so callers never compare bytes of the buffer that were not
    // filled.
    return plat::read_file(h, out, count, &done) && done == count;
}

// How many bytes at the end of the file form an end-file record, 0 when there is none.
int64_t end_file_record_bytes(const lub* unit, int64_t size) {
    plat::handle h = unit->os_handle;
    uint8_t tail[16];
    // What an end-file record looks like depends on the record type. Each case compares the last
    // bytes of the file with one exact pattern, and a file too short for the pattern, or a failed
    // read, counts as having none.
    switch (unit->record_type) {
    case record_type::fixed: {
        uint32_t n = unit->record_length;
        // Records above 1 MiB are not examined, which bounds the allocation below. For such a file
        // the answer is 0, as when no end-file record exists.
        if (n == 0 || size < static_cast<int64_t>(n) || n > 1u << 20) return 0;
        uint8_t* record = static_cast<uint8_t*>(std::malloc(n));
        if (record == nullptr) return 0;
        bool found = read_tail(h, size, record, n) && record[0] == end_file_byte;
        // Byte 26 alone is not enough for a fixed record: the remaining n - 1 bytes must all be
        // blanks or zeros, otherwise it is taken as data that happens to begin with 26.
        for (uint32_t i = 1; found && i < n; ++i) found = is_blank_or_zero(record[i]);
        std::free(record);
        return found ? n : 0;
    }
    case record_type::variable:
    case record_type::variable_old: {
        // Nine bytes are a record of length one: a 4-byte length of 1, the byte 26, and the same
        // length again.
        if (!read_tail(h, size, tail, 9)) return 0;
        static constexpr uint8_t little[4] = {1, 0, 0, 0}, big[4] = {0, 0, 0, 1};
        // The length words are compared as raw bytes, so the pattern has to follow the byte order
        // of the unit's data, not that of the machine.
        const uint8_t* one = (unit->option_flags & option_flag::big_endian) ? big : little;
        bool found = std::memcmp(tail, one, 4) == 0 && tail[4] == end_file_byte &&
                     std::memcmp(tail + 5, one, 4) == 0;
        return found ? 9 : 0;
    }
    case record_type::segmented: {
        if (!read_tail(h, size, tail, 4)) return 0;
        return (tail[0] == 1 && tail[1] == 0 && tail[2] == end_file_byte && tail[3] == 0) ? 4 : 0;
    }
    case record_type::stream_lf: {
        // Byte 26 at the start of a line, then CR LF (or LF).
        for (uint32_t n : {4u, 3u}) {
            if (size < static_cast<int64_t>(n) - 1) continue;
            // When the file holds nothing but the end-file line there is no byte in front to read.
            // With a size of 3 and n = 4, three bytes are taken and the start of the file counts
            // as the start of the line.
            bool whole_file = size == static_cast<int64_t>(n) - 1;
            uint32_t take = whole_file ? n - 1 : n;
            if (!read_tail(h, size, tail, take)) continue;
            const uint8_t* line = whole_file ? tail : tail + 1;
            bool starts_line = whole_file || tail[0] == '\n';
            bool found = (n == 4) ? (line[0] == end_file_byte && line[1] == '\r' && line[2] == '\n')
                                  : (line[0] == end_file_byte && line[1] == '\n');
            if (found && starts_line) return n - 1;
        }
        return 0;
    }
    case record_type::stream_cr: {
        // The same idea as for stream_lf with a two-byte line: three bytes are read when there are
        // three, and a two-byte file is the line itself. Smaller files fail in read_tail.
        if (!read_tail(h, size, tail, size >= 3 ? 3 : 2)) return 0;
        const uint8_t* line = size >= 3 ? tail + 1 : tail;
        bool starts_line = size < 3 || tail[0] == '\r';
        return (starts_line && line[0] == end_file_byte && line[1] == '\r') ? 2 : 0;
    }
    case record_type::stream: {
        if (!read_tail(h, size, tail, 1)) return 0;
        return tail[0] == end_file_byte ? 1 : 0;
    }
    default: return 0;
    }
}

// Positions at the end of the file; an end-file record there is overwritten by the next
// record written.
for_status position_at_end(lub* unit) {
    // Relies on record_type, record_length, device_class and the disk_file flag of the unit, so
    // the steps that settle those must have run before it.
    int64_t size = 0, at = 0;
    plat::handle h = unit->os_handle;
    if (unit->open_flags & open_flag::disk_file) {
        if (!plat::file_size(h, &size)) {
            unit->system_error = plat::last_error();
            return cond::needs_seek;
        }
        // Reading the tail needs read access; a write-only unit simply goes to the end.
        int64_t back = (unit->option_flags & option_flag::write_only)
                           ? 0 : end_file_record_bytes(unit, size);
        // In the compatibility layout one byte is stepped over even when it is not 26, so the next
        // record replaces it. An empty file has no such byte, and without the size test the seek
        // would aim at -1.
        if (unit->device_class == device_class::unfmt_seq_compat && back == 0 && size > 0)
            back = 1;  // over the layout's end mark
        if (!plat::seek(h, size - back, plat::seek_from::begin, &at)) {
            unit->system_error = plat::last_error();
            return cond::needs_seek;
        }
    } else if (plat::get_file_type(h) == plat::file_type::disk) {
        if (!plat::seek(h, 0, plat::seek_from::end, &at)) {
            unit->system_error = plat::last_error();
            return cond::needs_seek;
        }
    }
    // The number of records in front of this point has not been counted, so the unit must not keep
    // an old number. The as-is flag is cleared because the position has now been chosen.
    unit->record_number = record_number_unknown;
    unit->option_flags &= ~option_flag::position_asis;
    return 0;
}

// The error of a failed system open, by system error code.
for_status open_failure(const lub* unit, uint32_t code) {
    // Related system codes share one condition. Only the cases that go through open_error change
    // with the unit's compat_errors option; anything not listed becomes the general open_failure.
    switch (code) {
    case plat::win_error::file_not_found:
    case plat::win_error::path_not_found:
        return open_error(unit, cond::file_not_found, cond::alt_file_not_found);
    case plat::win_error::too_many_open_files:
        return open_error(unit, cond::open_failure, cond::alt_too_many_open_files);
    case plat::win_error::access_denied:
    case plat::win_error::write_protect:
        return open_error(unit, cond::access_denied, cond::alt_access_not_allowed);
    case plat::win_error::invalid_drive:
    case plat::win_error::bad_unit: return cond::no_such_device;
    case plat::win_error::file_exists:
    case plat::win_error::already_exists:
        return open_error(unit, cond::cannot_overwrite, cond::alt_file_exists);
    case plat::win_error::invalid_name:
    case plat::win_error::bad_pathname:
    case plat::win_error::filename_exceeds_range: return cond::file_name_error;
    default: return cond::open_failure;
    }
}

// True for unformatted, compatibility layout and binary alike. The three are kept in two different
// flag words, so testing open_flags alone would miss the last two.
bool is_unformatted_like(const lub* unit) {
    return (unit->open_flags & open_flag::unformatted) ||
           (unit->option_flags & (option_flag::compat_layout | option_flag::binary));
}

// The device flags say what others are denied, the system mode says what they are still allowed.
// Denying reading therefore yields share::write. The default case, which covers denying writing,
// yields share::read.
uint32_t sharing_of(uint32_t device_flags) {
    switch (device_flags & device_flag::share_mask) {
    case device_flag::share_shared: return plat::share::both;
    case device_flag::share_deny_read: return plat::share::write;
    case device_flag::share_deny_both: return plat::share::none;
    default: return plat::share::read;
    }
}

// What the connection has made so far, undone when a later step fails.
struct connect_state {
    // Set when name resolution reports a scratch name. scratch_name holds text only while this is
    // true.
    bool scratch_created = false;
    // Set only for a file opened here or by the user's routine, never for a standard handle.
    // connect_unit uses it to decide what to undo.
    bool opened = false;
    char scratch_name[2 * max_file_name + 8];
};

// Gives the unit its own copy of the name. The copy takes length + 1 bytes, so the name passed
// must have its terminating zero right after those characters. If memory runs out, the old name
// stays in place.
for_status store_name(lub* unit, const char* name, int32_t length) {
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (copy == nullptr) return cond::no_memory;
    std::memcpy(copy, name, static_cast<size_t>(length) + 1);
    // A length of zero marks a name that is not to be freed here, so pointer and length have to be
    // changed together, as the two lines below do.
    if (unit->file_name != nullptr && unit->file_name_length != 0) std::free(unit->file_name);
    unit->file_name = copy;
    unit->file_name_length = static_cast<int16_t>(length);
    return 0;
}

// One connection: the unit, the request, and the decisions each group of steps makes for
// the groups after it.
struct connection {
    // The request is copied, so defaults filled in later do not reach the caller's copy. The
    // unit's three flag words are bound by reference: every change to of, op or df is made in the
    // unit at once and stays there when a later step fails.
    connection(const open_request& given, lub* unit, connect_state* made)
        : req(given), u(unit), state(made),
          compat((unit->option_flags & option_flag::compat) != 0), of(unit->open_flags),
          op(unit->option_flags), df(unit->device_flags) {}

    // The groups of steps, in the order connect_steps runs them.
    void fill_implicit_defaults();
    for_status take_file_name();
    for_status decide_access();
    for_status decide_form_and_layout();
    for_status decide_record_options();
    for_status decide_class_and_buffering();
    for_status open_the_file();
    for_status finish_record_layout();
    for_status position_the_file();
    for_status set_up_buffers();
    for_status position_and_connect();

    open_request req;  // the request, with the defaults of an implicit OPEN filled in
    lub* const u;
    connect_state* const state;
    // Read once from the unit at the start. It keeps its value even though op, the word it comes
    // from, is changed by the steps.
    const bool compat;
    uint32_t& of;
    uint32_t& op;
    uint32_t& df;
    resolved_name resolved;
    bool is_device = false;
    // Access and creation.
    uint32_t rights = plat::access::read | plat::access::write;
    // Starts true and is cleared as soon as the request fixes one direction of access, so that an
    // explicit choice is not quietly replaced by another.
    bool retry = true;  // a refused open may be tried again read-only
    bool direct = false;
    bool keyed = false;
    bool append_access = false;
    // The rule unless a status changes it: an existing file is opened, a missing one is made.
    plat::creation creation = plat::creation::open_always;
    uint32_t attributes = plat::attribute::normal;
    bool replace = false;  // STATUS='REPLACE': the file is emptied once open
    // Form and record layout.
    bool formatted = false;
    bool binary = false;
    bool layout = false;  // unformatted data in the compatibility layout
    bool unformatted_like = false;
    uint8_t rtype = record_type::none;
    uint8_t carriage = carriage::unset;
    uint8_t org = 0;
    bool recl_given = false;
    uint64_t record_length = 0;
    int32_t file_class = 0;
    // What the open file turned out to be.
    plat::file_type ftype = plat::file_type::unknown;
};

// 1. The defaults an implicit OPEN takes from the unit.
void connection::fill_implicit_defaults() {
    // A compatibility-mode implicit OPEN without a name or status is a scratch file,
    // except on the units that take a standard handle: their output goes where it always
    // goes, and no file is made for them.
    if (req.implicit && compat && req.file_spec == nullptr && req.status == 0 &&
        !default_name_is_standard_handle(u))
        req.status = open_value::status::scratch;
    // A unit described by DEFINE FILE keeps the record length and limit of its definition.
    if (req.implicit && (of & open_flag::define_file)) {
        // Only values the statement left at zero are taken from the unit; a value in the request
        // wins. This has to come before decide_record_options, which writes the request's values
        // back into the same unit fields.
        if (req.recl == 0) req.recl = u->recl;
        if (req.max_record == 0) req.max_record = u->max_record;
        if (req.assoc_variable == nullptr) {
            req.assoc_variable = u->assoc_variable;
            req.assoc_type = u->assoc_kind;
        }
    }
}

// 2. The file name.
for_status connection::take_file_name() {
    // The status is looked at only after the scratch name has been noted, because a temporary file
    // may exist even when resolution reports an error.
    for_status named = resolve_file_name(u, req, &resolved);
    if (resolved.scratch) {
        state->scratch_created = true;
        std::memcpy(state->scratch_name, resolved.name, static_cast<size_t>(resolved.length) + 1);
    }
    if (named != 0) {
        // The unit keeps the name that failed. The result of storing it is dropped so that the
        // caller gets the naming error and not a memory error.
        if (resolved.length > 0) store_name(u, resolved.name, resolved.length);
        return named;
    }
    if (for_status s = store_name(u, resolved.name, resolved.length)) return s;
    // Zero means no number yet, and records count from 1. A number already on the unit is kept.
    if (u->record_number == 0) u->record_number = 1;
    is_device = resolved.device != device_code::not_a_device;
    return 0;
}

// 3-6. Access rights, access, status with the creation rule, disposition at close.
for_status connection::decide_access() {
    // 3. Access rights.
    if (req.readonly) {
        rights = plat::access::read;
        of |= open_flag::read_only;
        op |= option_flag::readonly_given;
    }
    const struct { uint32_t value; for_status compat_condition; } intents[2] = {
        {req.action, cond::illegal_action_value}, {req.mode, cond::illegal_mode_value}};
    // Both words use the same set of values and are applied in turn to the same flags. With action
    // read and mode write, the first pass sets read_only and the second then returns
    // inconsistent_open_close.
    for (const auto& intent : intents) {
        switch (intent.value) {
        case 0: break;
        case open_value::action::read:
            rights = plat::access::read;
            of |= open_flag::read_only;
            retry = false;
            break;
        case open_value::action::readwrite:
            if (of & open_flag::read_only) return cond::inconsistent_open_close;
            // Outside compatibility mode an explicit request for both directions may still fall
            // back to read-only; in compatibility mode it may not.
            if (compat) retry = false;
            break;
        case open_value::action::write:
            if (of & open_flag::read_only) return cond::inconsistent_open_close;
            rights = plat::access::write;
            op |= option_flag::write_only;
            retry = false;
            break;
        default: return open_error(u, cond::invalid_argument, intent.compat_condition);
        }
    }
    // Also catches read_only set by the readonly request or already present on the unit, neither
    // of which clears retry by itself.
    if (of & open_flag::read_only) retry = false;

    // 4. Access. Stream access is sequential access to a file taken as a string of bytes.
    op &= ~option_flag::stream_access;
    switch (req.access) {
    case 0:
    case open_value::access::sequential: of |= open_flag::sequential; break;
    case open_value::access::stream:
        of |= open_flag::sequential;
        op |= option_flag::stream_access;
        break;
    case open_value::access::direct: of |= open_flag::direct; break;
    case open_value::access::append:
        // Appending means writing, so it cannot be combined with a unit already marked read-only
        // in step 3.
        if (of & open_flag::read_only) return cond::inconsistent_open_close;
        of |= open_flag::append | open_flag::sequential;
        break;
    case open_value::access::keyed: of |= open_flag::keyed; break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_access_value);
    }
    // Taken from the unit's flags and not from the request, so an access bit the unit already had
    // counts as well. The later steps use these three values.
    direct = (of & open_flag::direct) != 0;
    keyed = (of & open_flag::keyed) != 0;
    append_access = (of & open_flag::append) != 0;

    // 5. Status and the creation rule.
    switch (req.status) {
    case 0:
    case open_value::status::unknown:
        // A file that can only be read is not worth creating empty, so it must exist. In
        // compatibility mode this holds only for the readonly request, not for a read-only action
        // or mode.
        if (((of & open_flag::read_only) && !compat) || req.readonly) {
            creation = plat::creation::open_existing;
            of |= open_flag::must_exist;
        }
        // Only a missing status triggers this, not an explicit UNKNOWN. The name is compared
        // without regard to case.
        if (compat && req.status == 0 && ascii::equal_nocase(resolved.name, "USER"))
            of |= open_flag::delete_at_close;
        break;
    case open_value::status::old:
        creation = plat::creation::open_existing;
        of |= open_flag::must_exist;
        break;
    case open_value::status::new_file:
    case open_value::status::scratch:
    case open_value::status::replace:
        // A new, scratch or emptied file has nothing to read, so read-only access contradicts the
        // status. Append access is refused here too, except in compatibility mode.
        if ((of & open_flag::read_only) || (!compat && append_access))
            return cond::inconsistent_open_close;
        if (req.status == open_value::status::new_file) {
            creation = plat::creation::create_new;
        } else if (req.status == open_value::status::scratch) {
            // create_always and not create_new, because finding the name may already have made the
            // file. The delete_on_close attribute makes the system remove it with its last handle.
            creation = plat::creation::create_always;
            attributes = plat::attribute::temporary | plat::attribute::hidden |
                         plat::attribute::delete_on_close;
            of |= open_flag::scratch;
        } else {
            // The creation rule stays open_always. The old contents are still there after the open
            // and are dropped only in position_the_file.
            replace = true;
        }
        break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_status_value);
    }

    // 6. Disposition at close.
    uint32_t close_marks = 0;
    // Must come after steps 3 and 5, which set the read_only and scratch flags that
    // disposition_marks checks.
    if (for_status s = disposition_marks(req.disposition, of, &close_marks)) return s;
    of |= close_marks;
    return 0;
}

// 7-10. Form, record type and carriage control as given, organization, the default
// record type and the consistency of the layout.
for_status connection::decide_form_and_layout() {
    // 7. Form.
    const bool layout_default = (df & device_flag::compat_layout_default) != 0;
    // Unformatted stream access (its default form) keeps no record framing: the BINARY form.
    const bool stream = (op & option_flag::stream_access) != 0;
    // With no form given, the access decides: stream becomes binary, direct and keyed become
    // unformatted, sequential becomes formatted. Where unformatted is the result, the device's
    // layout default may turn it into the compatibility layout.
    switch (req.form) {
    case 0:
        if (stream) {
            op |= option_flag::binary;
        } else if (direct || keyed) {
            if (layout_default) op |= option_flag::compat_layout;
            else of |= open_flag::unformatted;
        } else {
            of |= open_flag::formatted;
        }
        break;
    case open_value::form::formatted: of |= open_flag::formatted; break;
    case open_value::form::unformatted:
        if (stream) op |= option_flag::binary;
        else if (layout_default) op |= option_flag::compat_layout;
        else of |= open_flag::unformatted;
        break;
    case open_value::form::binary_alternative:
    case open_value::form::binary: op |= option_flag::binary; break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_form_value);
    }
    formatted = (of & open_flag::formatted) != 0;
    binary = (op & option_flag::binary) != 0;
    layout = (op & option_flag::compat_layout) != 0;
    // Valid only after the switch above, which sets the flags it reads.
    unformatted_like = is_unformatted_like(u);

    // 8. Record type and carriage control as given.
    if (req.record_type > record_type::stream_cr) return cond::invalid_argument;
    rtype = static_cast<uint8_t>(req.record_type);
    // From here on the old variable type is treated as variable, so later steps need to test only
    // one of them.
    if (rtype == record_type::variable_old) rtype = record_type::variable;
    if (rtype == record_type::segmented &&
        (!(of & open_flag::unformatted) || direct || keyed))
        return cond::inconsistent_open_close;
    if (req.carriage_control > carriage::none)
        return open_error(u, cond::invalid_argument, cond::illegal_carriagecontrol_value);
    carriage = static_cast<uint8_t>(req.carriage_control);
    // Some cases stay unset on purpose: whether the file is a character device is known only after
    // the open, so finish_record_layout settles the rest.
    if (carriage == carriage::unset) {
        if (rtype == record_type::fixed || rtype == record_type::variable || unformatted_like)
            carriage = carriage::none;
        else if (compat && formatted && direct)
            carriage = carriage::list;
    }

    // 9. Organization.
    switch (req.organization) {
    case 0: org = keyed ? organization::indexed : organization::sequential; break;
    case open_value::organization::sequential:
        // Direct access finds a record by its number, which works only when all records have one
        // length. An unset type passes, because step 10 then makes it fixed.
        if (keyed || (direct && rtype != 0 && rtype != record_type::fixed))
            return cond::inconsistent_open_close;
        org = organization::sequential;
        break;
    case open_value::organization::relative:
        if (keyed) return cond::inconsistent_open_close;
        org = organization::relative;
        break;
    case open_value::organization::indexed:
        if (!keyed) return cond::inconsistent_open_close;
        org = organization::indexed;
        break;
    default: return cond::invalid_argument;
    }
    // Direct access counts as a random layout even when the organization is sequential, so an
    // ordinary direct file gets fixed records.
    const bool random_layout = org != organization::sequential || direct || keyed;

    // 10. Default record type and consistency.
    if (rtype == 0) {
        if (random_layout) rtype = record_type::fixed;
        else if (binary || layout) rtype = record_type::stream;
        else if (of & open_flag::unformatted) rtype = record_type::variable;
        else if (carriage == carriage::none) rtype = record_type::stream;
        else rtype = record_type::stream_lf;
    }
    if (random_layout && rtype != record_type::fixed) return cond::inconsistent_open_close;
    if (layout && !direct && !keyed && rtype != record_type::stream)
        return cond::inconsistent_open_close;
    // Unset is let through here and becomes a definite value after the open.
    if (rtype == record_type::variable && carriage != carriage::unset && carriage != carriage::none)
        return cond::inconsistent_open_close;
    u->record_type = rtype;
    u->organization = org;
    return 0;
}

// 11-14. Sharing for writing, BLANK, the record length, the associated variable and record
// limit, DELIM, PAD, SHARE.
for_status connection::decide_record_options() {
    // 11. Sharing for writing, BLANK.
    if (req.shared || compat) of |= open_flag::shared;
    switch (req.blank) {
    case 0:
        // The default_option flag turns the default round: with it blanks count as zeros, without
        // it they are ignored. An explicit BLANK= overrides both.
        if (of & open_flag::default_option) of &= ~open_flag::blank_null;
        else of |= open_flag::blank_null;
        break;
    case open_value::blank::null: of |= open_flag::blank_null; break;
    case open_value::blank::zero: of &= ~open_flag::blank_null; break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_blank_value);
    }

    // 12. Record length.
    recl_given = req.recl != 0;
    if (recl_given) {
        // The cast makes values above 0x7FFFFFFF negative, so they are refused together with
        // anything below 1.
        if (static_cast<int32_t>(req.recl) < 1)
            return open_error(u, cond::inconsistent_record_length, cond::illegal_recl_value);
        u->recl = req.recl;
        // The sum is done in 64 bits, so multiplying by 4 cannot wrap before the limit check at
        // the end of this step.
        uint64_t bytes = req.recl;
        // Unformatted lengths count 4-byte units unless the request says bytes or the unit comes
        // from DEFINE FILE. A length of 128 with variable records gives 512 bytes, plus 8 for the
        // two length words, so 520.
        if ((of & open_flag::unformatted) && !(of & open_flag::define_file) && !req.recl_in_bytes)
            bytes *= 4;
        switch (rtype) {
        case record_type::segmented: record_length = bytes + 4; break;
        case record_type::variable: record_length = bytes + 8; break;
        case record_type::stream_lf:
        case record_type::stream_cr:
            // One byte is added for the line end only when carriage control is none. For the other
            // kinds step 23 adds it, and adding it in both places would count it twice.
            record_length = bytes + (carriage == carriage::none ? 1 : 0);
            break;
        case record_type::stream:
            // A binary stream has no records, so the given length does not size anything: working
            // values are used and the record may grow.
            if (binary) {
                record_length = 1024;
                u->recl = 65536;
                of |= open_flag::record_may_grow;
            } else {
                record_length = bytes;
            }
            break;
        default: record_length = bytes; break;
        }
    } else {
        // Nothing sensible can be assumed for fixed records. A wrong length would put every record
        // after the first in the wrong place.
        if (rtype == record_type::fixed || direct)
            return open_error(u, cond::inconsistent_record_length, cond::illegal_record_number);
        of |= open_flag::record_may_grow;
        if (binary || layout) {
            record_length = 1024;
            u->recl = 65536;
        } else if (formatted && compat) {
            record_length = 1024;
            u->recl = 1024;
        } else if (of & open_flag::unformatted) {
            // The two numbers belong together: 510 units of 4 bytes are 2040 bytes, and the 8
            // bytes of length words make 2048.
            record_length = 2048;
            u->recl = 510;
        } else {
            record_length = 133;
            u->recl = 132;
        }
    }
    // Checked before the open, so an impossible length never creates a file. The limit also leaves
    // room for the few bytes step 23 adds.
    if (record_length > 0x7FFFFF00u) return cond::no_memory;

    // 13. Associated variable, record limit, DELIM, PAD.
    u->assoc_variable = req.assoc_variable;
    u->assoc_kind = req.assoc_type;
    u->max_record = req.max_record;
    if (req.delim != 0) {
        // Delimiters exist only in formatted data, so the combination is refused before the value
        // itself is looked at. Without DELIM= the unit's delimiter is left as it was.
        if (!formatted)
            return open_error(u, cond::inconsistent_open_close, cond::delim_for_unformatted);
        switch (req.delim) {
        case open_value::delim::apostrophe: u->delim_char = '\''; break;
        case open_value::delim::quote: u->delim_char = '"'; break;
        case open_value::delim::none: u->delim_char = 0; break;
        default: return open_error(u, cond::invalid_argument, cond::illegal_delim_value);
        }
    }
    if (req.pad != 0 && !formatted)
        return open_error(u, cond::inconsistent_open_close, cond::pad_for_unformatted);
    // Reset first, so that modes from an earlier connection do not carry over where this request
    // names none.
    u->unit_modes = edit_modes{};
    if (for_status s = take_edit_modes(u, req)) return s;
    switch (req.pad) {
    case open_value::pad::no: op &= ~option_flag::pad; break;
    case 0:
    case open_value::pad::yes:
        // PAD='YES', like the default, takes effect only under the newer rules. Without them the
        // flag is cleared whatever was asked.
        if (op & option_flag::newer_rules) op |= option_flag::pad;
        else op &= ~option_flag::pad;
        break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_pad_value);
    }

    // 14. SHARE.
    df &= ~device_flag::share_mask;
    switch (req.share) {
    case 0:
        // With nothing said, others may read but not write. A shared request or compatibility mode
        // lets them do both.
        df |= (req.shared || compat) ? device_flag::share_shared : device_flag::share_deny_write;
        break;
    case open_value::share::compat:
        df |= device_flag::share_shared;
        op |= option_flag::share_compat;
        break;
    case open_value::share::denynone: df |= device_flag::share_shared; break;
    case open_value::share::denyrd: df |= device_flag::share_deny_read; break;
    case open_value::share::denyrw: df |= device_flag::share_deny_both; break;
    case open_value::share::denywr: df |= device_flag::share_deny_write; break;
    default: return open_error(u, cond::invalid_argument, cond::illegal_share_value);
    }
    return 0;
}

// 15-18. The file class, window specifiers, name fix-ups, devices, buffering.
for_status connection::decide_class_and_buffering() {
    // 15. File class; window specifiers.
    if (formatted) file_class = direct ? device_class::fmt_direct
                              : keyed ? device_class::fmt_keyed : device_class::fmt_seq_file;
    else if (binary) file_class = direct ? device_class::binary_direct
                              : keyed ? device_class::binary_keyed : device_class::binary_seq;
    else if (layout) file_class = direct ? device_class::unfmt_direct
                              : keyed ? device_class::unfmt_keyed : device_class::unfmt_seq_compat;
    else file_class = direct ? device_class::unfmt_direct
                      : keyed ? device_class::unfmt_keyed : device_class::unfmt_seq;
    if (req.iofocus_given) return cond::iofocus_non_window;
    if (req.title != nullptr) return cond::title_non_window;

    // 16. Name fix-ups of the user console and the serial line.
    if (resolved.device == device_code::user) {
        // open_the_file passes u->file_name to the system, so replacing the stored name here is
        // what directs the open to the console.
        if (for_status s = store_name(u, "CON", 3)) return s;
    } else if (resolved.device == device_code::serial) {
        if (for_status s = store_name(u, "COM1", 4)) return s;
    }

    // 18. Devices.
    if (is_device) {
        // Formatted sequential access to a device gets a class of its own. Outside compatibility
        // mode other forms keep the class of step 15; in compatibility mode only binary sequential
        // does, and the rest are refused.
        if (formatted && !direct && !keyed) {
            file_class = device_class::fmt_seq_device;
        } else if (file_class != device_class::binary_seq && compat) {
            return open_error(u, cond::inconsistent_file_organization,
                              cond::terminal_not_consistent);
        }
        if (compat) {
            of |= open_flag::must_exist;
            creation = plat::creation::open_existing;
        }
    }
    // Stored only after the device adjustment, since position_at_end and later users read the
    // class from the unit.
    u->device_class = file_class;

    // 17. Buffering.
    switch (req.buffering) {
    case open_value::buffering::no: df &= ~device_flag::buffered; break;
    case open_value::buffering::yes: df |= device_flag::buffered; break;
    default:
        if (df & device_flag::buffered_default) df |= device_flag::buffered;
        else df &= ~device_flag::buffered;
        break;
    }
    // Direct access and devices lose buffering even when BUFFERED='YES' was given.
    if (direct || is_device) df &= ~device_flag::buffered;
    // Comes last, so the environment setting overrides both the request and the device default,
    // BUFFERED='NO' included. Direct units and formatted devices stay unbuffered.
    if (for_check_env_name("FORT_BUFFERED")) {
        if (!direct && file_class != device_class::fmt_seq_device) df |= device_flag::buffered;
        else df &= ~device_flag::buffered;
    }
    return 0;
}

// 19-21. Opens the file (or takes the standard handle), retrying read-only.
for_status connection::open_the_file() {
    if (resolved.device == device_code::console) df |= device_flag::console_con;
    // A standard handle is already open, so rights, sharing and creation play no part.
    // state->opened stays false, which tells connect_unit that the handle is not to be kept after
    // a failure.
    if (plat::is_valid(resolved.std_handle)) {
        u->os_handle = resolved.std_handle;
        u->std_output = resolved.std_output ? 1 : 0;
    } else {
        uint32_t share_mode = sharing_of(df);
        if (req.user_open != nullptr) {
            // The routine gets addresses of local copies. Whatever it writes there is not read
            // back; only the handle it returns counts.
            uint32_t access_arg = rights, share_arg = share_mode, zero = 0;
            uint32_t creation_arg = static_cast<uint32_t>(creation), attr_arg = attributes;
            int32_t unit_arg = u->unit_number;
            intptr_t h = req.user_open(u->file_name, &access_arg, &share_arg, &zero, &creation_arg,
                                       &attr_arg, &zero, &unit_arg, u->file_name_length);
            // Marked before the handle is checked, so the flag is also set when the routine fails.
            of |= open_flag::user_opened;
            if (!plat::is_valid(h)) {
                u->system_error = plat::last_error();
                return open_failure(u, u->system_error);
            }
            u->os_handle = h;
        } else {
            plat::handle h = plat::open_file(u->file_name, rights, share_mode, creation, attributes);
            // The error code is taken at once, before another system call can replace it.
            uint32_t code = plat::is_valid(h) ? 0 : plat::last_error();
            // A second try needs three things: retry still allowed, default_option not set, and a
            // refusal it could cure. Outside compatibility mode that means access denied or write
            // protected, so a missing file fails straight away. Compatibility mode retries after
            // any error.
            if (!plat::is_valid(h) && retry && !(of & open_flag::default_option) &&
                (compat || code == plat::win_error::access_denied ||
                 code == plat::win_error::write_protect)) {
                h = plat::open_file(u->file_name, plat::access::read, share_mode, creation, attributes);
                if (plat::is_valid(h)) {
                    // The unit must record what it really got, or later writes would be tried on a
                    // read-only handle.
                    of |= open_flag::read_only;
                    op |= option_flag::readonly_given;
                } else if (compat) {
                    // Compatibility mode makes a third attempt for files that may be written but
                    // not read.
                    h = plat::open_file(u->file_name, plat::access::write, share_mode, creation,
                                        attributes);
                    if (plat::is_valid(h)) op |= option_flag::write_only;
                }
                // The code reported is that of the last attempt, not of the first refusal.
                if (!plat::is_valid(h)) code = plat::last_error();
            }
            if (!plat::is_valid(h)) {
                u->system_error = code;
                return open_failure(u, code);
            }
            u->os_handle = h;
        }
        state->opened = true;
    }
    // Asked for every kind of handle, standard ones included, because the name alone does not tell
    // whether output goes to a disk file or a character device.
    ftype = plat::get_file_type(u->os_handle);
    return 0;
}

// 22-24. The carriage control default, the room for line ends and control prefixes, disk
// files.
for_status connection::finish_record_layout() {
    const bool character_device = ftype == plat::file_type::character;

    // 22. Carriage control default.
    if (carriage == carriage::unset) {
        // The preset is a small field inside the device flags, and zero means none. It applies
        // only to the three units tested below.
        uint32_t preset = (df & device_flag::carriage_default_mask) >> device_flag::carriage_default_shift;
        bool preset_unit = u->unit_number == FOR_UNIT_OUTPUT || u->unit_number == FOR_UNIT_PRINT ||
                           u->unit_number == FOR_UNIT_TYPE;
        // Still reachable although step 8 handled fixed records: there the type may not have been
        // chosen yet, as for a formatted direct OPEN without a record type.
        if (rtype == record_type::fixed) carriage = (compat && formatted && direct) ? carriage::list
                                                                                    : carriage::none;
        else if (preset_unit && preset != 0) carriage = static_cast<uint8_t>(preset);
        else if (compat)
            carriage = (file_class == device_class::fmt_seq_device || (formatted && character_device))
                           ? carriage::fortran : carriage::list;
        else
            carriage = (formatted && character_device && (of & open_flag::default_option))
                           ? carriage::fortran : carriage::list;
    }
    u->carriage_control = carriage;

    // 23. Room for line ends and control prefixes.
    if (carriage != carriage::none && rtype != record_type::fixed) {
        record_length += 1;
        if (carriage == carriage::fortran) record_length += 5;
    }
    // The deletion mark of a relative file's records, whatever the access: a file written
    // by direct access reads back sequentially.
    if (org == organization::relative && (of & open_flag::default_option)) record_length += 1;
    if (compat && formatted && direct) record_length += 2;
    // The narrowing loses nothing: the length was at most 0x7FFFFF00 in step 12, and no path adds
    // more than 6 bytes here.
    u->record_length = static_cast<uint32_t>(record_length);

    // 24. Disk files.
    if (ftype == plat::file_type::disk) of |= open_flag::disk_file;
    if (direct && ftype != plat::file_type::disk) return cond::inconsistent_file_organization;
    return 0;
}

// 25-28. REPLACE empties the file, the position, the cut after the next write, the
// list-directed line length.
for_status connection::position_the_file() {
    if (req.position > open_value::position::rewind) return cond::invalid_argument;
    // 25. REPLACE empties the file; a device has nothing to empty.
    if (replace && ftype == plat::file_type::disk) {
        int64_t at = 0;
        // The end of file is set at the current position, so the seek to 0 has to come first;
        // otherwise the bytes before that position would survive.
        if (!plat::seek(u->os_handle, 0, plat::seek_from::begin, &at) ||
            !plat::set_end_of_file(u->os_handle)) {
            u->system_error = plat::last_error();
            return cond::write_error;
        }
    }

    // 26. Position.
    switch (req.position) {
    case 0:
    // No seek is made. The flag only records that the position was left as the open gave it.
    case open_value::position::asis: op |= option_flag::position_asis; break;
    case open_value::position::rewind: u->record_number = 1; break;
    case open_value::position::append:
        if (for_status s = position_at_end(u)) return s;
        break;
    default: return cond::invalid_argument;
    }
    // ACCESS='APPEND' goes to the end whatever POSITION= says. The test avoids doing it twice.
    // With no POSITION= the as-is flag was set just above, and position_at_end clears it again.
    if (append_access && req.position != open_value::position::append) {
        if (for_status s = position_at_end(u)) return s;
    }

    // 27. Sequential disk files are cut after the next write; unformatted stream files
    // are overwritten in place.
    if ((of & open_flag::disk_file) && !direct && !keyed && !append_access && !is_unformatted_stream(u))
        of |= open_flag::truncate_after_write;

    // 28. List-directed line length.
    uint32_t line = recl_given ? u->recl : (compat ? 79u : 80u);
    // Fortran control makes room for its prefix: 80 becomes 85, or 81 with fixed records, and 79
    // becomes 84 in compatibility mode. A given record length is used as it is.
    if (!recl_given && carriage == carriage::fortran) line += 1 + (rtype != record_type::fixed ? 4 : 0);
    // The field has 16 bits. A binary unit with RECL= has 65536 in u->recl, which would become 0
    // without the cap.
    u->line_length = static_cast<uint16_t>(line > 0xFFFFu ? 0xFFFFu : line);
    return 0;
}

// 29-30. The buffer, the statement block, the numeric conversion, the table of open files.
for_status connection::set_up_buffers() {
    // 29. The buffer.
    uint64_t count = req.buffer_count == 0 ? 1 : req.buffer_count;
    // A buffered unformatted sequential unit given neither BLOCKSIZE= nor BUFFERCOUNT= holds
    // eight blocks: its records then reach the file, and come from it, about 64 KiB a call.
    if (req.buffer_count == 0 && req.block_size == 0 && unformatted_like && !direct && !keyed &&
        (df & device_flag::buffered) != 0)
        count = 8;
    uint64_t block = req.block_size;
    // With the eight blocks chosen above, this gives a buffer of 65536 bytes, or 8192 in
    // compatibility mode.
    if (block == 0) block = compat ? 1024 : 8192;
    // The limit is itself a multiple of 512, so rounding leaves it alone and compatibility mode
    // never fails the size check below; other units are refused instead.
    if (compat && block > 2147483136u) block = 2147483136u;
    // Rounds up to whole 512-byte sectors: 1000 becomes 1511 / 512 = 2 sectors, so 1024. A
    // multiple of 512 stays the same.
    block = (block + 511) / 512 * 512;
    if (block > 0x7FFFFE00u) return cond::no_memory;
    u->block_size = static_cast<uint32_t>(block);
    uint64_t buffer = count * block;
    // The buffer must hold at least one full record, because record_limit below is set
    // record_length bytes past its start.
    if (buffer < record_length) buffer = record_length;
    if (buffer > 0x7FFFFF00u) return cond::no_memory;

    // 30. Statement block, conversion, buffer; connected.
    if (formatted) {
        stmt_block* block_area = static_cast<stmt_block*>(std::calloc(1, sizeof(stmt_block)));
        if (block_area == nullptr) return cond::no_memory;
        block_area->owner = u;
        u->statement_block = block_area;
        // Both fields point to one allocation, so it must be freed only once.
        u->list_state = block_area;
    }
    if (unformatted_like) {
        if (for_status s = resolve_conversion(u, req.convert)) return s;
    }
    u->buffer_base = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(buffer)));
    if (u->buffer_base == nullptr) return cond::no_memory;
    u->buffer_size = static_cast<uint32_t>(buffer);
    u->record_cursor = u->buffer_base;
    u->record_start = u->buffer_base;
    // Needs the final record_length, which finish_record_layout stored after adding its extra
    // bytes.
    u->record_limit = u->buffer_base + u->record_length;
    // Only formatted units are entered in the table of open files. For the others u->node is not
    // set here, which is why later code tests it.
    if (formatted) {
        if (for_status s = register_file(u)) return s;
        file_node* node = u->node;
        // Another unit may have left a record unfinished in the same file. It is completed before
        // this unit chooses its position, since the end of the file could otherwise still move.
        if (node != nullptr && node->record_pending && node->pending_writer != u) {
            if (for_status s = complete_pending_record(node)) {
                // The registration just made is taken back, so the table does not keep an entry
                // for a unit that failed to connect.
                unregister_file(u);
                return s;
            }
        }
    }
    return 0;
}

// 25-28 once nothing else can fail, so that a refused OPEN never empties a REPLACE file;
// then connected.
for_status connection::position_and_connect() {
    if (for_status s = position_the_file()) {
        if (u->node != nullptr) unregister_file(u);
        return s;
    }
    if (file_class == device_class::unfmt_seq_compat) {
        int64_t at = 0;
        // A seek by 0 from the current place only asks for the position. It comes after
        // positioning, so a unit that appended to a file with data in it does not get the flag.
        if (plat::seek(u->os_handle, 0, plat::seek_from::current, &at) && at == 0)
            df |= device_flag::compat_at_start;
    }
    // Set as the very last decision, so a unit whose OPEN failed at any step is not marked
    // connected by it.
    of |= open_flag::connected;
    note_unit_opened();
    return 0;
}

// The connection, group after group in the order of the steps; the first failure ends it.
for_status connect_steps(const open_request& given, lub* u, connect_state* state) {
    // Each group reads what the ones before it decided. The file type exists only after
    // open_the_file, the record length is final only after finish_record_layout, and the buffers
    // are ready before a REPLACE file is emptied.
    connection c(given, u, state);
    c.fill_implicit_defaults();
    if (for_status s = c.take_file_name()) return s;
    if (for_status s = c.decide_access()) return s;
    if (for_status s = c.decide_form_and_layout()) return s;
    if (for_status s = c.decide_record_options()) return s;
    if (for_status s = c.decide_class_and_buffering()) return s;
    if (for_status s = c.open_the_file()) return s;
    if (for_status s = c.finish_record_layout()) return s;
    if (for_status s = c.set_up_buffers()) return s;
    return c.position_and_connect();
}

}  // namespace

for_status connect_unit(const open_request& request, lub* unit) {
    // Kept outside the connection object, so it is still there for the clean-up after
    // connect_steps has returned.
    connect_state state;
    for_status s = connect_steps(request, unit, &state);
    // Once the file has been opened, nothing is deleted by name here: the open used
    // delete_on_close, so the system removes it when the handle is closed.
    if (s != 0 && state.scratch_created && !state.opened) {
        // The temporary file made for the name is not left behind.
        plat::delete_file(state.scratch_name);
    }
    // A standard handle taken by a failed connection is not the unit's to close.
    if (s != 0 && !state.opened) unit->os_handle = plat::no_handle;
    return s;
}

// Builds the request for a statement that uses a unit without an OPEN, then takes the same path as
// an explicit one. Only access, status and form are filled in; the rest is left to the defaults.
for_status implicit_open(lub* unit, open_access access, open_status status, open_form form) {
    open_request request;
    // Zero means not given throughout the request, so clearing it leaves each later step to choose
    // its own default.
    std::memset(&request, 0, sizeof request);
    // This mark lets fill_implicit_defaults choose a scratch file or take over the values of a
    // DEFINE FILE.
    request.implicit = 1;
    switch (access) {
    case open_access::sequential: request.access = open_value::access::sequential; break;
    case open_access::direct: request.access = open_value::access::direct; break;
    case open_access::append: request.access = open_value::access::append; break;
    case open_access::keyed: request.access = open_value::access::keyed; break;
    }
    switch (status) {
    case open_status::unknown: request.status = 0; break;  // as UNKNOWN, and scratch in compatibility mode
    case open_status::old: request.status = open_value::status::old; break;
    case open_status::new_file: request.status = open_value::status::new_file; break;
    case open_status::scratch: request.status = open_value::status::scratch; break;
    case open_status::replace: request.status = open_value::status::replace; break;
    }
    switch (form) {
    case open_form::formatted: request.form = open_value::form::formatted; break;
    case open_form::unformatted: request.form = open_value::form::unformatted; break;
    case open_form::binary: request.form = open_value::form::binary; break;
    }
    return connect_unit(request, unit);
}

}  // namespace vornmd
