// A port's line settings, time-outs and their listing, the escape functions and purges, over
// a real line.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <sys/mman.h>
#endif

#include "sport/sport_support.hpp"
#include "support/child.hpp"
#include "vornmd/sport.h"

namespace vornmd {
namespace {

using test::ConnectedPort;

constexpr int32_t invalid_function = 1;
constexpr int32_t write_fault = 29;
constexpr int32_t invalid_parameter = 87;

struct line_settings {
    int32_t baud, parity, data_bits, stop_bits;
};

line_settings get_state(const int32_t* port, int32_t* status) {
    line_settings s{-1, -1, -1, -1};
    *status = SPORT_GET_STATE(port, &s.baud, &s.parity, &s.data_bits, &s.stop_bits);
    return s;
}

// Bytes the line has received that nobody has read yet.
int32_t input_waiting(const int32_t* port) {
    intptr_t handle = 0;
    if (SPORT_GET_HANDLE(port, &handle) != 0) return -1;
#ifdef _WIN32
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(reinterpret_cast<HANDLE>(handle), &errors, &status)) return -1;
    return static_cast<int32_t>(status.cbInQue);
#else
    int waiting = 0;
    if (ioctl(static_cast<int>(handle - 1), FIONREAD, &waiting) != 0) return -1;
    return waiting;
#endif
}

// Waits until the line holds n unread bytes (or 10 s pass).
bool wait_for_input(const int32_t* port, int32_t n) {
    for (int i = 0; i < 2000; ++i) {
        if (input_waiting(port) >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void expect_settings(const int32_t* port, const line_settings& expected, const char* what) {
    int32_t status;
    const line_settings got = get_state(port, &status);
    EXPECT_EQ(0, status) << what;
    EXPECT_EQ(expected.baud, got.baud) << what;
    EXPECT_EQ(expected.parity, got.parity) << what;
    EXPECT_EQ(expected.data_bits, got.data_bits) << what;
    EXPECT_EQ(expected.stop_bits, got.stop_bits) << what;
}

struct state_case {
    const char* what;
    line_settings set;
    line_settings expected;
};

void apply_cases(const int32_t* port, const state_case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const state_case& c = cases[i];
        EXPECT_EQ(0, SPORT_SET_STATE(port, &c.set.baud, &c.set.parity, &c.set.data_bits,
                                     &c.set.stop_bits))
            << c.what;
        expect_settings(port, c.expected, c.what);
    }
}

// status = SPORT_SET_STATE(port, baud, parity, data_bits, stop_bits), then SPORT_GET_STATE.
TEST(SportState, RateAndStopBitsAreAppliedAndReadBack) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    const state_case cases[] = {
        {"9600 one stop bit", {9600, 0, 8, 0}, {9600, 0, 8, 0}},
        {"19200 two stop bits", {19200, 0, 8, 2}, {19200, 0, 8, 2}},
        {"110 baud forces two stop bits", {110, 0, 8, 0}, {110, 0, 8, 2}},
    };
    apply_cases(p.port(), cases, sizeof cases / sizeof cases[0]);
    // Absent settings keep their values: SPORT_SET_STATE(port, baud=38400).
    const int32_t baud = 38400;
    EXPECT_EQ(0, SPORT_SET_STATE(p.port(), &baud, nullptr, nullptr, nullptr));
    expect_settings(p.port(), {38400, 0, 8, 2}, "only the rate given");
    // Absent outputs are skipped; the others are still written.
    int32_t data_bits = -1;
    EXPECT_EQ(0, SPORT_GET_STATE(p.port(), nullptr, nullptr, &data_bits, nullptr));
    EXPECT_EQ(8, data_bits);
    // Settings the line cannot take are refused by the system and change nothing.
    const int32_t nine_bits = 9;
#ifdef _WIN32
    // Wine's serial layer refuses them as not supported (50), not as invalid.
    EXPECT_NE(0, SPORT_SET_STATE(p.port(), nullptr, nullptr, &nine_bits, nullptr));
#else
    EXPECT_EQ(invalid_parameter, SPORT_SET_STATE(p.port(), nullptr, nullptr, &nine_bits, nullptr));
#endif
    const int32_t no_baud = 0;
    EXPECT_EQ(invalid_parameter, SPORT_SET_STATE(p.port(), &no_baud, nullptr, nullptr, nullptr));
    expect_settings(p.port(), {38400, 0, 8, 2}, "after the refusals");
}

// Parity and data bits: a pseudo-terminal has no framing, so the platform keeps what the
// program set and reports it back (a real line takes them, or the setting is refused).
TEST(SportState, FramingOnALineWithoutFramesIsKept) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    const state_case cases[] = {
        {"9600 even 7 one", {9600, 2, 7, 0}, {9600, 2, 7, 0}},
        {"19200 odd 8 two", {19200, 1, 8, 2}, {19200, 1, 8, 2}},
        {"mark parity", {4800, 3, 7, 0}, {4800, 3, 7, 0}},
        {"space parity", {2400, 4, 7, 0}, {2400, 4, 7, 0}},
        {"no parity clears it", {2400, 0, 8, 0}, {2400, 0, 8, 0}},
        {"five bits, one and a half stop bits", {1200, 0, 5, 1}, {1200, 0, 5, 1}},
    };
    apply_cases(p.port(), cases, sizeof cases / sizeof cases[0]);
    // Five data bits with two stop bits is no line's setting.
    const int32_t two = 2;
    EXPECT_EQ(invalid_parameter, SPORT_SET_STATE(p.port(), nullptr, nullptr, nullptr, &two));
    expect_settings(p.port(), {1200, 0, 5, 1}, "after the refusal");
}

// An output argument the program cannot write is skipped without an error.
TEST(SportState, UnwritableOutputArgumentIsSkipped) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
#ifdef _WIN32
    void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(nullptr, page);
    static_cast<int32_t*>(page)[0] = -7;
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_READONLY, &old));
#else
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, page);
    static_cast<int32_t*>(page)[0] = -7;
    ASSERT_EQ(0, mprotect(page, 4096, PROT_READ));
#endif
    auto* read_only = static_cast<int32_t*>(page);
    int32_t data_bits = -1;
    EXPECT_EQ(0, SPORT_GET_STATE(p.port(), read_only, nullptr, &data_bits, read_only));
    EXPECT_EQ(-7, read_only[0]);
    EXPECT_GT(data_bits, 4);
    intptr_t* read_only_handle = reinterpret_cast<intptr_t*>(page);
    EXPECT_EQ(0, SPORT_GET_HANDLE(p.port(), read_only_handle));
#ifdef _WIN32
    VirtualFree(page, 0, MEM_RELEASE);
#else
    munmap(page, 4096);
#endif
}

// Settings and time-outs are refused with 1 while the reader thread runs (it starts with
// the first data call) and taken again after SPORT_CANCEL_IO.
TEST(SportState, SettingsRefusedWhileTheReaderRuns) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    const int32_t baud = 9600, interval = 50, multiplier = 2, constant = 700;
    EXPECT_EQ(0, test::peek_data(p.port()).status);
    EXPECT_EQ(invalid_function, SPORT_SET_STATE(p.port(), &baud, nullptr, nullptr, nullptr));
    EXPECT_EQ(invalid_function, SPORT_SET_TIMEOUTS(p.port(), &interval, &multiplier, &constant));
    // Reading them is allowed.
    int32_t status;
    EXPECT_GT(get_state(p.port(), &status).baud, 0);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, SPORT_CANCEL_IO(p.port()));
    EXPECT_EQ(0, SPORT_SET_STATE(p.port(), &baud, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, SPORT_SET_TIMEOUTS(p.port(), &interval, &multiplier, &constant));
    int32_t got_interval = -1, got_multiplier = -1, got_constant = -1;
    EXPECT_EQ(0, SPORT_GET_TIMEOUTS(p.port(), &got_interval, &got_multiplier, &got_constant));
    EXPECT_EQ(50, got_interval);
    EXPECT_EQ(2, got_multiplier);
    EXPECT_EQ(700, got_constant);
    // Each is given alone too.
    const int32_t longer = 1500;
    EXPECT_EQ(0, SPORT_SET_TIMEOUTS(p.port(), nullptr, nullptr, &longer));
    EXPECT_EQ(0, SPORT_GET_TIMEOUTS(p.port(), &got_interval, &got_multiplier, &got_constant));
    EXPECT_EQ(50, got_interval);
    EXPECT_EQ(1500, got_constant);
    // A write starts the reader as well.
    int32_t count = 0;
    EXPECT_EQ(0, test::write_data(p.port(), "x", &count));
    EXPECT_EQ(invalid_function, SPORT_SET_STATE(p.port(), &baud, nullptr, nullptr, nullptr));
}

// CALL SPORT_SHOW_STATE(port, level) lists the settings on standard output.
TEST(SportShowState, ListingsByLevel) {
    struct listing_case {
        int32_t level;
        line_settings set;
        bool framing;          // needs parity or data bits that a pseudo-terminal keeps
        std::string expected;  // after the " COMn:" label; {chars} stands for the line below
    } cases[] = {
        {0, {9600, 0, 8, 0}, false, "  Baud/Data/Stop/Parity: 9600,8,1,N\n"},
        {0, {19200, 0, 8, 2}, false, "  Baud/Data/Stop/Parity: 19200,8,2,N\n"},
        {0, {19200, 1, 7, 2}, true, "  Baud/Data/Stop/Parity: 19200,7,2,O\n"},
        {1, {9600, 2, 8, 0}, true, "  BaudRate: 9600  ParityEnb: 1  Parity: E  DataBits: 8  StopBits: 1\n"},
        {1, {4800, 0, 8, 0}, false, "  BaudRate: 4800  ParityEnb: 0  Parity: N  DataBits: 8  StopBits: 1\n"},
        {12, {9600, 0, 8, 0}, false,
         "  BaudRate: 9600  ParityEnb: 0  Parity: N  DataBits: 8  StopBits: 1\n"
         " RTSctrl: 1  OutCTSFlow: 0  OutDSRFlow: 0  DTRctrl: 1  DSRSense: 0\n"
         " ReadIntervalTimeout= 100\n"
         " ReadTotalTimeoutMultiplier= 0  WriteTotalTimeoutMultiplier= 0\n"
         " ReadTotalTimeoutConstant= 200  WriteTotalTimeoutConstant= 1000\n"},
        {4, {9600, 0, 8, 0}, false,
         "  BaudRate: 9600  ParityEnb: 0  Parity: N  DataBits: 8  StopBits: 1\n"
         " RTSctrl: 1  OutCTSFlow: 0  OutDSRFlow: 0  DTRctrl: 1  DSRSense: 0\n"
         " OutXonOff: 0  InXonOff: 0  TXContXonOff: 0  Binmode: 1  NullStrip: 0\n"
         "{chars}"
         " ErrCharEnb: 0  ErrChar: {error}  EvtChar: 0  EofChar: {eof}  ErrAbort: 0\n"},
    };
    for (const listing_case& c : cases) {
#ifdef _WIN32
        if (c.framing) continue;  // Wine reports a pseudo-terminal's own 8 bits, no parity
#endif
        test::child_result r = test::run_child([&] {
            ConnectedPort p;
            REQUIRE_CONNECTED(p);
            ASSERT_EQ(0, SPORT_SET_STATE(p.port(), &c.set.baud, &c.set.parity, &c.set.data_bits,
                                         &c.set.stop_bits));
            std::printf("port %d\n", static_cast<int>(p.number()));
            std::fflush(stdout);
            ASSERT_EQ(0, SPORT_SHOW_STATE(p.port(), &c.level));
        });
        // (A Windows child replays this part of the test without results: no ASSERT here.)
        EXPECT_EQ(0, r.exit_code) << r.out << r.err;
        const size_t line_end = r.out.find('\n');
        if (line_end == std::string::npos || line_end < 5) {
            ADD_FAILURE() << "no port line in: " << r.out;
            continue;
        }
        const std::string port = r.out.substr(5, line_end - 5);
        std::string expected = c.expected;
        // The characters and limits of a line newly opened: the platform's own on POSIX;
        // what Wine derives from the terminal's settings.
#ifdef _WIN32
        const char* chars = " XonLim: 10  XoffLim: 10  XonChar: 17  XoffChar: 19\n";
        const char* error_char = "255";
        const char* eof_char = "4";
#else
        const char* chars = " XonLim: 2048  XoffLim: 512  XonChar: 17  XoffChar: 19\n";
        const char* error_char = "0";
        const char* eof_char = "0";
#endif
        for (const auto& [field, value] :
             {std::pair<std::string, std::string>{"{chars}", chars}, {"{error}", error_char},
              {"{eof}", eof_char}}) {
            const size_t at = expected.find(field);
            if (at != std::string::npos) expected.replace(at, field.size(), value);
        }
        EXPECT_EQ(" COM" + port + ":" + expected, r.out.substr(line_end + 1)) << "level " << c.level;
    }
}

// SPORT_SPECIAL_FUNC: XOFF holds the line's output (a write then runs into its time-out)
// until XON; a pseudo-terminal has no modem lines to raise; unknown codes are refused.
TEST(SportSpecialFunc, XoffHoldsOutputUntilXon) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    const int32_t constant = 300;
    ASSERT_EQ(0, SPORT_SET_TIMEOUTS(p.port(), nullptr, nullptr, &constant));
    const int32_t xoff = 1, xon = 2, unknown = 99;
    ASSERT_EQ(0, SPORT_SPECIAL_FUNC(p.port(), &xoff));
    int32_t count = 0;
#ifdef _WIN32
    // Wine's serial layer fails a write that runs into its time-out with ERROR_TIMEOUT
    // (1460) where the system completes it short (and the routine gives 29).
    const int32_t held = test::write_data(p.port(), "held", &count);
    EXPECT_TRUE(held == write_fault || held == 1460) << held;
#else
    EXPECT_EQ(write_fault, test::write_data(p.port(), "held", &count));
#endif
    EXPECT_EQ(0, count);
    EXPECT_EQ("", p.line().receive_until_quiet(100));
    ASSERT_EQ(0, SPORT_SPECIAL_FUNC(p.port(), &xon));
    count = 0;
    EXPECT_EQ(0, test::write_data(p.port(), "go", &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ("go", p.line().receive_until_quiet(200));
    EXPECT_EQ(invalid_parameter, SPORT_SPECIAL_FUNC(p.port(), &unknown));
    const int32_t set_break = 8, clear_break = 9;
    EXPECT_EQ(0, SPORT_SPECIAL_FUNC(p.port(), &set_break));
    EXPECT_EQ(0, SPORT_SPECIAL_FUNC(p.port(), &clear_break));
}

TEST(SportSpecialFunc, PseudoTerminalHasNoModemLines) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    const int32_t set_rts = 3, set_dtr = 5;
#ifdef _WIN32
    constexpr int32_t refused = 50;  // Wine's serial layer: ERROR_NOT_SUPPORTED
#else
    constexpr int32_t refused = invalid_function;
#endif
    EXPECT_EQ(refused, SPORT_SPECIAL_FUNC(p.port(), &set_rts));
    EXPECT_EQ(refused, SPORT_SPECIAL_FUNC(p.port(), &set_dtr));
}

// SPORT_PURGE(port, PURGE_RXCLEAR) throws away what the line received and nobody read.
TEST(SportPurge, ReceiveClearDropsUnreadInput) {
    ConnectedPort p;
    REQUIRE_CONNECTED(p);
    ASSERT_TRUE(p.line().send("old"));
    ASSERT_TRUE(wait_for_input(p.port(), 3));
    const int32_t rx_clear = 8, bad_flags = 16;
    EXPECT_EQ(0, SPORT_PURGE(p.port(), &rx_clear));
    EXPECT_EQ(0, input_waiting(p.port()));
#ifndef _WIN32
    // (Wine's serial layer takes any flags.)
    EXPECT_EQ(invalid_parameter, SPORT_PURGE(p.port(), &bad_flags));
#else
    (void)bad_flags;
#endif
    ASSERT_TRUE(p.line().send("new"));
    EXPECT_EQ(3, test::wait_for_ring(p.port(), 3).count);
    const test::read_result r = test::read_data(p.port(), 5);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("new  ", r.buffer);
    EXPECT_EQ(3, r.count);
}

}  // namespace
}  // namespace vornmd
