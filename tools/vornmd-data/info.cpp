// vornmd-data info: tries each layout's framing over the whole file, says which fit and how
// sure the guess is, then reads the records of the best one through the library.
#include <fmt/format.h>

#include "commands.hpp"
#include "data_source.hpp"
#include "record_transfer.hpp"

namespace vornmd_data {
namespace {

// Walks the file once for each candidate, scores every summary with evidence() and keeps the
// highest score as the guess. The report then gives the guess, how it compares with the rivals,
// and its record statistics. Last, the guess is put to the test by reading all records through the
// library, and the exit status is success only if that works too.
struct candidate {
    layout_kind layout;
    conversion_kind conversion;
    const char* description;
};
// Order matters: among equal scores the earlier entry is chosen, because run_info replaces its
// best only for a strictly higher one.
constexpr candidate candidates[] = {
    {layout_kind::variable, conversion_kind::native,
     "variable, little-endian length words (gfortran's layout)"},
    {layout_kind::variable, conversion_kind::big_endian, "variable, big-endian length words"},
    {layout_kind::blocked, conversion_kind::native, "blocked (one-byte length marks)"},
    {layout_kind::segmented, conversion_kind::native, "segmented"},
    {layout_kind::fixed, conversion_kind::native, "fixed"},
};

// How strongly a fitting walk speaks for its layout: length words at both ends of every
// record, or the blocked file's opening byte and marks, rarely fit by chance; segments less
// so; equal slices of any file fit the fixed layout.
int evidence(const walk_summary& s) {
    // A walk that met no records proves nothing about the layout, so an empty file scores 0
    // everywhere and ends with no guess.
    if (!s.fits || s.records == 0) return 0;
    switch (s.layout) {
    case layout_kind::variable: return s.framing_agrees ? 3 : 1;
    case layout_kind::blocked: return 3;
    case layout_kind::segmented: return 2;
    default: return 1;
    }
}

// Gives the reason behind the score and so follows the cases of evidence(); a change to one
// usually needs the other changed.
const char* why_strong(const walk_summary& s) {
    switch (s.layout) {
    case layout_kind::variable:
        return s.framing_agrees ? "every record's trailing length word equals its leading one"
                                : "the leading length words walk the file, but some trailing words differ";
    case layout_kind::blocked: return "the file opens with 0x4B and every block closes with its own length";
    case layout_kind::segmented: return "every segment's count and control word are in order";
    default: return "the file is a whole number of records of that length";
    }
}

std::string bucket_name(size_t bucket) {
    if (bucket == 0) return "0";
    // Bucket b covers the lengths whose highest set bit is bit b - 1: bucket 1 is "1", bucket 2 is
    // "2-3", bucket 4 is "8-15".
    const uint64_t low = uint64_t{1} << (bucket - 1), high = (uint64_t{1} << bucket) - 1;
    return low == high ? fmt::format("{}", low) : fmt::format("{}-{}", low, high);
}

// The records read through the library as the guessed layout says; false with *why.
bool read_through_library(const std::string& path, const walk_summary& s, uint64_t recl,
                          uint64_t* records, std::string* why) {
    file_spec spec{s.layout, s.conversion, static_cast<uint32_t>(recl)};
    // The source's destructor closes the unit on every return below, which leaves input_unit free
    // for another open.
    std::unique_ptr<data_source> src = data_source::open(path, spec, input_unit, why);
    if (!src) return false;
    record_pieces pieces(uint64_t{1} << 20);
    const item_plan plan = item_plan::raw_bytes();
    item_list items;
    *records = 0;
    for (;;) {
        record_extent r;
        const walk_step step = src->probe().next(&r, why);
        if (step == walk_step::end) return true;
        if (step == walk_step::damaged) return false;
        record_statement read(input_unit, false);
        // Raw bytes fit every length, so the runs exist without a check.
        const auto runs = plan.runs_for(r.length, why);
        const bool ok = pieces.for_each(*runs, [&](const record_piece& p) {
            record_pieces::items_of(p, &items);
            outcome o = p.record_offset == 0 ? read.start(items) : read.more(items);
            if (o) *why = fmt::format("record {} at byte {}: {}", r.number, r.offset, o.text);
            // An outcome that tests true is an error; returning false stops the remaining pieces,
            // and *why is already set.
            return !o;
        });
        if (!ok) return false;
        // Counted only after all pieces were read, so on failure the count covers the complete
        // records alone.
        ++*records;
    }
}

}  // namespace

int run_info(const info_options& o) {
    std::vector<std::pair<const candidate*, walk_summary>> walks;
    for (const candidate& c : candidates) {
        // Without a record length from the command line there is nothing to slice the file by.
        if (c.layout == layout_kind::fixed && o.recl == 0) continue;
        walks.emplace_back(&c, walk_whole_file(o.file, c.layout, c.conversion, o.recl, o.first));
    }
    const walk_summary* best = nullptr;
    const candidate* best_candidate = nullptr;
    int best_evidence = 0, fitting = 0;
    for (const auto& [c, s] : walks) {
        const int e = evidence(s);
        if (e > 0) ++fitting;
        if (e > best_evidence) {
            // Points into walks, which no longer grows, so the address stays valid and later
            // identifies the chosen entry.
            best = &s;
            best_candidate = c;
            best_evidence = e;
        }
    }
    fmt::print("file: {}\n", o.file);
    if (best == nullptr) {
        fmt::print("layout: none of the layouts fits\n");
        for (const auto& [c, s] : walks)
            fmt::print("  {}: {}\n", c->description, s.records == 0 && s.fits ? "no records" : s.damage);
        return exit_failed;
    }
    int equally_strong = 0;
    // Each comparison adds 0 or 1, and the best walk counts itself, so 1 means it has no equal.
    for (const auto& [c, s] : walks) equally_strong += evidence(s) == best_evidence;
    // A lone score of 3 is "certain" if nothing else fits and "sure" if, say, fixed fits too. A
    // lone 2 or 1 is "likely", and any tie for the top is "unsure".
    const char* sureness = best_evidence >= 3 && equally_strong == 1 ? (fitting == 1 ? "certain" : "sure")
                           : equally_strong == 1                        ? "likely"
                                                                        : "unsure";
    fmt::print("layout: {} (--layout {} --convert {})\n", best_candidate->description,
               layout_name(best->layout), conversion_name(best->conversion));
    fmt::print("sureness: {}: {}; the walk ends exactly at the end of the file\n", sureness, why_strong(*best));
    for (const auto& [c, s] : walks) {
        if (&s == best) continue;
        if (evidence(s) > 0) fmt::print("  also fits: {} ({} records)\n", c->description, s.records);
        else fmt::print("  not {}: {}\n", c->description, s.damage);
    }
    fmt::print("records: {}, data bytes: {}", best->records, best->data_bytes);
    if (best->continued > 0) fmt::print(", {} in more than one piece", best->continued);
    fmt::print("\n");
    fmt::print("record lengths:\n");
    for (size_t b = 0; b < best->histogram.size(); ++b)
        if (best->histogram[b] != 0) fmt::print("  {:>23} bytes: {}\n", bucket_name(b), best->histogram[b]);
    fmt::print("first records' lengths:");
    for (uint64_t n : best->first_lengths) fmt::print(" {}", n);
    fmt::print("\n");

    uint64_t read = 0;
    std::string why;
    // The summary came from the framing walk alone; this has the library read the same records
    // with the guessed spec.
    if (!read_through_library(o.file, *best, o.recl, &read, &why)) {
        fmt::print("read through the library: failed\n");
        report_error(why);
        return exit_failed;
    }
    fmt::print("read through the library: {} records\n", read);
    return exit_ok;
}

}  // namespace vornmd_data
