// The record input layer (module for_get): the next record of a sequential unit, a
// direct-access record, and the one place where input comes from the system.
#include "zizidi/io/for_get.hpp"

#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

bool low_level_read(plat::handle h, void* buffer, uint32_t count, uint32_t* done,
                    bool /*window_unit_1*/, bool /*window_unit_2*/, uint32_t /*std_output*/) {
    plat::set_last_error(0);
    return plat::read_file(h, buffer, count, done);
}

// Placeholder until the record framings land: every read ends the file.
for_status get_record(lub* /*unit*/) { return cond::end_of_file; }
for_status read_direct_record(lub* /*unit*/) { return cond::read_error; }

}  // namespace vornmd
