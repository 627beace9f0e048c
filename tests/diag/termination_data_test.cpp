// No record is lost on any way out of a program: STOP, EXIT, the return from the main
// program and a severe error all leave every record of buffered and unbuffered units in
// their files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "format/fmt_support.hpp"
#include "io/connect_support.hpp"
#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"

namespace vornmd::test {
namespace {

enum class way_out { stop, exit_call, main_return, severe_error };
enum class buffering { none, environment, extra_flag, keyword };

struct ending {
    const char* what;
    way_out way;
    int exit_code;
    const char* err_start;  // what standard error begins with
};
constexpr ending endings[] = {
    {"STOP", way_out::stop, 0, ""},
    {"EXIT (5)", way_out::exit_call, 5, ""},
    {"return from the main program", way_out::main_return, 0, ""},
    {"severe error on another unit", way_out::severe_error, 24,
     "zizidi: severe (24): end-of-file during read, unit 12, file "},
};

struct connection {
    const char* what;
    buffering kind;
};
constexpr connection connections[] = {
    {"unbuffered", buffering::none},
    {"FORT_BUFFERED=yes", buffering::environment},
    {"buffered bit of the extra flags", buffering::extra_flag},
    {"BUFFERED='YES'", buffering::keyword},
};

// OPEN (unit, FILE=path [, BUFFERED='YES']) with the connection's buffering.
void open_with(int32_t unit, const std::string& path, buffering kind) {
    Keys k;
    file_key(k, path);
    if (kind == buffering::keyword) word_key(k, open_key::buffering, "YES");
    k.end();
    if (kind == buffering::extra_flag) {
        ASSERT_EQ(0, for_open(k.frame(), unit, FOR_SF_ERR_HANDLED | FOR_SF_EXTRA, k.desc(),
                              k.addr(), FOR_XF_BUFFERED));
    } else {
        ASSERT_EQ(0, open_stmt(unit, k));
    }
}

// The program of every case: formatted records on unit 10, list-directed ones on unit 11,
// then the way out.
void write_then_leave(const std::string& formatted, const std::string& listed,
                      const std::string& empty, buffering kind, way_out way) {
    open_with(10, formatted, kind);
    open_with(11, listed, kind);
    // WRITE (10,'(A,I3)') 'alpha', 1  and  WRITE (10,'(A,I3)') 'beta', 22
    Format f("(A,I3)");
    Items first;
    first.chars("alpha").value_i4(1).end();
    ASSERT_EQ(0, write_seq(10, f, first));
    Items second;
    second.chars("beta").value_i4(22).end();
    ASSERT_EQ(0, write_seq(10, f, second));
    // WRITE (11,*) 'gamma'  and  WRITE (11,*) 'delta'
    for (const char* word : {"gamma", "delta"}) {
        Items it;
        it.chars(word, 5).end();
        ASSERT_EQ(0, for_write_seq_lis(it.frame(), 11, 0, it.desc(), it.addr()));
    }
    // A buffered unit still holds its records here: only the way out can deliver them.
    if (kind != buffering::none) {
        EXPECT_EQ("", read_file(formatted));
        EXPECT_EQ("", read_file(listed));
    } else {
        EXPECT_EQ(crlf("alpha  1\nbeta 22\n"), read_file(formatted));
    }
    switch (way) {
    case way_out::stop:
        for_stop(nullptr, 0);
        break;
    case way_out::exit_call: {
        int32_t status = 5;
        for_exit(&status);
        break;
    }
    case way_out::main_return:
        for_rtl_finish_();
        return;  // the child then ends as a program returning from main does
    case way_out::severe_error: {
        // READ (12,'(A)') text  on an empty file, without IOSTAT= or END=
        open_with(12, empty, buffering::none);
        char text[4];
        Format a("(A)");
        Items it;
        it.chars(text).end();
        read_seq(12, a, it);
        break;
    }
    }
    std::printf("the way out returned\n");
}

TEST(NoDataLost, EveryWayOutEveryBuffering) {
    for (const ending& e : endings) {
        for (const connection& c : connections) {
            SCOPED_TRACE(std::string(e.what) + ", " + c.what);
            TempDir dir;
            const std::string formatted = dir.path("fmt.txt"), listed = dir.path("lis.txt");
            const std::string empty = dir.path("empty.txt");
            ASSERT_TRUE(write_file(empty, ""));
            child_options opts = clean_child(dir.path());
            if (c.kind == buffering::environment) opts.env.emplace_back("FORT_BUFFERED", "yes");
            const child_result r = run_child(
                [&] { write_then_leave(formatted, listed, empty, c.kind, e.way); }, opts);
            EXPECT_EQ(e.exit_code, r.exit_code) << r.out << r.err;
            EXPECT_EQ("", r.out);
            EXPECT_EQ(0u, r.err.find(e.err_start)) << r.err;
            EXPECT_EQ(crlf("alpha  1\nbeta 22\n"), read_file(formatted));
            EXPECT_EQ(crlf(" gamma\n delta\n"), read_file(listed));
        }
    }
}

// A record that STOP writes on a unit connected to a buffered file comes after the
// records held back before it, and all of them reach the file.
TEST(NoDataLost, StopRecordAfterHeldBackRecords) {
    TempDir dir;
    const std::string path = dir.path("err.txt");
    const child_result r = run_child([&] {
        open_with(0, path, buffering::keyword);
        Format f("(A)");
        Items it;
        it.chars("before").end();
        ASSERT_EQ(0, write_seq(0, f, it));
        for_stop_core("7", 1, 0, 7, 1, 0);
    }, clean_child(dir.path()));
    EXPECT_EQ(7, r.exit_code) << r.out << r.err;
    EXPECT_EQ(crlf("before\nReturn code 7\n"), read_file(path));
}

}  // namespace
}  // namespace vornmd::test
