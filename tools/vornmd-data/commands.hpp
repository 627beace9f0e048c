// The three commands of vornmd-data and what the command line hands them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "layouts.hpp"

namespace vornmd_data {

// Exit statuses: success, a file that cannot be read, written or understood, a wrong command line.
inline constexpr int exit_ok = 0, exit_failed = 1, exit_usage = 2;

struct info_options {
    std::string file;
    uint64_t recl = 0;   // bytes, to try the fixed layout too
    size_t first = 10;   // how many leading records' lengths to show
};

struct dump_options {
    std::string file;
    std::string layout = "variable";
    std::string convert = "native";
    uint64_t recl = 0;
    std::string as;       // item types; empty: bytes only
    std::string format;   // a FORMAT for the typed values
    std::string records;  // a:b, from 1, both ends included, either may be left out
};

struct convert_options {
    std::string in, out;
    std::string from_layout = "variable", to_layout = "variable";
    std::string from_convert = "native", to_convert = "native";
    uint64_t from_recl = 0, to_recl = 0;
    std::string as;
    bool quiet = false;
    bool progress = false;  // a progress bar even when standard error is no terminal
};

int run_info(const info_options& o);
int run_dump(const dump_options& o);
int run_convert(const convert_options& o);

// Messages of the commands: "vornmd-data: error: ..." on standard error.
void report_error(const std::string& what);

// The unit numbers the commands connect.
inline constexpr int32_t input_unit = 10, output_unit = 11, typed_input_unit = 12;

}  // namespace vornmd_data
