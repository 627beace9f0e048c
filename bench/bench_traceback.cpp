// The time a severe diagnostic takes to show its traceback: a stack 20 frames deep below the
// diagnostic, each frame named from the images' DWARF data (the library's build has it).
// The whole diagnostic runs with the continue mark set, so that it returns instead of
// ending the process, and with the display off, so that only the making of the text is
// timed, not the terminal.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/diagnostic_display.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/traceback.hpp"

namespace {

using namespace vornmd;

#define KEEP_FRAME() asm volatile("" ::: "memory")

// Goes `depth` frames down, then runs `at_bottom`.
template <typename F>
[[gnu::noinline]] void descend(int depth, F& at_bottom) {
    if (depth == 0) at_bottom();
    else descend(depth - 1, at_bottom);
    KEEP_FRAME();
}

// The traceback alone, appended to a diagnostic line in the 16,384-byte buffer.
void BM_traceback_20_frames(benchmark::State& state) {
    static char buffer[diagnostic_buffer_size];
    size_t frames = 0;
    auto append = [&] {
        std::strcpy(buffer, "zizidi: severe (24): end-of-file during read, unit 5, file in\r\n");
        append_traceback(nullptr, buffer, sizeof buffer);
    };
    for (auto _ : state) {
        descend(20, append);
        benchmark::DoNotOptimize(buffer);
    }
    for (const char* p = std::strchr(buffer, '\n'); p; p = std::strchr(p + 1, '\n')) ++frames;
    // The diagnostic line, the header and one line per frame.
    state.counters["frames"] = static_cast<double>(frames - 2);
}
BENCHMARK(BM_traceback_20_frames)->Unit(benchmark::kMillisecond);

// A whole severe diagnostic: composing, the traceback, the (switched-off) display.
void BM_severe_diagnostic_20_frames(benchmark::State& state) {
    setenv("FOR_DISABLE_DIAGNOSTIC_DISPLAY", "yes", 1);
    unsetenv("FOR_DISABLE_STACK_TRACE");
    unsetenv("FOR_DIAGNOSTIC_LOG_FILE");
    exception_context* context = exception_context_record();
    if (context == nullptr) {
        state.SkipWithError("no exception context record");
        return;
    }
    context->continue_mark = 1;
    auto signal = [] { for__signal(cond::end_of_file, 2, 5, "in"); };
    for (auto _ : state) descend(20, signal);
    context->continue_mark = 0;
}
BENCHMARK(BM_severe_diagnostic_20_frames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
