// Speed of RANDOM_NUMBER per value beside the standard library's minimal-standard generator.
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <random>

namespace {

constexpr int values_per_iteration = 1024;

// CALL RANDOM_NUMBER(X) with REAL(8) X, one value a call.
void BM_random_number(benchmark::State& state) {
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < values_per_iteration; ++i) sum += for_random_number();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * values_per_iteration);
}
BENCHMARK(BM_random_number);

void BM_random_number_single(benchmark::State& state) {
    float sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < values_per_iteration; ++i) sum += for_random_number_single();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * values_per_iteration);
}
BENCHMARK(BM_random_number_single);

// One step of std::minstd_rand scaled into (0, 1): the cheapest value of that class.
void BM_minstd_rand_scaled(benchmark::State& state) {
    std::minstd_rand generator(12345);
    constexpr double scale = 1.0 / std::minstd_rand::modulus;
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < values_per_iteration; ++i) sum += generator() * scale;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * values_per_iteration);
}
BENCHMARK(BM_minstd_rand_scaled);

// The standard's own uniform REAL(8) from std::minstd_rand (two steps a value for 53 bits).
void BM_minstd_rand_uniform_real(benchmark::State& state) {
    std::minstd_rand generator(12345);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < values_per_iteration; ++i) sum += uniform(generator);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * values_per_iteration);
}
BENCHMARK(BM_minstd_rand_uniform_real);

// RANDOM of the portability library, under its lock, beside them.
void BM_portability_random(benchmark::State& state) {
    float sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < values_per_iteration; ++i) {
            float x;
            RANDOM(&x);
            sum += x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * values_per_iteration);
}
BENCHMARK(BM_portability_random);

}  // namespace

BENCHMARK_MAIN();
