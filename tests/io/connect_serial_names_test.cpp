// The serial-line file names (AUX, LINE, COM1..COM4, with or without an extension) on POSIX:
// ordinary files unless VORNMD_COM<n> maps the port, and then the mapped device.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/line_pair.hpp"
#include "support/tempdir.hpp"
#include "zizidi/io/for_open.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::clean_child;
using test::Keys;
using test::run_child;
using test::TempDir;

test::child_options without_serial_mappings(const std::string& cwd) {
    test::child_options opts = clean_child(cwd);
    for (const char* name : {"VORNMD_COM1", "VORNMD_COM2", "VORNMD_COM3", "VORNMD_COM4"})
        opts.env.emplace_back(name, test::unset_env);
    return opts;
}

// OPEN (10, FILE=name); WRITE (10,*) 'kept'; CLOSE (10): without a mapping each name is a
// file of that name in the current directory, holding the record.
TEST(SerialLineNames, OrdinaryFilesUnlessThePortIsMapped) {
    TempDir dir;
    child_result r = run_child([&] {
        for (const char* name : {"aux.c", "line", "com1.log", "AUX", "COM1", "com3", "COM4.TXT"}) {
            EXPECT_EQ(device_code::not_a_device,
                      classify_device(name, static_cast<int32_t>(std::strlen(name))))
                << name;
            Keys open;
            test::file_key(open, name).end();
            ASSERT_EQ(0, test::open_stmt(10, open)) << name;
            EXPECT_TRUE(test::block_of(10)->open_flags & open_flag::disk_file) << name;
            test::Items it;
            it.chars("kept").end();
            ASSERT_EQ(0, for_write_seq_lis(it.frame(), 10, 0, it.desc(), it.addr())) << name;
            ASSERT_EQ(0, test::close_plain(10)) << name;
            EXPECT_EQ(" kept\r\n", test::read_file(dir.path(name))) << name;
        }
    }, without_serial_mappings(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// With VORNMD_COMn naming one end of a line, the port's names open that device: the record
// arrives at the line's far end and no file is made.
TEST(SerialLineNames, MappedPortOpensItsDevice) {
    TempDir dir;
    struct mapped_case {
        int32_t port;
        const char* name;
    } cases[] = {{1, "aux.c"}, {1, "LINE"}, {1, "com1.log"}, {3, "COM3"}, {4, "com4.txt"}};
    for (const mapped_case& c : cases) {
        child_result r = run_child([&] {
            test::LinePair line(c.port);
            ASSERT_TRUE(line.ready()) << line.problem();
            EXPECT_NE(device_code::not_a_device,
                      classify_device(c.name, static_cast<int32_t>(std::strlen(c.name))));
            Keys open;
            test::file_key(open, c.name).end();
            ASSERT_EQ(0, test::open_stmt(10, open));
            EXPECT_FALSE(test::block_of(10)->open_flags & open_flag::disk_file);
            test::Items it;
            it.chars("sent").end();
            ASSERT_EQ(0, for_write_seq_lis(it.frame(), 10, 0, it.desc(), it.addr()));
            EXPECT_EQ(" sent\r\n", line.receive(7));
            ASSERT_EQ(0, test::close_plain(10));
            EXPECT_FALSE(test::file_exists(dir.path(c.name)));
        }, without_serial_mappings(dir.path()));
        EXPECT_EQ(0, r.exit_code) << c.name << ": " << r.out << r.err;
    }
}

}  // namespace
}  // namespace vornmd
