// Speed of list-directed READ of REAL(8) values from a buffered file, per value: eight values
// a line, one READ statement a line, beside strtod over the same bytes (the floor).
// On a shared machine compare with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and take each benchmark's fastest repetition.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vornmd/vornmd.h"

namespace {

constexpr int line_count = 20000;
constexpr int values_per_line = 8;
constexpr int32_t bench_unit = 21;

std::string scratch_path() {
    const char* dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    return std::string(dir) + "/bench_list_read." + std::to_string(getpid());
}

// Lines such as "  1.2345678901234567E+03, -0.5, ..." with varied digits and forms.
std::string make_text() {
    std::string text;
    char value[40];
    uint64_t x = 0x243F6A8885A308D3u;
    for (int line = 0; line < line_count; ++line) {
        for (int v = 0; v < values_per_line; ++v) {
            x = x * 6364136223846793005u + 1442695040888963407u;
            const double d = static_cast<double>(x >> 11) / 9007199254740992.0 * 2000.0 - 1000.0;
            std::snprintf(value, sizeof value, (v & 1) ? "%.17G" : "%.6f", d);
            text += "  ";
            text += value;
            if (v + 1 < values_per_line) text += ',';
        }
        text += '\n';
    }
    return text;
}

// The statement READ (21,*) x(1:8) as compiled code passes it.
struct read_statement {
    double values[values_per_line];
    uint8_t desc[4] = {FOR_TYPE_REAL8, FOR_MECH_ARRAY, FOR_TYPE_END, 0};
    for_word addr[2];
    for_word frame[FOR_FRAME_WORDS] = {};
    read_statement() {
        addr[0] = sizeof values;
        addr[1] = reinterpret_cast<for_word>(values);
    }
};

void close_unit() {
    const uint8_t desc[4] = {FOR_TYPE_END, 0, 0, 0};
    for_word frame[FOR_FRAME_WORDS] = {};
    for_close(frame, bench_unit, FOR_SF_ERR_HANDLED, desc, nullptr);
}

void BM_list_read_real8(benchmark::State& state) {
    const std::string path = scratch_path();
    const std::string text = make_text();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    setenv("FORT21", path.c_str(), 1);
    read_statement st;
    double sum = 0;
    for (auto _ : state) {
        // The first READ connects the unit to FORT21; the file is read to its end.
        for (int line = 0; line < line_count; ++line) {
            if (for_read_seq_lis(st.frame, bench_unit, FOR_SF_ERR_HANDLED | FOR_SF_END, st.desc,
                                 st.addr) != 0) {
                state.SkipWithError("READ failed");
                break;
            }
            sum += st.values[0];
        }
        close_unit();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * line_count * values_per_line);
    std::remove(path.c_str());
}
BENCHMARK(BM_list_read_real8)->Unit(benchmark::kMillisecond);

// The floor: strtod over the same text in memory, separators passed over by hand.
void BM_strtod_floor(benchmark::State& state) {
    const std::string text = make_text();
    double sum = 0;
    for (auto _ : state) {
        const char* p = text.c_str();
        const char* end = p + text.size();
        while (p < end) {
            while (p < end && (*p == ' ' || *p == ',' || *p == '\n')) ++p;
            if (p >= end) break;
            char* next = nullptr;
            sum += std::strtod(p, &next);
            p = next;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * line_count * values_per_line);
}
BENCHMARK(BM_strtod_floor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
