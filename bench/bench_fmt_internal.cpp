// Speed of an internal formatted WRITE of one REAL(8) under ES25.16 beside std::to_chars of
// the same digits; the ratio of the two is reported by the run.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "vornmd/vornmd.h"
#include "zizidi/format/for_fmt_comp.hpp"

namespace {

const std::vector<double>& values() {
    static const std::vector<double> v = [] {
        std::mt19937_64 rng(42);
        std::vector<double> out(4096);
        for (double& x : out) {
            const double mantissa = 1.0 + static_cast<double>(rng() >> 11) * 0x1p-53;
            const int exponent = static_cast<int>(rng() % 601) - 300;
            x = mantissa * std::pow(10.0, exponent);
            if (rng() & 1) x = -x;
        }
        return out;
    }();
    return v;
}

// The statement as compiled code issues it: CHARACTER*25 s; WRITE (s,'(ES25.16)') x
// The descriptor stream and address list are built once; only x changes.
struct internal_write {
    char record[25];
    double x = 0;
    uint8_t desc[6] = {FOR_TYPE_CHARACTER, FOR_MECH_CHAR, FOR_TYPE_REAL8, FOR_MECH_REF,
                       FOR_TYPE_END, 0};
    for_word addr[3];
    for_word frame[FOR_FRAME_WORDS] = {};
    uint8_t* format = nullptr;

    internal_write() {
        addr[0] = sizeof record;
        addr[1] = reinterpret_cast<for_word>(record);
        addr[2] = reinterpret_cast<for_word>(&x);
        const char text[] = "(ES25.16)";
        vornmd::compile_format(text, sizeof text - 1, &format);
    }
    ~internal_write() { vornmd::release_compiled_format(format); }
};

double last_write_ns = 0;
double last_write_unguarded_ns = 0;
double last_to_chars_ns = 0;

void InternalWriteES25_16(benchmark::State& state) {
    internal_write w;
    const std::vector<double>& v = values();
    size_t i = 0;
    for (auto _ : state) {
        w.x = v[i++ & 4095];
        benchmark::DoNotOptimize(for_write_int_fmt(w.frame, 0, w.desc, w.addr, w.format));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same statement with reentrancy mode 0, where taking the internal-file block does not
// guard the thread's block against interrupts: what the formatted statement itself costs.
void InternalWriteES25_16_Mode0(benchmark::State& state) {
    int mode = 0;
    const int previous = for_set_reentrancy(&mode);
    InternalWriteES25_16(state);
    int restore = previous;
    for_set_reentrancy(&restore);
}

void ToCharsScientific16(benchmark::State& state) {
    char out[64];
    const std::vector<double>& v = values();
    size_t i = 0;
    for (auto _ : state) {
        const double x = v[i++ & 4095];
        benchmark::DoNotOptimize(
            std::to_chars(out, out + sizeof out, x, std::chars_format::scientific, 16));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// Records each benchmark's time per iteration so that main can show their ratio.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ns = run.GetAdjustedRealTime();
            if (run.benchmark_name() == "InternalWriteES25_16") last_write_ns = ns;
            if (run.benchmark_name() == "InternalWriteES25_16_Mode0") last_write_unguarded_ns = ns;
            if (run.benchmark_name() == "ToCharsScientific16") last_to_chars_ns = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(InternalWriteES25_16);
BENCHMARK(InternalWriteES25_16_Mode0);
BENCHMARK(ToCharsScientific16);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (last_write_ns > 0 && last_to_chars_ns > 0)
        std::printf("internal WRITE (ES25.16) / std::to_chars: %.2f\n",
                    last_write_ns / last_to_chars_ns);
    if (last_write_unguarded_ns > 0 && last_to_chars_ns > 0)
        std::printf("internal WRITE (ES25.16), reentrancy mode 0 / std::to_chars: %.2f\n",
                    last_write_unguarded_ns / last_to_chars_ns);
    return 0;
}
