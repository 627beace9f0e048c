// How a test process of the Windows build knows that it is a child started by run_child.
#pragma once

#include <string>

namespace vornmd::test {

// True in a process that run_child started to run one of its bodies.
bool in_child_mode();
// True in a child while it re-runs the test's code before its chosen call: the parent has
// already done that code's work on files, which must not be done again.
bool replaying_parent_part();
// An identifier shared by a test process and every child it starts (the first one's id).
unsigned long test_run_id();
// "Suite.Name" of the test running now; empty between tests.
std::string current_test_name();

}  // namespace vornmd::test
