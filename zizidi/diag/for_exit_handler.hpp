// The one exit handler every ending path runs: floating-point report, closing every unit.
#pragma once

namespace vornmd {

// Runs the exit handler (the unit-closing part at most once per process).
void run_exit_handler();
// Set every time the exit handler starts; the close routine consults it.
bool exiting();
// Set by the connection layer when a unit is connected to a file.
void note_unit_opened();

}  // namespace vornmd
