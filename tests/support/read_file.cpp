// A whole file's bytes, on every platform.
#include <cstdio>
#include <string>

#include "support/tempdir.hpp"

namespace vornmd::test {

std::string read_file(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
    return bytes;
}

}  // namespace vornmd::test
