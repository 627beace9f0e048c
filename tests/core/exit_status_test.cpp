// The process exit status a parent sees for the system's 32-bit exit codes on POSIX.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/child.hpp"
#include "zizidi/platform/platform.hpp"

using vornmd::test::run_child;

namespace {

struct exit_case {
    uint32_t code;
    int status;
};

// POSIX keeps the low 8 bits; a failure whose low byte is zero must not read as success.
TEST(ExitStatus, LowEightBitsAndNeverFalseSuccess) {
    const exit_case cases[] = {
        {0, 0},
        {3, 3},
        {0xC0000018u, 24},   // severe error 24
        {0xC0000098u, 0x98}, // contention
        {0xC0000100u, 255},  // severe error 256: low byte zero
        {0x100u, 255},
    };
    for (const exit_case& c : cases) {
        auto r = run_child([&] { vornmd::plat::exit_process(c.code); });
        EXPECT_EQ(c.status, r.exit_code) << std::hex << c.code;
    }
}

}  // namespace
