// Drives: their sizes, the list of drives, the current drive and each drive's current
// directory. A drive argument is its first character; drives are numbered 1 (A:) to 26 (Z:).
#include <cstdlib>

#include "vornmd/portlib.h"
#include "zizidi/platform/ascii_case.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/portlib/port_text.hpp"

namespace vornmd {
namespace {

// Real drives count from 1, so 0 is free to stand for the current one. drive_of_letter returns the
// same 0 for a non-letter, so a caller that must tell the two apart has to test for it.
constexpr int current_drive_number = 0;
constexpr char current_drive_mark = '@';  // GETDRIVESIZEEXQQ's other name for the current drive
// The longest current directory GETDRIVEDIRQQ asks the system for.
constexpr uint32_t drive_directory_room = 256;

// A null or zero-length argument reads as a blank, so the callers need only one test for "no drive
// given".
char first_character(const char* argument, int32_t length) {
    return argument != nullptr && length > 0 ? argument[0] : ' ';
}

// 1 (A:) to 26 (Z:) for a letter of either case, 0 for anything else.
int drive_of_letter(char c) {
    // Folding the case first lets one range test do: 'c' becomes 'C', and 'C' - 'A' + 1 is 3.
    c = ascii::upper(c);
    return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

// The results are written only on success. Keeping 32 bits means a 5 GiB drive reports 1073741824,
// and a 3 GiB one comes out negative, as -1073741824.
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETDRIVESIZEQQ(const char* drive, int32_t drive_length,
                                                   int32_t* total, int32_t* available) {
    const char c = first_character(drive, drive_length);
    int number = current_drive_number;
    // Only a blank selects the current drive here; '@' is no letter and is refused as invalid,
    // unlike in GETDRIVESIZEEXQQ.
    if (c != ' ') {
        number = drive_of_letter(c);
        if (number == 0) {
            set_error_indicator(port_error::invalid);
            return 0;
        }
    }
    plat::disk_space space{};
    if (!plat::drive_space(number, &space)) {
        set_error_indicator(port_error::no_entry);
        return 0;
    }
    // Both sizes are kept to 32 bits, as the INTEGER(4) results hold them.
    const uint64_t cluster = uint64_t{space.bytes_per_sector} * space.sectors_per_cluster;
    *total = static_cast<int32_t>(static_cast<uint32_t>(cluster * space.total_clusters));
    *available = static_cast<int32_t>(static_cast<uint32_t>(cluster * space.free_clusters));
    return 1;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL GETDRIVESIZEEXQQ(const char* drive, int32_t drive_length,
                                                     int64_t* total, int64_t* available) {
    const char c = first_character(drive, drive_length);
    // The last element stays zero and ends the string once the letter is filled in.
    char root[3] = {0, ':', 0};
    const char* named = nullptr;  // the current drive
    if (c != ' ' && c != current_drive_mark) {
        const int number = drive_of_letter(c);
        if (number == 0) {
            set_error_indicator(port_error::invalid);
            return 0;
        }
        // Rebuilding the letter from its number makes it upper case: 'd' gives 4, and the root
        // becomes "D:".
        root[0] = static_cast<char>('A' + number - 1);
        named = root;
    }
    plat::disk_space_ex space{};
    if (!plat::drive_space_ex(named, &space)) {
        set_error_indicator(port_error::no_entry);
        return 0;
    }
    *total = static_cast<int64_t>(space.total_bytes);
    *available = static_cast<int64_t>(space.free_bytes);
    return 1;
}

// Position i of the result answers for bit i of the mask: with bits 2 and 3 set, a five-character
// result is two blanks, "CD" and a blank.
FOR_EXPORT void FOR_FORTRAN_CALL GETDRIVESQQ(char* result, int32_t result_length) {
    const uint32_t drives = plat::logical_drives();
    for (int32_t i = 0; i < result_length; ++i)
        result[i] = (drives >> (i % 32)) & 1u ? static_cast<char>('A' + i) : ' ';
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL GETDRIVEDIRQQ(char* drivedir, int32_t drivedir_length) {
    // drivedir is both input and output, so its letter must be read before store_text overwrites
    // it. A 0 is passed on here, not refused as in CHANGEDRIVEQQ.
    const int number = drive_of_letter(first_character(drivedir, drivedir_length));
    char* path = static_cast<char*>(std::malloc(drive_directory_room + 1));
    if (path == nullptr) {
        set_error_indicator(port_error::no_memory);
        return 0;
    }
    const uint32_t length = plat::drive_directory(number, path, drive_directory_room + 1);
    if (length == 0) {
        // The system's error code is read before the buffer is freed, since freeing may change it.
        set_error_indicator(error_for_system_code(plat::last_error()));
        std::free(path);
        return 0;
    }
    store_text(drivedir, drivedir_length, path, length);
    std::free(path);
    // A directory longer than drivedir gives 0 without setting the indicator, unlike the failures
    // above.
    return static_cast<uint32_t>(drivedir_length) < length ? 0 : static_cast<int32_t>(length);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL CHANGEDRIVEQQ(const char* drive, int32_t drive_length) {
    const int number = drive_of_letter(first_character(drive, drive_length));
    // A blank is an error here: changing drives needs a letter.
    if (number == 0) {
        set_error_indicator(port_error::invalid);
        return 0;
    }
    if (!plat::change_drive(number)) {
        set_error_indicator(port_error::no_entry);
        return 0;
    }
    return 1;
}

}  // extern "C"
