// Temporary directories and whole-file writes for the tests, on Windows. A test
// re-run in a child process must find the directories its parent made, so a directory's
// name comes from the test run, the test and the order of creation within the test.
#include "support/tempdir.hpp"

#include <windows.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win32/support/child_mode.hpp"

namespace vornmd::test {
namespace {

std::string numbered_test;
int directories_in_test = 0;
std::vector<std::string> made_here;  // directories this process created (and removes)

void remove_tree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = dir + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(path);
            else DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

}  // namespace

TempDir::TempDir() {
    const std::string test = current_test_name();
    if (test != numbered_test) {
        numbered_test = test;
        directories_in_test = 0;
    }
    std::string tag;
    for (char c : test.substr(0, 64)) tag.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    char base[MAX_PATH];
    DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n >= sizeof base) std::snprintf(base, sizeof base, ".\\");
    char name[MAX_PATH + 128];
    std::snprintf(name, sizeof name, "%svornmd-test-%lu-%s-%d", base, test_run_id(), tag.c_str(),
                  ++directories_in_test);
    path_ = name;
    if (CreateDirectoryA(name, nullptr)) {
        made_here.push_back(path_);
    } else if (!in_child_mode() || GetLastError() != ERROR_ALREADY_EXISTS) {
        ADD_FAILURE() << "CreateDirectoryA failed for " << path_ << ": " << GetLastError();
    }
}

// A child leaves its parent's directories alone.
TempDir::~TempDir() {
    auto mine = std::find(made_here.begin(), made_here.end(), path_);
    if (mine == made_here.end()) return;
    made_here.erase(mine);
    remove_tree(path_);
}

bool write_file(const std::string& path, const std::string& bytes) {
    if (replaying_parent_part()) return true;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool file_exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

unsigned long long free_bytes_at(const std::string& dir) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(dir.c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart;
}

}  // namespace vornmd::test
