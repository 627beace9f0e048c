// The message box a windowed program's diagnostics are shown in.
#pragma once

namespace vornmd::plat {

// Whether the main executable is a windowed program (its image header names the windowed
// subsystem); never on POSIX, whose programs have no such mark.
bool main_program_is_windowed();
// Shows the text in a message box with no owner, the stop icon, task-modal and set to the
// foreground (MessageBoxA of user32.dll, loaded at run time). False when the library or the
// routine cannot be had or the box fails.
bool show_message_box(const char* text, const char* caption);

}  // namespace vornmd::plat
