// The table of connected ports: ports 0..255 each in their slot, the second table of 128
// ports above 255 filling up and giving released slots back.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include "support/env.hpp"
#include "vornmd/sport.h"
#include "zizidi/sport/sport_port.hpp"

namespace vornmd {
namespace {

using sport::sport_port;

constexpr uint32_t invalid_parameter = 87;
constexpr uint32_t not_enough_memory = 8;

// Records registered straight into the table, without devices.
TEST(SportTable, SecondTableFillsUpAndReusesReleasedSlots) {
    std::vector<sport_port*> records;
    auto add = [&](int32_t port) {
        sport_port* r = sport::create_port_record(port);
        const uint32_t status = sport::register_port(r);
        if (status == 0) records.push_back(r);
        else sport::destroy_port_record(r);
        return status;
    };
    EXPECT_EQ(0u, add(0));
    EXPECT_EQ(0u, add(255));
    for (int32_t port = 256; port < 256 + sport::extra_ports; ++port)
        ASSERT_EQ(0u, add(port)) << port;
    EXPECT_FALSE(sport::table_has_room(5000));
    EXPECT_TRUE(sport::table_has_room(17)) << "the direct slots are apart";
    EXPECT_EQ(not_enough_memory, add(5000));
    EXPECT_EQ(invalid_parameter, add(300)) << "connected already";
    EXPECT_EQ(invalid_parameter, add(255)) << "connected already";

    // The owner finds its ports; another thread finds none of them.
    const int32_t port_300 = 300, port_255 = 255;
    ASSERT_NE(nullptr, sport::find_own_port(&port_300));
    EXPECT_EQ(300, sport::find_own_port(&port_300)->port_number);
    std::thread other([&] {
        EXPECT_EQ(nullptr, sport::find_own_port(&port_300));
        EXPECT_EQ(nullptr, sport::find_own_port(&port_255));
    });
    other.join();

    // A released slot is taken by the next port above 255.
    sport_port* record_300 = sport::find_own_port(&port_300);
    sport::forget_port(record_300);
    EXPECT_FALSE(sport::port_connected(300));
    EXPECT_EQ(0u, add(5000));
    EXPECT_TRUE(sport::port_connected(5000));
    EXPECT_EQ(not_enough_memory, add(5001));

    for (sport_port* r : records) {
        sport::forget_port(r);
        sport::destroy_port_record(r);
    }
    EXPECT_FALSE(sport::port_connected(5000));
    EXPECT_FALSE(sport::port_connected(0));
    EXPECT_TRUE(sport::table_has_room(5001));
}

#ifndef _WIN32
// status = SPORT_CONNECT(port) for 128 ports above 255, each on a pseudo-terminal of its
// own: the 129th is refused with 8 until one of them is released.
TEST(SportTable, PortsAboveTheDirectTableUntilTheTableIsFull) {
    struct pty {
        int master;
        std::string slave;
        std::unique_ptr<test::ScopedEnv> mapping;
    };
    std::vector<pty> lines;
    auto new_line = [&](int32_t port) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        pty line{master, ptsname(master), nullptr};
        const std::string variable = "VORNMD_COM" + std::to_string(port);
        line.mapping = std::make_unique<test::ScopedEnv>(variable.c_str(), line.slave.c_str());
        lines.push_back(std::move(line));
        return true;
    };
    const int32_t first = 1000;
    for (int32_t i = 0; i <= sport::extra_ports; ++i) ASSERT_TRUE(new_line(first + i));
    for (int32_t i = 0; i < sport::extra_ports; ++i) {
        const int32_t port = first + i;
        ASSERT_EQ(0, SPORT_CONNECT(&port, nullptr)) << port;
    }
    const int32_t one_more = first + sport::extra_ports;
    EXPECT_EQ(8, SPORT_CONNECT(&one_more, nullptr)) << "ERROR_NOT_ENOUGH_MEMORY: table full";
    const int32_t released = first + 17;
    EXPECT_EQ(0, SPORT_RELEASE(&released));
    EXPECT_EQ(0, SPORT_CONNECT(&one_more, nullptr));
    for (int32_t i = 0; i <= sport::extra_ports; ++i) {
        const int32_t port = first + i;
        EXPECT_EQ(port == released ? 87 : 0, SPORT_RELEASE(&port)) << port;
    }
    for (pty& line : lines) close(line.master);
}
#endif

}  // namespace
}  // namespace vornmd
