// GETFILEINFOQQ: the files that match a name with wildcards, one per call, each described
// by a file-information record, with the search kept open between calls under a handle.
#include <cstdlib>
#include <cstring>

#include "vornmd/portlib.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/portlib/packed_time.hpp"
#include "zizidi/portlib/port_text.hpp"

namespace vornmd {
namespace {

// The searches in progress. The program holds a search by its number in this table, from 1
// on, so that the handle fits its INTEGER(4) on every platform and is never one of the
// values -1, -2 and -3 that say something else.
struct search_table {
    plat::handle* searches;  // invalid_handle in a free entry
    int32_t capacity;
};
search_table open_searches = {nullptr, 0};
volatile int32_t open_searches_lock = 0;
constexpr int32_t table_growth = 16;

// Enters a search; its number, or 0 when there is no room and no memory for more.
int32_t enter_search(plat::handle search) {
    if (global_lock_acquire(&open_searches_lock) != 0) return 0;
    int32_t number = 0;
    for (int32_t i = 0; i < open_searches.capacity && number == 0; ++i)
        if (open_searches.searches[i] == plat::invalid_handle) number = i + 1;
    if (number == 0) {
        const int32_t capacity = open_searches.capacity + table_growth;
        auto* grown = static_cast<plat::handle*>(
            std::realloc(open_searches.searches, sizeof(plat::handle) * static_cast<size_t>(capacity)));
        if (grown != nullptr) {
            for (int32_t i = open_searches.capacity; i < capacity; ++i) grown[i] = plat::invalid_handle;
            number = open_searches.capacity + 1;
            open_searches.searches = grown;
            open_searches.capacity = capacity;
        }
    }
    if (number != 0) open_searches.searches[number - 1] = search;
    global_lock_release(&open_searches_lock);
    return number;
}

// The search of a number, or invalid_handle when the number holds none.
plat::handle search_of(int32_t number) {
    if (global_lock_acquire(&open_searches_lock) != 0) return plat::invalid_handle;
    plat::handle search = plat::invalid_handle;
    if (number >= 1 && number <= open_searches.capacity) search = open_searches.searches[number - 1];
    global_lock_release(&open_searches_lock);
    return search;
}

// Takes a search out of the table and ends it.
void end_search(int32_t number) {
    if (global_lock_acquire(&open_searches_lock) != 0) return;
    plat::handle search = plat::invalid_handle;
    if (number >= 1 && number <= open_searches.capacity) {
        search = open_searches.searches[number - 1];
        open_searches.searches[number - 1] = plat::invalid_handle;
    }
    global_lock_release(&open_searches_lock);
    if (plat::is_valid(search)) plat::find_close(search);
}

void empty_record(for_file_info* record) {
    record->creation = -1;
    record->last_write = -1;
    record->last_access = -1;
    record->length = -1;
    record->attributes = 0xFFFFu;
    std::memset(record->name, ' ', sizeof record->name);
}

// Fills the record for a file found; the name's length.
int32_t describe(const plat::find_data& found, for_file_info* record) {
    record->creation = packed_time_of_file_time(found.creation_time);
    record->last_write = packed_time_of_file_time(found.last_write_time);
    record->last_access = packed_time_of_file_time(found.last_access_time);
    record->length = static_cast<int32_t>(static_cast<uint32_t>(found.size));
    record->attributes = static_cast<uint16_t>(found.attributes);
    return store_text(record->name, static_cast<int32_t>(sizeof record->name), found.name);
}

// The call's result when no file is found: an empty record, the handle's final value, 0.
int32_t nothing_found(for_file_info* record, int32_t* handle, int32_t final_handle) {
    empty_record(record);
    *handle = final_handle;
    return 0;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int32_t FOR_FORTRAN_CALL GETFILEINFOQQ(const char* files, int32_t files_length,
                                                             for_file_info* record,
                                                             int32_t* handle) {
    if (*handle == FOR_FILE_SEARCH_ENDED || *handle == FOR_FILE_SEARCH_FAILED)
        return nothing_found(record, handle, FOR_FILE_SEARCH_ENDED);
    plat::find_data found;
    if (*handle != FOR_FILE_SEARCH_START) {
        // The next file of a search in progress; at its end the search is closed.
        const plat::handle search = search_of(*handle);
        if (!plat::is_valid(search) || !plat::find_next_file(search, &found)) {
            end_search(*handle);
            return nothing_found(record, handle, FOR_FILE_SEARCH_ENDED);
        }
        return describe(found, record);
    }

    input_name pattern(files, files_length);
    if (!pattern.ok()) {
        // A drive the system does not have holds no files.
        set_error_indicator(pattern.failure);
        return nothing_found(record, handle,
                             pattern.failure == port_error::no_entry ? FOR_FILE_SEARCH_ENDED
                                                                     : FOR_FILE_SEARCH_FAILED);
    }
    const plat::handle search = plat::find_first_file(pattern.name, &found);
    if (!plat::is_valid(search)) {
        const int error = error_for_system_code(plat::last_error());
        set_error_indicator(error);
        return nothing_found(record, handle,
                             error == port_error::no_entry ? FOR_FILE_SEARCH_ENDED
                                                           : FOR_FILE_SEARCH_FAILED);
    }
    const int32_t number = enter_search(search);
    if (number == 0) {
        plat::find_close(search);
        set_error_indicator(port_error::no_memory);
        return nothing_found(record, handle, FOR_FILE_SEARCH_FAILED);
    }
    *handle = number;
    return describe(found, record);
}
