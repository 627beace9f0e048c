// A temporary directory for one test, removed with everything in it at the end.
#pragma once

#include <climits>
#include <cstdlib>
#include <string>

namespace vornmd::test {

class TempDir {
public:
    TempDir();   // a fresh directory under $TMPDIR (or /tmp)
    ~TempDir();  // removes it recursively
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The directory's path with every link resolved, as the library's full names show it.
    std::string real_path() const {
        char buffer[PATH_MAX];
        return realpath(path_.c_str(), buffer) != nullptr ? std::string(buffer) : path_;
    }
#ifdef _WIN32
    // The system's own separator, as the library's full names show it.
    std::string path(const std::string& name) const { return path_ + "\\" + name; }
#else
    std::string path(const std::string& name) const { return path_ + "/" + name; }
#endif

private:
    std::string path_;
};

// The bytes of a file; empty when it cannot be read (see file_exists).
std::string read_file(const std::string& path);
// Creates or replaces a file with exactly these bytes; false on failure.
bool write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// Bytes the file system holding this directory can still give to the test; 0 when unknown.
unsigned long long free_bytes_at(const std::string& dir);

}  // namespace vornmd::test
