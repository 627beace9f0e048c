// The pieces of a record and their item lists.
#include "record_transfer.hpp"

namespace vornmd_data {

record_pieces::record_pieces(uint64_t piece_bytes) : piece_bytes_(piece_bytes) {
    // Room for the data and for the 16-byte alignment of each run a piece can hold.
    work_.resize((piece_bytes + 16 * max_runs) / 8 + 1);
}

void record_pieces::items_of(const record_piece& p, item_list* items) {
    items->clear();
    for (const piece_run& r : p.runs) items->array(r.type.code, r.at, r.count * r.type.size);
    if (p.last) items->end();
    else items->batch();
}

}  // namespace vornmd_data
