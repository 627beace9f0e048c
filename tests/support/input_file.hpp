// A unit connected to a file that holds given text, for the tests of READ statements.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/items.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/io/open_request.hpp"

namespace vornmd::test {

// OPEN (unit, FILE='in.txt', <keyword>='<word>'..., IOSTAT=) on a file of a folder of its
// own that holds `contents`; `connect_flags` adds connection bits of the statement's flags
// word (FOR_SF_NEWER_RULES, which PAD= needs). CLOSE (unit) at the end of the scope.
class InputFile {
public:
    InputFile(int32_t unit, const std::string& contents,
              std::initializer_list<std::pair<int, const char*>> words = {},
              uint32_t connect_flags = 0)
        : unit_(unit), path_(dir_.path("in.txt")) {
        EXPECT_TRUE(write_file(path_, contents));
        Keys k;
        k.key(open_key::file).chars(path_.c_str(), static_cast<int32_t>(path_.size()));
        for (const auto& [code, word] : words)
            k.key(static_cast<int8_t>(code)).chars(word, static_cast<int32_t>(std::strlen(word)));
        k.end();
        EXPECT_EQ(0, for_open(k.frame(), unit_, FOR_SF_ERR_HANDLED | connect_flags, k.desc(),
                              k.addr()));
    }
    ~InputFile() {
        Keys k;
        k.end();
        EXPECT_EQ(0, for_close(k.frame(), unit_, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }

private:
    int32_t unit_;
    TempDir dir_;
    std::string path_;
};

}  // namespace vornmd::test
