// The tables that the gfortran oracle programs print: lines of words, with numbers in
// decimal and bit patterns in hexadecimal.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vornmd::test {

struct oracle_line {
    std::vector<std::string> words;

    const std::string& operator[](size_t i) const { return words.at(i); }
    size_t size() const { return words.size(); }
    long long number(size_t i) const { return std::strtoll(words.at(i).c_str(), nullptr, 10); }
    uint64_t pattern(size_t i) const { return std::strtoull(words.at(i).c_str(), nullptr, 16); }
    // The values of a "key count value..." line whose values start at word `first`.
    std::vector<uint64_t> patterns(size_t first) const {
        std::vector<uint64_t> values;
        for (size_t i = first; i < words.size(); ++i) values.push_back(pattern(i));
        return values;
    }
    std::vector<long> numbers(size_t first) const {
        std::vector<long> values;
        for (size_t i = first; i < words.size(); ++i) values.push_back(number(i));
        return values;
    }
};

inline std::vector<oracle_line> read_oracle(const char* text) {
    std::vector<oracle_line> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        oracle_line parsed;
        for (std::string w; words >> w;) parsed.words.push_back(w);
        if (!parsed.words.empty()) lines.push_back(std::move(parsed));
    }
    return lines;
}

}  // namespace vornmd::test
