// What the tests of vornmd-data share: running the tool, writing data files through the
// library as a Fortran program would, and reading their values back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/child.hpp"
#include "transfer/unformatted_support.hpp"

namespace vornmd::test {

// vornmd-data with these arguments: its exit status and both outputs.
// A conversion of gigabytes under the sanitizers on two processors takes minutes, so the slow
// tests give their runs a longer limit.
inline child_result vornmd_data(const std::vector<std::string>& arguments, int timeout_seconds = 30) {
    test::child_options options = quiet_diagnostics();
    options.timeout_seconds = timeout_seconds;
    return run_child([&] { run_program_instead(VORNMD_DATA_PROGRAM, arguments); }, options);
}

// One record of the typed fixtures: WRITE (10) n, x(1:3), y(1:2) — INTEGER(4), REAL(8),
// REAL(4); 36 bytes.
struct sample {
    int32_t n;
    double x[3];
    float y[2];
    bool operator==(const sample&) const = default;
};
inline constexpr const char* sample_types = "I4,3*R8,2*R4";
inline constexpr int32_t sample_bytes = 36;

// Values every numeric format holds exactly: few significant bits, exponents inside the
// narrowest range (the ZOL F and D formats' 2**-128 .. 2**127).
inline std::vector<sample> samples() {
    return {{1, {1.5, -0x1p-100, 0x1p100}, {1024.125f, -3.0f}},
            {2, {0.0, 6.25, -0x1.8p60}, {0.5f, 0x1p-20f}},
            {-3, {-1.0, 0x1.4p-60, 4096.0}, {-7.75f, 0.0f}}};
}

// OPEN specifiers of a layout and numeric format as the tool names them (recl in bytes).
inline OpenKeys keys_for(const std::string& layout, const std::string& convert, int32_t recl_bytes) {
    OpenKeys k;
    if (layout == "segmented") k.words.push_back({open_key::record_type, "SEGMENTED"});
    if (layout == "fixed") k.words.push_back({open_key::record_type, "FIXED"});
    if (layout == "stream") k.words.push_back({open_key::record_type, "STREAM"});
    if (layout == "stream-lf") k.words.push_back({open_key::record_type, "STREAM_LF"});
    if (layout == "stream-cr") k.words.push_back({open_key::record_type, "STREAM_CR"});
    if (layout == "blocked") k.flags |= FOR_SF_COMPAT_WIDTHS;
    static const std::pair<const char*, const char*> words[] = {
        {"big-endian", "BIG_ENDIAN"}, {"ibm", "IBM"}, {"cray", "CRAY"}, {"zold", "ZOLD"},
        {"zolg", "ZOLG"}, {"fdx", "FDX"}, {"fgx", "FGX"}};
    for (const auto& [name, word] : words)
        if (convert == name) k.words.push_back({open_key::convert, word});
    if (layout == "fixed" && recl_bytes != 0) k.recl = recl_bytes / 4;  // RECL= counts words
    return k;
}

// WRITE (10) n, x, y for each sample; false when a statement fails.
inline bool write_samples(const std::string& path, const OpenKeys& keys, std::vector<sample> records) {
    if (open_unit(10, path, keys) != 0) return false;
    bool ok = true;
    for (sample& s : records) {
        Items it;
        it.i4(&s.n).array(s.x).array(s.y).end();
        ok &= write_seq(10, it) == 0;
    }
    return close_plain(10) == 0 && ok;
}

// READ (10) n, x, y until the end of the file.
inline std::vector<sample> read_samples(const std::string& path, const OpenKeys& keys) {
    std::vector<sample> got;
    if (open_unit(10, path, keys) != 0) return got;
    for (;;) {
        sample s{};
        Items it;
        it.i4(&s.n).array(s.x).array(s.y).end();
        if (read_seq(10, it, FOR_SF_ERR_HANDLED | FOR_SF_END) != 0) break;
        got.push_back(s);
    }
    close_plain(10);
    return got;
}

// WRITE (10) record, one CHARACTER item a record.
inline bool write_byte_records(const std::string& path, const OpenKeys& keys,
                               const std::vector<std::string>& records) {
    if (open_unit(10, path, keys) != 0) return false;
    bool ok = true;
    for (const std::string& r : records) {
        Items it;
        if (!r.empty()) it.chars(r.data(), static_cast<int32_t>(r.size()));
        it.end();
        ok &= write_seq(10, it) == 0;
    }
    return close_plain(10) == 0 && ok;
}

}  // namespace vornmd::test
