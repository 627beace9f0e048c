// The CLOSE statement and the dispositions of the disconnection: keep, delete, scratch
// files, print through the print command, submit, the owed line end, and program end.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/tempdir.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::clean_child;
using test::Keys;
using test::run_child;
using test::TempDir;

int close_with(int32_t unit, const char* disposition, uint32_t flags = FOR_SF_ERR_HANDLED) {
    Keys k;
    test::word_key(k, open_key::disposition, disposition).end();
    return test::close_stmt(unit, k, flags);
}

int open_named(int32_t unit, const std::string& name, const char* status = nullptr) {
    Keys k;
    test::file_key(k, name);
    if (status) test::word_key(k, open_key::status, status);
    k.end();
    return test::open_stmt(unit, k);
}

TEST(CloseStatement, NeverOpenedUnitLeavesNoBlock) {
    child_result r = run_child([] {
        EXPECT_EQ(0, test::close_plain(45));
        EXPECT_EQ(nullptr, test::block_of(45));
        EXPECT_EQ(0, test::close_plain(345));  // a unit of the hashed part of the table
        EXPECT_EQ(nullptr, test::block_of(345));
    }, clean_child());
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// CLOSE (-5, IOSTAT=ios): unit -5 is a statement's internal file, never a unit a file is
// connected to (OPEN refuses it too). The CLOSE leaves no block on the thread's stack of
// internal files, which would otherwise grow by one with each such CLOSE.
TEST(CloseStatement, InternalFileUnitIsInvalid) {
    thread_state* state = nullptr;
    ASSERT_EQ(0u, get_thread_state(&state));
    const lub* before = state->internal_stack;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(error_number::invalid_unit, test::close_plain(FOR_UNIT_INTERNAL));
        EXPECT_EQ(before, state->internal_stack);
    }
}

// KEEP and DELETE of ordinary files; the disposition word in lower case with blanks; bad
// specifiers leave the unit connected.
TEST(CloseStatement, KeepDeleteAndBadSpecifiers) {
    TempDir dir;
    child_result r = run_child([&] {
        ASSERT_EQ(0, open_named(40, "keep.dat"));
        EXPECT_EQ(0, close_with(40, "keep"));
        EXPECT_TRUE(test::file_exists("keep.dat"));
        EXPECT_EQ(nullptr, test::block_of(40));

        ASSERT_EQ(0, open_named(40, "gone.dat"));
        EXPECT_EQ(0, close_with(40, "delete  "));
        EXPECT_FALSE(test::file_exists("gone.dat"));

        ASSERT_EQ(0, open_named(41, "stay.dat"));
        EXPECT_EQ(45, close_with(41, "DESTROY"));
        Keys wrong_code;
        test::word_key(wrong_code, open_key::status, "KEEP").end();
        EXPECT_EQ(48, test::close_stmt(41, wrong_code));
        Keys too_big;
        int32_t seven = 7;
        too_big.key(open_key::disposition).i4(&seven).end();
        EXPECT_TRUE(test::block_of(41)->open_flags & open_flag::connected);
        EXPECT_EQ(48, test::close_stmt(41, too_big));
        // A READONLY unit is not deleted.
        ASSERT_EQ(0, close_with(41, "SAVE"));
        Keys ro;
        int32_t yes = 1;
        test::file_key(ro, "stay.dat");
        ro.key(open_key::readonly).i4(&yes).end();
        ASSERT_EQ(0, test::open_stmt(42, ro));
        EXPECT_EQ(46, close_with(42, "DELETE"));
        EXPECT_TRUE(test::file_exists("stay.dat"));
        lub* left = test::block_of(42);
        ASSERT_NE(nullptr, left);  // the failed close leaves the block, unconnected
        EXPECT_FALSE(left->open_flags & open_flag::connected);
        EXPECT_EQ(0, test::close_plain(42));
        EXPECT_EQ(nullptr, test::block_of(42));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// OPEN (40, FILE=device); CLOSE (40, STATUS='DELETE'): a device is not a file to delete,
// so an ordinary file that happens to bear the device's name in the current directory stays.
TEST(CloseStatement, DeleteOfADeviceLeavesFilesOfItsName) {
    TempDir dir;
    struct device_case {
        const char* device;
        const char* lookalike;  // the file named like the unit's name after the OPEN
    } cases[] = {{"CON", "CON"}, {"con.txt", "con.txt"}, {"USER", "CON"}, {"NUL", "NUL"},
                 {"nul.dat", "nul.dat"}, {"ERR", "ERR"}};
    for (const device_case& c : cases) {
        child_result r = run_child([&] {
            test::write_file(c.lookalike, "data\n");
            const int opened = open_named(40, c.device);
            const int closed = close_with(40, "DELETE");
            std::printf("%d %d %s", opened, closed, test::read_file(c.lookalike).c_str());
        }, clean_child(dir.path()));
        EXPECT_EQ("0 0 data\n", r.out) << c.device << "\n" << r.err;
    }
}

// A scratch file has a temporary name with the prefix FOR, is gone from the directory as
// soon as it is open, works as a file, and CLOSE with KEEP is error 46 while the file is
// deleted all the same.
TEST(CloseStatement, ScratchFiles) {
    TempDir dir;
    const std::string where = dir.real_path();
    test::child_options opts = clean_child(dir.path());
    opts.env.emplace_back("TMPDIR", dir.path());
    child_result r = run_child([&] {
        Keys k;
        test::word_key(k, open_key::status, "SCRATCH").end();
        ASSERT_EQ(0, test::open_stmt(43, k));
        lub* u = test::block_of(43);
        std::string name = u->file_name;
        EXPECT_EQ(0u, name.find(where + "/FOR")) << name;
        EXPECT_EQ(".TMP", name.substr(name.size() - 4));
        EXPECT_FALSE(test::file_exists(name));
        ASSERT_EQ(0u, test::put_record(u, "kept only while open"));
        int64_t size = 0;
        EXPECT_TRUE(plat::file_size(u->os_handle, &size));
        EXPECT_EQ(22, size);
        EXPECT_EQ(46, close_with(43, "KEEP"));

        Keys again;
        test::word_key(again, open_key::status, "scratch").end();
        ASSERT_EQ(0, test::open_stmt(44, again));
        EXPECT_EQ(0, close_with(44, "DELETE"));
    }, opts);
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    child_result listing = run_child([&] {
        std::string cmd = "ls -A '" + dir.path() + "'";
        std::fflush(stdout);
        EXPECT_EQ(0, std::system(cmd.c_str()));
    });
    EXPECT_EQ("", listing.out);
}

// Without IOSTAT= the KEEP of a scratch file is reported and ends the program.
TEST(CloseStatement, ScratchKeepReported) {
    TempDir dir;
    test::child_options opts = clean_child(dir.path());
    opts.env.emplace_back("TMPDIR", dir.path());
    child_result r = run_child([&] {
        Keys k;
        test::word_key(k, open_key::status, "SCRATCH").end();
        ASSERT_EQ(0, test::open_stmt(43, k));
        close_with(43, "KEEP", 0);
        std::printf("returned\n");
    }, opts);
    EXPECT_EQ(46, r.exit_code);
    EXPECT_NE(std::string::npos, r.err.find("zizidi: severe (46): inconsistent OPEN/CLOSE "
                                            "parameters, unit 43, file "))
        << r.err;
    EXPECT_EQ("", r.out);
}

// PRINT hands the file to the print command (a test script on PATH standing for it) and
// waits; the printer comes from FOR_DEFAULT_PRINT_DEVICE. A file name full of shell
// characters reaches the command as one argument and runs nothing.
TEST(CloseStatement, PrintThroughThePrintCommand) {
    TempDir dir;
    const std::string where = dir.real_path();
    const std::string bin = dir.path("bin");
    mkdir(bin.c_str(), 0755);
    test::write_file(bin + "/lpr",
                     "#!/bin/sh\n"
                     "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"$PRINT_LOG\"; done\n"
                     "echo >> \"$PRINT_LOG\"\n"
                     "exit \"${PRINT_STATUS:-0}\"\n");
    chmod((bin + "/lpr").c_str(), 0755);
    const char* path = std::getenv("PATH");
    struct print_case {
        const char* what;
        const char* printer;  // FOR_DEFAULT_PRINT_DEVICE, or null
        const char* disposition;
        const char* status;
        std::string file;
        std::string logged;
        bool kept;
        const char* message;  // expected on standard error, or null
    } cases[] = {
        {"default printer", nullptr, "PRINT", "0", "a.txt", "[" + where + "/a.txt]\n", true, nullptr},
        {"named printer", "LASER", "print", "0", "b.txt", "[-P][LASER][" + where + "/b.txt]\n",
         true, nullptr},
        {"print and delete", nullptr, "PRINT/DELETE", "0", "c.txt", "[" + where + "/c.txt]\n",
         false, nullptr},
        {"failed print keeps the file", nullptr, "PRINT/DELETE", "1", "d.txt",
         "[" + where + "/d.txt]\n", true,
         "zizidi: info (5): requested disposition modified, file not deleted, unit 46, file "},
        {"shell characters", nullptr, "PRINT", "0", "e; touch pwned; $(touch pwned2)",
         "[" + where + "/e; touch pwned; $(touch pwned2)]\n", true, nullptr},
    };
    for (const print_case& c : cases) {
        test::child_options opts = clean_child(dir.path());
        opts.env.emplace_back("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
        opts.env.emplace_back("PRINT_LOG", dir.path("print.log"));
        opts.env.emplace_back("PRINT_STATUS", c.status);
        if (c.printer) opts.env.emplace_back("FOR_DEFAULT_PRINT_DEVICE", c.printer);
        std::remove(dir.path("print.log").c_str());
        child_result r = run_child([&] {
            ASSERT_EQ(0, open_named(46, c.file));
            ASSERT_EQ(0u, test::put_record(test::block_of(46), "text"));
            EXPECT_EQ(0, close_with(46, c.disposition));
        }, opts);
        EXPECT_EQ(0, r.exit_code) << c.what << "\n" << r.out << r.err;
        EXPECT_EQ(c.logged, test::read_file(dir.path("print.log"))) << c.what;
        EXPECT_EQ(c.kept, test::file_exists(dir.path(c.file))) << c.what;
        if (c.message) EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
        else EXPECT_EQ("", r.err) << c.what;
    }
    EXPECT_FALSE(test::file_exists(dir.path("pwned")));
    EXPECT_FALSE(test::file_exists(dir.path("pwned2")));
    // No print command at all: CLOSE error 28, the file kept, also when the disposition
    // would have deleted it after printing.
    test::child_options opts = clean_child(dir.path());
    opts.env.emplace_back("PATH", dir.path("nowhere"));
    for (const char* disposition : {"PRINT", "PRINT/DELETE"}) {
        std::remove(dir.path("f.txt").c_str());
        child_result missing = run_child([&] {
            ASSERT_EQ(0, open_named(47, "f.txt"));
            EXPECT_EQ(28, close_with(47, disposition));
        }, opts);
        EXPECT_EQ(0, missing.exit_code) << disposition << "\n" << missing.out << missing.err;
        EXPECT_TRUE(test::file_exists(dir.path("f.txt"))) << disposition;
    }
}

// OPEN (47, FILE='f.txt', DISPOSE='PRINT'); OPEN (47, FILE='g.txt', IOSTAT=ios) with no
// print command: the close of f.txt fails, and the second OPEN returns that error to IOSTAT=
// instead of ending the program.
TEST(CloseStatement, ReopenWhoseCloseFailsReturnsTheErrorToIostat) {
    TempDir dir;
    test::child_options opts = clean_child(dir.path());
    opts.env.emplace_back("PATH", dir.path("nowhere"));
    child_result r = run_child([&] {
        Keys first;
        test::file_key(first, "f.txt");
        test::word_key(first, open_key::disposition, "PRINT").end();
        const int opened = test::open_stmt(47, first);
        const int reopened = open_named(47, "g.txt");
        std::printf("%d %d", opened, reopened);
    }, opts);
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("0 28", r.out);
    EXPECT_TRUE(test::file_exists(dir.path("f.txt")));
}

// SUBMIT runs the file through the command interpreter without waiting; with delete the
// file is removed after it ran. (Records end in CR LF, so each line ends in a comment.)
TEST(CloseStatement, SubmitRunsTheFile) {
    TempDir dir;
    struct submit_case {
        const char* disposition;
        const char* job;
        const char* marker;
        bool kept;
    } cases[] = {{"SUBMIT", "job1.sh", "ran1", true}, {"SUBMIT/DELETE", "job2.sh", "ran2", false}};
    for (const submit_case& c : cases) {
        child_result r = run_child([&] {
            ASSERT_EQ(0, open_named(48, c.job));
            ASSERT_EQ(0u, test::put_record(test::block_of(48),
                                           std::string("echo ok > ") + c.marker + " #"));
            EXPECT_EQ(0, close_with(48, c.disposition));
        }, clean_child(dir.path()));
        EXPECT_EQ(0, r.exit_code) << r.out << r.err;
        bool done = false;
        for (int i = 0; i < 200 && !done; ++i) {
            done = test::file_exists(dir.path(c.marker)) &&
                   test::file_exists(dir.path(c.job)) == c.kept;
            if (!done) usleep(10000);
        }
        EXPECT_EQ("ok\n", test::read_file(dir.path(c.marker))) << c.disposition;
        EXPECT_EQ(c.kept, test::file_exists(dir.path(c.job))) << c.disposition;
    }
}

// Under FORTRAN carriage control the line end still owed is written at CLOSE.
TEST(CloseStatement, OwedLineFeedIsWritten) {
    TempDir dir;
    child_result r = run_child([&] {
        Keys k;
        test::file_key(k, "cc.txt");
        test::word_key(k, open_key::carriage_control, "FORTRAN").end();
        ASSERT_EQ(0, test::open_stmt(49, k));
        lub* u = test::block_of(49);
        ASSERT_EQ(0u, test::put_record(u, " first"));
        ASSERT_NE(nullptr, u->node);
        ASSERT_TRUE(u->node->line_open_after_cr || u->node->line_open_after_prompt);
        std::string before = test::read_file("cc.txt");
        EXPECT_EQ(0, test::close_plain(49));
        EXPECT_EQ(before + "\n", test::read_file("cc.txt"));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// At program end every connected unit is closed with its disposition.
TEST(CloseStatement, ProgramEndAppliesDispositions) {
    TempDir dir;
    child_result r = run_child([&] {
        Keys k;
        test::file_key(k, "end.dat");
        test::word_key(k, open_key::disposition, "DELETE").end();
        ASSERT_EQ(0, test::open_stmt(50, k));
        ASSERT_EQ(0, open_named(51, "kept.dat"));
        for_rtl_finish_();
        EXPECT_FALSE(test::file_exists("end.dat"));
        EXPECT_TRUE(test::file_exists("kept.dat"));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

}  // namespace
}  // namespace vornmd
