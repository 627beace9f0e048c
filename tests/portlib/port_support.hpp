// The portability routines as compiled code calls them (CHARACTER arguments with their
// lengths after them), CHARACTER variables for them to fill, and the paths the tests expect.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "vornmd/vornmd.h"

namespace vornmd::test {

inline int32_t length_of(const std::string& s) { return static_cast<int32_t>(s.size()); }

// A CHARACTER*n variable; every byte '#' until a routine stores into it.
struct CharVar {
    explicit CharVar(size_t n, char fill = '#') : bytes(n, fill) {}
    char* data() { return bytes.data(); }
    int32_t length() const { return static_cast<int32_t>(bytes.size()); }
    // The contents without trailing blanks.
    std::string trimmed() const {
        const size_t end = bytes.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
    }
    std::string bytes;
};

// The error indicator is cleared before a call, so that what it holds after is the call's.
inline void clear_indicator() { errno = 0; }

#ifdef _WIN32
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

// A path written the Windows way as the file system of this platform shows it: on POSIX,
// whose one drive C: is the tree from "/", the drive goes and "\" becomes "/".
inline std::string native(std::string path) {
#ifndef _WIN32
    if (path.size() >= 2 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':') path.erase(0, 2);
    for (char& c : path)
        if (c == '\\') c = '/';
#endif
    return path;
}

// The current directory as the system reports it.
inline std::string current_dir() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// Makes a directory current for the scope and goes back afterwards.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : previous_(current_dir()) {
        ok_ = chdir(dir.c_str()) == 0;
    }
    ~ScopedCwd() {
        if (chdir(previous_.c_str()) != 0) std::abort();
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

// A name given the Windows way: the trailing blanks of a CHARACTER argument are no part of it.
inline std::string padded(const std::string& text, size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

}  // namespace vornmd::test
