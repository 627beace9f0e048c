// Formatted-statement tests: formats compiled from text, units opened on temporary files,
// and the statements as compiled code calls them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "support/items.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/format/for_fmt_comp.hpp"
#include "zizidi/io/open_request.hpp"

namespace vornmd::test {

// A FORMAT compiled from its text, as the compiler would have placed it in the program.
class Format {
public:
    explicit Format(const char* text) { compile_format(text, std::strlen(text), &code_); }
    ~Format() { release_compiled_format(code_); }
    Format(const Format&) = delete;
    Format& operator=(const Format&) = delete;
    const void* code() const { return code_; }
    bool ok() const { return code_ != nullptr; }

private:
    uint8_t* code_ = nullptr;
};

// OPEN (unit, FILE=path, <keyword>='<word>'..., RECL=recl) with IOSTAT=; `flags` adds
// connection bits (bit 18: the newer record rules, which PAD='YES' needs).
inline int open_file(int32_t unit, const std::string& path,
                     std::initializer_list<std::pair<int, const char*>> words = {},
                     int32_t recl = 0, uint32_t flags = 0) {
    Keys k;
    k.key(open_key::file).chars(path.c_str(), static_cast<int32_t>(path.size()));
    for (const auto& [code, word] : words)
        k.key(static_cast<int8_t>(code)).chars(word, static_cast<int32_t>(std::strlen(word)));
    if (recl != 0) k.key(open_key::recl).i4(&recl);
    k.end();
    return for_open(k.frame(), unit, FOR_SF_ERR_HANDLED | flags, k.desc(), k.addr());
}

inline int close_unit(int32_t unit) {
    Keys k;
    k.end();
    return for_close(k.frame(), unit, FOR_SF_ERR_HANDLED, k.desc(), k.addr());
}

inline int write_seq(int32_t unit, const Format& f, Items& it, uint32_t flags = 0) {
    return for_write_seq_fmt(it.frame(), unit, flags, it.desc(), it.addr(), f.code());
}
inline int read_seq(int32_t unit, const Format& f, Items& it, uint32_t flags = 0) {
    return for_read_seq_fmt(it.frame(), unit, flags, it.desc(), it.addr(), f.code());
}
// Internal files: the internal file is the first item of `it`.
inline int write_int(const Format& f, Items& it, uint32_t flags = 0) {
    return for_write_int_fmt(it.frame(), flags, it.desc(), it.addr(), f.code());
}
inline int read_int(const Format& f, Items& it, uint32_t flags = 0) {
    return for_read_int_fmt(it.frame(), flags, it.desc(), it.addr(), f.code());
}

// A text file's bytes written with "\n" for the CR LF that ends each formatted record.
inline std::string crlf(const std::string& lines) {
    std::string out;
    for (char ch : lines) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

// Flags of a statement with ADVANCE='NO' under the newer record rules.
inline constexpr uint32_t advance_flags = FOR_SF_NEWER_RULES | FOR_SF_ADVANCE_ITEM;

}  // namespace vornmd::test
