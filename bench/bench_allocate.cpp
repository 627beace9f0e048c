// Speed of ALLOCATE/DEALLOCATE pairs beside malloc/free of the same sizes.
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <cstdlib>

namespace {

// ALLOCATE (A(N)) ; DEALLOCATE (A) of an allocatable array, N bytes.
void BM_allocate_deallocate(benchmark::State& state) {
    const auto bytes = static_cast<for_word>(state.range(0));
    for (auto _ : state) {
        void* a = nullptr;
        for_alloc_allocatable(bytes, &a, FOR_ALLOC_STAT);
        benchmark::DoNotOptimize(a);
        for_dealloc_allocatable(a, FOR_ALLOC_STAT);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_allocate_deallocate)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_malloc_free(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* a = std::malloc(bytes);
        benchmark::DoNotOptimize(a);
        std::free(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_malloc_free)->Arg(64)->Arg(4096)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
