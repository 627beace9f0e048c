// The exit handler: what exists so far is the exiting flag (units are closed once the
// connection layer is in place).
#include "zizidi/diag/for_exit_handler.hpp"

#include <atomic>

namespace vornmd {
namespace {
std::atomic<int> exiting_flag{0};
std::atomic<int> units_opened{0};
}  // namespace

void run_exit_handler() { exiting_flag.store(1); }
bool exiting() { return exiting_flag.load() != 0; }
void note_unit_opened() { units_opened.store(1); }

}  // namespace vornmd
