// A real serial line for tests: two connected pseudo-terminals made by socat. The near end
// is the device of a COM port (through VORNMD_COM<n> on POSIX, a dosdevices link under
// Wine); the test talks to the far end as the device at the other end of a cable would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornmd::test {

class LinePair {
public:
    // On POSIX the pair stands behind COM port `port`; under Wine a free port number is
    // chosen (port() tells which), since every test of the run shares the prefix's ports.
    explicit LinePair(int32_t port = 3);
    ~LinePair();
    LinePair(const LinePair&) = delete;
    LinePair& operator=(const LinePair&) = delete;

    // Whether the pair is up; why not when it is not.
    bool ready() const { return ready_; }
    const std::string& problem() const { return problem_; }
    // The COM port whose device is the near end.
    int32_t port() const { return port_; }
    // The near end's device path as the system names it (POSIX: /dev/pts/N).
    const std::string& near_device() const { return near_device_; }

    // The far end sends bytes; false when the line refused them.
    bool send(const std::string& bytes);
    // The far end receives n bytes, or what came before timeout_ms passed.
    std::string receive(size_t n, int timeout_ms = 10000);
    // What the far end has received, up to max bytes, as soon as there is any (or nothing
    // once timeout_ms passed).
    std::string receive_some(size_t max, int timeout_ms);
    // Everything that reaches the far end until nothing more comes for quiet_ms.
    std::string receive_until_quiet(int quiet_ms = 300);
    // The far end goes away: the near end's line hangs up.
    void hang_up();

private:
    bool start();
    void stop();
    // Reads what the far end has within timeout_ms into out (at most max bytes): the count.
    size_t far_read(char* out, size_t max, int timeout_ms);

    bool ready_ = false;
    std::string problem_;
    int32_t port_;
    std::string near_device_;
    std::string dir_;          // POSIX: the folder of socat's log and links; Windows: the log
    std::string saved_env_;    // POSIX: the mapping variable's value before, if any
    bool had_env_ = false;
    intptr_t socat_ = -1;      // POSIX: the socat process
    intptr_t far_ = -1;        // the far end: a descriptor (POSIX) or a handle (Windows)
    intptr_t far_read_event_ = 0;   // Windows: the events of the far end's overlapped reads
    intptr_t far_write_event_ = 0;  // and writes (each its own: they may run at once)
    intptr_t port_lock_ = -1;  // Windows: the file that reserves the port numbers
};

}  // namespace vornmd::test
