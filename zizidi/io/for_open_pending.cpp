// Placeholder for the connection layer: until it exists, connecting a unit fails cleanly.
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_open.hpp"

namespace vornmd {

for_status implicit_open(lub*, open_access, open_status, open_form) {
    return make_condition(severity::severe, 2);  // "not implemented"
}
for_status disconnect_unit(lub*, bool, bool) { return 0; }

}  // namespace vornmd
