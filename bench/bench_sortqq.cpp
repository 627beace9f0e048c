// SORTQQ beside std::sort on the same 10^6 random values (INTEGER(4), REAL(8) and
// CHARACTER(8)); each run sorts a fresh copy of the unsorted values.
// On a shared machine compare with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "vornmd/vornmd.h"

namespace {

constexpr size_t value_count = 1000000;

// Each T gets its own static vector, filled on the first call and only read afterwards. The fixed
// seed gives the SORTQQ and std::sort runs of one type identical input.
template <class T>
const std::vector<T>& unsorted() {
    static const std::vector<T> values = [] {
        std::mt19937_64 random(20240601);
        std::vector<T> v(value_count);
        for (T& x : v) {
            // Reals spread over -1e9 to 1e9. Integers keep the low bits of a 64-bit draw, so
            // int32_t values take both signs. Character elements get one lowercase letter per
            // byte, with no terminator.
            if constexpr (std::is_floating_point_v<T>)
                x = std::uniform_real_distribution<T>(-1e9, 1e9)(random);
            else if constexpr (std::is_integral_v<T>)
                x = static_cast<T>(random());
            else
                for (char& c : x) c = static_cast<char>('a' + random() % 26);
        }
        return v;
    }();
    return values;
}

template <class T>
void sortqq(benchmark::State& state, int32_t size_code) {
    std::vector<T> work;
    for (auto _ : state) {
        state.PauseTiming();
        // The copy must be renewed for every run, or later runs would sort data already in order.
        // It stays outside the timed part, as does the building of the values on first use.
        work = unsorted<T>();
        state.ResumeTiming();
        // Taken after the assignment, because the first copy allocates the vector's storage.
        const for_word address = reinterpret_cast<for_word>(work.data());
        int32_t count = static_cast<int32_t>(work.size());
        SORTQQ(&address, &count, &size_code);
        benchmark::DoNotOptimize(work.data());
    }
}

template <class T, class Less>
void standard_sort(benchmark::State& state, Less less) {
    std::vector<T> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = unsorted<T>();
        state.ResumeTiming();
        std::sort(work.begin(), work.end(), less);
        benchmark::DoNotOptimize(work.data());
    }
}

using chars8 = std::array<char, 8>;
// Compares all 8 bytes as unsigned values, so "abcdefgh" comes before "abcdefgz" on the last byte
// alone.
bool bytes_less(const chars8& a, const chars8& b) { return std::memcmp(a.data(), b.data(), 8) < 0; }

void BM_sortqq_integer4(benchmark::State& s) { sortqq<int32_t>(s, FOR_SORT_INT4); }
void BM_std_sort_integer4(benchmark::State& s) { standard_sort<int32_t>(s, std::less<int32_t>()); }
void BM_sortqq_real8(benchmark::State& s) { sortqq<double>(s, FOR_SORT_REAL8); }
void BM_std_sort_real8(benchmark::State& s) { standard_sort<double>(s, std::less<double>()); }
// The 8 matches the byte length of chars8 and has to change together with it and the length in
// bytes_less.
void BM_sortqq_character8(benchmark::State& s) { sortqq<chars8>(s, 8); }
void BM_std_sort_character8(benchmark::State& s) { standard_sort<chars8>(s, bytes_less); }

BENCHMARK(BM_sortqq_integer4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_sort_integer4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sortqq_real8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_sort_real8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sortqq_character8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_sort_character8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
