// Cost of the elemental math entries side by side with the bare platform call (or the obvious
// inline code for MOD, SIGN and NINT) in the same run.
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr size_t sample_count = 1024;

std::vector<double> doubles(double low, double high, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> d(low, high);
    std::vector<double> v(sample_count);
    for (double& x : v) x = d(rng);
    return v;
}
std::vector<int32_t> ints(int32_t low, int32_t high, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int32_t> d(low, high);
    std::vector<int32_t> v(sample_count);
    for (int32_t& x : v) x = d(rng);
    return v;
}

// Each loop runs over the same operands, one call per iteration.
template <class F>
void run_over(benchmark::State& state, const std::vector<double>& values, F f) {
    size_t i = 0;
    for (auto _ : state) {
        double r = f(values[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (sample_count - 1);
    }
}

const std::vector<double>& angles() {
    static const std::vector<double> v = doubles(-10.0, 10.0, 1);
    return v;
}
const std::vector<double>& degrees() {
    static const std::vector<double> v = doubles(-720.0, 720.0, 2);
    return v;
}
const std::vector<double>& reals() {
    static const std::vector<double> v = doubles(-1e6, 1e6, 3);
    return v;
}

// Y = SIN(X)
void BM_sin_glibc(benchmark::State& state) {
    run_over(state, angles(), [](double x) { return std::sin(x); });
}
void BM_FXDSIN(benchmark::State& state) {
    run_over(state, angles(), [](double x) { return _FXDSIN(&x); });
}
void BM_sin_d(benchmark::State& state) {
    run_over(state, angles(), [](double x) { return sin_d(&x); });
}

// Y = SIND(X): the library's reduction and exact values against sin(x * pi / 180).
void BM_sind_glibc(benchmark::State& state) {
    run_over(state, degrees(), [](double x) { return std::sin(x * 0.017453292519943295); });
}
// The same arithmetic inline: pi in extended precision, multiplied, then divided by 180.
void BM_sind_extended_inline(benchmark::State& state) {
    run_over(state, degrees(), [](double x) {
        return std::sin(static_cast<double>(static_cast<long double>(x) * 0xc.90fdaa22168c235p-2L / 180));
    });
}
void BM_FXDSIND4(benchmark::State& state) {
    run_over(state, degrees(), [](double x) { return _FXDSIND4(&x); });
}

// Y = X ** N for a REAL*8 base and small INTEGER*4 exponents, against pow.
void BM_powi_glibc(benchmark::State& state) {
    const std::vector<int32_t> n = ints(-12, 12, 4);
    size_t i = 0;
    for (auto _ : state) {
        double r = std::pow(angles()[i], static_cast<double>(n[i]));
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (sample_count - 1);
    }
}
void BM_dpowi(benchmark::State& state) {
    const std::vector<int32_t> n = ints(-12, 12, 4);
    size_t i = 0;
    for (auto _ : state) {
        double r = dpowi(angles()[i], n[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (sample_count - 1);
    }
}

// Q = A / B for COMPLEX*16 (result through an address), against the inline Smith division
// in double.
void BM_cdiv_inline(benchmark::State& state) {
    const std::vector<double> v = doubles(-100.0, 100.0, 5);
    size_t i = 0;
    for (auto _ : state) {
        const double a = v[i], b = v[(i + 1) & (sample_count - 1)];
        const double c = v[(i + 2) & (sample_count - 1)], d = v[(i + 3) & (sample_count - 1)];
        double re, im;
        if (std::fabs(c) > std::fabs(d)) {
            double r = d / c, s = 1 / (c + d * r);
            re = s * (a + r * b);
            im = s * (b - r * a);
        } else {
            double r = c / d, s = 1 / (d + c * r);
            re = s * (b + r * a);
            im = s * (r * b - a);
        }
        benchmark::DoNotOptimize(re);
        benchmark::DoNotOptimize(im);
        i = (i + 1) & (sample_count - 1);
    }
}
// Smith's division inline in extended precision, rounded to double at the end.
void BM_cdiv_extended_inline(benchmark::State& state) {
    const std::vector<double> v = doubles(-100.0, 100.0, 5);
    size_t i = 0;
    for (auto _ : state) {
        const long double a = static_cast<float>(v[i]), b = static_cast<float>(v[(i + 1) & (sample_count - 1)]);
        const long double c = v[(i + 2) & (sample_count - 1)], d = v[(i + 3) & (sample_count - 1)];
        double re, im;
        if (std::fabs(c) > std::fabs(d)) {
            long double r = d / c, s = 1 / (c + d * r);
            re = static_cast<double>(s * (a + r * b));
            im = static_cast<double>(s * (b - r * a));
        } else {
            long double r = c / d, s = 1 / (d + c * r);
            re = static_cast<double>(s * (b + r * a));
            im = static_cast<double>(s * (r * b - a));
        }
        benchmark::DoNotOptimize(re);
        benchmark::DoNotOptimize(im);
        i = (i + 1) & (sample_count - 1);
    }
}
// The compiler run-time's complex division (what std::complex<double> / calls).
void BM_cdiv_runtime(benchmark::State& state) {
    const std::vector<double> v = doubles(-100.0, 100.0, 5);
    size_t i = 0;
    for (auto _ : state) {
        const std::complex<double> a{static_cast<float>(v[i]), static_cast<float>(v[(i + 1) & (sample_count - 1)])};
        const std::complex<double> b{v[(i + 2) & (sample_count - 1)], v[(i + 3) & (sample_count - 1)]};
        std::complex<double> q = a / b;
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (sample_count - 1);
    }
}
void BM_cdivdc(benchmark::State& state) {
    const std::vector<double> v = doubles(-100.0, 100.0, 5);
    size_t i = 0;
    for (auto _ : state) {
        const for_complex8 a{static_cast<float>(v[i]), static_cast<float>(v[(i + 1) & (sample_count - 1)])};
        const for_complex16 b{v[(i + 2) & (sample_count - 1)], v[(i + 3) & (sample_count - 1)]};
        for_complex16 q;
        cdivdc(&q, a, b);
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (sample_count - 1);
    }
}

// I = MOD(J, K) against the inline remainder.
void BM_mod_inline(benchmark::State& state) {
    const std::vector<int32_t> p = ints(-1000000, 1000000, 6), d = ints(1, 1000, 7);
    size_t i = 0;
    for (auto _ : state) {
        int32_t r = p[i] % d[i];
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (sample_count - 1);
    }
}
void BM_mod_i(benchmark::State& state) {
    const std::vector<int32_t> p = ints(-1000000, 1000000, 6), d = ints(1, 1000, 7);
    size_t i = 0;
    for (auto _ : state) {
        int32_t r = mod_i(&p[i], &d[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (sample_count - 1);
    }
}

// I = ISIGN(J, K) against the inline transfer of the sign.
void BM_sign_inline(benchmark::State& state) {
    const std::vector<int32_t> a = ints(-1000, 1000, 8), b = ints(-1000, 1000, 9);
    size_t i = 0;
    for (auto _ : state) {
        int32_t m = a[i] < 0 ? -a[i] : a[i];
        int32_t r = b[i] >= 0 ? m : -m;
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (sample_count - 1);
    }
}
void BM_sign_i(benchmark::State& state) {
    const std::vector<int32_t> a = ints(-1000, 1000, 8), b = ints(-1000, 1000, 9);
    size_t i = 0;
    for (auto _ : state) {
        int32_t r = sign_i(&a[i], &b[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (sample_count - 1);
    }
}

// X = ANINT(Y) against std::round (half away from zero as well).
void BM_anint_inline(benchmark::State& state) {
    run_over(state, reals(), [](double x) { return std::round(x); });
}
void BM_anint_d(benchmark::State& state) {
    run_over(state, reals(), [](double x) { return anint_d(&x); });
}
// I = NINT(Y) against std::lround.
void BM_nint_inline(benchmark::State& state) {
    run_over(state, reals(), [](double x) { return static_cast<double>(static_cast<int32_t>(std::lround(x))); });
}
void BM_nint_d_i(benchmark::State& state) {
    run_over(state, reals(), [](double x) { return static_cast<double>(nint_d_i(&x)); });
}

}  // namespace

BENCHMARK(BM_sin_glibc);
BENCHMARK(BM_FXDSIN);
BENCHMARK(BM_sin_d);
BENCHMARK(BM_sind_glibc);
BENCHMARK(BM_sind_extended_inline);
BENCHMARK(BM_FXDSIND4);
BENCHMARK(BM_powi_glibc);
BENCHMARK(BM_dpowi);
BENCHMARK(BM_cdiv_inline);
BENCHMARK(BM_cdiv_runtime);
BENCHMARK(BM_cdiv_extended_inline);
BENCHMARK(BM_cdivdc);
BENCHMARK(BM_mod_inline);
BENCHMARK(BM_mod_i);
BENCHMARK(BM_sign_inline);
BENCHMARK(BM_sign_i);
BENCHMARK(BM_anint_inline);
BENCHMARK(BM_anint_d);
BENCHMARK(BM_nint_inline);
BENCHMARK(BM_nint_d_i);

BENCHMARK_MAIN();
