// The character routines on 1 MB strings side by side with the standard library's primitive
// for the same question (memcmp, memchr, std::string_view, memmove, memset).
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr size_t length = 1 << 20;

// Random letters, an equal copy, and a copy that differs only in the last byte.
struct texts {
    std::string random, copy, differs_last, blanks_after_x, needle;
    texts() {
        std::mt19937 rng(11);
        random.resize(length);
        for (char& c : random) c = static_cast<char>('a' + rng() % 26);
        copy = random;
        differs_last = random;
        differs_last.back() = '#';
        blanks_after_x = "x" + std::string(length - 1, ' ');
        needle = random.substr(length - 16);
    }
};
const texts& t() {
    static const texts all;
    return all;
}
int32_t n32(const std::string& s) { return static_cast<int32_t>(s.size()); }

void set_bytes(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length)); }

// LLE(A, B) of strings equal up to the last byte, and the same walk by memcmp; A == B of
// equal strings (_OtsStringCompareEql).
void BM_for_lle(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(for_lle(t().random.data(), n32(t().random), t().differs_last.data(), n32(t().differs_last)));
    set_bytes(state);
}
void BM_memcmp(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(t().random.data(), t().differs_last.data(), length));
    set_bytes(state);
}
void BM_OtsStringCompareEql(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(_OtsStringCompareEql(t().random.data(), n32(t().random), t().copy.data(), n32(t().copy)));
    set_bytes(state);
}

// LLE('x', B) where B is 'x' followed by blanks: the padding check runs over B.
void BM_for_lle_padding(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(for_lle("x", 1, t().blanks_after_x.data(), n32(t().blanks_after_x)));
    set_bytes(state);
}

// INDEX of the last 16 bytes.
void BM_for_index(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(for_index(t().random.data(), n32(t().random), t().needle.data(), n32(t().needle)));
    set_bytes(state);
}
void BM_string_view_find(benchmark::State& state) {
    const std::string_view s(t().random);
    for (auto _ : state) benchmark::DoNotOptimize(s.find(t().needle));
    set_bytes(state);
}

// INDEX(..., BACK=.TRUE.) of the first 16 bytes, and string_view::rfind.
void BM_for_index_back(benchmark::State& state) {
    const std::string first = t().random.substr(0, 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(for_index_back(t().random.data(), n32(t().random), first.data(), 16));
    set_bytes(state);
}
void BM_string_view_rfind(benchmark::State& state) {
    const std::string_view s(t().random);
    const std::string first = t().random.substr(0, 16);
    for (auto _ : state) benchmark::DoNotOptimize(s.rfind(first));
    set_bytes(state);
}

// The position of a byte found only at the end.
void BM_OtsStringIndexChar(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(_OtsStringIndexChar(t().differs_last.data(), n32(t().differs_last), '#'));
    set_bytes(state);
}
void BM_memchr(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(t().differs_last.data(), '#', length));
    set_bytes(state);
}

// LEN_TRIM of 'x' and blanks, and string_view::find_last_not_of.
void BM_for_len_trim(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(for_len_trim(t().blanks_after_x.data(), n32(t().blanks_after_x)));
    set_bytes(state);
}
void BM_string_view_find_last_not_of(benchmark::State& state) {
    const std::string_view s(t().blanks_after_x);
    for (auto _ : state) benchmark::DoNotOptimize(s.find_last_not_of(' '));
    set_bytes(state);
}

// VERIFY(S, 'abcdefghijklmnopqrstuvwxyz') over letters with '#' last, and
// string_view::find_first_not_of; SCAN of a set, and find_first_of.
const char letters[] = "abcdefghijklmnopqrstuvwxyz";
void BM_for_f90_verify(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(for_f90_verify(t().differs_last.data(), n32(t().differs_last), letters, 26, 0));
    set_bytes(state);
}
void BM_string_view_find_first_not_of(benchmark::State& state) {
    const std::string_view s(t().differs_last);
    for (auto _ : state) benchmark::DoNotOptimize(s.find_first_not_of(letters));
    set_bytes(state);
}
void BM_for_f90_scan(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(for_f90_scan(t().differs_last.data(), n32(t().differs_last), "#!", 2, 0));
    set_bytes(state);
}
void BM_string_view_find_first_of(benchmark::State& state) {
    const std::string_view s(t().differs_last);
    for (auto _ : state) benchmark::DoNotOptimize(s.find_first_of("#!"));
    set_bytes(state);
}

// Moves and fills.
void BM_Ots_Move(benchmark::State& state) {
    std::string out(length, ' ');
    for (auto _ : state) {
        _Ots_Move(out.data(), n32(out), t().random.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state);
}
void BM_memmove(benchmark::State& state) {
    std::string out(length, ' ');
    for (auto _ : state) {
        std::memmove(out.data(), t().random.data(), length);
        benchmark::ClobberMemory();
    }
    set_bytes(state);
}
void BM_OtsZero(benchmark::State& state) {
    std::string out(length, ' ');
    for (auto _ : state) {
        _OtsZero(out.data(), n32(out));
        benchmark::ClobberMemory();
    }
    set_bytes(state);
}
void BM_memset(benchmark::State& state) {
    std::string out(length, ' ');
    for (auto _ : state) {
        std::memset(out.data(), 0, length);
        benchmark::ClobberMemory();
    }
    set_bytes(state);
}

BENCHMARK(BM_for_lle);
BENCHMARK(BM_memcmp);
BENCHMARK(BM_OtsStringCompareEql);
BENCHMARK(BM_for_lle_padding);
BENCHMARK(BM_for_index);
BENCHMARK(BM_string_view_find);
BENCHMARK(BM_for_index_back);
BENCHMARK(BM_string_view_rfind);
BENCHMARK(BM_OtsStringIndexChar);
BENCHMARK(BM_memchr);
BENCHMARK(BM_for_len_trim);
BENCHMARK(BM_string_view_find_last_not_of);
BENCHMARK(BM_for_f90_verify);
BENCHMARK(BM_string_view_find_first_not_of);
BENCHMARK(BM_for_f90_scan);
BENCHMARK(BM_string_view_find_first_of);
BENCHMARK(BM_Ots_Move);
BENCHMARK(BM_memmove);
BENCHMARK(BM_OtsZero);
BENCHMARK(BM_memset);

}  // namespace

BENCHMARK_MAIN();
