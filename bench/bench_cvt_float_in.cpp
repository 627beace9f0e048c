// Speed of floating-point input (cvt_text_to_ieee_t/_s) beside std::from_chars on the same texts.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <vornmd/vornmd.h>

namespace {

// Times text-to-float conversion by two routines on identical strings, for doubles and singles and
// five shapes of text. main first runs same_results, which converts the whole of every sample set
// both ways and compares the bits; a mismatch ends the program before anything is timed. That
// check also fills the cache inside texts, so the timed functions find their strings already
// built. The macro near the end registers the four timed functions once for each kind.
enum class text_kind { shortest, seventeen_digits, short_decimal, integer, long_digits };

// Texts of one kind, built once, deterministic; random values are singles' for `single`.
const std::vector<std::string>& texts(text_kind kind, bool single = false) {
    // Indexed by precision, then by kind. The array never changes size and a set is left alone
    // once filled, so the returned references stay valid for the whole run. A new kind needs a
    // larger second dimension here.
    static std::vector<std::string> sets[2][5];
    auto& v = sets[single][static_cast<int>(kind)];
    if (!v.empty()) return v;
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    char buf[128];
    for (int i = 0; i < 4096; ++i) {
        double x;
        // Random bits with the sign cleared cover all exponents evenly. NaN fails x == x and
        // infinity exceeds the bound, so both are drawn again.
        do {
            uint64_t bits = rng() & 0x7FFFFFFFFFFFFFFF;
            std::memcpy(&x, &bits, 8);
        } while (!(x == x) || x > 1.7e308);
        // The remainder is at most 0x7F7FFFFE, just below the bits of the largest finite float, so
        // neither infinity nor NaN can come out.
        uint32_t single_bits = static_cast<uint32_t>(rng() % 0x7F7FFFFF);
        float xs;
        std::memcpy(&xs, &single_bits, 4);
        std::to_chars_result r{};
        switch (kind) {
            case text_kind::shortest:
                r = single ? std::to_chars(buf, buf + sizeof buf, xs)
                           : std::to_chars(buf, buf + sizeof buf, x);
                break;
            // Scientific precision counts the digits after the point: 16 gives 17 significant
            // digits for a double, 8 gives 9 for a single, enough to identify the value.
            case text_kind::seventeen_digits:
                r = single ? std::to_chars(buf, buf + sizeof buf, xs, std::chars_format::scientific, 8)
                           : std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 16);
                break;
            case text_kind::short_decimal:  // what people type: 1..6 digits with a point
                // The shift is 0, 3, 6 or 9, so the divisor is 1, 8, 64 or 512. For instance
                // 999999 / 512 printed with three decimals gives 1953.123.
                r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(rng() % 1000000) /
                                      static_cast<double>(1 << (rng() % 4) * 3),
                                  std::chars_format::fixed, static_cast<int>(rng() % 4));
                break;
            case text_kind::integer:
                // The largest value, 9999999, is below 2^24 = 16777216, the limit up to which a
                // float holds every integer.
                r = std::to_chars(buf, buf + sizeof buf, rng() % 10000000);  // exact in both formats
                break;
            case text_kind::long_digits:  // 30 digits, beyond the 19 that fit a word
                // Digits run from 1 to 9, so there are no zeros at either end for a reader to skip
                // cheaply. The point then replaces the sixth character, leaving five digits before
                // it and 24 after.
                for (int k = 0; k < 30; ++k) buf[k] = static_cast<char>('1' + rng() % 9);
                buf[5] = '.';
                r.ptr = buf + 30;
                break;
        }
        v.emplace_back(buf, r.ptr);
    }
    return v;
}

void vornmd_double(benchmark::State& state, text_kind kind) {
    const auto& t = texts(kind);
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division and relies on the set holding exactly 4096
        // strings, a power of two.
        const std::string& s = t[i++ & 4095];
        double v;
        benchmark::DoNotOptimize(cvt_text_to_ieee_t(s.data(), static_cast<int32_t>(s.size()), 0, 0,
                                                    CVT_FIN_BLANKS_IGNORED, &v));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}

void from_chars_double(benchmark::State& state, text_kind kind) {
    const auto& t = texts(kind);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& s = t[i++ & 4095];
        double v;
        benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), v));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}

void vornmd_single(benchmark::State& state, text_kind kind) {
    // The single flag changes the text of the shortest and seventeen_digits kinds only; the other
    // three are written the same way for both precisions.
    const auto& t = texts(kind, true);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& s = t[i++ & 4095];
        float v;
        benchmark::DoNotOptimize(cvt_text_to_ieee_s(s.data(), static_cast<int32_t>(s.size()), 0, 0,
                                                    CVT_FIN_BLANKS_IGNORED, &v));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}

void from_chars_single(benchmark::State& state, text_kind kind) {
    const auto& t = texts(kind, true);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& s = t[i++ & 4095];
        float v;
        benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), v));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}

// Both sides must read the same values (they differ only on exact ties, which these sets
// do not contain), or the comparison means nothing.
bool same_results() {
    int differences = 0;
    // The bound must equal the number of text_kind values, or a kind would be timed without having
    // been checked.
    for (int k = 0; k < 5; ++k) {
        for (const std::string& s : texts(static_cast<text_kind>(k))) {
            double a, b;
            cvt_text_to_ieee_t(s.data(), static_cast<int32_t>(s.size()), 0, 0, CVT_FIN_BLANKS_IGNORED,
                               &a);
            std::from_chars(s.data(), s.data() + s.size(), b);
            // Comparing bytes also tells -0 from +0. The counter goes up on every mismatch, but
            // only the first five, doubles and singles together, are printed.
            if (std::memcmp(&a, &b, 8) != 0 && ++differences <= 5)
                std::fprintf(stderr, "different double for \"%s\"\n", s.c_str());
        }
        for (const std::string& s : texts(static_cast<text_kind>(k), true)) {
            float a, b;
            cvt_text_to_ieee_s(s.data(), static_cast<int32_t>(s.size()), 0, 0, CVT_FIN_BLANKS_IGNORED,
                               &a);
            std::from_chars(s.data(), s.data() + s.size(), b);
            if (std::memcmp(&a, &b, 4) != 0 && ++differences <= 5)
                std::fprintf(stderr, "different single for \"%s\"\n", s.c_str());
        }
    }
    return differences == 0;
}

// The argument serves both as the enumerator and as the suffix of the benchmark name, as in
// vornmd_double/shortest.
#define SIDE_BY_SIDE(kind)                                                          \
    BENCHMARK_CAPTURE(vornmd_double, kind, text_kind::kind);                        \
    BENCHMARK_CAPTURE(from_chars_double, kind, text_kind::kind);                    \
    BENCHMARK_CAPTURE(vornmd_single, kind, text_kind::kind);                        \
    BENCHMARK_CAPTURE(from_chars_single, kind, text_kind::kind);

SIDE_BY_SIDE(shortest)
SIDE_BY_SIDE(seventeen_digits)
SIDE_BY_SIDE(short_decimal)
SIDE_BY_SIDE(integer)
SIDE_BY_SIDE(long_digits)

}  // namespace

int main(int argc, char** argv) {
    if (!same_results()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
