// Shared pieces of the serial-port tests: a port connected to a real line, the routines
// called as Fortran calls them, and waits for what the reader thread has received.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/line_pair.hpp"
#include "vornmd/sport.h"

namespace vornmd::test {

// A socat line pair whose near end is connected as a port with these options (0: the
// call passes none), released at the end.
class ConnectedPort {
public:
    explicit ConnectedPort(int32_t options = 0, int32_t port = 3) : pair_(port) {
        if (!pair_.ready()) return;
        port_ = pair_.port();
        status_ = SPORT_CONNECT(&port_, options != 0 ? &options : nullptr);
    }
    ~ConnectedPort() {
        if (status_ == 0) SPORT_RELEASE(&port_);
    }
    ConnectedPort(const ConnectedPort&) = delete;
    ConnectedPort& operator=(const ConnectedPort&) = delete;

    LinePair& line() { return pair_; }
    const int32_t* port() const { return &port_; }
    int32_t number() const { return port_; }
    int32_t status() const { return status_; }
    // The test released the port itself.
    void released() { status_ = -1; }

private:
    LinePair pair_;
    int32_t port_ = -1;
    int32_t status_ = -1;
};

// Stops the test unless the line is up and the port connected.
#define REQUIRE_CONNECTED(connected)                                                   \
    do {                                                                               \
        ASSERT_TRUE((connected).line().ready()) << (connected).line().problem();       \
        ASSERT_EQ(0, (connected).status()) << "SPORT_CONNECT of port " << (connected).number(); \
    } while (0)

// The CHARACTER routines with their hidden length after the text.
inline int32_t write_data(const int32_t* port, const std::string& text, int32_t* count) {
    return SPORT_WRITE_DATA(port, text.data(), static_cast<int32_t>(text.size()), count);
}
inline int32_t write_line(const int32_t* port, const std::string& text, int32_t* count) {
    return SPORT_WRITE_LINE(port, text.data(), static_cast<int32_t>(text.size()), count);
}

struct read_result {
    int32_t status;
    std::string buffer;  // the whole CHARACTER buffer, blanks included
    int32_t count;
};
inline read_result read_data(const int32_t* port, int32_t length) {
    read_result r{0, std::string(static_cast<size_t>(length), '?'), -1};
    r.status = SPORT_READ_DATA(port, r.buffer.data(), length, &r.count);
    return r;
}
inline read_result read_line(const int32_t* port, int32_t length) {
    read_result r{0, std::string(static_cast<size_t>(length), '?'), -1};
    r.status = SPORT_READ_LINE(port, r.buffer.data(), length, &r.count);
    return r;
}

struct peek_result {
    int32_t status;
    int32_t present;
    int32_t count;
};
inline peek_result peek_data(const int32_t* port) {
    peek_result r{0, -1, -1};
    r.status = SPORT_PEEK_DATA(port, &r.present, &r.count);
    return r;
}
inline peek_result peek_line(const int32_t* port) {
    peek_result r{0, -1, -1};
    r.status = SPORT_PEEK_LINE(port, &r.present, &r.count);
    return r;
}

// Peeks until the ring holds `kept` characters a read would deliver (or 10 s pass); the
// last peek.
inline peek_result wait_for_ring(const int32_t* port, int32_t kept) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    peek_result r = peek_data(port);
    while (r.status == 0 && r.count < kept && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r = peek_data(port);
    }
    return r;
}

// A text padded with blanks to a CHARACTER length.
inline std::string padded(const std::string& text, size_t length) {
    std::string s = text;
    s.resize(length, ' ');
    return s;
}

}  // namespace vornmd::test
