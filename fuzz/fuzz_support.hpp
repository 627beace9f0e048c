// What the fuzz targets share: reading choices from the input, statements built as
// compiled code lays them out (keyword lists too), guarded item storage, and a scratch
// directory of the target's own that is the current directory while it runs.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vornmd/vornmd.h"

namespace fuzz {

// Ends the run when a check fails, saying which.
#define FUZZ_REQUIRE(condition, ...)          \
    do {                                      \
        if (!(condition)) {                   \
            std::fprintf(stderr, __VA_ARGS__); \
            std::fputc('\n', stderr);          \
            std::abort();                     \
        }                                     \
    } while (0)

// Choices taken from the front of the input; zeros once it is used up.
struct byte_reader {
    const uint8_t* data;
    size_t size;
    template <class T>
    T take() {
        T v{};
        const size_t n = size < sizeof(T) ? size : sizeof(T);
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
    uint32_t below(uint32_t n) { return n == 0 ? 0 : take<uint8_t>() % n; }
    // Up to `most` bytes, as text.
    std::string text(size_t most) {
        const size_t n = below(static_cast<uint32_t>(most + 1));
        const size_t k = n < size ? n : size;
        std::string s(reinterpret_cast<const char*>(data), k);
        data += k;
        size -= k;
        return s;
    }
};

// One statement's descriptor stream and address list; keyword items carry their code.
struct statement {
    std::vector<uint8_t> desc;
    std::vector<for_word> addr;
    for_word frame[FOR_FRAME_WORDS] = {};

    void head(int type, int mechanism) {
        desc.push_back(static_cast<uint8_t>(type));
        desc.push_back(static_cast<uint8_t>(mechanism));
    }
    void keyword(int code) {
        desc.push_back(static_cast<uint8_t>(code));
        desc.push_back(0);
    }
    // Keyword items.
    void key_text(int code, const char* text, size_t length) {
        head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
        keyword(code);
        addr.push_back(static_cast<for_word>(length));
        addr.push_back(reinterpret_cast<for_word>(text));
    }
    void key_text(int code, const std::string& text) { key_text(code, text.data(), text.size()); }
    void key_int(int code, const int32_t* value) {
        head(FOR_TYPE_INT4, FOR_MECH_REF);
        keyword(code);
        addr.push_back(reinterpret_cast<for_word>(value));
    }
    // Data items.
    void ref(int type, void* p) {
        head(type, FOR_MECH_REF);
        addr.push_back(reinterpret_cast<for_word>(p));
    }
    void chars(char* p, int32_t n) {
        head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
        addr.push_back(static_cast<for_word>(n));
        addr.push_back(reinterpret_cast<for_word>(p));
    }
    void array(int type, void* p, int32_t total_bytes) {
        head(type, FOR_MECH_ARRAY);
        addr.push_back(static_cast<for_word>(total_bytes));
        addr.push_back(reinterpret_cast<for_word>(p));
    }
    void end() { head(FOR_TYPE_END, 0); }
};

// Item storage between guard bytes that must stay untouched.
struct guarded {
    static constexpr size_t guard = 16;
    static constexpr uint8_t guard_byte = 0xA5;
    std::vector<uint8_t> bytes;
    size_t inside;
    explicit guarded(size_t n) : bytes(n + 2 * guard, guard_byte), inside(n) {
        std::memset(bytes.data() + guard, 0, n);
    }
    uint8_t* inner() { return bytes.data() + guard; }
    bool intact() const {
        for (size_t i = 0; i < guard; ++i)
            if (bytes[i] != guard_byte || bytes[guard + inside + i] != guard_byte) return false;
        return true;
    }
};

// Removes everything inside `dir` (not `dir` itself); links are removed, never followed.
inline void empty_directory(const std::string& dir) {
    auto remove_one = [](const char* path, const struct stat*, int, struct FTW* at) -> int {
        if (at->level > 0) std::remove(path);
        return 0;
    };
    nftw(dir.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
}

// A fresh directory under TMPDIR, made the current directory and removed when the process
// ends; its full path. Every name a target opens stays inside it.
inline std::string enter_scratch_directory(const char* purpose) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + purpose + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) std::abort();
    char* real = realpath(pattern.c_str(), nullptr);
    if (real == nullptr) std::abort();
    static char* scratch = real;  // the one scratch directory of the process
    std::atexit([] {
        empty_directory(scratch);
        rmdir(scratch);
    });
    return real;
}

inline bool write_whole_file(const char* name, const void* bytes, size_t n) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

inline std::string read_whole_file(const char* name) {
    std::string s;
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) return s;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
    std::fclose(f);
    return s;
}

// CLOSE (u): every input leaves its units closed for the next.
inline int close_unit(int32_t unit) {
    statement close;
    close.end();
    return for_close(close.frame, unit, FOR_SF_ERR_HANDLED, close.desc.data(), close.addr.data());
}

}  // namespace fuzz
