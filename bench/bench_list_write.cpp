// Speed of list-directed WRITE of REAL(8) values to a buffered file, per value: one
// statement of many values, and one statement per value (a record each).
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t unit_number = 20;
constexpr size_t sample_count = 4096;

// Values of many magnitudes, both signs: F and E forms of the G field.
std::vector<double> sample_values() {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::vector<double> values(sample_count);
    for (double& v : values) v = mantissa(rng) * std::pow(10.0, exponent(rng));
    return values;
}
const std::vector<double> values = sample_values();

// Unit 20 connected (implicitly, through FORT20) to a scratch file with buffered output.
class BufferedFile {
public:
    BufferedFile() {
        path_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                "/bench_list_write." + std::to_string(std::random_device{}()) + ".txt";
        setenv("FORT20", path_.c_str(), 1);
        setenv("FORT_BUFFERED", "true", 1);
    }
    ~BufferedFile() {
        // CLOSE (20): an empty keyword list.
        const uint8_t desc[] = {FOR_TYPE_END, 0, 0, 0};
        for_word frame[FOR_FRAME_WORDS] = {};
        for_close(frame, unit_number, 0, desc, nullptr);
        std::remove(path_.c_str());
    }

private:
    std::string path_;
};

// WRITE (20,*) (x(i), i = 1, 4096): one statement over a contiguous array.
void BM_list_write_real8_array(benchmark::State& state) {
    BufferedFile file;
    const uint8_t desc[] = {FOR_TYPE_REAL8, FOR_MECH_ARRAY, FOR_TYPE_END, 0};
    const for_word addr[] = {static_cast<for_word>(sample_count * sizeof(double)),
                             reinterpret_cast<for_word>(values.data())};
    for_word frame[FOR_FRAME_WORDS] = {};
    for (auto _ : state) {
        if (for_write_seq_lis(frame, unit_number, 0, desc, addr) != 0) {
            state.SkipWithError("WRITE failed");
            break;
        }
    }
    state.counters["per_value"] = benchmark::Counter(
        static_cast<double>(state.iterations() * sample_count),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_list_write_real8_array);

// WRITE (20,*) x: one statement and one record per value.
void BM_list_write_real8_statement(benchmark::State& state) {
    BufferedFile file;
    const uint8_t desc[] = {FOR_TYPE_REAL8, FOR_MECH_REF, FOR_TYPE_END, 0};
    for_word frame[FOR_FRAME_WORDS] = {};
    size_t next = 0;
    for (auto _ : state) {
        const for_word addr[] = {reinterpret_cast<for_word>(&values[next])};
        next = (next + 1) % sample_count;
        if (for_write_seq_lis(frame, unit_number, 0, desc, addr) != 0) {
            state.SkipWithError("WRITE failed");
            break;
        }
    }
    state.counters["per_value"] = benchmark::Counter(
        static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_list_write_real8_statement);

}  // namespace

BENCHMARK_MAIN();
