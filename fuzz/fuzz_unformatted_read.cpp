// Fuzz target: arbitrary file contents read by unformatted READ statements as each layout
// (VARIABLE in both byte orders, SEGMENTED, FIXED, STREAM, the blocked layout, direct
// access) with items of assorted sizes: no crash, hang, leak or huge allocation, and every
// failure is one of the unformatted transfer's error numbers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vornmd/vornmd.h"

namespace {

// Set once at start-up and rewritten by each input. The process id in the name keeps fuzzing
// processes running in parallel from overwriting each other's file.
std::string path;

// Builds the two parallel streams a statement takes: type and mechanism bytes in desc, operand
// words in addr. Each helper must append to both in step. Only addresses are stored, so the
// operands must outlive the library call, and end() must come last.
struct statement {
    std::vector<uint8_t> desc;
    std::vector<for_word> addr;
    for_word frame[FOR_FRAME_WORDS] = {};
    void keyword_text(int8_t key, const char* text) {
        desc.insert(desc.end(), {FOR_TYPE_CHARACTER, FOR_MECH_CHAR, static_cast<uint8_t>(key), 0});
        addr.push_back(static_cast<for_word>(std::strlen(text)));
        addr.push_back(reinterpret_cast<for_word>(text));
    }
    void keyword_int(int8_t key, const int32_t* value) {
        desc.insert(desc.end(), {FOR_TYPE_INT4, FOR_MECH_REF, static_cast<uint8_t>(key), 0});
        addr.push_back(reinterpret_cast<for_word>(value));
    }
    void bytes(void* p, int32_t n) {
        desc.insert(desc.end(), {FOR_TYPE_CHARACTER, FOR_MECH_CHAR});
        addr.push_back(static_cast<for_word>(n));
        addr.push_back(reinterpret_cast<for_word>(p));
    }
    void real8(double* p) {
        desc.insert(desc.end(), {FOR_TYPE_REAL8, FOR_MECH_REF});
        addr.push_back(reinterpret_cast<for_word>(p));
    }
    void end() { desc.insert(desc.end(), {FOR_TYPE_END, 0}); }
};

bool acceptable(int status) {
    switch (status) {
    case 0: case -1: case 22: case 24: case 25: case 35: case 36: case 39: case 67: case 605:
    case 613: case 620:
        return true;
    default:
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    path = std::string(dir) + "/fuzz_unformatted_" + std::to_string(getpid()) + ".dat";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes select the layout and item shape; without this check size - 2 would wrap around.
    if (size < 2) return 0;
    const uint8_t layout = data[0] % 8;
    const uint8_t shape = data[1];
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);

    static const int32_t recl = 3;
    statement open;
    open.keyword_text(13, path.c_str());
    open.keyword_text(15, layout == 5 ? "BINARY" : "UNFORMATTED");
    open.keyword_text(26, "OLD");
    uint32_t open_flags = FOR_SF_ERR_HANDLED;
    // Layouts 0 and 5 take the default branch: 0 adds no keyword, and 5 differs only in its FORM
    // value above.
    switch (layout) {
    case 1: open.keyword_text(52, "BIG_ENDIAN"); break;
    case 2: open.keyword_text(23, "SEGMENTED"); break;
    case 3: open.keyword_text(23, "FIXED"); open.keyword_int(21, &recl); break;
    case 4: open_flags |= FOR_SF_COMPAT_WIDTHS; break;
    case 6: open.keyword_text(2, "DIRECT"); open.keyword_int(21, &recl); break;
    case 7: open.keyword_text(23, "SEGMENTED"); open.keyword_int(21, &recl); break;
    default: break;
    }
    open.end();
    // A failed OPEN just ends the input; its status is not checked against acceptable().
    if (for_open(open.frame, 10, open_flags, open.desc.data(), open.addr.data()) != 0) return 0;

    const uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_END;
    for (int statement_count = 0; statement_count < 64; ++statement_count) {
        char text[300];
        double x = 0;
        statement read;
        // The length varies by statement and stays below 300, so it fits text. With shape 200 the
        // lengths run 200, 100, 0; the third statement has no character item, but still reads x
        // because bit 7 is set.
        const int32_t n = static_cast<int32_t>((shape * (statement_count + 1)) % 300);
        if (n != 0) read.bytes(text, n);
        if (shape & 0x80) read.real8(&x);
        read.end();
        // Direct access numbers records from 1, hence the added one.
        const int status = layout == 6
            ? for_read_dir(read.frame, 10, flags, read.desc.data(), read.addr.data(), statement_count + 1)
            : for_read_seq(read.frame, 10, flags, read.desc.data(), read.addr.data());
        if (!acceptable(status)) {
            std::fprintf(stderr, "unexpected status %d\n", status);
            std::abort();
        }
        // These statuses end the loop; other accepted errors, such as 67, let the next READ run on
        // the same unit.
        if (status == -1 || status == 24 || status == 39 || status == 36 || status == 605) break;
    }
    // CLOSE needs no keywords, only the end item. It frees unit 10 for the next input, which runs
    // in the same process.
    statement close;
    close.end();
    for_close(close.frame, 10, FOR_SF_ERR_HANDLED, close.desc.data(), close.addr.data());
    return 0;
}
