// Speed of unformatted WRITE and READ of a contiguous 100 MB REAL(8) array (OPEN, one
// statement, CLOSE), beside plain system calls moving the same bytes (the floor), and the
// CONVERT='BIG_ENDIAN' round trip beside a plain write and read.
// On a shared machine compare with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vornmd/vornmd.h"

namespace {

// Times the same 100,000,000 bytes going through the library and through bare system calls. The
// library path builds a fresh statement for each OPEN, transfer and CLOSE on unit 10, while the
// plain path puts a 4-byte count before and after the data. Both take their values from the one
// array behind data(), and each benchmark has its own scratch file, which it unlinks at the end.
// The benchmarks that only read write their file once before the timed loop.
constexpr size_t values = 100 * 1000 * 1000 / 8;
// 12,500,000 values of 8 bytes give 100,000,000, which fits the 32-bit count that plain_write
// stores.
constexpr size_t data_bytes = values * 8;

// The process id keeps two runs at the same time apart, as in /tmp/bench_unf_read.4711 when TMPDIR
// is unset.
std::string scratch_path(const char* name) {
    const char* dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    return std::string(dir) + "/" + name + "." + std::to_string(getpid());
}

std::vector<double>& data() {
    static std::vector<double> a = [] {
        std::vector<double> v(values);
        // Multiples of 0.25 in this range are exact in a double, so the read-back checks can
        // compare with !=. The last value is 12,499,999 * 0.25 = 3,124,999.75.
        for (size_t i = 0; i < values; ++i) v[i] = static_cast<double>(i) * 0.25;
        return v;
    }();
    return a;
}

// A statement's descriptor stream and address words, laid out as compiled code does.
struct statement {
    std::vector<uint8_t> desc;
    std::vector<for_word> addr;
    for_word frame[FOR_FRAME_WORDS] = {};
    // Appends four descriptor bytes and two address words: with key 26 and "OLD" the third byte is
    // 26 and the words are 3 and the text's address. The text is not copied here, so it must stay
    // alive until the library call has been made.
    void keyword_text(int8_t key, const char* text) {
        desc.insert(desc.end(), {FOR_TYPE_CHARACTER, FOR_MECH_CHAR, static_cast<uint8_t>(key), 0});
        addr.push_back(static_cast<for_word>(std::strlen(text)));
        addr.push_back(reinterpret_cast<for_word>(text));
    }
    void array(void* p, size_t bytes) {
        desc.insert(desc.end(), {FOR_TYPE_REAL8, FOR_MECH_ARRAY});
        addr.push_back(static_cast<for_word>(bytes));
        addr.push_back(reinterpret_cast<for_word>(p));
    }
    void end() { desc.push_back(FOR_TYPE_END); desc.push_back(0); }
};

constexpr int8_t key_file = 13, key_form = 15, key_status = 26, key_convert = 52;

// A file must be read with the same big_endian it was written with, or the two sides disagree on
// the byte order. OLD needs a file that is already there, so a write has to come first.
void open_unit(const std::string& path, bool big_endian, bool replace) {
    statement s;
    s.keyword_text(key_file, path.c_str());
    s.keyword_text(key_form, "UNFORMATTED");
    s.keyword_text(key_status, replace ? "REPLACE" : "OLD");
    if (big_endian) s.keyword_text(key_convert, "BIG_ENDIAN");
    s.end();
    if (for_open(s.frame, 10, 0, s.desc.data(), s.addr.data()) != 0) std::abort();
}
// The library statements here share unit 10, so it is closed before the next OPEN. The descriptor
// holds the end item alone, as no specifier is given.
void close_unit() {
    statement s;
    s.end();
    for_close(s.frame, 10, 0, s.desc.data(), s.addr.data());
}

void library_write(const std::string& path, bool big_endian) {
    open_unit(path, big_endian, true);
    statement w;
    w.array(data().data(), data_bytes);
    w.end();
    if (for_write_seq(w.frame, 10, 0, w.desc.data(), w.addr.data()) != 0) std::abort();
    close_unit();
}
void library_read(const std::string& path, bool big_endian, std::vector<double>& into) {
    open_unit(path, big_endian, false);
    statement r;
    r.array(into.data(), data_bytes);
    r.end();
    if (for_read_seq(r.frame, 10, 0, r.desc.data(), r.addr.data()) != 0) std::abort();
    close_unit();
}

void plain_write(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const uint32_t n = static_cast<uint32_t>(data_bytes);
    if (::write(fd, &n, 4) != 4) std::abort();
    if (::write(fd, data().data(), data_bytes) != static_cast<ssize_t>(data_bytes)) std::abort();
    if (::write(fd, &n, 4) != 4) std::abort();
    ::close(fd);
}
void plain_read(const std::string& path, std::vector<double>& into) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    uint32_t n = 0;
    if (::read(fd, &n, 4) != 4) std::abort();
    size_t got = 0;
    // One read may return fewer bytes than asked, so the loop goes on from the offset reached. End
    // of file (0) and an error (-1) both abort, so a short file cannot keep it spinning.
    while (got < data_bytes) {
        const ssize_t k = ::read(fd, reinterpret_cast<char*>(into.data()) + got, data_bytes - got);
        if (k <= 0) std::abort();
        got += static_cast<size_t>(k);
    }
    if (::read(fd, &n, 4) != 4) std::abort();
    ::close(fd);
}

void BM_PlainWrite(benchmark::State& state) {
    const std::string path = scratch_path("bench_unf_plain");
    for (auto _ : state) plain_write(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data_bytes));
    ::unlink(path.c_str());
}
void BM_UnformattedWrite(benchmark::State& state) {
    const std::string path = scratch_path("bench_unf_write");
    for (auto _ : state) library_write(path, false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data_bytes));
    ::unlink(path.c_str());
}
void BM_PlainRead(benchmark::State& state) {
    const std::string path = scratch_path("bench_unf_plain_read");
    plain_write(path);
    std::vector<double> into(values);
    for (auto _ : state) plain_read(path, into);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data_bytes));
    ::unlink(path.c_str());
}
void BM_UnformattedRead(benchmark::State& state) {
    const std::string path = scratch_path("bench_unf_read");
    library_write(path, false);
    std::vector<double> into(values);
    for (auto _ : state) library_read(path, false, into);
    // The vector starts as zeros, so a last element of 3,124,999.75 shows that data reached the
    // end of the array. The check stands after the loop and is not timed.
    if (into[values - 1] != data()[values - 1]) state.SkipWithError("read back wrong");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data_bytes));
    ::unlink(path.c_str());
}
void BM_PlainRoundTrip(benchmark::State& state) {
    const std::string path = scratch_path("bench_unf_plain_rt");
    std::vector<double> into(values);
    for (auto _ : state) {
        plain_write(path);
        plain_read(path, into);
    }
    // Each iteration moves the data twice, once out and once in.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data_bytes * 2));
    ::unlink(path.c_str());
}
void BM_BigEndianRoundTrip(benchmark::State& state) {
    const std::string path = scratch_path("bench_unf_be_rt");
    std::vector<double> into(values);
    for (auto _ : state) {
        library_write(path, true);
        library_read(path, true, into);
    }
    if (into[values - 1] != data()[values - 1]) state.SkipWithError("read back wrong");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data_bytes * 2));
    ::unlink(path.c_str());
}

// Wall time is measured because a wait for the disk is not CPU time, and the byte rates follow
// from it too.
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnformattedWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnformattedRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigEndianRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
