// The REAL(8) field read inside the record against fmt_input_field, the general course of
// formatted input, on the same record and state: the same value bits, status, cursor,
// SIZE= count and field width, for fields the short way takes and for those it declines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/format/format_statement.hpp"
#include "zizidi/format/format_statement_fast.hpp"

namespace vornmd {
namespace {

// One REAL field as the format step hands it out, and the statement's options.
struct real_field {
    const char* record;
    uint8_t opcode;
    int32_t w;
    uint16_t d;
    int8_t scale;
    uint32_t modes;           // edit_mode::bn or bz
    int32_t type = FOR_TYPE_REAL8;
    int32_t length = 8;
    uint32_t flags = 0;       // of the statement (FOR_SF_REINTERPRET)
    uint32_t options = 0;     // edit_option marks
    bool pad = false;
};

struct read_outcome {
    bool taken;  // the short way took the field
    for_status status;
    uint64_t bits;
    long consumed;
    int32_t size_count;
    int32_t width_after;
    bool eor_after;
    bool operator==(const read_outcome& o) const {
        return status == o.status && bits == o.bits && consumed == o.consumed &&
               size_count == o.size_count && width_after == o.width_after &&
               eor_after == o.eor_after;
    }
};

// The field read from a record of exactly its text (so that the sanitizers see any read past
// it), by the short way where it takes the field, or by fmt_input_field alone.
read_outcome read_field(const real_field& c, bool short_way) {
    const size_t size = std::strlen(c.record);
    std::vector<uint8_t> record(c.record, c.record + size);
    lub unit{};
    auto* block = static_cast<stmt_block*>(std::calloc(1, stmt_block_size));
    block->owner = &unit;
    unit.statement_block = block;
    unit.record_start = unit.record_cursor = record.data();
    unit.record_limit = record.data() + size;
    format_state& f = block->fmt;
    f.opcode = c.opcode;
    f.w = c.w;
    f.d = c.d;
    f.scale = c.scale;
    f.modes = c.modes;
    block->formatted.flags = c.flags;
    block->formatted.pad = c.pad;
    block->formatted.counting_size = true;
    block->edit_options = c.options;
    fmt_call call{};
    call.unit = &unit;
    call.block = block;
    uint64_t bits = 0x7FF4000000000001ull;  // a signalling NaN no conversion stores
    fmt_value v{&bits, c.type, c.length};
    read_outcome out{};
    out.taken = short_way && fmt_input_real8_in_record(call, v, &out.status);
    if (!out.taken) out.status = fmt_input_field(call, v, &out.eor_after);
    out.bits = bits;
    out.consumed = unit.record_cursor - record.data();
    out.size_count = block->formatted.size_count;
    out.width_after = f.w;
    std::free(block);
    return out;
}

TEST(FormattedReadReal8Ways, TheFieldInTheRecordReadsAsTheGeneralCourse) {
    using namespace fmt_op;
    const uint32_t bn = edit_mode::bn, bz = edit_mode::bz;
    struct way_case {
        const char* name;
        real_field field;
        bool taken;  // by the short way, where the fast paths are on
    };
    const way_case cases[] = {
        // READ (u,'(ES25.16)') x and its neighbours: the field fills or stays inside the record.
        {"ES25.16 filling the record", {"  1.2345678901234567E+005", eswd, 25, 16, 0, bn}, true},
        {"E9.2 before more data", {"-2.50E-01x", ew, 9, 2, 0, bn}, true},
        {"D8.2 with a D exponent", {"1.25D+01", dw, 8, 2, 0, bn}, true},
        {"F8.2 without a point: d places it", {"   12345", fw, 8, 2, 0, bn}, true},
        {"F8.2 under BZ, blanks inside", {" 1 2 3  ", fw, 8, 2, 0, bz}, true},
        {"F8.2 under BN, blanks inside", {" 1 2 3  ", fw, 8, 2, 0, bn}, true},
        {"G10.3 with a sign as exponent", {"  1.5+3   ", gw, 10, 3, 0, bn}, true},
        {"EN12.3E2 with Q", {"  12.5Q2    ", enwde, 12, 3, 0, bn}, true},
        {"2P F8.2 without exponent", {"   1.50 ", fw, 8, 2, 2, bn}, true},
        {"2P E10.2 with exponent", {"  1.50E+01", ew, 10, 2, 2, bn}, true},
        {"-3P F6.0", {"  0.25", fw, 6, 0, -3, bn}, true},
        {"a comma ends the field early", {"1.5,2.5", fw, 7, 1, 0, bn}, true},
        {"a comma first: an empty field", {",9999", fw, 5, 1, 0, bn}, true},
        {"all blanks", {"        ", ew, 8, 2, 0, bn}, true},
        {"a sign alone", {"   -    ", fw, 8, 2, 0, bn}, true},
        {"Infinity", {" -Infinity", gw, 10, 2, 0, bn}, true},
        {"NaN", {"     NaN", fw, 8, 2, 0, bn}, true},
        {"overflow is error 64", {" 1.0E+999", ew, 9, 1, 0, bn}, true},
        {"a letter is error 64", {"  1.25x3", fw, 8, 2, 0, bn}, true},
        {"width 0 under F0.0", {"123", fw, 0, 0, 0, bn}, true},
        {"20 significant digits", {"12345678901234567890.5", fw, 22, 1, 0, bn}, true},
        {"subnormal", {"4.9406564584124654E-324", ew, 23, 16, 0, bn}, true},
        // Declined: left to the general course, which both readings then take.
        {"record shorter than the field, padded",
         {"1.5", fw, 8, 2, 0, bn, FOR_TYPE_REAL8, 8, 0, 0, true}, false},
        {"record shorter than the field, not padded", {"1.5", fw, 8, 2, 0, bn}, false},
        {"a REAL(4) item", {"  1.5E+00", ew, 9, 2, 0, bn, FOR_TYPE_REAL4, 4}, false},
        {"a REAL(8) code with 4 bytes", {"  1.5E+00", ew, 9, 2, 0, bn, FOR_TYPE_REAL8, 4}, false},
        {"the bits reinterpreted", {"  1.5E+00", ew, 9, 2, 0, bn, FOR_TYPE_REAL8, 8,
                                    FOR_SF_REINTERPRET}, false},
        {"a free-form value", {"  .FALSE.", gw, 9, 2, 0, bn, FOR_TYPE_REAL8, 8, 0,
                               edit_option::free_form}, false},
        {"G without a width", {"  1.5E+00", g, 0, 0, 0, bn}, false},
        {"I of a REAL(8) item", {"      15", iw, 8, 1, 0, bn}, false},
    };
    for (const way_case& c : cases) {
        SCOPED_TRACE(c.name);
        const read_outcome general = read_field(c.field, false);
        const read_outcome fast = read_field(c.field, true);
        EXPECT_EQ(c.taken && fast_paths, fast.taken);
        EXPECT_TRUE(fast == general)
            << "short way: status " << fast.status << " bits 0x" << std::hex << fast.bits
            << std::dec << " consumed " << fast.consumed << " size " << fast.size_count
            << " w " << fast.width_after << "; general: status " << general.status << " bits 0x"
            << std::hex << general.bits << std::dec << " consumed " << general.consumed
            << " size " << general.size_count << " w " << general.width_after;
    }
}

}  // namespace
}  // namespace vornmd
