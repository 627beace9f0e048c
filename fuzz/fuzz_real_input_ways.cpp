// Fuzz target: the short ways of REAL input against their general references, on arbitrary
// text. Each disagreement aborts:
// - the conversion entries (the common field, the one-pass scan and the engine's short ways)
//   against general_text_to_ieee, in both formats;
// - the list-directed one-pass scan against the character scan, and a REAL value's gathered
//   digits against the general conversion of the value's text;
// - the REAL(8) field read inside the record against fmt_input_field.
// In the general build the short ways are off and each pair reads alike by construction;
// the target then runs the general paths under the sanitizers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vornmd/vornmd.h>

#include "zizidi/format/cvt_float_in.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/format/format_statement.hpp"
#include "zizidi/format/format_statement_fast.hpp"
#include "zizidi/transfer/list_scanner.hpp"

namespace {

using namespace vornmd;

[[noreturn]] void disagree(const char* what, const std::vector<char>& text) {
    std::fprintf(stderr, "%s disagree on [%.*s]\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

// The entries against the general scanner and engine.
void conversion_entries(const std::vector<char>& text, int32_t k, int32_t d, int32_t flags) {
    const char* p = text.empty() ? nullptr : text.data();
    const auto length = static_cast<int32_t>(text.size());
    const uint32_t all = static_cast<uint32_t>(flags) | CVT_FIN_ENTRY_FLAGS;
    double x = 0;
    const int32_t sx = cvt_text_to_ieee_t(p, length, k, d, flags, &x);
    uint64_t want = 0;
    const int cx = cvt::general_text_to_ieee(p, length, k, d, all, cvt::ieee_double, &want);
    uint64_t got;
    std::memcpy(&got, &x, sizeof got);
    if (got != want || sx != (cx == CVT_FIN_CODE_OK ? 0 : CVT_FIN_STATUS_FAILED))
        disagree("cvt_text_to_ieee_t and general_text_to_ieee", text);
    float y = 0;
    const int32_t sy = cvt_text_to_ieee_s(p, length, k, d, flags, &y);
    const int cy = cvt::general_text_to_ieee(p, length, k, d, all, cvt::ieee_single, &want);
    uint32_t single;
    std::memcpy(&single, &y, sizeof single);
    if (single != static_cast<uint32_t>(want) ||
        sy != (cy == CVT_FIN_CODE_OK ? 0 : CVT_FIN_STATUS_FAILED))
        disagree("cvt_text_to_ieee_s and general_text_to_ieee", text);
}

// The list-directed scans and the gathered digits.
void list_value(std::vector<char> text, uint32_t rounding) {
    if (text.empty()) return;
    auto* start = reinterpret_cast<uint8_t*>(text.data());
    const uint8_t* end = start + text.size();
    list_numeric_text fast{}, slow{};
    const for_status fs = list_scan_numeric_text(start, end, false, &fast);
    const for_status ss = list_scan_numeric_text(start, end, true, &slow);
    if (fs != ss || fast.length != slow.length || fast.flags != slow.flags || fast.star != slow.star)
        disagree("the one-pass and the character scan", text);
    list_numeric_text gathered{};
    cvt::plain_decimal number{};
    if (!list_scan_plain_text(start, end, &gathered, &number)) return;
    if (ss != 0 || gathered.length != slow.length || gathered.flags != slow.flags)
        disagree("the gathering and the character scan", text);
    const uint32_t flags = CVT_FIN_ENTRY_FLAGS | rounding;
    for (const cvt::ieee_format* format : {&cvt::ieee_double, &cvt::ieee_single}) {
        uint64_t a = 1, b = 2;
        const int ca = cvt::plain_decimal_to_ieee(number, flags, *format, &a);
        const int cb = cvt::general_text_to_ieee(text.data(), gathered.length, 0, 0, flags,
                                                 *format, &b);
        if (a != b || ca != cb) disagree("the gathered digits and the text's conversion", text);
    }
}

// A REAL(8) field at the start of a record of exactly the text.
struct field_reading {
    for_status status;
    uint64_t bits;
    long consumed;
    int32_t size_count;
    int32_t width;
};

field_reading read_field(const std::vector<char>& text, uint8_t opcode, int32_t w, uint16_t d,
                         int8_t scale, uint32_t modes, bool short_way) {
    std::vector<uint8_t> record(text.begin(), text.end());
    lub unit{};
    auto* block = static_cast<stmt_block*>(std::calloc(1, stmt_block_size));
    if (block == nullptr) std::abort();
    block->owner = &unit;
    unit.statement_block = block;
    unit.record_start = unit.record_cursor = record.data();
    unit.record_limit = record.data() + record.size();
    block->fmt.opcode = opcode;
    block->fmt.w = w;
    block->fmt.d = d;
    block->fmt.scale = scale;
    block->fmt.modes = modes;
    block->formatted.counting_size = true;
    fmt_call call{};
    call.unit = &unit;
    call.block = block;
    uint64_t bits = 0x7FF4000000000001ull;
    const fmt_value v{&bits, FOR_TYPE_REAL8, 8};
    field_reading r{};
    bool eor = false;
    if (!(short_way && fmt_input_real8_in_record(call, v, &r.status)))
        r.status = fmt_input_field(call, v, &eor);
    r.bits = bits;
    r.consumed = unit.record_cursor - record.data();
    r.size_count = block->formatted.size_count;
    r.width = block->fmt.w;
    std::free(block);
    return r;
}

void formatted_field(const std::vector<char>& text, uint8_t selector, int32_t w, uint16_t d,
                     int8_t scale) {
    static constexpr uint8_t real_ops[] = {fmt_op::dw,    fmt_op::ew,    fmt_op::ewe,
                                           fmt_op::fw,    fmt_op::gw,    fmt_op::gwe,
                                           fmt_op::enwd,  fmt_op::enwde, fmt_op::eswd,
                                           fmt_op::eswde};
    const uint8_t opcode = real_ops[selector % sizeof real_ops];
    const uint32_t modes = (selector & 0x80) ? edit_mode::bz : edit_mode::bn;
    const field_reading a = read_field(text, opcode, w, d, scale, modes, true);
    const field_reading b = read_field(text, opcode, w, d, scale, modes, false);
    if (a.status != b.status || a.bits != b.bits || a.consumed != b.consumed ||
        a.size_count != b.size_count || a.width != b.width)
        disagree("the field in the record and fmt_input_field", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint8_t selector = data[0];
    const int32_t w = data[1] % 40;
    const uint16_t d = data[2] % 24;
    const auto scale = static_cast<int8_t>(static_cast<int8_t>(data[3]) % 12);
    uint32_t flags;
    std::memcpy(&flags, data + 4, 4);
    data += 8;
    size -= 8;
    const std::vector<char> text(data, data + size);
    conversion_entries(text, scale, d, static_cast<int32_t>(flags & 0x0FFFFFFFu));
    // List-directed values carry only the rounding and the range reports.
    list_value(text, flags & (CVT_FIN_ROUNDING_MASK | CVT_FIN_REPORT_UNDERFLOW |
                              CVT_FIN_REPORT_OVERFLOW));
    formatted_field(text, selector, w, d, scale);
    return 0;
}
