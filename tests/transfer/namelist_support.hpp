// Shared pieces of the NAMELIST tests: the statements as compiled code calls them, the file
// a WRITE leaves, and records spelled as the text they hold.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/group.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"

namespace vornmd::test {

// WRITE (unit, NML=g, IOSTAT=ios) and READ (unit, NML=g, IOSTAT=ios), with more flags.
inline int write_nml(int32_t unit, Group& g, uint32_t flags = 0) {
    return for_write_seq_nml(g.frame(), unit, FOR_SF_ERR_HANDLED | flags, g.desc(), g.addr());
}
inline int read_nml(int32_t unit, Group& g, uint32_t flags = 0) {
    return for_read_seq_nml(g.frame(), unit, FOR_SF_ERR_HANDLED | flags, g.desc(), g.addr());
}

// How unit 10 is connected: the OPEN's flags word, its keyword words and RECL=.
struct NmlConnection {
    uint32_t flags = 0;
    std::vector<std::pair<int, const char*>> words;
    int32_t recl = 0;
};
inline NmlConnection free_form(std::vector<std::pair<int, const char*>> words = {}) {
    return NmlConnection{FOR_SF_NEWER_RULES, std::move(words), 0};
}

// OPEN (10, FILE=..., <connection>), the statements of body, CLOSE (10): the file's bytes.
inline std::string written(const NmlConnection& c, const std::function<void()>& body) {
    TempDir dir;
    const std::string path = dir.path("nml.txt");
    EXPECT_TRUE(write_file(path, ""));  // so that ACTION='READ' finds it
    Keys k;
    file_key(k, path);
    for (const auto& [code, word] : c.words) word_key(k, code, word);
    if (c.recl > 0) k.key(open_key::recl).value_i4(c.recl);
    k.end();
    EXPECT_EQ(0, open_stmt(10, k, FOR_SF_ERR_HANDLED | c.flags));
    body();
    EXPECT_EQ(0, close_plain(10));
    return read_file(path);
}
inline std::string written(const std::function<void()>& body) {
    return written(NmlConnection{}, body);
}

// The records of a file, each ended by CR LF.
inline std::string records(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

inline std::string blanks(size_t n) { return std::string(n, ' '); }
// A value right-aligned in a field of w columns.
inline std::string field(const std::string& text, size_t w) {
    return text.size() >= w ? text : blanks(w - text.size()) + text;
}

}  // namespace vornmd::test
