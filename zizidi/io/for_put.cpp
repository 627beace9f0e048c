// The record output layer (module for_put): framing, carriage control, held-back output.
#include "zizidi/io/for_put.hpp"

#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

for_status write_formatted_record(lub* unit) { return cond::write_error; }
for_status write_unformatted_record(lub* unit) { return cond::write_error; }
for_status write_direct_record(lub* unit) { return cond::write_error; }
for_status prepare_for_output(lub* unit, int32_t back_off) { return 0; }
int low_level_write(lub* unit, const void* data, uint32_t count) { return -1; }
for_status grow_record(lub* unit, uint32_t bytes) { return cond::no_memory; }
void begin_formatted_record(lub* unit) {}

}  // namespace vornmd
