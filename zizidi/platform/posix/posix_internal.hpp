// Helpers shared by the POSIX files of the platform layer (never included outside it).
#pragma once

#include <cstdint>

namespace vornmd::plat::posix {

// The Windows system error code that stands for an errno value of a file operation.
uint32_t file_error_from_errno(int err);

}  // namespace vornmd::plat::posix
