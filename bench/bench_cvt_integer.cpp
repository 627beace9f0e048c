// Speed of integer text conversion side by side with std::to_chars and std::from_chars.
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <charconv>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Times integer formatting and parsing for 32 and 64 bits, with a standard library counterpart for
// each direction. The values and their digit strings are built once, as namespace constants,
// before main runs, so no timed loop pays for them. One benchmark iteration goes through all
// samples, which is why the item count is the iterations times this constant. The parsing
// benchmarks read the strings made from the same values that the formatting benchmarks write.
constexpr size_t sample_count = 4096;

// Values of every magnitude, as formatted output meets them: the bit length is uniform.
template <class Int>
std::vector<Int> sample_values(uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<Int> values(sample_count);
    for (auto& v : values) {
        // Gives 1 to 31 for int32_t and 1 to 63 for int64_t. It must not be 0, since the next line
        // would then shift a 64-bit value by 64, which is undefined.
        const int bits = static_cast<int>(rng() % (sizeof(Int) * 8 - 1)) + 1;
        // The result is below 2^bits, so at most 2147483647 for int32_t. It always fits, and
        // negating it cannot overflow; the most negative value never occurs.
        auto magnitude = static_cast<Int>(rng() >> (64 - bits));
        v = (rng() & 1) ? static_cast<Int>(-magnitude) : magnitude;
    }
    return values;
}

// The same values as digit strings (what std::from_chars reads) in fixed slots.
template <class Int>
struct text_samples {
    // The strings lie one after another at multiples of slot. They are not treated as terminated,
    // so a reader needs the matching entry of lengths.
    std::vector<char> storage;
    std::vector<int32_t> lengths;
    size_t slot;
};
template <class Int>
text_samples<Int> sample_texts(const std::vector<Int>& values, size_t slot) {
    text_samples<Int> t{std::vector<char>(values.size() * slot), {}, slot};
    for (size_t i = 0; i < values.size(); ++i) {
        char* at = t.storage.data() + i * slot;
        // The length is the distance to the end that to_chars returns. Its error code is not
        // looked at, so slot must be large enough for the longest value.
        t.lengths.push_back(static_cast<int32_t>(std::to_chars(at, at + slot, values[i]).ptr - at));
    }
    return t;
}

// These four are initialised in the order written, and the texts are made from the values, so the
// values must come first.
const auto int32_values = sample_values<int32_t>(1);
const auto int64_values = sample_values<int64_t>(2);
// The longest texts are -2147483648 with 11 characters and a 20-character 64-bit number, so 12 and
// 21 suffice. The parsing loops repeat these slot sizes as literals, and both places must change
// together.
const auto int32_texts = sample_texts(int32_values, 12);
const auto int64_texts = sample_texts(int64_values, 21);

void BM_cvt_integer_to_text(benchmark::State& state) {
    char field[12];
    for (auto _ : state) {
        for (int32_t v : int32_values) {
            // The field has exactly the 12 characters passed as its width, with no room for a
            // terminator.
            benchmark::DoNotOptimize(cvt_integer_to_text(v, 12, 1, 0, field));
            benchmark::ClobberMemory();
        }
    }
    // Counting values, not iterations, makes the reported rate one per conversion; the time column
    // still covers all 4096.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

void BM_std_to_chars_int32(benchmark::State& state) {
    char field[12];
    for (auto _ : state) {
        for (int32_t v : int32_values) {
            benchmark::DoNotOptimize(std::to_chars(field, field + 12, v).ptr);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

// std::to_chars plus the right-justified, blank-filled field I editing produces.
void BM_std_to_chars_int32_field(benchmark::State& state) {
    char field[12];
    for (auto _ : state) {
        for (int32_t v : int32_values) {
            // The digits go to a buffer of their own because their number, and so where they start
            // in the field, is known only after conversion.
            char digits[12];
            const size_t n = static_cast<size_t>(std::to_chars(digits, digits + 12, v).ptr - digits);
            // For -42, n is 3: nine blanks are written, then the digits from offset 9. As n is at
            // most 11, at least one blank always leads.
            std::memset(field, ' ', 12 - n);
            std::memcpy(field + 12 - n, digits, n);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

void BM_cvt_integer64_to_text(benchmark::State& state) {
    char field[21];
    for (auto _ : state) {
        for (int64_t v : int64_values) {
            benchmark::DoNotOptimize(cvt_integer64_to_text(v, 21, 1, 0, field));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

void BM_std_to_chars_int64(benchmark::State& state) {
    char field[21];
    for (auto _ : state) {
        for (int64_t v : int64_values) {
            benchmark::DoNotOptimize(std::to_chars(field, field + 21, v).ptr);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

void BM_cvt_text_to_integer(benchmark::State& state) {
    for (auto _ : state) {
        for (size_t i = 0; i < sample_count; ++i) {
            int32_t v;
            benchmark::DoNotOptimize(cvt_text_to_integer(int32_texts.storage.data() + i * 12,
                                                         int32_texts.lengths[i], 0, &v));
            // Forces the parsed value to be stored, so the conversion counts as used even though
            // nothing else reads v.
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

void BM_std_from_chars_int32(benchmark::State& state) {
    for (auto _ : state) {
        for (size_t i = 0; i < sample_count; ++i) {
            const char* text = int32_texts.storage.data() + i * 12;
            int32_t v;
            // from_chars takes an end pointer where the library routine takes a length; both see
            // exactly the digits and no padding.
            benchmark::DoNotOptimize(std::from_chars(text, text + int32_texts.lengths[i], v).ptr);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

void BM_cvt_text_to_integer64(benchmark::State& state) {
    for (auto _ : state) {
        for (size_t i = 0; i < sample_count; ++i) {
            int64_t v;
            // The multiplier is the 64-bit slot size given to sample_texts above.
            benchmark::DoNotOptimize(cvt_text_to_integer64(int64_texts.storage.data() + i * 21,
                                                           int64_texts.lengths[i], 0, &v));
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

void BM_std_from_chars_int64(benchmark::State& state) {
    for (auto _ : state) {
        for (size_t i = 0; i < sample_count; ++i) {
            const char* text = int64_texts.storage.data() + i * 21;
            int64_t v;
            benchmark::DoNotOptimize(std::from_chars(text, text + int64_texts.lengths[i], v).ptr);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}

}  // namespace

// Registration order is the default order of the report, which puts the standard library rows next
// to the routine they are measured against.
BENCHMARK(BM_cvt_integer_to_text);
BENCHMARK(BM_std_to_chars_int32);
BENCHMARK(BM_std_to_chars_int32_field);
BENCHMARK(BM_cvt_integer64_to_text);
BENCHMARK(BM_std_to_chars_int64);
BENCHMARK(BM_cvt_text_to_integer);
BENCHMARK(BM_std_from_chars_int32);
BENCHMARK(BM_cvt_text_to_integer64);
BENCHMARK(BM_std_from_chars_int64);
BENCHMARK_MAIN();
