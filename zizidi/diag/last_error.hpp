// The calling thread's last-error record: written by the error exit, read by ERRSNS and GERROR.
#pragma once

#include "vornmd/abi.h"
#include "zizidi/core/for_reentrancy.hpp"

namespace vornmd {

// Stores the five words, repeating until a read-back equals them. Returns the condition
// of a failure to obtain the thread's block (the record is then not written).
for_status write_last_error(const last_error_record& record);
// Copies the five words until two copies agree.
for_status read_last_error(last_error_record* out);

// Keeps what the diagnostic of an I/O error shows (or would have shown, when the statement
// took the error itself): the condition, the unit and the file name, with the statement's
// result. IOMSG= receives that text (for__iomsg).
void remember_io_message(for_status shown, int32_t result, int32_t unit, const char* file_name);

}  // namespace vornmd
