// Path names: the full path of a name, its split into drive, directory, name and extension,
// and the search for a file along a path variable.
#include <cstdlib>
#include <cstring>

#include "vornmd/portlib.h"
#include "zizidi/platform/platform.hpp"
#include "zizidi/portlib/port_text.hpp"

namespace vornmd {
namespace {

// Room for a full path: at most max_path - 1 characters and the terminator.
constexpr uint32_t full_path_room = plat::max_path;

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The full path of a name into `full` (full_path_room bytes); its length, or 0 when the
// name has none or it is too long.
uint32_t full_path_of(const char* name, char* full) {
    const uint32_t length = plat::expand_path(name, full, full_path_room);
    return length < full_path_room ? length : 0;
}

// The full path of a CHARACTER argument into `full`; 0 with the indicator set (ENOMEM when
// the name cannot be copied, EINVAL when it has no full path).
uint32_t full_path_of_argument(const char* argument, int32_t length, char* full) {
    input_text given(argument, length);
    if (!given.ok()) return 0;
    const uint32_t full_length = given.length != 0 ? full_path_of(given.text, full) : 0;
    if (full_length == 0) set_error_indicator(port_error::invalid);
    return full_length;
}

// The parts of a full path, as offsets into it: [0, drive_end) the drive and its colon,
// [drive_end, dir_end) the directory with its first and last separators, [dir_end,
// name_end) the name, [name_end, end) the extension from its period on.
struct path_parts {
    size_t drive_end, dir_end, name_end, end;
};

path_parts split_path(const char* path, size_t length) {
    path_parts p{0, 0, 0, length};
    if (length >= 2 && is_letter(path[0]) && path[1] == ':') p.drive_end = 2;
    p.dir_end = p.drive_end;
    for (size_t i = p.drive_end; i < length; ++i)
        if (is_separator(path[i])) p.dir_end = i + 1;
    p.name_end = length;
    for (size_t i = length; i > p.dir_end; --i)
        if (path[i - 1] == '.') {
            p.name_end = i - 1;
            break;
        }
    return p;
}

// Whether a file or directory of this name exists.
bool exists(const char* name) { return plat::get_file_attributes(name) != plat::attribute::invalid; }

// `dir` and `name` joined by a separator into a new allocation; null without memory.
char* joined(const char* dir, size_t dir_length, const char* name) {
    const size_t name_length = std::strlen(name);
    char* path = static_cast<char*>(std::malloc(dir_length + name_length + 2));
    if (path == nullptr) return nullptr;
    std::memcpy(path, dir, dir_length);
    size_t at = dir_length;
    if (at != 0 && !is_separator(path[at - 1])) path[at++] = plat::path_separator;
    std::memcpy(path + at, name, name_length + 1);
    return path;
}

// The directories of a search-path variable in turn: the first found that holds `name`,
// in a new allocation (in the file system's form), or null; *no_memory tells why.
char* search_along(const char* list, const char* name, bool* no_memory) {
    *no_memory = false;
    for (const char* at = list; *at != '\0';) {
        const char* end = std::strchr(at, plat::path_list_separator);
        const size_t length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        if (length != 0) {
            char* entry = static_cast<char*>(std::malloc(length + 1));
            if (entry == nullptr) {
                *no_memory = true;
                return nullptr;
            }
            std::memcpy(entry, at, length);
            entry[length] = '\0';
            // A directory named in the system's form takes the file system's form too.
            if (plat::native_name(entry, entry, static_cast<uint32_t>(length + 1))) {
                char* candidate = joined(entry, std::strlen(entry), name);
                std::free(entry);
                if (candidate == nullptr) {
                    *no_memory = true;
                    return nullptr;
                }
                if (exists(candidate)) return candidate;
                std::free(candidate);
            } else {
                std::free(entry);
            }
        }
        if (end == nullptr) break;
        at = end + 1;
    }
    return nullptr;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL FULLPATHQQ(const char* name, int32_t name_length, char* path,
                                               int32_t path_length) {
    char full[full_path_room];
    const uint32_t length = full_path_of_argument(name, name_length, full);
    if (length == 0) return 0;
    store_text(path, path_length, full, length);
    return static_cast<int32_t>(length);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPLITPATHQQ(const char* path, int32_t path_length,
                                                char* drive, int32_t drive_length, char* dir,
                                                int32_t dir_length, char* name,
                                                int32_t name_length, char* ext,
                                                int32_t ext_length) {
    char full[full_path_room];
    const uint32_t length = full_path_of_argument(path, path_length, full);
    if (length == 0) return 0;
    const path_parts p = split_path(full, length);
    store_text(drive, drive_length, full, p.drive_end);
    store_text(dir, dir_length, full + p.drive_end, p.dir_end - p.drive_end);
    store_text(name, name_length, full + p.dir_end, p.name_end - p.dir_end);
    store_text(ext, ext_length, full + p.name_end, p.end - p.name_end);
    return static_cast<int32_t>(p.dir_end - p.drive_end);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL FINDFILEQQ(const char* file, int32_t file_length,
                                               const char* variable, int32_t variable_length,
                                               char* path, int32_t path_length) {
    input_name wanted(file, file_length);
    input_text list_name(variable, variable_length);
    if (!wanted.ok() || !list_name.ok()) {
        set_error_indicator(!wanted.ok() ? wanted.failure : port_error::no_memory);
        return 0;
    }
    char* found = nullptr;
    bool no_memory = false;
    if (*wanted.name != '\0') {
        if (exists(wanted.name)) {
            found = wanted.name;
            wanted.name = nullptr;  // the found path owns it now
        } else if (const char* list = plat::get_env(list_name.text)) {
            found = search_along(list, wanted.name, &no_memory);
        }
    }
    if (found == nullptr) {
        set_error_indicator(no_memory ? port_error::no_memory : port_error::no_entry);
        return 0;
    }
    char full[full_path_room];
    const uint32_t length = full_path_of(found, full);
    std::free(found);
    if (length == 0) {
        set_error_indicator(port_error::no_entry);
        return 0;
    }
    store_text(path, path_length, full, length);
    return static_cast<int32_t>(length);
}

}  // extern "C"
