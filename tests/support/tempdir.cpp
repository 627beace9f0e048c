// Temporary directories and whole-file writes for the tests (read_file.cpp reads them back).
#include "support/tempdir.hpp"

#include <cstdio>
#include <cstdlib>

#include <ftw.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vornmd::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vornmd-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
}

TempDir::~TempDir() {
    auto remove_one = [](const char* path, const struct stat*, int, struct FTW*) -> int {
        return remove(path);
    };
    // Contents go before their directory, which must be empty to be removed; links are removed,
    // not followed.
    nftw(path_.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
}

bool write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered bytes and can fail; it stands first so that a short write still
    // closes the file.
    return std::fclose(f) == 0 && ok;
}

bool file_exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

unsigned long long free_bytes_at(const std::string& dir) {
    struct statvfs fs;
    if (statvfs(dir.c_str(), &fs) != 0) return 0;
    // f_bavail leaves out blocks reserved for privileged users; the cast comes first so the
    // product is computed in the wide type.
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace vornmd::test
