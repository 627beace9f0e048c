// Shared pieces of the positioning, record-access and INQUIRE tests: a unit connected in a
// given layout, one record written or read as the program would, and the statements.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "format/fmt_support.hpp"
#include "io/connect_support.hpp"
#include "support/items.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/diag/conditions.hpp"

namespace vornmd::test {

// A file layout: OPEN specifiers, the connecting statement's flags, the form.
struct Layout {
    const char* name;
    std::vector<std::pair<int, const char*>> words;  // e.g. {open_key::record_type, "FIXED"}
    int32_t recl = 0;
    uint32_t flags = 0;  // connection bits beside IOSTAT=
    bool formatted = true;
    int32_t block_size = 0;
};

// OPEN (unit, FILE=path, <the layout's specifiers>, IOSTAT=).
inline int open_layout(int32_t unit, const std::string& path, const Layout& l) {
    Keys k;
    file_key(k, path);
    word_key(k, open_key::form, l.formatted ? "FORMATTED" : "UNFORMATTED");
    for (const auto& w : l.words) word_key(k, w.first, w.second);
    int32_t recl = l.recl, block = l.block_size;
    if (recl != 0) k.key(open_key::recl).i4(&recl);
    if (block != 0) k.key(open_key::block_size).i4(&block);
    k.end();
    return open_stmt(unit, k, FOR_SF_ERR_HANDLED | l.flags);
}

// WRITE (unit, '(A)') record, or WRITE (unit) record.
inline int put_record(int32_t unit, const Layout& l, const std::string& record) {
    Items it;
    if (!record.empty() || l.formatted) it.chars(record.data(), static_cast<int32_t>(record.size()));
    it.end();
    if (l.formatted) {
        static const Format a("(A)");
        return write_seq(unit, a, it, FOR_SF_ERR_HANDLED);
    }
    return for_write_seq(it.frame(), unit, FOR_SF_ERR_HANDLED, it.desc(), it.addr());
}

// READ (unit, '(A)') into a long variable (the record, its trailing blanks dropped), or
// READ (unit) into a variable of `length` bytes. The status (END= and IOSTAT= given).
inline int get_record(int32_t unit, const Layout& l, size_t length, std::string* out) {
    std::string buffer(l.formatted ? 4096 : length, '\x7f');
    Items it;
    if (!buffer.empty()) it.chars(buffer.data(), static_cast<int32_t>(buffer.size()));
    it.end();
    const uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_END;
    int status;
    if (l.formatted) {
        static const Format a("(A)");
        status = read_seq(unit, a, it, flags);
        buffer.erase(buffer.find_last_not_of(' ') + 1);
    } else {
        status = for_read_seq(it.frame(), unit, flags, it.desc(), it.addr());
    }
    *out = buffer;
    return status;
}

// The statements with IOSTAT= (and END= where one is met).
inline int backspace(int32_t unit, uint32_t flags = FOR_SF_ERR_HANDLED) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_backspace(frame, unit, flags);
}
inline int rewind(int32_t unit, uint32_t flags = FOR_SF_ERR_HANDLED) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_rewind(frame, unit, flags);
}
inline int endfile(int32_t unit, uint32_t flags = FOR_SF_ERR_HANDLED) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_endfile(frame, unit, flags);
}
inline int eof_of(int32_t unit, uint32_t flags = FOR_SF_ERR_HANDLED) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_eof(frame, unit, flags);
}

// The text records 1..n, of different lengths, none ending in a blank.
inline std::vector<std::string> numbered_records(int n, size_t base_length = 3) {
    std::vector<std::string> records;
    for (int i = 1; i <= n; ++i) {
        std::string r = "R" + std::to_string(i) + "-";
        r.append(base_length + static_cast<size_t>(i * 5 % 7), static_cast<char>('a' + i % 26));
        records.push_back(r);
    }
    return records;
}

}  // namespace vornmd::test
