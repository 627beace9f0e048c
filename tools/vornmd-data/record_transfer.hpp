// One record moved through the library in pieces of bounded size: each piece is read by the
// READ statement's next batch of items, then handed on (written by a WRITE's next batch,
// printed, or counted).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "item_plan.hpp"
#include "statements.hpp"

namespace vornmd_data {

// A run of values inside a piece: where its values lie in the work area.
struct piece_run {
    value_type type;
    uint64_t count;
    uint8_t* at;
    uint64_t first_index;  // of its first value within the whole run of the record
    size_t run;            // which run of the record
};
struct record_piece {
    std::vector<piece_run> runs;
    uint64_t record_offset = 0;  // of the piece's first data byte within the record
    uint64_t bytes = 0;
    bool last = false;
};

// Splits the runs of a record into pieces of at most `piece_bytes` data bytes (a value is
// never split) and calls each(piece) in order; the piece's values lie in `work`, which
// holds piece_bytes plus the alignment of every run.
class record_pieces {
public:
    explicit record_pieces(uint64_t piece_bytes);
    template <class Each>
    bool for_each(const std::vector<typed_run>& runs, Each&& each);
    // The items of a piece for the READ or WRITE, ending in a batch or, for the last, the end.
    static void items_of(const record_piece& p, item_list* items);

    // Runs in one piece at most, so their alignment fits the work area.
    static constexpr size_t max_runs = 64;

private:
    uint64_t piece_bytes_;
    std::vector<uint64_t> work_;  // 8-byte aligned; every run starts 16-byte aligned
    uint8_t* work() { return reinterpret_cast<uint8_t*>(work_.data()); }
};

template <class Each>
bool record_pieces::for_each(const std::vector<typed_run>& runs, Each&& each) {
    record_piece p;
    uint64_t used = 0, offset = 0;
    auto flush = [&](bool last) {
        p.last = last;
        p.record_offset = offset;
        const bool ok = each(p);
        offset += p.bytes;
        p.runs.clear();
        p.bytes = 0;
        used = 0;
        return ok;
    };
    if (runs.empty()) return flush(true);
    for (size_t i = 0; i < runs.size(); ++i) {
        const typed_run& r = runs[i];
        uint64_t done = 0;
        while (done < r.count) {
            uint64_t room = piece_bytes_ > p.bytes ? (piece_bytes_ - p.bytes) / r.type.size : 0;
            if (room == 0 || p.runs.size() == max_runs) {
                if (!flush(false)) return false;
                continue;
            }
            const uint64_t n = std::min(room, r.count - done);
            used = (used + 15) & ~uint64_t{15};
            p.runs.push_back(piece_run{r.type, n, work() + used, done, i});
            used += n * r.type.size;
            p.bytes += n * r.type.size;
            done += n;
        }
    }
    return flush(true);
}

}  // namespace vornmd_data
