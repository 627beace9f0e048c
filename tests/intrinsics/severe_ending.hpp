// Runs a call that should end the program with a severe diagnostic, in a child whose
// diagnostics go to standard error alone and without a traceback; a call that returns
// instead prints "returned".
#pragma once

#include <cstdio>
#include <functional>

#include "support/child.hpp"

namespace vornmd::test {

inline child_result run_to_severe_end(const std::function<void()>& call) {
    return run_child([&] {
        call();
        std::printf("returned\n");
    }, with_env({{"FOR_DISABLE_STACK_TRACE", "1"}, {"FOR_DIAGNOSTIC_LOG_FILE", unset_env}, {"FORT0", unset_env}}));
}

}  // namespace vornmd::test
