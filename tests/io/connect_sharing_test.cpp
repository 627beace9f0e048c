// Sharing rules between connections: the system open's access and sharing checks, and two
// processes connecting one file, where a refused share is an open failure with system
// error 32.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/tempdir.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::Keys;
using test::TempDir;

constexpr uint32_t R = plat::access::read, W = plat::access::write;

// The second open of a file succeeds only when each side's access is shared by the other.
TEST(ConnectSharing, SystemOpenChecksAccessAgainstSharing) {
    TempDir dir;
    const std::string file = dir.path("s.dat");
    test::write_file(file, "data");
    struct share_case {
        uint32_t access1, share1, access2, share2;
        bool second_opens;
    } cases[] = {
        {R | W, plat::share::read, R, plat::share::both, true},
        {R | W, plat::share::read, R | W, plat::share::both, false},
        {R | W, plat::share::read, R, plat::share::read, false},  // denies the first's writing
        {R, plat::share::read, R, plat::share::read, true},
        {R, plat::share::both, R | W, plat::share::both, true},
        {R, plat::share::none, R, plat::share::both, false},
        {W, plat::share::write, W, plat::share::write, true},
        {W, plat::share::write, R, plat::share::both, false},
    };
    for (const share_case& c : cases) {
        plat::handle first = plat::open_file(file.c_str(), c.access1, c.share1,
                                             plat::creation::open_existing, plat::attribute::normal);
        ASSERT_TRUE(plat::is_valid(first));
        plat::handle second = plat::open_file(file.c_str(), c.access2, c.share2,
                                              plat::creation::open_existing, plat::attribute::normal);
        EXPECT_EQ(c.second_opens, plat::is_valid(second))
            << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        if (plat::is_valid(second)) plat::close_handle(second);
        else EXPECT_EQ(plat::win_error::sharing_violation, plat::last_error());
        plat::close_handle(first);
        // Closing releases the rules: the second open now works.
        plat::handle later = plat::open_file(file.c_str(), c.access2, c.share2,
                                             plat::creation::open_existing, plat::attribute::normal);
        EXPECT_TRUE(plat::is_valid(later));
        plat::close_handle(later);
    }
}

// One process holds the file open for writing with the default sharing (others may only
// read it); another process's OPEN for writing fails with 30 and system error 32, its
// shared read-only OPEN works.
TEST(ConnectSharing, SecondProcessCannotWriteAFileHeldDenyWrite) {
    TempDir dir;
    const std::string file = dir.path("held.dat");
    test::child_options opts = test::clean_child(dir.path());
    // The holder is a child too, so the test process keeps no units of its own.
    int ready[2], release[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(release));
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        Keys k;
        test::file_key(k, file).end();
        char c = test::open_stmt(60, k) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(1, read(ready[0], &c, 1));
    ASSERT_EQ('y', c);
    struct second_case {
        const char* what;
        const char* action;
        bool shared;
        int expected;
    } cases[] = {
        {"write, default sharing", nullptr, false, 30},
        {"write, shared", nullptr, true, 30},
        {"read, denying the holder's writing", "READ", false, 30},
        {"read, shared", "READ", true, 0},
    };
    for (const second_case& sc : cases) {
        child_result r = test::run_child([&] {
            Keys k;
            int32_t yes = 1;
            test::file_key(k, file);
            if (sc.action) test::word_key(k, open_key::action, sc.action);
            if (sc.shared) k.key(open_key::shared).i4(&yes);
            k.end();
            EXPECT_EQ(sc.expected, test::open_stmt(61, k));
            int32_t number = 0, system = 0, r1 = 0, unit = 0, r2 = 0;
            for_errsns(&number, &system, &r1, &unit, &r2);
            if (sc.expected == 30) {
                EXPECT_EQ(32, system);
            }
        }, opts);
        EXPECT_EQ(0, r.exit_code) << sc.what << "\n" << r.out << r.err;
    }
    (void)!write(release[1], "x", 1);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    // The holder has gone: writing is allowed again.
    child_result after = test::run_child([&] {
        Keys k;
        test::file_key(k, file).end();
        EXPECT_EQ(0, test::open_stmt(61, k));
    }, opts);
    EXPECT_EQ(0, after.exit_code) << after.out << after.err;
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// The message of a refused share names the open failure and the system's reason.
TEST(ConnectSharing, RefusedShareIsReported) {
    TempDir dir;
    const std::string file = dir.path("r.dat");
    test::write_file(file, "");
    plat::handle holder = plat::open_file(file.c_str(), R | W, plat::share::none,
                                          plat::creation::open_existing, plat::attribute::normal);
    ASSERT_TRUE(plat::is_valid(holder));
    child_result r = test::run_child([&] {
        Keys k;
        test::file_key(k, file).end();
        test::open_stmt(62, k, 0);
    }, test::clean_child(dir.path()));
    plat::close_handle(holder);
    EXPECT_EQ(30, r.exit_code);
    EXPECT_NE(std::string::npos, r.err.find("zizidi: severe (30): open failure, unit 62, file "))
        << r.err;
}

}  // namespace
}  // namespace vornmd
