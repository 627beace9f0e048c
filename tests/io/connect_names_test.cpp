// Choosing a unit's file: the default name, FORTn, devices, the prompt and its arguments,
// and names that are too long or blank.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/env.hpp"
#include "support/tempdir.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::clean_child;
using test::Keys;
using test::run_child;
using test::TempDir;

TEST(ConnectNames, DeviceTableWithAndWithoutExtensions) {
    struct device_case {
        const char* name;
        int code;
    } cases[] = {
        {"CON", device_code::console},         {"con.txt", device_code::console},
        {"CONOUT$", device_code::console},     {"CONOUT$.X", device_code::not_a_device},
        {"CONIN$", device_code::console_input}, {"conin$.dat", device_code::not_a_device},
        {"ERR", device_code::standard_error},  {"ERR.LOG", device_code::not_a_device},
        {"USER", device_code::user},           {"user.x", device_code::not_a_device},
        {"PRN", device_code::character},       {"PRN.TXT", device_code::character},
        {"LPT1", device_code::character},      {"LPT1.DAT", device_code::not_a_device},
        {"NUL", device_code::null_device},     {"nul.out", device_code::null_device},
        {"LINE.TXT", device_code::not_a_device}, {"CONX", device_code::not_a_device},
        {"LPT5", device_code::not_a_device},   {"", device_code::not_a_device},
        {"./CON", device_code::not_a_device},
    };
    for (const device_case& c : cases)
        EXPECT_EQ(c.code, classify_device(c.name, static_cast<int32_t>(std::strlen(c.name))))
            << c.name;

    // The serial-line names are devices where their port is one: always on Windows, on
    // POSIX only while VORNMD_COMn maps the port.
    const device_case serial_cases[] = {
        {"COM3", device_code::character}, {"com2.dat", device_code::character},
        {"COM1", device_code::serial},    {"AUX.1", device_code::serial},
        {"LINE", device_code::serial},    {"aux", device_code::serial},
    };
    auto check_serial_names = [&](bool mapped) {
        for (const device_case& c : serial_cases)
            EXPECT_EQ(mapped ? c.code : device_code::not_a_device,
                      classify_device(c.name, static_cast<int32_t>(std::strlen(c.name))))
                << c.name << (mapped ? " mapped" : " not mapped");
    };
#ifdef _WIN32
    check_serial_names(true);
#else
    {
        test::ScopedEnv com1("VORNMD_COM1", nullptr), com2("VORNMD_COM2", nullptr),
            com3("VORNMD_COM3", nullptr);
        check_serial_names(false);
    }
    test::ScopedEnv com1("VORNMD_COM1", "/dev/ttyUSB0"), com2("VORNMD_COM2", "/dev/pts/7"),
        com3("VORNMD_COM3", "/dev/ttyS2");
    check_serial_names(true);
#endif
}

// OPEN (10) without FILE= and FORT10: fort.10 in the current directory, by its full path.
// With FORT10 set that name is used (made full too).
TEST(ConnectNames, DefaultNameAndFortVariable) {
    TempDir dir;
    const std::string where = dir.real_path();
    struct name_case {
        const char* fort10;
        std::string expected;
    } cases[] = {{nullptr, where + "/fort.10"}, {"data/../named.dat", where + "/named.dat"}};
    for (const name_case& c : cases) {
        test::child_options opts = clean_child(dir.path());
        if (c.fort10) opts.env.emplace_back("FORT10", c.fort10);
        child_result r = run_child([&] {
            Keys k;
            k.end();
            ASSERT_EQ(0, test::open_stmt(10, k));
            lub* u = test::block_of(10);
            ASSERT_NE(nullptr, u);
            EXPECT_STREQ(c.expected.c_str(), u->file_name);
            EXPECT_EQ(static_cast<int>(c.expected.size()), u->file_name_length);
            EXPECT_TRUE(u->open_flags & open_flag::disk_file);
            EXPECT_EQ(device_class::fmt_seq_file, u->device_class);
            EXPECT_EQ(0, test::close_plain(10));
            EXPECT_TRUE(test::file_exists(c.expected));
        }, opts);
        EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    }
}

// Unit 6 without FORT6 is the standard output; CON.TXT is the console; LPT1.DAT is a file.
TEST(ConnectNames, ConsoleDevicesAndOrdinaryLookalikes) {
    TempDir dir;
    const std::string where = dir.real_path();
    child_result r = run_child([&] {
        Keys six;
        six.end();
        ASSERT_EQ(0, test::open_stmt(6, six));
        lub* u6 = test::block_of(6);
        EXPECT_EQ(plat::std_handle(plat::std_stream::output), u6->os_handle);
        EXPECT_STREQ("CONOUT$", u6->file_name);
        EXPECT_EQ(1u, u6->std_output);

        // OPEN (0): the error unit is on standard error, though named like the console.
        Keys zero;
        zero.end();
        ASSERT_EQ(0, test::open_stmt(0, zero));
        EXPECT_EQ(plat::std_handle(plat::std_stream::error), test::block_of(0)->os_handle);
        EXPECT_EQ(0, test::close_plain(0));

        Keys con;
        test::file_key(con, "CON.TXT").end();
        ASSERT_EQ(0, test::open_stmt(11, con));
        lub* u = test::block_of(11);
        EXPECT_EQ(plat::std_handle(plat::std_stream::output), u->os_handle);
        EXPECT_STREQ("CON.TXT", u->file_name);
        EXPECT_EQ(device_class::fmt_seq_device, u->device_class);
        EXPECT_TRUE(u->device_flags & device_flag::console_con);
        EXPECT_EQ(0, test::close_plain(11));

        Keys lpt;
        test::file_key(lpt, "LPT1.DAT").end();
        ASSERT_EQ(0, test::open_stmt(12, lpt));
        EXPECT_STREQ((where + "/LPT1.DAT").c_str(), test::block_of(12)->file_name);
        EXPECT_EQ(0, test::close_plain(12));
        EXPECT_TRUE(test::file_exists(where + "/LPT1.DAT"));

        // USER is the console under the name CON; NUL is the null device.
        Keys user;
        test::file_key(user, "user").end();
        ASSERT_EQ(0, test::open_stmt(13, user));
        EXPECT_STREQ("CON", test::block_of(13)->file_name);
        EXPECT_EQ(0, test::close_plain(13));
        Keys nul;
        test::file_key(nul, "NUL").end();
        ASSERT_EQ(0, test::open_stmt(14, nul));
        EXPECT_EQ(plat::file_type::character, plat::get_file_type(test::block_of(14)->os_handle));
        EXPECT_EQ(0, test::close_plain(14));
        // A name with an extension is still the null device: no file is made.
        for (const char* name : {"NUL.TXT", "nul.dat"}) {
            Keys k;
            test::file_key(k, name).end();
            ASSERT_EQ(0, test::open_stmt(15, k)) << name;
            EXPECT_EQ(plat::file_type::character,
                      plat::get_file_type(test::block_of(15)->os_handle)) << name;
            EXPECT_EQ(0, test::close_plain(15));
            EXPECT_FALSE(test::file_exists(where + "/" + name)) << name;
            // OPEN (15, FILE=name, ACCESS='DIRECT', RECL=4) in compatibility mode: a device
            // cannot be opened for direct access.
            Keys direct;
            test::file_key(direct, name);
            test::word_key(direct, open_key::access, "DIRECT");
            direct.key(open_key::recl).value_i4(4).end();
            EXPECT_EQ(553, test::open_stmt(15, direct, FOR_SF_ERR_HANDLED | FOR_SF_COMPAT))
                << name;
            EXPECT_FALSE(test::file_exists(where + "/" + name)) << name;
        }
        EXPECT_EQ(0, test::close_plain(6));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

TEST(ConnectNames, CompatibilityModeConsoleUnitsKeepTheirStandardHandles) {
    // WRITE (u,*) 'hello' in compatibility mode (flags bit 27) on an unconnected unit 6, -1
    // or 0: the text reaches standard output (standard error for unit 0) and no file is made.
    TempDir dir;
    for (int32_t unit : {FOR_UNIT_OUTPUT, FOR_UNIT_PRINT, FOR_UNIT_ERROR}) {
        child_result r = run_child([unit] {
            test::Items it;
            it.chars("hello").end();
            if (for_write_seq_lis(it.frame(), unit, FOR_SF_COMPAT, it.desc(), it.addr()) != 0)
                std::exit(3);
            // The unit holds the standard handle itself, not a scratch file.
            const plat::std_stream which =
                unit == FOR_UNIT_ERROR ? plat::std_stream::error : plat::std_stream::output;
            lub* u = test::block_of(unit);
            if (u == nullptr || (u->open_flags & open_flag::scratch) ||
                u->os_handle != plat::std_handle(which))
                std::exit(4);
        }, clean_child(dir.path()));
        EXPECT_EQ(0, r.exit_code) << unit << ": " << r.err;
        const std::string& shown = unit == FOR_UNIT_ERROR ? r.err : r.out;
        EXPECT_NE(std::string::npos, shown.find("hello")) << unit << ": [" << shown << "]";
    }
}

TEST(ConnectNames, NameLongerThanTheLimitIsAnErrorNotAnotherFile) {
    // An absolute name of exactly 256 characters names a file holding data; the same name
    // with one more character is too long. OPEN (20, FILE=longer, STATUS='REPLACE') must not
    // cut it to the first name and empty that file.
    TempDir dir;
    std::string first = dir.real_path() + "/";
    std::string sub(120, 'd');
    mkdir((first + sub).c_str(), 0700);  // (a Windows child runs this again: it may exist)
    first += sub + "/";
    first += std::string(256 - first.size(), 'f');
    ASSERT_EQ(256u, first.size());
    test::write_file(first, "keep me");
    for (const char* status : {"REPLACE", "UNKNOWN", "NEW"}) {
        child_result r = run_child([&] {
            const std::string longer = first + "g";
            Keys k;
            test::file_key(k, longer);
            test::word_key(k, open_key::status, status).end();
            EXPECT_EQ(43, test::open_stmt(20, k));
        }, clean_child(dir.path()));
        EXPECT_EQ(0, r.exit_code) << status << "\n" << r.out << r.err;
        EXPECT_EQ("keep me", test::read_file(first)) << status;
    }
    // The name of 256 characters itself is used whole.
    child_result r = run_child([&] {
        Keys k;
        test::file_key(k, first);
        test::word_key(k, open_key::status, "OLD").end();
        EXPECT_EQ(0, test::open_stmt(20, k));
        EXPECT_EQ(0, test::close_plain(20));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    std::remove(first.c_str());
    rmdir((dir.real_path() + "/" + sub).c_str());
}

TEST(ConnectNames, BadNamesGiveErrorsNotCrashes) {
    TempDir dir;
    test::write_file(dir.path("plain"), "x");
    std::string long_name(300, 'n');
    std::string deep;  // fits the 256-character FILE= limit but not as a full path
    while (deep.size() < 250) deep += "abcdefghi/";
    struct bad_case {
        std::string name;
        int error;
    } cases[] = {
        {long_name, 43},           // longer than the full-name limit
        {deep, 43},                // its full path is too long
        {"   ", 43},               // blank, and no prompting asked for
        {"plain/below", 29},       // a file used as a directory
        {"missing/x.dat", 29},     // OLD in a missing directory
        {".", 9},                  // a directory given as a file
    };
    for (const bad_case& c : cases) {
        child_result r = run_child([&] {
            Keys k;
            test::file_key(k, c.name);
            test::word_key(k, open_key::status, "OLD").end();
            EXPECT_EQ(c.error, test::open_stmt(20, k));
            // The unit is left unconnected and usable.
            lub* u = test::block_of(20);
            ASSERT_NE(nullptr, u);
            EXPECT_FALSE(u->open_flags & open_flag::connected);
        }, clean_child(dir.path()));
        EXPECT_EQ(0, r.exit_code) << c.name << "\n" << r.out << r.err;
    }
}

}  // namespace
}  // namespace vornmd
