// vornmd-data dump: the chosen records as hexadecimal bytes (as stored) and, with --as, as
// typed values read through the library with the file's numeric format, printed plainly or
// under a FORMAT by the library's internal WRITE.
#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "commands.hpp"
#include "data_source.hpp"
#include "record_transfer.hpp"

namespace vornmd_data {
namespace {

// Checks all the options, then walks the file record by record, printing the stored bytes and,
// when a plan exists, the typed values. The walk gives each record's extent, which is cut into
// pieces of at most this many bytes, so a long record needs no buffer of its own size. Two sources
// may be open on the file, and both must move on by one record in each pass of the loop, or values
// would appear under the wrong record.
constexpr uint64_t piece_bytes = uint64_t{1} << 16;
// A value too wide for its field: the field shows asterisks, the line stands.
constexpr int output_conversion_error = 63;

// Both ends are included, and the defaults select every record.
struct record_range {
    uint64_t first = 1, last = UINT64_MAX;
};

// Turns "5:9" into 5 to 9, "7" into 7 to 7, "4:" into 4 to the end and ":9" into 1 to 9. Empty
// text selects everything, while ":" alone is refused.
std::optional<record_range> range_from(const std::string& text, std::string* why) {
    record_range r;
    if (text.empty()) return r;
    // The whole text must be consumed, so "12x", a sign or a leading space fails, as do 0 and a
    // number too large for 64 bits.
    auto number = [](std::string_view s, uint64_t* out) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
        return ec == std::errc{} && end == s.data() + s.size() && *out > 0;
    };
    const size_t colon = text.find(':');
    const std::string_view all(text);
    const std::string_view a = all.substr(0, colon);
    // Without a colon both ends come from the same text, which selects a single record.
    const std::string_view b = colon == std::string::npos ? a : all.substr(colon + 1);
    // An empty side is not parsed and keeps its default from record_range.
    if ((!a.empty() && !number(a, &r.first)) || (!b.empty() && !number(b, &r.last)) ||
        (a.empty() && b.empty()) || r.first > r.last) {
        *why = fmt::format("--records {}: expected a:b, a:, :b or a, with 1 <= a <= b", text);
        return std::nullopt;
    }
    return r;
}

// Sixteen bytes a line: the offset within the record, the bytes, their printable characters.
void print_hex(const uint8_t* data, uint64_t bytes, uint64_t offset) {
    for (uint64_t i = 0; i < bytes; i += 16) {
        const uint64_t n = std::min<uint64_t>(16, bytes - i);
        std::string hex, text;
        for (uint64_t j = 0; j < 16; ++j) {
            // Missing bytes of a short last line are padded to the same three columns, so the text
            // column stays aligned.
            if (j < n) hex += fmt::format("{:02x} ", data[i + j]);
            else hex += "   ";
            if (j == 7) hex += ' ';
            if (j < n) text += data[i + j] >= 0x20 && data[i + j] < 0x7F ? static_cast<char>(data[i + j]) : '.';
        }
        fmt::print("  {:08x}  {} |{}|\n", offset + i, hex, text);
    }
}

template <class T>
T load(const uint8_t* p) {
    // Copying the bytes avoids reading a T through a pointer that may not be aligned for it.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string value_text(const value_type& t, const uint8_t* p) {
    using shape = value_type::shape;
    switch (t.form) {
    case shape::integer:
        switch (t.size) {
        case 1: return fmt::format("{}", load<int8_t>(p));
        case 2: return fmt::format("{}", load<int16_t>(p));
        case 4: return fmt::format("{}", load<int32_t>(p));
        default: return fmt::format("{}", load<int64_t>(p));
        }
    case shape::logical: {
        bool set = false;
        // Any nonzero byte makes the value true, so the result doesn't depend on byte order or on
        // which nonzero pattern stands for true.
        for (uint32_t i = 0; i < t.size; ++i) set |= p[i] != 0;
        return set ? ".TRUE." : ".FALSE.";
    }
    case shape::real:
        if (t.size == 4) return fmt::format("{}", load<float>(p));
        if (t.size == 8) return fmt::format("{}", load<double>(p));
        // Sizes without a matching C++ type here leave the switch and are printed as hexadecimal
        // below.
        break;
    case shape::complex:
        if (t.size == 8) return fmt::format("({}, {})", load<float>(p), load<float>(p + 4));
        if (t.size == 16) return fmt::format("({}, {})", load<double>(p), load<double>(p + 8));
        break;
    case shape::bytes: {
        const char c = static_cast<char>(p[0]);
        return c >= 0x20 && c < 0x7F ? fmt::format("'{}'", c) : fmt::format("x'{:02x}'", p[0]);
    }
    }
    // REAL(16) and COMPLEX(16) values: their bytes, most significant first.
    std::string s = "z'";
    // Counting down to 1 and indexing with i - 1 keeps the unsigned counter from wrapping. All
    // t.size bytes are reversed as one block.
    for (uint32_t i = t.size; i > 0; --i) s += fmt::format("{:02x}", p[i - 1]);
    return s + "'";
}

// The values of a record under a FORMAT, by an internal WRITE into lines of text.
bool print_formatted(const std::string& format, const std::vector<piece_run>& runs, uint64_t values,
                     std::string* why) {
    constexpr size_t line = 512;
    // Leaves room for one value a line and four lines more: 3 values give 7 lines, a buffer of
    // 3584 characters.
    const size_t lines = static_cast<size_t>(values) + 4;
    // Filled with blanks, since the trimming below takes blanks as the sign of an unused line or
    // line end.
    std::string text(line * lines, ' ');
    item_list items;
    items.char_array(text.data(), line, lines);
    for (const piece_run& r : runs) items.array(r.type.code, r.at, r.count * r.type.size);
    items.end();
    // Holds the length and a pointer into format, which must therefore stay alive until the WRITE
    // returns.
    const for_text_descriptor f{format.size(), format.data()};
    for_word frame[FOR_FRAME_WORDS] = {};
    const outcome o = outcome_of(for_write_int_fmt(frame, FOR_SF_ERR_HANDLED | FOR_SF_FORMAT_TEXT,
                                                   items.desc(), items.addr(), &f));
    if (o && o.number != output_conversion_error) {
        *why = fmt::format("--format {}: {}", format, o.text);
        return false;
    }
    // Drops blank lines from the end only. A line is blank when the search from its start finds
    // nothing before the next line begins, and npos also counts as beyond it. Blank lines between
    // filled ones are kept.
    size_t shown = lines;
    while (shown > 0 && text.find_first_not_of(' ', (shown - 1) * line) >= shown * line) --shown;
    for (size_t i = 0; i < shown; ++i) {
        std::string_view l(text.data() + i * line, line);
        const size_t end = l.find_last_not_of(' ');
        fmt::print("  {}\n", end == std::string_view::npos ? std::string_view{} : l.substr(0, end + 1));
    }
    return true;
}

}  // namespace

// Option mistakes return exit_usage before any file is opened; open, framing and read errors
// return exit_failed. A range that starts after the last record prints nothing and succeeds.
int run_dump(const dump_options& o) {
    std::string why;
    const std::optional<file_spec> spec = spec_from(o.layout, o.convert, o.recl, &why);
    if (!spec) return report_error(why), exit_usage;
    const std::optional<record_range> range = range_from(o.records, &why);
    if (!range) return report_error(why), exit_usage;
    std::optional<item_plan> plan;
    if (!o.as.empty()) {
        plan = item_plan::parse(o.as, &why);
        if (!plan) return report_error("--as: " + why), exit_usage;
    } else if (!o.format.empty()) {
        report_error("--format prints typed values: say their types with --as");
        return exit_usage;
    }
    // A FORMAT sees the whole record at once; without one, a record is shown a piece at a time.
    const uint64_t typed_piece = o.format.empty() ? piece_bytes : UINT64_MAX / 2;

    // The stored bytes come from one unit, the typed values from a second on the same file,
    // each reading every record in turn.
    std::unique_ptr<data_source> raw = data_source::open(o.file, *spec, input_unit, &why);
    if (!raw) return report_error(why), exit_failed;
    std::unique_ptr<data_source> typed;
    if (plan) {
        typed = data_source::open(o.file, *spec, typed_input_unit, &why);
        if (!typed) return report_error(why), exit_failed;
    }
    record_pieces raw_pieces(piece_bytes);
    const item_plan bytes_plan = item_plan::raw_bytes();
    item_list items;
    for (;;) {
        record_extent r;
        const walk_step step = raw->probe().next(&r, &why);
        // Leaving here once the range is passed spares reading the rest of the file.
        if (step == walk_step::end || r.number > range->last) break;
        if (step == walk_step::damaged) return report_error(why), exit_failed;
        // Both walks use the same file and spec, so r is filled again with the same record's
        // extent.
        if (typed) typed->probe().next(&r, &why);
        if (r.number < range->first) {
            // A record outside the range must still be consumed on each open unit, or the next
            // READ would return it in place of the wanted one.
            outcome s = raw->skip_record();
            if (!s && typed) s = typed->skip_record();
            if (s) return report_error(fmt::format("record {} at byte {}: {}", r.number, r.offset, s.text)), exit_failed;
            continue;
        }
        fmt::print("record {} at byte {}: {} bytes", r.number, r.offset, r.length);
        if (r.pieces > 1) fmt::print(" in {} pieces", r.pieces);
        fmt::print("\n");

        record_statement read(raw->unit(), false);
        // The plan is a lone fill of one-byte items, which divides any length, so runs_for can't
        // fail and the result is used unchecked.
        const auto raw_runs = bytes_plan.runs_for(r.length, &why);
        bool ok = raw_pieces.for_each(*raw_runs, [&](const record_piece& p) {
            record_pieces::items_of(p, &items);
            // Offset 0 marks the first piece, which starts the READ; later pieces continue the
            // same statement.
            outcome s = p.record_offset == 0 ? read.start(items) : read.more(items);
            if (s) {
                why = fmt::format("record {} at byte {}: {}", r.number, r.offset, s.text);
                return false;
            }
            // A record of no bytes has no runs, so there is no runs[0] to print.
            if (!p.runs.empty()) print_hex(p.runs[0].at, p.bytes, p.record_offset);
            return true;
        });
        if (!ok) return report_error(why), exit_failed;
        if (!typed) continue;

        const auto runs = plan->runs_for(r.length, &why);
        if (!runs) {
            // A record the item list doesn't fit is reported and passed over, not treated as an
            // error. The typed unit has to skip it to stay level with the raw one.
            typed->skip_record();
            fmt::print("  (not shown as --as says: {})\n", why);
            continue;
        }
        uint64_t values = 0;
        // Counts the values of the whole record; print_formatted sizes its text from it.
        for (const typed_run& t : *runs) values += t.count;
        // With a FORMAT the limit is length + 1, so a 100-byte record gets 101 and fits in one
        // piece. Without one, a 200000-byte record is cut at 65536. The added 1 keeps the limit
        // above zero for an empty record.
        record_pieces typed_pieces(std::min<uint64_t>(typed_piece, r.length + 1));
        record_statement typed_read(typed->unit(), false);
        ok = typed_pieces.for_each(*runs, [&](const record_piece& p) {
            record_pieces::items_of(p, &items);
            outcome s = p.record_offset == 0 ? typed_read.start(items) : typed_read.more(items);
            if (s) {
                why = fmt::format("record {} at byte {}: {}", r.number, r.offset, s.text);
                return false;
            }
            if (!o.format.empty()) return print_formatted(o.format, p.runs, values, &why);
            uint64_t offset = p.record_offset;
            for (const piece_run& pr : p.runs) {
                for (uint64_t i = 0; i < pr.count; ++i) {
                    // Indexes are shown from 1 and continue across pieces through first_index; two
                    // I4 values at the start of a record print as @0 I4(1) and @4 I4(2).
                    fmt::print("  @{:<8} {}({}) = {}\n", offset, pr.type.name, pr.first_index + i + 1,
                               value_text(pr.type, pr.at + i * pr.type.size));
                    offset += pr.type.size;
                }
            }
            return true;
        });
        if (!ok) return report_error(why), exit_failed;
    }
    return exit_ok;
}

}  // namespace vornmd_data
