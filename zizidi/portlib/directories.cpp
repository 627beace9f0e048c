// Directories: making the current one, creating one, and removing an empty one.
#include "vornmd/portlib.h"
#include "zizidi/platform/platform.hpp"
#include "zizidi/portlib/port_text.hpp"

namespace vornmd {
namespace {

// Runs one directory operation on the named directory: 1, or 0 with the indicator set.
int32_t on_directory(const char* dir, int32_t dir_length, bool (*operation)(const char*)) {
    input_name name(dir, dir_length);
    if (!name.ok()) {
        set_error_indicator(name.failure);
        return 0;
    }
    if (!operation(name.name)) {
        set_error_indicator(error_for_system_code(plat::last_error()));
        return 0;
    }
    return 1;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL CHANGEDIRQQ(const char* dir, int32_t dir_length) {
    return on_directory(dir, dir_length, plat::set_current_directory);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL MAKEDIRQQ(const char* dir, int32_t dir_length) {
    return on_directory(dir, dir_length, plat::make_directory);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL DELDIRQQ(const char* dir, int32_t dir_length) {
    return on_directory(dir, dir_length, plat::remove_directory);
}

}  // extern "C"
