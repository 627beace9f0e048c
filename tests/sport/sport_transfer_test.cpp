// Data over a real line: writes and their line ends, reads and peeks under each line option,
// the reader thread's ring, its stop, a far end that hangs up, and a megabyte both ways.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <unistd.h>
#endif

#include "sport/sport_support.hpp"
#include "vornmd/sport.h"
#include "zizidi/sport/sport_port.hpp"

namespace vornmd {
namespace {

using test::ConnectedPort;
using test::padded;

constexpr int32_t invalid_parameter = 87;
constexpr int32_t invalid_function = 1;

// Whether this process has a thread of this system id.
bool thread_alive(uint32_t id) {
#ifdef _WIN32
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Thread32First(snapshot, &entry); more && !found; more = Thread32Next(snapshot, &entry))
        found = entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID == id;
    CloseHandle(snapshot);
    return found;
#else
    const std::string task = "/proc/self/task/" + std::to_string(id);
    return access(task.c_str(), F_OK) == 0;
#endif
}

// Waits until the thread is gone (or 5 s pass); whether it is gone.
bool thread_gone(uint32_t id) {
    for (int i = 0; i < 500 && thread_alive(id); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !thread_alive(id);
}

// The system id of the port's reader thread, 0 when it has none.
uint32_t reader_of(const int32_t* port) {
    const sport::sport_port* record = sport::find_own_port(port);
    return record != nullptr && sport::reader_running(record) ? record->reader_thread_id : 0;
}

// Bytes of a simple generator, every value included.
std::string pattern_bytes(size_t n, uint32_t seed) {
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// status = SPORT_WRITE_DATA / SPORT_WRITE_LINE(port, text, count) with each line-end option:
// the far end receives exactly the bytes, count says how many.
TEST(SportWrite, DataAndLinesReachTheFarEndByteExact) {
    struct write_step {
        bool line;
        std::string text;
        int32_t count_in;
        int32_t count_out;
    };
    struct write_case {
        int32_t options;
        std::vector<write_step> steps;
        std::string far_end_receives;
    } cases[] = {
        {0,  // the default options: lines end with CR
         {{false, padded("ABC", 10), 0, 3},
          {true, padded("ABC", 10), 0, 4},
          {false, padded("ABC", 10), 5, 5},
          {true, padded("", 10), 0, 1}},
         "ABCABC\rABC  \r"},
        {0x20, {{true, "ABC", 0, 4}, {true, " ", 0, 1}}, "ABC\n\n"},
        {0x30, {{true, "ABC", 0, 5}, {false, "x\r\ny", 0, 4}}, "ABC\r\nx\r\ny"},
        {0x04, {{true, "ABC", 0, 3}, {true, "DEF", 2, 2}}, "ABCDE"},
    };
    for (const write_case& c : cases) {
        ConnectedPort p(c.options);
        REQUIRE_CONNECTED(p);
        for (const write_step& step : c.steps) {
            int32_t count = step.count_in;
            const int32_t status = step.line ? test::write_line(p.port(), step.text, &count)
                                             : test::write_data(p.port(), step.text, &count);
            EXPECT_EQ(0, status) << c.options << " '" << step.text << "'";
            EXPECT_EQ(step.count_out, count) << c.options << " '" << step.text << "'";
        }
        EXPECT_EQ(c.far_end_receives, p.line().receive(c.far_end_receives.size()))
            << "options " << c.options;
        EXPECT_EQ("", p.line().receive_until_quiet(150)) << "nothing more, options " << c.options;
    }
}

// The count argument is optional; a count beyond the data is refused, nothing is sent.
TEST(SportWrite, CountIsOptionalAndNeverReachesBeyondTheData) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    EXPECT_EQ(0, SPORT_WRITE_LINE(p.port(), "OK  ", 4, nullptr));
    int32_t too_many = 5, negative = -1;
    EXPECT_EQ(invalid_parameter, test::write_data(p.port(), "ABCD", &too_many));
    EXPECT_EQ(invalid_parameter, test::write_data(p.port(), "ABCD", &negative));
    EXPECT_EQ("OK\r", p.line().receive_until_quiet(200));
}

// What the far end sends, read back with SPORT_READ_LINE and SPORT_READ_DATA under each
// combination of the line options.
TEST(SportRead, LinesAndDataUnderEachOption) {
    struct read_step {
        bool line;
        int32_t length;
        std::string buffer;
        int32_t count;
    };
    struct read_case {
        const char* what;
        int32_t options;
        std::string incoming;
        int32_t kept;  // characters of incoming that are not dropped
        std::vector<read_step> steps;
    } cases[] = {
        {"defaults: CR and LF dropped, CR ends", 0, "AB\r\nZ", 3,
         {{true, 10, padded("AB", 10), 2}, {false, 10, padded("Z", 10), 1}}},
        {"CR ends, nothing dropped", 0x04, "AB\r\nZ", 5,
         {{true, 10, padded("AB\r", 10), 3}, {false, 10, padded("\nZ", 10), 2}}},
        {"LF ends, CR dropped", 0x09, "AB\r\nZ\n", 5,
         {{true, 10, padded("AB\n", 10), 3}, {true, 10, padded("Z\n", 10), 2}}},
        {"CR LF ends, a lone CR does not", 0x0C, "A\rB\r\nZ", 6,
         {{true, 10, padded("A\rB\r\n", 10), 5}, {false, 10, padded("Z", 10), 1}}},
        {"CR LF ends while both are dropped", 0x0F, "A\rB\r\nZ", 3,
         {{true, 10, padded("AB", 10), 2}, {false, 10, padded("Z", 10), 1}}},
        {"no line end: a line is the buffer's length, dropped ones counted", 0x03,
         "ABCD\r\nEF", 6, {{true, 4, "ABCD", 4}, {true, 4, "EF  ", 2}}},
        {"CR LF split across calls: the previous character is remembered", 0x0C,
         "AB\r\nCD\r\n", 8,
         {{true, 3, "AB\r", 3}, {true, 10, padded("\n", 10), 1}, {true, 10, padded("CD\r\n", 10), 4}}},
        {"data in pieces of the buffer's length", 0x30, "ABCDEF", 6,
         {{false, 4, "ABCD", 4}, {false, 4, "EF  ", 2}}},
        {"dropped characters count towards the buffer's length", 0, "A\r\nB\r\nC", 3,
         {{false, 4, "AB  ", 2}, {false, 10, padded("C", 10), 1}}},
    };
    for (const read_case& c : cases) {
        ConnectedPort p(c.options);
        REQUIRE_CONNECTED(p);
        ASSERT_TRUE(p.line().send(c.incoming));
        EXPECT_EQ(c.kept, test::wait_for_ring(p.port(), c.kept).count) << c.what;
        for (const read_step& step : c.steps) {
            const test::read_result r = step.line ? test::read_line(p.port(), step.length)
                                                  : test::read_data(p.port(), step.length);
            EXPECT_EQ(0, r.status) << c.what;
            EXPECT_EQ(step.buffer, r.buffer) << c.what;
            EXPECT_EQ(step.count, r.count) << c.what;
        }
        EXPECT_EQ(0, test::peek_data(p.port()).present) << c.what << ": all was read";
    }
}

// SPORT_READ_LINE waits for the line's end as it comes; SPORT_PEEK_LINE sees no line before.
TEST(SportRead, LineWaitsForItsEnd) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    ASSERT_TRUE(p.line().send("AB"));
    test::peek_result peek = test::wait_for_ring(p.port(), 2);
    EXPECT_EQ(1, peek.present);
    peek = test::peek_line(p.port());
    EXPECT_EQ(0, peek.present);
    EXPECT_EQ(0, peek.count);
    std::thread far_end([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        p.line().send("C\rD");
    });
    const test::read_result r = test::read_line(p.port(), 10);
    far_end.join();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(padded("ABC", 10), r.buffer);
    EXPECT_EQ(3, r.count);
}

// SPORT_PEEK_DATA and SPORT_PEEK_LINE report without taking anything.
TEST(SportPeek, ReportWhatAReadWouldDeliver) {
    {
        ConnectedPort p;
        REQUIRE_CONNECTED(p);
        test::peek_result peek = test::peek_data(p.port());
        EXPECT_EQ(0, peek.status);
        EXPECT_EQ(0, peek.present);
        EXPECT_EQ(0, peek.count);
        // With the defaults CR and LF are dropped: data is there, but nothing to deliver.
        ASSERT_TRUE(p.line().send("\r\n"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((peek = test::peek_data(p.port())).present == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(1, peek.present);
        EXPECT_EQ(0, peek.count);
        // The CR ends an empty line.
        peek = test::peek_line(p.port());
        EXPECT_EQ(1, peek.present);
        EXPECT_EQ(0, peek.count);
    }
    {
        // CR LF lines: a read remembers the CR it took last; a peek starts afresh.
        ConnectedPort p(0x0C);
        REQUIRE_CONNECTED(p);
        ASSERT_TRUE(p.line().send("AB\r\nCD\r\n"));
        EXPECT_EQ(8, test::wait_for_ring(p.port(), 8).count);
        test::peek_result peek = test::peek_line(p.port());
        EXPECT_EQ(1, peek.present);
        EXPECT_EQ(4, peek.count);
        EXPECT_EQ("AB\r", test::read_line(p.port(), 3).buffer);
        peek = test::peek_line(p.port());
        EXPECT_EQ(1, peek.present);
        EXPECT_EQ(5, peek.count) << "the LF does not end a line for the peek";
        const test::read_result r = test::read_line(p.port(), 10);
        EXPECT_EQ(1, r.count) << "it does for the read";
        peek = test::peek_data(p.port());
        EXPECT_EQ(4, peek.count);
    }
}

// SPORT_CANCEL_IO stops the reader, drops what it received and nobody read, and lets the
// settings change again; the next data call starts a new reader.
TEST(SportReader, CancelDropsUnreadDataAndANewReaderStarts) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    ASSERT_TRUE(p.line().send("abc"));
    EXPECT_EQ(3, test::wait_for_ring(p.port(), 3).count);
    const int32_t baud = 9600;
    EXPECT_EQ(invalid_function, SPORT_SET_STATE(p.port(), &baud, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, SPORT_CANCEL_IO(p.port()));
    EXPECT_EQ(0, SPORT_SET_STATE(p.port(), &baud, nullptr, nullptr, nullptr));
    test::peek_result peek = test::peek_data(p.port());
    EXPECT_EQ(0, peek.present);
    ASSERT_TRUE(p.line().send("d"));
    const test::read_result r = test::read_data(p.port(), 4);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("d   ", r.buffer);
}

// The reader is a thread of the process from the first data call until SPORT_CANCEL_IO or
// SPORT_RELEASE; none is left after either.
TEST(SportReader, ReleaseAndCancelLeaveNoThread) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    EXPECT_EQ(0u, reader_of(p.port())) << "connecting starts no thread";
    EXPECT_EQ(0, test::peek_data(p.port()).status);
    const uint32_t first = reader_of(p.port());
    ASSERT_NE(0u, first);
    EXPECT_TRUE(thread_alive(first));
    EXPECT_EQ(0, SPORT_CANCEL_IO(p.port()));
    EXPECT_EQ(0u, reader_of(p.port()));
    EXPECT_TRUE(thread_gone(first));
    int32_t count = 0;
    EXPECT_EQ(0, test::write_data(p.port(), "x", &count));
    const uint32_t second = reader_of(p.port());
    ASSERT_NE(0u, second);
    EXPECT_TRUE(thread_alive(second));
    EXPECT_EQ(0, SPORT_RELEASE(p.port()));
    p.released();
    EXPECT_TRUE(thread_gone(second));
}

// A program that reads too slowly loses the oldest bytes: the ring keeps the newest 16,384.
TEST(SportReader, RingKeepsTheNewestBytesWhenTheProgramFallsBehind) {
    ConnectedPort p(0x04);  // nothing dropped, lines end at CR
    REQUIRE_CONNECTED(p);
    std::string sent(20000, ' ');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('A' + i % 26);
    sent.back() = '\r';  // the only line end: once it is in the ring, everything is
    EXPECT_EQ(0, test::peek_data(p.port()).status);
    ASSERT_TRUE(p.line().send(sent));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (test::peek_line(p.port()).present == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    test::peek_result peek = test::peek_data(p.port());
    EXPECT_EQ(1, peek.present);
    EXPECT_EQ(16384, peek.count);
    const test::read_result r = test::read_data(p.port(), 20000);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(16384, r.count);
    EXPECT_EQ(sent.substr(20000 - 16384), r.buffer.substr(0, 16384));
    EXPECT_EQ(0, test::peek_data(p.port()).present);
}

// The far end goes away while SPORT_READ_LINE waits for a line's end: the read returns the
// reader's error with what it had taken, and so do the next reads.
TEST(SportReader, FarEndHangingUpEndsAWaitingRead) {
    std::atomic<bool> done{false};
    test::read_result r{-1, "", -1};
    int32_t peek_status = -1;
    std::string problem;
    // The port's owner runs apart, so that a read that never returns fails the test.
    std::thread owner([&] {
        ConnectedPort p;
        if (!p.line().ready() || p.status() != 0) {
            problem = "no line: " + p.line().problem();
            done = true;
            return;
        }
        p.line().send("AB");
        test::wait_for_ring(p.port(), 2);
        std::thread far_end([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            p.line().hang_up();
        });
        r = test::read_line(p.port(), 10);
        far_end.join();
        peek_status = test::peek_data(p.port()).status;
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
        owner.detach();
        FAIL() << "SPORT_READ_LINE did not return after the far end hung up";
    }
    owner.join();
    ASSERT_EQ("", problem);
#ifdef _WIN32
    EXPECT_NE(0, r.status);
#else
    EXPECT_EQ(1167, r.status) << "ERROR_DEVICE_NOT_CONNECTED";
#endif
    EXPECT_EQ(padded("AB", 10), r.buffer);
    EXPECT_EQ(2, r.count);
    EXPECT_EQ(r.status, peek_status);
}

// A megabyte each way at once, at the highest rate the line takes, nothing lost or out of
// order. The far end sends no more than 8 KB ahead of what the program has read, as a
// device with flow control would.
TEST(SportTransfer, OneMegabyteBothWaysAtTheHighestBaud) {
    ConnectedPort p(0x30);  // nothing dropped
    REQUIRE_CONNECTED(p);
    int32_t chosen = 0;
    for (int32_t baud : {4000000, 3000000, 2000000, 1000000, 921600, 460800, 230400, 115200}) {
        if (SPORT_SET_STATE(p.port(), &baud, nullptr, nullptr, nullptr) == 0) {
            chosen = baud;
            break;
        }
    }
    ASSERT_NE(0, chosen);
    int32_t baud = 0;
    ASSERT_EQ(0, SPORT_GET_STATE(p.port(), &baud, nullptr, nullptr, nullptr));
    EXPECT_EQ(chosen, baud);
    const int32_t write_limit = 30000;
    ASSERT_EQ(0, SPORT_SET_TIMEOUTS(p.port(), nullptr, nullptr, &write_limit));

    constexpr size_t total = 1 << 20;
    const std::string outgoing = pattern_bytes(total, 1);
    const std::string incoming = pattern_bytes(total, 2);
    std::atomic<size_t> consumed{0};
    std::string far_received;
    std::thread far_receiver([&] { far_received = p.line().receive(total, 60000); });
    std::thread far_sender([&] {
        size_t sent = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sent < total && std::chrono::steady_clock::now() < deadline) {
            if (sent - consumed.load() > 8192) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const size_t n = total - sent < 4096 ? total - sent : 4096;
            if (!p.line().send(incoming.substr(sent, n))) break;
            sent += n;
        }
    });
    std::string received;
    size_t written = 0;
    char buffer[16384];
    bool failed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((written < total || received.size() < total) && !failed) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "wrote " << written << ", read " << received.size() << " in 60 s";
            break;
        }
        if (written < total) {
            int32_t count = static_cast<int32_t>(total - written < 4096 ? total - written : 4096);
            const int32_t status = SPORT_WRITE_DATA(p.port(), outgoing.data() + written, count, &count);
            if (status != 0) {
                ADD_FAILURE() << "SPORT_WRITE_DATA: " << status;
                failed = true;
            }
            written += static_cast<size_t>(count);
        }
        if (received.size() < total) {
            // Only what has come is read, so a stalled far end cannot hang the test.
            if (test::peek_data(p.port()).present == 0) {
                if (written == total) std::this_thread::yield();
                continue;
            }
            int32_t count = 0;
            const int32_t status = SPORT_READ_DATA(p.port(), buffer, sizeof buffer, &count);
            if (status != 0) {
                ADD_FAILURE() << "SPORT_READ_DATA: " << status;
                failed = true;
            }
            received.append(buffer, static_cast<size_t>(count));
            consumed.store(received.size());
        }
    }
    far_sender.join();
    far_receiver.join();
    EXPECT_EQ(total, far_received.size());
    EXPECT_TRUE(far_received == outgoing) << "the far end got the program's bytes in order";
    EXPECT_EQ(total, received.size());
    EXPECT_TRUE(received == incoming) << "the program got the far end's bytes in order";
}

}  // namespace
}  // namespace vornmd
