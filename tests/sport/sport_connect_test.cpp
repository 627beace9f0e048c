// Connecting and releasing ports over a real line, bad port numbers and missing arguments,
// devices that do not exist, and ports seen from threads that do not own them.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sport/sport_support.hpp"
#include "support/env.hpp"
#include "vornmd/sport.h"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::ConnectedPort;

constexpr int32_t invalid_parameter = 87;
constexpr int32_t invalid_function = 1;

// status = SPORT_CONNECT(port); SPORT_GET_TIMEOUTS, SPORT_GET_HANDLE; a second connect;
// status = SPORT_RELEASE(port) twice.
TEST(SportConnect, ConnectsTheLineWithItsTimeoutsAndReleasesItOnce) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    int32_t interval = -1, multiplier = -1, constant = -1;
    EXPECT_EQ(0, SPORT_GET_TIMEOUTS(p.port(), &interval, &multiplier, &constant));
    EXPECT_EQ(100, interval);
    EXPECT_EQ(0, multiplier);
    EXPECT_EQ(1000, constant);
    // Absent output arguments are skipped.
    EXPECT_EQ(0, SPORT_GET_TIMEOUTS(p.port(), nullptr, nullptr, &constant));
    EXPECT_EQ(1000, constant);

    intptr_t handle = 0;
    EXPECT_EQ(0, SPORT_GET_HANDLE(p.port(), &handle));
    EXPECT_TRUE(plat::is_valid(handle));
    plat::comm_state state{};
    EXPECT_TRUE(plat::get_comm_state(handle, &state)) << "the handle is the line itself";

    // Connecting port n again, by any thread, is refused.
    EXPECT_EQ(invalid_parameter, SPORT_CONNECT(p.port(), nullptr));
    EXPECT_EQ(0, SPORT_RELEASE(p.port()));
    EXPECT_EQ(invalid_parameter, SPORT_RELEASE(p.port()));
    p.released();
}

// Every routine on a port that was never connected, and the arguments they cannot go
// without.
TEST(SportConnect, UnknownPortsAndMissingArguments) {
    int32_t never = 42;
    int32_t negative = -1;
    int32_t out = 0;
    intptr_t handle = 0;
    char text[4] = {'a', 'b', 'c', 'd'};
    struct call_case {
        const char* what;
        std::function<int32_t()> call;
        int32_t expected;
    } cases[] = {
        {"CONNECT without port", [] { return SPORT_CONNECT(nullptr, nullptr); }, invalid_parameter},
        {"CONNECT(-1)", [&] { return SPORT_CONNECT(&negative, nullptr); }, invalid_parameter},
        {"RELEASE without port", [] { return SPORT_RELEASE(nullptr); }, invalid_parameter},
        {"RELEASE", [&] { return SPORT_RELEASE(&never); }, invalid_parameter},
        {"GET_HANDLE", [&] { return SPORT_GET_HANDLE(&never, &handle); }, invalid_parameter},
        {"GET_STATE", [&] { return SPORT_GET_STATE(&never, &out, &out, &out, &out); }, invalid_parameter},
        {"SET_STATE", [&] { return SPORT_SET_STATE(&never, &out, nullptr, nullptr, nullptr); }, invalid_parameter},
        {"SHOW_STATE", [&] { return SPORT_SHOW_STATE(&never, nullptr); }, invalid_parameter},
        {"GET_TIMEOUTS", [&] { return SPORT_GET_TIMEOUTS(&never, &out, &out, &out); }, invalid_parameter},
        {"SET_TIMEOUTS", [&] { return SPORT_SET_TIMEOUTS(&never, &out, &out, &out); }, invalid_parameter},
        {"SPECIAL_FUNC", [&] { return SPORT_SPECIAL_FUNC(&never, &out); }, invalid_parameter},
        {"PURGE", [&] { return SPORT_PURGE(&never, &out); }, invalid_parameter},
        {"WRITE_DATA", [&] { return SPORT_WRITE_DATA(&never, text, 4, &out); }, invalid_parameter},
        {"WRITE_LINE", [&] { return SPORT_WRITE_LINE(&never, text, 4, &out); }, invalid_parameter},
        {"READ_DATA", [&] { return SPORT_READ_DATA(&never, text, 4, &out); }, invalid_parameter},
        {"READ_LINE", [&] { return SPORT_READ_LINE(&never, text, 4, &out); }, invalid_parameter},
        {"PEEK_DATA", [&] { return SPORT_PEEK_DATA(&never, &out, &out); }, invalid_parameter},
        {"PEEK_LINE", [&] { return SPORT_PEEK_LINE(&never, &out, &out); }, invalid_parameter},
        {"CANCEL_IO", [&] { return SPORT_CANCEL_IO(&never); }, invalid_parameter},
        {"CANCEL_IO without port", [] { return SPORT_CANCEL_IO(nullptr); }, invalid_parameter},
    };
    for (const call_case& c : cases) EXPECT_EQ(c.expected, c.call()) << c.what;
    EXPECT_EQ(std::string("abcd"), std::string(text, 4)) << "nothing was read into the buffer";

    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    // status = SPORT_SPECIAL_FUNC(port) and SPORT_PURGE(port) without their codes.
    EXPECT_EQ(invalid_function, SPORT_SPECIAL_FUNC(p.port(), nullptr));
    EXPECT_EQ(invalid_function, SPORT_PURGE(p.port(), nullptr));
    // A buffer that is not there, with a length.
    EXPECT_EQ(invalid_function, SPORT_READ_DATA(p.port(), nullptr, 4, &out));
    EXPECT_EQ(invalid_function, SPORT_WRITE_DATA(p.port(), nullptr, 4, &out));
}

// status = SPORT_CONNECT(7) where port 7 has no device: the system's code comes back and
// the port stays unconnected.
TEST(SportConnect, DeviceThatDoesNotExistGivesTheSystemsCode) {
#ifdef _WIN32
    int32_t port = 250;  // the Wine prefix has no COM250
    EXPECT_EQ(2, SPORT_CONNECT(&port, nullptr)) << "ERROR_FILE_NOT_FOUND";
#else
    struct device_case {
        const char* device;
        int32_t expected;
    } cases[] = {
        {"/nonexistent/ttyXYZ", 2},  // ERROR_FILE_NOT_FOUND
        {"/dev/null", 1},            // a device, but not a serial line: ERROR_INVALID_FUNCTION
    };
    int32_t port = 7;
    for (const device_case& c : cases) {
        test::ScopedEnv mapping("VORNMD_COM7", c.device);
        EXPECT_EQ(c.expected, SPORT_CONNECT(&port, nullptr)) << c.device;
        EXPECT_EQ(invalid_parameter, SPORT_RELEASE(&port)) << c.device;
    }
#endif
}

// Ports 0..255 and ports above are connected alike; a line already in use is refused
// as the system refuses it.
TEST(SportConnect, LineInUseIsRefusedAndPortsAboveTheDirectTableWork) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    // Port 300 named the same line: the line is held exclusively by port n.
    int32_t other = 300;
    test::ScopedEnv mapping("VORNMD_COM300", p.line().near_device().c_str());
    EXPECT_EQ(5, SPORT_CONNECT(&other, nullptr)) << "ERROR_ACCESS_DENIED";
    ASSERT_EQ(0, SPORT_RELEASE(p.port()));
    p.released();
    ASSERT_EQ(0, SPORT_CONNECT(&other, nullptr));
    int32_t count = 0;
    EXPECT_EQ(0, test::write_data(&other, "300", &count));
    EXPECT_EQ("300", p.line().receive(3));
    EXPECT_EQ(0, SPORT_RELEASE(&other));
}

// A port belongs to the thread that connected it: from any other thread every routine
// finds it not connected, and connecting it again is refused.
TEST(SportConnect, OtherThreadsSeeThePortAsNotConnected) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    std::vector<std::pair<const char*, int32_t>> seen;
    std::thread other([&] {
        const int32_t* port = p.port();
        int32_t out = 0, options = 0;
        intptr_t handle = 0;
        char text[4] = {'a', 'b', 'c', 'd'};
        seen.emplace_back("CONNECT", SPORT_CONNECT(port, nullptr));
        seen.emplace_back("GET_HANDLE", SPORT_GET_HANDLE(port, &handle));
        seen.emplace_back("GET_STATE", SPORT_GET_STATE(port, &out, &out, &out, &out));
        seen.emplace_back("SET_STATE", SPORT_SET_STATE(port, nullptr, nullptr, nullptr, nullptr));
        seen.emplace_back("SHOW_STATE", SPORT_SHOW_STATE(port, nullptr));
        seen.emplace_back("GET_TIMEOUTS", SPORT_GET_TIMEOUTS(port, &out, &out, &out));
        seen.emplace_back("SET_TIMEOUTS", SPORT_SET_TIMEOUTS(port, nullptr, nullptr, nullptr));
        seen.emplace_back("SPECIAL_FUNC", SPORT_SPECIAL_FUNC(port, &options));
        seen.emplace_back("PURGE", SPORT_PURGE(port, &options));
        seen.emplace_back("WRITE_DATA", SPORT_WRITE_DATA(port, text, 4, &out));
        seen.emplace_back("WRITE_LINE", SPORT_WRITE_LINE(port, text, 4, &out));
        seen.emplace_back("READ_DATA", SPORT_READ_DATA(port, text, 4, &out));
        seen.emplace_back("READ_LINE", SPORT_READ_LINE(port, text, 4, &out));
        seen.emplace_back("PEEK_DATA", SPORT_PEEK_DATA(port, &out, &out));
        seen.emplace_back("PEEK_LINE", SPORT_PEEK_LINE(port, &out, &out));
        seen.emplace_back("CANCEL_IO", SPORT_CANCEL_IO(port));
        seen.emplace_back("RELEASE", SPORT_RELEASE(port));
    });
    other.join();
    for (const auto& [what, status] : seen) EXPECT_EQ(invalid_parameter, status) << what;
    EXPECT_EQ("", p.line().receive_until_quiet(100)) << "nothing was written";
    // The owner still has it.
    int32_t count = 0;
    EXPECT_EQ(0, test::write_data(p.port(), "mine", &count));
    EXPECT_EQ("mine", p.line().receive(4));
}

}  // namespace
}  // namespace vornmd
