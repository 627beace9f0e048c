// No message boxes on POSIX: every program is a console program.
#include "zizidi/platform/message_box.hpp"

namespace vornmd::plat {

bool main_program_is_windowed() { return false; }
bool show_message_box(const char*, const char*) { return false; }

}  // namespace vornmd::plat
