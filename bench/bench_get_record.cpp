// Speed of the record input layer, per record: lines of a STREAM_LF file and VARIABLE
// records, beside a plain read-and-search loop over the same bytes (the floor).
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zizidi/io/for_get.hpp"

namespace {

using namespace vornmd;

// Times get_record over a file of equal records, in two layouts, and a bare read and memchr loop
// over the same line file. Each benchmark writes its own scratch file, opens it, rewinds it at the
// start of every iteration, reads it to the end, and removes it afterwards. The unit passed to
// get_record is set up by hand with a buffer of the size given as the benchmark argument, so the
// tables show how cost depends on buffer size.
constexpr int record_count = 100000;
constexpr size_t line_length = 72;

std::string scratch_path(const char* name) {
    const char* dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    // The process id keeps runs going on at the same time from sharing a file.
    return std::string(dir) + "/" + name + "." + std::to_string(getpid());
}

// A file of record_count records written once per run.
std::string make_file(const char* name, bool variable) {
    const std::string path = scratch_path(name);
    std::string bytes;
    const std::string line(line_length, 'x');
    // A 32-bit copy of the length, because exactly four bytes of it are written before and after
    // the data.
    const uint32_t n = line_length;
    for (int i = 0; i < record_count; ++i) {
        if (variable) {
            // A variable record takes 4 + 72 + 4 = 80 bytes; a line takes 72 plus carriage return
            // and line feed, 74.
            bytes.append(reinterpret_cast<const char*>(&n), 4).append(line);
            bytes.append(reinterpret_cast<const char*>(&n), 4);
        } else {
            bytes.append(line).append("\r\n");
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

void read_records(benchmark::State& state, bool variable) {
    const std::string path = make_file(variable ? "bench_get_var" : "bench_get_lf", variable);
    const uint32_t buffer_size = static_cast<uint32_t>(state.range(0));
    lub unit{};
    unit.buffer_base = static_cast<uint8_t*>(std::malloc(buffer_size));
    unit.buffer_size = buffer_size;
    // The limit is the whole buffer, at least 512 bytes here, well above the 72 of a record.
    unit.record_length = buffer_size;
    unit.record_type = variable ? record_type::variable : record_type::stream_lf;
    unit.open_flags = open_flag::connected | open_flag::sequential | open_flag::disk_file |
                      (variable ? open_flag::unformatted : open_flag::formatted);
    const int fd = ::open(path.c_str(), O_RDONLY);
    // The unit stores the descriptor plus one: descriptor 3 is kept as 4.
    unit.os_handle = fd + 1;
    size_t bytes = 0;
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        // The seek moved the file under the unit, so the read-ahead state left by the previous
        // pass is cleared along with it.
        unit.open_flags &= ~open_flag::readahead_pending;
        unit.readahead_count = 0;
        for (int i = 0; i < record_count; ++i) {
            if (get_record(&unit) != 0) state.SkipWithError("read failed");
            // Adds the bytes between cursor and limit, so the outcome of every call is used.
            bytes += static_cast<size_t>(unit.record_limit - unit.record_cursor);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * record_count);
    ::close(fd);
    std::free(unit.buffer_base);
    std::remove(path.c_str());
}

void BM_GetLines(benchmark::State& state) { read_records(state, false); }
void BM_GetVariable(benchmark::State& state) { read_records(state, true); }

// The floor: one read per buffer and a search for each line feed.
void BM_ReadAndSearchFloor(benchmark::State& state) {
    const std::string path = make_file("bench_get_floor", false);
    const size_t buffer_size = static_cast<size_t>(state.range(0));
    char* buffer = static_cast<char*>(std::malloc(buffer_size));
    const int fd = ::open(path.c_str(), O_RDONLY);
    size_t lines = 0;
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        // Bytes of an unfinished line at the front of the buffer. With 512 bytes the first read
        // holds six lines of 74, 444 bytes, and 68 are carried over.
        size_t kept = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer + kept, buffer_size - kept);
            // Zero is the end of the file. A full buffer without a line feed would also end here,
            // so the buffer must exceed a line.
            if (n <= 0) break;
            char* at = buffer;
            char* end = buffer + kept + n;
            while (char* lf = static_cast<char*>(std::memchr(at, '\n', end - at))) {
                ++lines;
                at = lf + 1;
            }
            kept = static_cast<size_t>(end - at);
            // memmove, because the kept tail may overlap its new place at the front.
            std::memmove(buffer, at, kept);
        }
    }
    benchmark::DoNotOptimize(lines);
    state.SetItemsProcessed(state.iterations() * record_count);
    ::close(fd);
    std::free(buffer);
    std::remove(path.c_str());
}

// All three use the same two buffer sizes, so rows with equal arguments can be set side by side.
BENCHMARK(BM_GetLines)->Arg(512)->Arg(8192);
BENCHMARK(BM_GetVariable)->Arg(512)->Arg(8192);
BENCHMARK(BM_ReadAndSearchFloor)->Arg(512)->Arg(8192);

}  // namespace

BENCHMARK_MAIN();
