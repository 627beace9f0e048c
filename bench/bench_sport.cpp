// Serial-port throughput over a socat pseudo-terminal pair: SPORT_WRITE_DATA and
// SPORT_READ_DATA against a plain write/read loop on the same line's near end.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "support/line_pair.hpp"
#include "vornmd/sport.h"

namespace {

using vornmd::test::LinePair;

constexpr size_t block = 1 << 20;     // bytes moved by one iteration
constexpr size_t write_chunk = 4096;  // bytes of one write call
constexpr size_t read_buffer = 16384;
// The far end sends no more than this ahead of what the program has read, as a device
// with flow control would; it keeps the port's 16 KB ring from overrunning.
constexpr size_t window = 12 * 1024;

// The far end reading everything that comes, counting it.
class FarReader {
public:
    explicit FarReader(LinePair& line) : line_(line), thread_([this] { run(); }) {}
    ~FarReader() {
        stop_ = true;
        thread_.join();
    }
    void wait_for(size_t total) {
        while (received_.load() < total) std::this_thread::yield();
    }

private:
    void run() {
        while (!stop_) received_ += line_.receive_some(65536, 20).size();
    }
    LinePair& line_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> received_{0};
    std::thread thread_;
};

// The far end sending without end, paced by what the program reports it has read.
class FarSender {
public:
    explicit FarSender(LinePair& line) : line_(line), data_(write_chunk, 'x'), thread_([this] { run(); }) {}
    ~FarSender() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void consumed(size_t n) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            consumed_ += n;
        }
        changed_.notify_all();
    }

private:
    void run() {
        size_t sent = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [&] { return stop_ || sent + write_chunk <= consumed_ + window; });
                if (stop_) return;
            }
            if (!line_.send(data_)) return;
            sent += write_chunk;
        }
    }
    LinePair& line_;
    std::string data_;
    std::mutex lock_;
    std::condition_variable changed_;
    size_t consumed_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

int open_near_end(const LinePair& line) {
    const int fd = ::open(line.near_device().c_str(), O_RDWR | O_NOCTTY);
    termios tio;
    if (fd >= 0 && tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

bool connect_port(benchmark::State& state, LinePair& line, int32_t* port) {
    if (!line.ready()) {
        state.SkipWithError(line.problem().c_str());
        return false;
    }
    *port = line.port();
    const int32_t options = 0x30;  // nothing dropped
    const int32_t no_limit = 0;
    if (SPORT_CONNECT(port, &options) != 0 ||
        SPORT_SET_TIMEOUTS(port, nullptr, nullptr, &no_limit) != 0) {
        state.SkipWithError("SPORT_CONNECT failed");
        return false;
    }
    return true;
}

// The program writes: CALL SPORT_WRITE_DATA(port, chunk, count) per 4 KB.
void PortWrite(benchmark::State& state) {
    LinePair line;
    int32_t port;
    if (!connect_port(state, line, &port)) return;
    const std::string chunk(write_chunk, 'w');
    size_t total = 0;
    {
        FarReader far(line);
        for (auto _ : state) {
            for (size_t done = 0; done < block; done += write_chunk) {
                int32_t count = static_cast<int32_t>(write_chunk);
                if (SPORT_WRITE_DATA(&port, chunk.data(), count, &count) != 0) {
                    state.SkipWithError("SPORT_WRITE_DATA failed");
                    break;
                }
            }
            total += block;
            far.wait_for(total);
        }
    }
    SPORT_RELEASE(&port);
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

// The same bytes through write() on the near end itself.
void PlainWrite(benchmark::State& state) {
    LinePair line;
    const int fd = line.ready() ? open_near_end(line) : -1;
    if (fd < 0) {
        state.SkipWithError("no line");
        return;
    }
    const std::string chunk(write_chunk, 'w');
    size_t total = 0;
    {
        FarReader far(line);
        for (auto _ : state) {
            for (size_t done = 0; done < block;) {
                const ssize_t n = ::write(fd, chunk.data(), write_chunk);
                if (n <= 0) {
                    state.SkipWithError("write failed");
                    break;
                }
                done += static_cast<size_t>(n);
            }
            total += block;
            far.wait_for(total);
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

// The program reads what the far end sends: CALL SPORT_READ_DATA(port, buffer, count).
void PortRead(benchmark::State& state) {
    LinePair line;
    int32_t port;
    if (!connect_port(state, line, &port)) return;
    char buffer[read_buffer];
    int32_t present = 0, count = 0;
    SPORT_PEEK_DATA(&port, &present, &count);  // the reader runs before the far end sends
    size_t total = 0;
    {
        FarSender far(line);
        for (auto _ : state) {
            size_t done = 0;
            while (done < block) {
                if (SPORT_READ_DATA(&port, buffer, sizeof buffer, &count) != 0) {
                    state.SkipWithError("SPORT_READ_DATA failed");
                    break;
                }
                done += static_cast<size_t>(count);
                far.consumed(static_cast<size_t>(count));
            }
            total += done;
        }
    }
    SPORT_RELEASE(&port);
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

// The same through read() on the near end itself.
void PlainRead(benchmark::State& state) {
    LinePair line;
    const int fd = line.ready() ? open_near_end(line) : -1;
    if (fd < 0) {
        state.SkipWithError("no line");
        return;
    }
    char buffer[read_buffer];
    size_t total = 0;
    {
        FarSender far(line);
        for (auto _ : state) {
            size_t done = 0;
            while (done < block) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) {
                    state.SkipWithError("read failed");
                    break;
                }
                done += static_cast<size_t>(n);
                far.consumed(static_cast<size_t>(n));
            }
            total += done;
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

BENCHMARK(PortWrite)->UseRealTime()->MinTime(1.0);
BENCHMARK(PlainWrite)->UseRealTime()->MinTime(1.0);
BENCHMARK(PortRead)->UseRealTime()->MinTime(1.0);
BENCHMARK(PlainRead)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
