// Shared pieces of the unformatted transfer tests: connecting unit 10 to a file with the
// given specifiers, the statements as compiled code calls them, and byte strings.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "io/connect_support.hpp"
#include "support/items.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"

namespace vornmd::test {

// The specifiers of OPEN (10, FILE=path, ...): keyword words and numbers.
struct OpenKeys {
    std::vector<std::pair<int, const char*>> words;  // e.g. {open_key::record_type, "FIXED"}
    int32_t recl = 0;
    int32_t max_record = 0;
    uint32_t flags = FOR_SF_ERR_HANDLED;
};

inline int open_unit(int32_t unit, const std::string& path, const OpenKeys& keys) {
    Keys k;
    file_key(k, path);
    bool form_given = false;
    for (const auto& w : keys.words) {
        word_key(k, w.first, w.second);
        form_given |= w.first == open_key::form;
    }
    if (!form_given) word_key(k, open_key::form, "UNFORMATTED");
    if (keys.recl != 0) k.key(open_key::recl).value_i4(keys.recl);
    if (keys.max_record != 0) k.key(open_key::max_record).value_i4(keys.max_record);
    k.end();
    return open_stmt(unit, k, keys.flags);
}

inline int write_seq(int32_t unit, Items& it, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_write_seq(it.frame(), unit, flags, it.desc(), it.addr());
}
inline int read_seq(int32_t unit, Items& it, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_read_seq(it.frame(), unit, flags, it.desc(), it.addr());
}
inline int write_dir(int32_t unit, Items& it, int32_t record, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_write_dir(it.frame(), unit, flags, it.desc(), it.addr(), record);
}
inline int read_dir(int32_t unit, Items& it, int32_t record, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_read_dir(it.frame(), unit, flags, it.desc(), it.addr(), record);
}

// The bytes of a list of values 0..255.
inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}
inline std::string repeat(char c, size_t n) { return std::string(n, c); }

// A file in its own directory: OPEN it as unit 10, run body, CLOSE; the file's bytes.
inline std::string file_after(const OpenKeys& keys, const std::function<void()>& body) {
    TempDir dir;
    const std::string path = dir.path("u.dat");
    if (open_unit(10, path, keys) != 0) return "open failed";
    body();
    close_plain(10);
    return read_file(path);
}

}  // namespace vornmd::test
