// Shared pieces of the OPEN, CLOSE and connection tests: statements as compiled code calls
// them, and a child environment without the variables that change connections.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "support/child.hpp"
#include "support/items.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/open_request.hpp"

namespace vornmd::test {

// OPEN (unit, <specifiers>) with IOSTAT= unless flags say otherwise.
inline int open_stmt(int32_t unit, Keys& k, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_open(k.frame(), unit, flags, k.desc(), k.addr());
}
inline int close_stmt(int32_t unit, Keys& k, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_close(k.frame(), unit, flags, k.desc(), k.addr());
}
inline int close_plain(int32_t unit) {
    Keys k;
    k.end();
    return close_stmt(unit, k);
}
// FILE= by address and length: the text must outlive the statement.
inline Items& file_key(Keys& k, const char* name) {
    return k.key(open_key::file).chars(name, static_cast<int32_t>(std::strlen(name)));
}
inline Items& file_key(Keys& k, const std::string& name) {
    return k.key(open_key::file).chars(name.c_str(), static_cast<int32_t>(name.size()));
}
Items& file_key(Keys& k, std::string&& name) = delete;
inline Items& word_key(Keys& k, int code, const char* word) {
    return k.key(static_cast<int8_t>(code)).chars(word, static_cast<int32_t>(std::strlen(word)));
}

// A child whose environment holds none of the variables that steer connections and
// diagnostics, working in `cwd`.
inline child_options clean_child(const std::string& cwd = "") {
    child_options opts = quiet_diagnostics();
    opts.cwd = cwd;
    for (const char* name :
         {"FORT5", "FORT6", "FORT10", "FORT11", "FORT12", "FORT13", "FOR_READ", "FOR_ACCEPT",
          "FOR_TYPE", "FOR_PRINT", "FORT_BUFFERED", "FOR_DEFAULT_PRINT_DEVICE",
          "FORT_CONVERT12", "FORT_CONVERT13", "FORT_CONVERT.DAT", "FORT_CONVERT_DAT"})
        opts.env.emplace_back(name, unset_env);
    opts.env.emplace_back("FOR_DISABLE_STACK_TRACE", "true");
    return opts;
}

// Writes one formatted record holding `text` on a connected unit, as a WRITE would.
inline for_status put_record(lub* u, const std::string& text) {
    begin_formatted_record(u);
    std::memcpy(u->record_start, text.data(), text.size());
    u->record_cursor = u->record_start + text.size();
    return write_formatted_record(u);
}

// The unit's block while it exists (no lock taken: the tests are single-threaded).
inline lub* block_of(int32_t unit) { return find_unit(unit); }

}  // namespace vornmd::test
