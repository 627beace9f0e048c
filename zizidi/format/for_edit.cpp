// Conversion of one data item under one data edit descriptor (output and input).
#include "zizidi/format/for_edit.hpp"

#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

for_status edit_output(stmt_block*, const desc_item&, uint8_t*) { return cond::invalid_argument; }
for_status edit_input(stmt_block*, const uint8_t*, const desc_item&) {
    return cond::invalid_argument;
}

}  // namespace vornmd
