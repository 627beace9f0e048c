// Connecting a unit: the implicit OPEN of a first data-transfer statement, and the
// disconnection used by CLOSE and the exit handler.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {

// The defaults of an implicit OPEN.
enum class open_access : uint8_t { sequential, direct, append, keyed };
enum class open_status : uint8_t { unknown, old, new_file, scratch, replace };
enum class open_form : uint8_t { formatted, unformatted, binary };

// Connects `unit` (owned by the caller, not yet connected) to its default file.
// Returns 0 or a condition; the caller leaves through the error exit with the reset action.
for_status implicit_open(lub* unit, open_access access, open_status status, open_form form);

// Disconnects a unit with its disposition (the close routine; `at_exit` when the exit
// handler closes it).
for_status disconnect_unit(lub* unit, bool at_exit, bool after_error);

struct open_request;

// ---- The connection layer (module for_nt_open_proc) ----

// Longest file name a unit keeps (the FILE= text is cut to this many characters).
inline constexpr int max_file_name = 256;

// Device codes of the device table; not_a_device for an ordinary file name.
namespace device_code {
inline constexpr int console_input = 0, console = 1, standard_error = 2, character = -2,
                     null_device = -3, serial = -4, user = -6, not_a_device = -1;
}
// The device code of a name (its extension aside), compared without regard to case. A
// serial-line name (COMn, AUX, LINE) is a device only when plat::serial_port_mapped says so.
int classify_device(const char* name, int32_t length);

// The outcome of choosing a unit's file.
struct resolved_name {
    char name[2 * max_file_name + 8];
    int32_t length;
    plat::handle std_handle;   // a standard handle to take instead of opening, or no_handle
    bool std_output;           // that handle is an output handle
    int device;                // device code, or device_code::not_a_device
    bool scratch;              // a temporary file was made for a scratch file
};
// Chooses the file of a connection (FILE=, environment, arguments, prompt, default name).
for_status resolve_file_name(lub* unit, const open_request& request, resolved_name* out);
// Whether a request without a file name connects the unit to a standard handle: the default
// units of READ, ACCEPT, TYPE and PRINT without their variables, units 0, 5 and 6 without
// FORTn (the request's own prompting rule aside).
bool default_name_is_standard_handle(const lub* unit);
// Connects an unconnected unit as the request says.
for_status connect_unit(const open_request& request, lub* unit);
// Disconnects with a CLOSE disposition (0 none, 1 KEEP, 2 DELETE, 3 PRINT, 4 SUBMIT,
// 5 PRINT/DELETE, 6 SUBMIT/DELETE): line end owed, handle, print, submit, delete.
for_status disconnect(lub* unit, uint32_t disposition);
// The close-time marks (open_flag delete_at_close, print_at_close, submit_at_close) that a
// DISPOSITION value (0 none, 1..6 as for disconnect) asks for on a unit with these
// open_flags. 46 when the value contradicts a scratch file or a read-only unit, 48 when it
// is out of range; *marks is 0 then.
for_status disposition_marks(uint32_t disposition, uint32_t open_flags, uint32_t* marks);
// Clears a unit block after the chain words, keeping its number and statement links.
void clear_unit_block(lub* unit);
// The condition of an error: the alternative condition for a unit in compatibility mode.
for_status open_error(const lub* unit, for_status standard, for_status compat);

// ---- OPEN (module for_open) ----
// Numeric conversion of an unformatted unit: CONVERT= value, then FORT_CONVERT.ext or
// FORT_CONVERT_ext, then FORT_CONVERTn.
for_status resolve_conversion(lub* unit, uint32_t convert_specifier);

struct desc_item;
// The value-table entry of a keyword's text (upper case, trailing blanks stripped); 0 when
// the table has no such word or the keyword has no table.
uint32_t match_keyword_value(int keyword, const char* text, int32_t length);
// DECIMAL=, ROUND= and SIGN= of an OPEN into the unit's edit modes, those not given kept:
// 46 on a unit that is not formatted, 48 for a value outside the keyword's table.
for_status take_edit_modes(lub* unit, const open_request& request);
// The value table's word for a keyword's value (the first word when several share it);
// null when the keyword has no table or the table no such value. INQUIRE answers with it.
const char* keyword_value_word(int keyword, uint32_t value);
// A numeric keyword value of any integer kind.
int64_t keyword_item_integer(const desc_item& item);

// ---- CLOSE ----
// Disconnects with no disposition and, with remove, removes the unit from the table.
// Returns the first failure without signalling it (the caller is the error exit or the
// exit handler, which report it themselves); after a failure the block stays, unconnected.
for_status close_unit(lub* unit, bool remove);

}  // namespace vornmd
