// Windows-only: the system itself enforces the sharing rules of OPEN between processes.
#include <gtest/gtest.h>

#include <string>

#include "io/connect_support.hpp"
#include "support/tempdir.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::Keys;
using test::TempDir;

// The system's own text for a code, as the library shows it before a message.
std::string system_line(uint32_t code) {
    char text[512];
    EXPECT_TRUE(plat::system_error_text(code, text, sizeof text));
    return std::string("zizidi: ") + text;
}

// This process holds the file with SHARE='DENYWR'; a second process's write-open meets the
// system's sharing violation (32), which is error 30 "open failure" with the code kept and
// shown; its read-only open that shares writing with the holder works.
TEST(Win32Sharing, SecondProcessMeetsTheSystemsSharingViolation) {
    TempDir dir;
    const std::string file = dir.path("held.dat");
    test::child_options opts = test::clean_child(dir.path());
    Keys hold;
    test::file_key(hold, file);
    test::word_key(hold, open_key::share, "DENYWR").end();
    // (A child re-running this part fails here against this process's hold: no ASSERT.)
    EXPECT_EQ(0, test::open_stmt(60, hold));

    child_result handled = test::run_child([&] {
        Keys k;
        test::file_key(k, file);
        test::word_key(k, open_key::share, "DENYWR").end();
        EXPECT_EQ(30, test::open_stmt(61, k));
        int32_t number = 0, system = 0, r1 = 0, unit = 0, r2 = 0;
        for_errsns(&number, &system, &r1, &unit, &r2);
        EXPECT_EQ(30, number);
        EXPECT_EQ(32, system);

        int32_t yes = 1;
        Keys reader;
        test::file_key(reader, file);
        test::word_key(reader, open_key::action, "READ");
        reader.key(open_key::shared).i4(&yes).end();
        EXPECT_EQ(0, test::open_stmt(62, reader));
    }, opts);
    EXPECT_EQ(0, handled.exit_code) << handled.out << handled.err;

    child_result reported = test::run_child([&] {
        Keys k;
        test::file_key(k, file);
        test::word_key(k, open_key::share, "DENYWR").end();
        test::open_stmt(61, k, 0);
        std::printf("returned\n");
    }, opts);
    char full[plat::max_path];
    ASSERT_NE(0u, plat::full_path_name(file.c_str(), full, sizeof full));
    EXPECT_EQ(system_line(32) + "zizidi: severe (30): open failure, unit 61, file " + full +
                  "\r\n",
              reported.err);
    EXPECT_EQ("", reported.out);
    EXPECT_EQ(0xC000001Eu, reported.system_exit_code);

    // Once the holder lets go, another process may write the file.
    EXPECT_EQ(0, test::close_plain(60));
    child_result after = test::run_child([&] {
        Keys k;
        test::file_key(k, file).end();
        EXPECT_EQ(0, test::open_stmt(61, k));
    }, opts);
    EXPECT_EQ(0, after.exit_code) << after.out << after.err;
}

}  // namespace
}  // namespace vornmd
