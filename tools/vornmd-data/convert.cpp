// vornmd-data convert: each record read through the library from one layout and numeric
// format and written through it in another, a piece at a time, into a temporary file that
// replaces the target only when every record was converted.
#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "commands.hpp"
#include "data_source.hpp"
#include "item_plan.hpp"
#include "record_transfer.hpp"
#include "staged_output.hpp"

namespace vornmd_data {
namespace {

// Data bytes a piece carries: the memory a conversion takes, whatever its records' sizes.
constexpr uint64_t piece_bytes = uint64_t{1} << 20;
// Files smaller than this convert too fast for a progress bar to help.
constexpr uint64_t progress_threshold = uint64_t{64} << 20;

struct totals {
    uint64_t records = 0;
    uint64_t bytes = 0;
};

// Reads each piece of the record and writes it. Returns false with *why set.
bool convert_record(const record_extent& r, const std::vector<typed_run>& runs,
                    record_pieces& pieces, int32_t in_unit, int32_t out_unit, std::string* why) {
    record_statement read(in_unit, false), write(out_unit, true);
    item_list items;
    bool writing = false;
    const bool ok = pieces.for_each(runs, [&](const record_piece& p) {
        record_pieces::items_of(p, &items);
        const bool first = p.record_offset == 0;
        if (outcome o = first ? read.start(items) : read.more(items)) {
            *why = fmt::format("record {} at byte {}: {}", r.number, r.offset, o.text);
            return false;
        }
        if (outcome o = first ? write.start(items) : write.more(items)) {
            *why = fmt::format("writing record {} (from byte {} of the input): {}", r.number, r.offset, o.text);
            writing = false;  // the failed statement is over
            return false;
        }
        writing = !p.last;
        return true;
    });
    if (!ok && writing) {
        // End the WRITE still open, so the unit can be closed; its file is removed anyway.
        items.clear();
        items.end();
        write.more(items);
    }
    return ok;
}

}  // namespace

int run_convert(const convert_options& o) {
    std::string why;
    const std::optional<file_spec> from = spec_from(o.from_layout, o.from_convert, o.from_recl, &why);
    if (!from) return report_error(why), exit_usage;
    uint64_t to_recl = o.to_recl;
    if (to_recl == 0 && from->layout == layout_kind::fixed) to_recl = o.from_recl;
    std::optional<file_spec> to = spec_from(o.to_layout, o.to_convert, to_recl, &why);
    if (!to) return report_error(why), exit_usage;
    // A stream is written as the records' bytes back to back: its OPEN needs no length.
    if (to->layout == layout_kind::stream) to->recl = 0;
    std::optional<item_plan> plan = item_plan::raw_bytes();
    if (!o.as.empty()) {
        plan = item_plan::parse(o.as, &why);
        if (!plan) return report_error("--as: " + why), exit_usage;
    }
    // Without --as a record is bytes, which no numeric format changes; an --as of bytes
    // alone says that is what the records hold.
    if (!same_numbers(from->conversion, to->conversion) && o.as.empty()) {
        report_error(fmt::format("the numbers change from {} to {}: say with --as what a record holds",
                                 conversion_name(from->conversion), conversion_name(to->conversion)));
        return exit_usage;
    }

    std::unique_ptr<data_source> in = data_source::open(o.in, *from, input_unit, &why);
    if (!in) return report_error(why), exit_failed;
    std::unique_ptr<staged_output> out = staged_output::begin(o.out, &why);
    if (!out) return report_error(why), exit_failed;
    if (outcome r = open_data_file(output_unit, out->temporary(), *to, true)) {
        report_error(fmt::format("cannot create {}: {}", out->temporary(), r.text));
        return exit_failed;
    }

    const auto started = std::chrono::steady_clock::now();
    const uint64_t size = in->probe().file_size();
    progress_bar bar(size, !o.quiet && (o.progress || (size >= progress_threshold && error_stream_is_terminal())));
    record_pieces pieces(piece_bytes);
    totals done;
    bool ok = true;
    for (;;) {
        record_extent r;
        const walk_step step = in->probe().next(&r, &why);
        if (step == walk_step::end) break;
        if (step == walk_step::damaged) {
            ok = false;
            break;
        }
        const std::optional<std::vector<typed_run>> runs = plan->runs_for(r.length, &why);
        if (!runs) {
            why = fmt::format("record {} at byte {}: {}", r.number, r.offset, why);
            ok = false;
            break;
        }
        if (!convert_record(r, *runs, pieces, input_unit, output_unit, &why)) {
            ok = false;
            break;
        }
        ++done.records;
        done.bytes += r.length;
        bar.update(in->probe().position());
    }
    bar.finish();
    in.reset();
    if (!ok) {
        close_data_file(output_unit, true);
        report_error(why);
        return exit_failed;
    }
    if (outcome r = close_data_file(output_unit, false)) {
        report_error(fmt::format("cannot write {}: {}", out->temporary(), r.text));
        return exit_failed;
    }
    if (!out->commit(&why)) return report_error(why), exit_failed;
    if (!o.quiet) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        fmt::print("{} records, {} data bytes: {} {} -> {} {} in {:.2f} s\n", done.records, done.bytes,
                   layout_name(from->layout), conversion_name(from->conversion),
                   layout_name(to->layout), conversion_name(to->conversion), seconds);
    }
    return exit_ok;
}

void report_error(const std::string& what) { fmt::print(stderr, "vornmd-data: error: {}\n", what); }

}  // namespace vornmd_data
