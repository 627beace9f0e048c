// Formatted READ and WRITE on direct-access units, and formatted REWRITE of the last record.
#include <cstdarg>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/format/format_statement.hpp"
#include "zizidi/io/for_get.hpp"

namespace vornmd {

// Starts direct-access formatted statements by choosing the record they work on; the item loop
// itself is shared with the other media. An entry point calls fmt_start, which sets up the unit
// and format and then calls fmt_direct_begin before any item moves. Later batches of items come
// through the xmit entries, which find the unit through the same frame, so a start call must come
// first. The unit's record_number carries the position between these steps and into the next
// statement.
for_status fmt_direct_begin(fmt_call& c, int64_t record, bool rewrite) {
    lub* u = c.unit;
    const formatted_statement_state& s = c.block->formatted;
    if (rewrite) {
        if (u->open_flags & open_flag::keyed) return cond::mixed_access;
        // REWRITE replaces the record last transferred.
        record = u->record_number - 1;
        // A finished direct WRITE leaves record_number one past its record: after record 7 it is
        // 8, so REWRITE picks 7. Its own end counts up to 8 again, so a second REWRITE replaces 7
        // once more. A result below 1 means there is no earlier record to replace.
        if (record < 1) return cond::record_out_of_range;
    } else if (record < 1 || (u->max_record != 0 && record > static_cast<int64_t>(u->max_record))) {
        // A max_record of 0 sets no upper bound; with 10, record 10 is accepted and 11 refused.
        return cond::record_out_of_range;
    }
    // Must be set before the transfer, because each record end counts on from it: a WRITE at 5
    // with one slash writes 5 and 6 and leaves 7.
    u->record_number = record;
    // A WRITE only prepares the buffer here and reaches the file when a record ends, while a READ
    // needs its record before the first item.
    if (!s.is_read) {
        fmt_begin_direct_output(u);
        return 0;
    }
    return fmt_next_input_record(c);
}

}  // namespace vornmd

using namespace vornmd;

namespace {

// The 32-bit forms always hand an extra flag word on: the caller's, or 0; and the
// statement's specifiers when the caller's extra flags announce them.
uint32_t widened_extra(uint32_t* flags, va_list args, const for_transfer_specifiers** specifiers) {
    *specifiers = nullptr;
    if (*flags & FOR_SF_EXTRA) {
        const uint32_t extra = va_arg(args, unsigned int) & 0xFFu;
        // The pointer is fetched only when announced, since reading an argument the caller did not
        // pass is undefined. The extra word must be read first, as it comes first in the list.
        if (extra & FOR_XF_SPECIFIERS) *specifiers = va_arg(args, const for_transfer_specifiers*);
        return extra;
    }
    *flags |= FOR_SF_EXTRA;
    return 0;
}

}  // namespace

extern "C" FOR_EXPORT int for_write_dir_fmt_i8(for_word* frame, int32_t unit, uint32_t flags,
                                               const uint8_t* desc, const for_word* addr,
                                               int64_t record, const void* format, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, format);
    return fmt_start<family::write_direct_formatted>(frame, unit, flags, extra, specifiers, desc,
                                                     addr, format, record);
}

extern "C" FOR_EXPORT int for_read_dir_fmt_i8(for_word* frame, int32_t unit, uint32_t flags,
                                              const uint8_t* desc, const for_word* addr,
                                              int64_t record, const void* format, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, format);
    return fmt_start<family::read_direct_formatted>(frame, unit, flags, extra, specifiers, desc,
                                                    addr, format, record);
}

extern "C" FOR_EXPORT int for_write_dir_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                            const uint8_t* desc, const for_word* addr,
                                            int32_t record, const void* format, ...) {
    va_list args;
    va_start(args, format);
    const for_transfer_specifiers* specifiers = nullptr;
    // Takes flags by address, so this must run before fmt_start is given the updated word.
    const uint32_t extra = widened_extra(&flags, args, &specifiers);
    va_end(args);
    // Widening keeps the sign, so a record of -1 stays -1 and is refused by the range check.
    return fmt_start<family::write_direct_formatted>(frame, unit, flags, extra, specifiers, desc,
                                                     addr, format, static_cast<int64_t>(record));
}

extern "C" FOR_EXPORT int for_read_dir_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                           const uint8_t* desc, const for_word* addr,
                                           int32_t record, const void* format, ...) {
    va_list args;
    va_start(args, format);
    const for_transfer_specifiers* specifiers = nullptr;
    const uint32_t extra = widened_extra(&flags, args, &specifiers);
    va_end(args);
    return fmt_start<family::read_direct_formatted>(frame, unit, flags, extra, specifiers, desc,
                                                    addr, format, static_cast<int64_t>(record));
}

extern "C" FOR_EXPORT int for_rewrite_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                          const uint8_t* desc, const for_word* addr,
                                          const void* format) {
    // No record number is passed, because fmt_direct_begin derives it from the unit.
    return fmt_start<family::rewrite_formatted>(frame, unit, flags, 0, nullptr, desc, addr,
                                                format);
}

extern "C" FOR_EXPORT int for_write_dir_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    return fmt_xmit(frame, desc, addr);
}

extern "C" FOR_EXPORT int for_read_dir_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                const for_word* addr) {
    return fmt_xmit(frame, desc, addr);
}

// The same operation as the direct WRITE's transfer call.
extern "C" FOR_EXPORT int for_rewrite_fmt_xmit(for_word* frame, const uint8_t* desc,
                                               const for_word* addr) {
    // Sharing the call works because fmt_xmit takes the direction and medium from the statement
    // block, not from the entry point.
    return for_write_dir_fmt_xmit(frame, desc, addr);
}
