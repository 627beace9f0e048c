// Windows-only: a severe condition ends the process with the whole 32-bit condition value,
// which the parent sees as such.
#include <gtest/gtest.h>

#include <string>

#include "io/connect_support.hpp"
#include "support/tempdir.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::Items;
using test::Keys;
using test::TempDir;

// READ (12, *) N past the end of an empty file, without END= or IOSTAT=: error 24 is
// shown and the process ends with 0xC0000018. The same statement with IOSTAT= returns -1.
TEST(Win32ExitCode, SevereEndOfFileEndsTheProcessWithItsConditionValue) {
    TempDir dir;
    ASSERT_TRUE(test::write_file(dir.path("empty.dat"), ""));
    test::child_options opts = test::clean_child(dir.path());
    auto read_past_end = [](uint32_t flags) {
        Keys k;
        test::file_key(k, "empty.dat").end();
        EXPECT_EQ(0, test::open_stmt(12, k));
        int32_t n = 0;
        Items it;
        it.i4(&n).end();
        return for_read_seq_lis(it.frame(), 12, flags, it.desc(), it.addr());
    };
    child_result ended = test::run_child([&] {
        read_past_end(0);
        std::printf("returned\n");
    }, opts);
    EXPECT_EQ(0xC0000018u, ended.system_exit_code);
    EXPECT_EQ(24, ended.exit_code);
    EXPECT_EQ("", ended.out);
    EXPECT_EQ(0u, ended.err.find("zizidi: severe (24): end-of-file during read, unit 12, file "))
        << ended.err;

    child_result handled = test::run_child([&] {
        std::printf("%d\n", read_past_end(FOR_SF_ERR_HANDLED | FOR_SF_END));
    }, opts);
    EXPECT_EQ(0u, handled.system_exit_code) << handled.err;
    EXPECT_EQ("-1\n", handled.out);
}

// A code whose low byte is zero still ends as itself, not as success: error 256 ends with
// 0xC0000100 (a POSIX status would keep only 0).
TEST(Win32ExitCode, CodesKeepAllTheirBits) {
    child_result r = test::run_child([] { plat::exit_process(0xC0000100u); });
    EXPECT_EQ(0xC0000100u, r.system_exit_code);
    child_result zero = test::run_child([] { plat::exit_process(0); });
    EXPECT_EQ(0u, zero.system_exit_code);
    EXPECT_EQ(0, zero.exit_code);
}

}  // namespace
}  // namespace vornmd
