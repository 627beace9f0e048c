// Showing a composed diagnostic: the log file, the display switch and standard error.
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

void display_diagnostic(bool compat_form, const char* text) {}

}  // namespace vornmd
