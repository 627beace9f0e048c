// Cost of the edit conversion of one item beside the conversion routine it dispatches to:
// what the descriptor and class dispatch adds to every formatted item.
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <cstring>
#include <random>
#include <vector>

#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"

namespace {

// Measures edit_output and edit_input against direct calls of the conversion routines, in pairs
// that handle the same values at the same field width. The difference within a pair is what the
// dispatch costs per item. Statement blocks are filled in by hand and built before the timed
// loops, so no format is parsed here. The input pair reads fields that were written in advance
// from the same integers the output pair formats.
constexpr size_t sample_count = 4096;

std::vector<int32_t> int_values() {
    std::mt19937 rng(7);
    std::vector<int32_t> v(sample_count);
    // The signed shift by 0 to 30 keeps the sign and varies the magnitude: a shift of 30 leaves
    // only -2 to 1, a shift of 0 the full range.
    for (auto& x : v) x = static_cast<int32_t>(rng()) >> (rng() % 31);
    return v;
}
std::vector<double> real_values() {
    std::mt19937_64 rng(8);
    // The bounds keep each value inside F12.4: even -10000.0000 takes 11 characters, so no field
    // overflows.
    std::uniform_real_distribution<double> d(-1e4, 1e4);
    std::vector<double> v(sample_count);
    for (auto& x : v) x = d(rng);
    return v;
}
const auto ints = int_values();
const auto reals = real_values();

// Sets just the three format members and leaves the rest of the block zero.
vornmd::stmt_block block_for(uint8_t opcode, int32_t w, uint16_t d) {
    vornmd::stmt_block b{};
    b.fmt.opcode = opcode;
    b.fmt.w = w;
    b.fmt.d = d;
    return b;
}

void BM_edit_output_I12(benchmark::State& state) {
    vornmd::stmt_block b = block_for(vornmd::fmt_op::iwm, 12, 1);
    uint8_t field[12];
    for (auto _ : state) {
        for (int32_t v : ints) {
            // The item refers to this copy by address, so it must not outlive the pass of the loop
            // that made it.
            int32_t x = v;
            // The type code has to agree with the type of x, because the item carries only an
            // untyped address.
            const vornmd::desc_item item{&x, 4, FOR_TYPE_INT4, 4};
            benchmark::DoNotOptimize(vornmd::edit_output(&b, item, field));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}
BENCHMARK(BM_edit_output_I12);

void BM_cvt_integer_to_text_12(benchmark::State& state) {
    char field[12];
    for (auto _ : state) {
        for (int32_t v : ints) {
            // Width 12 and the 1 after it repeat the values given to block_for above; changing one
            // side alone would make the pair do different work.
            benchmark::DoNotOptimize(cvt_integer_to_text(v, 12, 1, 0, field));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}
BENCHMARK(BM_cvt_integer_to_text_12);

void BM_edit_output_F12_4(benchmark::State& state) {
    vornmd::stmt_block b = block_for(vornmd::fmt_op::fw, 12, 4);
    uint8_t field[12];
    for (auto _ : state) {
        for (double v : reals) {
            double x = v;
            const vornmd::desc_item item{&x, 8, FOR_TYPE_REAL8, 8};
            benchmark::DoNotOptimize(vornmd::edit_output(&b, item, field));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}
BENCHMARK(BM_edit_output_F12_4);

void BM_cvt_ieee_t_to_text_ex_F12_4(benchmark::State& state) {
    char field[12];
    for (auto _ : state) {
        for (double v : reals) {
            // Width 12 and 4 decimals match the block of the edit benchmark. The value is passed
            // by address, as the routine takes a pointer.
            benchmark::DoNotOptimize(cvt_ieee_t_to_text_ex(&v, 12, 0, 4, 12, 0, 2, field, 4, 0));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}
BENCHMARK(BM_cvt_ieee_t_to_text_ex_F12_4);

// Fields as a formatted READ meets them: the I12 fields the output benchmark writes.
std::vector<uint8_t> int_fields() {
    // Fields are packed 12 bytes apart without terminators. The longest integer has 11 characters,
    // so every value fits.
    std::vector<uint8_t> f(sample_count * 12);
    for (size_t i = 0; i < sample_count; ++i)
        cvt_integer_to_text(ints[i], 12, 1, 0, reinterpret_cast<char*>(f.data() + i * 12));
    return f;
}
// Must stay below ints, which int_fields reads during initialisation before main.
const auto fields = int_fields();

void BM_edit_input_I12(benchmark::State& state) {
    vornmd::stmt_block b = block_for(vornmd::fmt_op::iwm, 12, 1);
    int32_t x = 0;
    // One item serves all the fields: each call overwrites the same x, and the clobber after it
    // keeps the store from being dropped.
    const vornmd::desc_item item{&x, 4, FOR_TYPE_INT4, 4};
    for (auto _ : state) {
        for (size_t i = 0; i < sample_count; ++i) {
            benchmark::DoNotOptimize(vornmd::edit_input(&b, fields.data() + i * 12, item));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}
BENCHMARK(BM_edit_input_I12);

void BM_cvt_text_to_integer_12(benchmark::State& state) {
    int32_t x = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < sample_count; ++i) {
            // The whole 12-character field is passed, leading blanks included, so this call has
            // the same text to scan as edit_input.
            benchmark::DoNotOptimize(cvt_text_to_integer(
                reinterpret_cast<const char*>(fields.data() + i * 12), 12, 2, &x));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample_count));
}
BENCHMARK(BM_cvt_text_to_integer_12);

}  // namespace

BENCHMARK_MAIN();
