// Changing files: their times and attribute bits, renaming them, and deleting the files that
// match a name with wildcards.
#include <cstdlib>
#include <cstring>

#include "vornmd/portlib.h"
#include "zizidi/platform/platform.hpp"
#include "zizidi/portlib/packed_time.hpp"
#include "zizidi/portlib/port_text.hpp"

namespace vornmd {
namespace {

constexpr packed_time current_time = -1;
// Attribute bits no file can be given.
constexpr uint32_t not_settable = FOR_FILE_VOLUME | FOR_FILE_DIRECTORY;
// Entries DELFILESQQ leaves alone.
constexpr uint32_t never_deleted = FOR_FILE_READONLY | FOR_FILE_HIDDEN | FOR_FILE_SYSTEM |
                                   FOR_FILE_DIRECTORY;

// The length of the drive and directory at the front of a name: up to and with its last
// separator, or the colon of a drive alone ("C:*.txt").
size_t directory_prefix_length(const char* name) {
    size_t prefix = 0;
    for (size_t i = 0; name[i] != '\0'; ++i)
        if (name[i] == '\\' || name[i] == '/' || (i == 1 && name[i] == ':')) prefix = i + 1;
    return prefix;
}

// Deletes the entry `found` of the directory `prefix` (its first prefix_length bytes).
bool delete_entry(const char* prefix, size_t prefix_length, const char* found) {
    const size_t n = std::strlen(found);
    char* path = static_cast<char*>(std::malloc(prefix_length + n + 1));
    if (path == nullptr) {
        set_error_indicator(port_error::no_memory);
        return false;
    }
    std::memcpy(path, prefix, prefix_length);
    std::memcpy(path + prefix_length, found, n + 1);
    const bool deleted = plat::delete_file(path);
    std::free(path);
    return deleted;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL SETFILETIMEQQ(const char* file, int32_t file_length,
                                                  const int32_t* time) {
    input_name name(file, file_length);
    if (!name.ok()) {
        set_error_indicator(name.failure);
        return 0;
    }
    const uint64_t when = file_time_of_packed_time(*time);
    if (!plat::set_file_times(name.name, *time == current_time ? nullptr : &when)) {
        set_error_indicator(error_for_system_code(plat::last_error()));
        return 0;
    }
    return 1;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SETFILEACCESSQQ(const char* file, int32_t file_length,
                                                    const int32_t* attributes) {
    const uint32_t bits = static_cast<uint32_t>(*attributes);
    if (bits & not_settable) {
        set_error_indicator(port_error::invalid);
        return 0;
    }
    input_name name(file, file_length);
    if (!name.ok() || !plat::set_file_attributes(name.name, bits)) {
        set_error_indicator(!name.ok() && name.failure == port_error::no_memory
                                ? port_error::no_memory
                                : port_error::access_denied);
        return 0;
    }
    return 1;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL RENAMEFILEQQ(const char* old_name, int32_t old_length,
                                                 const char* new_name, int32_t new_length) {
    input_name from(old_name, old_length);
    input_name to(new_name, new_length);
    if (!from.ok() || !to.ok()) {
        set_error_indicator(!from.ok() ? from.failure : to.failure);
        return 0;
    }
    if (!plat::move_file(from.name, to.name)) {
        set_error_indicator(error_for_system_code(plat::last_error()));
        return 0;
    }
    return 1;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL DELFILESQQ(const char* files, int32_t files_length) {
    input_name pattern(files, files_length);
    if (!pattern.ok()) {
        set_error_indicator(pattern.failure);
        return 0;
    }
    plat::find_data found;
    const plat::handle search = plat::find_first_file(pattern.name, &found);
    if (!plat::is_valid(search)) {
        set_error_indicator(error_for_system_code(plat::last_error()));
        return 0;
    }
    // Each entry found is named by the pattern's own directory and its name: nothing
    // outside that directory is reached.
    const size_t prefix = directory_prefix_length(pattern.name);
    int32_t deleted = 0;
    do {
        if ((found.attributes & never_deleted) == 0 &&
            delete_entry(pattern.name, prefix, found.name))
            ++deleted;
    } while (plat::find_next_file(search, &found));
    plat::find_close(search);
    return deleted;
}

}  // extern "C"
