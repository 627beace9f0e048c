// SUM along each dimension of a 1000 x 1000 REAL(8) array (dimsum_d) side by side with a
// plain C++ loop over the same data that adds in the same order.
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr long n = 1000;

const std::vector<double>& matrix() {
    static const std::vector<double> a = [] {
        std::vector<double> v(n * n);
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> d(-1.0, 1.0);
        for (double& x : v) x = d(rng);
        return v;
    }();
    return a;
}

for_array_descriptor whole_matrix() {
    for_array_descriptor d{};
    d.base = const_cast<double*>(matrix().data());
    d.element_length = 8;
    d.rank = 2;
    d.dim[0] = {n, 8, 1};
    d.dim[1] = {n, 8 * n, 1};
    return d;
}

// SUM(A, DIM=dim) through the library: the result is allocated and freed every time.
void BM_dimsum_d(benchmark::State& state) {
    const int dim = static_cast<int>(state.range(0));
    const for_array_descriptor a = whole_matrix();
    for (auto _ : state) {
        for_array_descriptor result{};
        dimsum_d(&result, 2, &a, dim);
        benchmark::DoNotOptimize(static_cast<double*>(result.base)[n - 1]);
        std::free(result.base);
    }
    state.SetBytesProcessed(state.iterations() * n * n * 8);
}

// The same sums by hand, into a result allocated the same way.
void BM_plain_loop(benchmark::State& state) {
    const int dim = static_cast<int>(state.range(0));
    const double* a = matrix().data();
    for (auto _ : state) {
        double* r = static_cast<double*>(std::malloc(n * sizeof(double)));
        if (dim == 1) {
            for (long j = 0; j < n; ++j) {
                double acc = 0;
                for (long i = 0; i < n; ++i) acc += a[i + j * n];
                r[j] = acc;
            }
        } else {
            for (long i = 0; i < n; ++i) r[i] = 0;
            for (long j = 0; j < n; ++j)
                for (long i = 0; i < n; ++i) r[i] += a[i + j * n];
        }
        benchmark::DoNotOptimize(r[n - 1]);
        std::free(r);
    }
    state.SetBytesProcessed(state.iterations() * n * n * 8);
}

BENCHMARK(BM_dimsum_d)->Arg(1)->Arg(2);
BENCHMARK(BM_plain_loop)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
