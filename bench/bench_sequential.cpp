// Speed of 10^6 formatted (ES25.16) and list-directed WRITE and READ statements of one REAL(8)
// each on a buffered sequential file, through the entry points compiled code calls.
// The values are the ones bench/fortran_peer/seq_rw.f90 makes, so that
// bench/compare_gfortran.sh can set the two side by side. With VORNMD_SEQ_DIR set the files
// are kept there (es.txt, list.txt); otherwise they go to TMPDIR and are removed.
// VORNMD_SEQ_COUNT sets another number of statements (for counting instructions).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vornmd/vornmd.h"

namespace {

int statement_count() {
    const char* text = std::getenv("VORNMD_SEQ_COUNT");
    const long n = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 && n <= 100000000 ? static_cast<int>(n) : 1000000;
}
const int value_count = statement_count();
constexpr int32_t bench_unit = 10;
constexpr int8_t key_file = 13, key_form = 15, key_status = 26, key_buffered = 71;

// Park-Miller sequence scaled over a wide range of magnitudes; every step is exact or
// correctly rounded IEEE arithmetic, so the Fortran peer computes the same bits.
const std::vector<double>& values() {
    static const std::vector<double> v = [] {
        static const double scales[8] = {1e-30, 1e-7, 1e-2, 1.0, 3.0, 1e5, 1e12, 1e33};
        std::vector<double> out(value_count);
        int64_t s = 12345;
        for (int i = 0; i < value_count; ++i) {
            s = (s * 48271) % 2147483647;
            out[i] = (static_cast<double>(s) / 2147483647.0 - 0.5) * scales[i % 8];
        }
        return out;
    }();
    return v;
}

bool keep_files() { return std::getenv("VORNMD_SEQ_DIR") != nullptr; }

std::string file_path(const char* name) {
    if (const char* dir = std::getenv("VORNMD_SEQ_DIR")) return std::string(dir) + "/" + name;
    const char* tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    return std::string(tmp) + "/bench_seq_" + name + "." + std::to_string(getpid());
}

// A keyword list or item list laid out as compiled code lays it out.
struct statement {
    std::vector<uint8_t> desc;
    std::vector<for_word> addr;
    for_word frame[FOR_FRAME_WORDS] = {};
    void keyword_text(int8_t key, const char* text) {
        desc.insert(desc.end(), {FOR_TYPE_CHARACTER, FOR_MECH_CHAR, static_cast<uint8_t>(key), 0});
        addr.push_back(static_cast<for_word>(std::strlen(text)));
        addr.push_back(reinterpret_cast<for_word>(text));
    }
    void end() { desc.insert(desc.end(), {FOR_TYPE_END, 0}); }
};

// OPEN (10, FILE=path, FORM='FORMATTED', STATUS=status, BUFFERED='YES')
bool open_unit(const std::string& path, const char* status) {
    statement s;
    s.keyword_text(key_file, path.c_str());
    s.keyword_text(key_form, "FORMATTED");
    s.keyword_text(key_status, status);
    s.keyword_text(key_buffered, "YES");
    s.end();
    return for_open(s.frame, bench_unit, FOR_SF_ERR_HANDLED, s.desc.data(), s.addr.data()) == 0;
}

bool close_unit() {
    statement s;
    s.end();
    return for_close(s.frame, bench_unit, FOR_SF_ERR_HANDLED, s.desc.data(), s.addr.data()) == 0;
}

// WRITE (10, fmt) x / READ (10, fmt) x with x one REAL(8) scalar; the descriptor stream and
// the address list are built once, as compiled code keeps them in its data.
struct scalar_statement {
    double x = 0;
    uint8_t desc[4] = {FOR_TYPE_REAL8, FOR_MECH_REF, FOR_TYPE_END, 0};
    for_word addr[1];
    for_word frame[FOR_FRAME_WORDS] = {};
    scalar_statement() { addr[0] = reinterpret_cast<for_word>(&x); }
};

struct es_format {
    uint8_t* code = nullptr;
    es_format() {
        const char text[] = "(ES25.16)";
        const for_text_descriptor d = {sizeof text - 1, text};
        for_fmt_compile(&d, &code);
    }
    ~es_format() { std::free(code); }
};

enum class form { es, list };

bool write_all(form f, const std::string& path) {
    if (!open_unit(path, "REPLACE")) return false;
    es_format fmt;
    scalar_statement st;
    const std::vector<double>& v = values();
    for (int i = 0; i < value_count; ++i) {
        st.x = v[i];
        const int rc = f == form::es
                           ? for_write_seq_fmt(st.frame, bench_unit, FOR_SF_ERR_HANDLED, st.desc,
                                               st.addr, fmt.code)
                           : for_write_seq_lis(st.frame, bench_unit, FOR_SF_ERR_HANDLED, st.desc,
                                               st.addr);
        if (rc != 0) return false;
    }
    return close_unit();
}

// Reads every value back and counts those that differ from what was written: ES25.16 keeps
// 17 significant digits (exact); list-directed output keeps 15.
bool read_all(form f, const std::string& path, int* mismatches) {
    if (!open_unit(path, "OLD")) return false;
    es_format fmt;
    scalar_statement st;
    const std::vector<double>& v = values();
    int bad = 0;
    for (int i = 0; i < value_count; ++i) {
        const int rc = f == form::es
                           ? for_read_seq_fmt(st.frame, bench_unit, FOR_SF_ERR_HANDLED | FOR_SF_END,
                                              st.desc, st.addr, fmt.code)
                           : for_read_seq_lis(st.frame, bench_unit, FOR_SF_ERR_HANDLED | FOR_SF_END,
                                              st.desc, st.addr);
        if (rc != 0) return false;
        const bool same = f == form::es ? st.x == v[i]
                                        : std::fabs(st.x - v[i]) <= 1e-14 * std::fabs(v[i]);
        bad += same ? 0 : 1;
    }
    *mismatches = bad;
    return close_unit();
}

const char* file_name(form f) { return f == form::es ? "es.txt" : "list.txt"; }

void BM_write(benchmark::State& state, form f) {
    const std::string path = file_path(file_name(f));
    values();
    for (auto _ : state) {
        // Every WRITE loop makes a new file, as the peer's program does on its first round:
        // an existing file that was just written would be truncated by STATUS='REPLACE', and
        // ext4 then writes its data out at CLOSE, a wait of the file system, not of the I/O.
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        if (!write_all(f, path)) {
            state.SkipWithError("WRITE failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * value_count);
    if (!keep_files()) std::remove(path.c_str());
}

void BM_read(benchmark::State& state, form f) {
    const std::string path = file_path(file_name(f));
    if (!write_all(f, path)) {
        state.SkipWithError("WRITE of the file to read failed");
        return;
    }
    int mismatches = 0;
    for (auto _ : state) {
        if (!read_all(f, path, &mismatches)) {
            state.SkipWithError("READ failed");
            break;
        }
        if (mismatches != 0) {
            state.SkipWithError("values read differ from the values written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * value_count);
    if (!keep_files()) std::remove(path.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(BM_write, es25_16, form::es)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_read, es25_16, form::es)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_write, list, form::list)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_read, list, form::list)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
