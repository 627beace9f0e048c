// The message catalog: every condition value with its text, and the severity prefixes.
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

const char* catalog_text(for_status condition) { return nullptr; }
const char* severity_prefix(for_status condition) { return "zizidi: severe"; }

}  // namespace vornmd
