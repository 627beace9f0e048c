// GETFILEINFOQQ: the search-handle protocol, the file-information record, and the wildcard
// rules of Windows on every platform.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#endif

#include "portlib/port_support.hpp"
#include "support/tempdir.hpp"

namespace vornmd::test {
namespace {

// Walks directories through GETFILEINFOQQ and checks each answer. A search begins with
// FOR_FILE_SEARCH_START, and the handle each call gives back must go into the next one until the
// result is 0 and the handle is FOR_FILE_SEARCH_ENDED. One helper makes a single call and returns
// its result, handle and record together; another repeats it to gather a pattern's names, which
// the wildcard tables then compare as whole sets.
struct Found {
    int32_t result;
    int32_t handle;
    for_file_info record;
};

// n = GETFILEINFOQQ(files, info, handle)
Found next_file(const std::string& files, int32_t handle) {
    Found f{};
    // Filled with '#' first, so a byte the call fails to write cannot pass for a blank or for an
    // empty record's -1.
    std::memset(&f.record, '#', sizeof f.record);
    f.handle = handle;
    f.result = GETFILEINFOQQ(files.data(), length_of(files), &f.record, &f.handle);
    return f;
}

// The name is padded with blanks and has no terminating NUL, so its length comes from the last
// non-blank. An all-blank name gives npos, and npos + 1 wraps to 0: the empty string.
std::string name_of(const for_file_info& r) {
    std::string name(r.name, sizeof r.name);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

// The comparison with 255 blanks also fixes the size of the name field, since strings of different
// lengths are unequal.
bool is_empty_record(const for_file_info& r) {
    return r.creation == -1 && r.last_write == -1 && r.last_access == -1 && r.length == -1 &&
           r.attributes == 0xFFFF && std::string(r.name, sizeof r.name) == std::string(255, ' ');
}

// Tells only that the number is none of the three reserved ones; 12345 passes although no search
// has it.
bool is_search_handle(int32_t h) { return h != -1 && h != -2 && h != -3; }

// Every name a pattern finds, "." and ".." left out, by the loop a program writes.
std::set<std::string> all_found(const std::string& pattern) {
    std::set<std::string> names;
    int32_t handle = FOR_FILE_SEARCH_START;
    // The bound keeps a search that never reports its end from hanging the test. A pattern may
    // take at most 99 entries plus the ending call, "." and ".." included.
    for (int guard = 0; guard < 100; ++guard) {
        Found f = next_file(pattern, handle);
        handle = f.handle;
        if (f.result == 0) {
            EXPECT_EQ(FOR_FILE_SEARCH_ENDED, f.handle) << pattern;
            EXPECT_TRUE(is_empty_record(f.record)) << pattern;
            break;
        }
        EXPECT_TRUE(is_search_handle(f.handle)) << pattern;
        const std::string name = name_of(f.record);
        // The result is the name's length without padding: 6 for "a1.dat".
        EXPECT_EQ(length_of(name), f.result) << pattern;
        if (name != "." && name != "..") names.insert(name);
    }
    return names;
}

#ifndef _WIN32
// The count includes ".", ".." and the descriptor opendir itself holds, so only the difference
// between two calls means anything. Without /proc both calls give 0.
int open_descriptors() {
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++count;
        closedir(d);
    }
    return count;
}
#endif

TEST(FileInfo, LoopOverThreeFilesThenTheEnd) {
    TempDir dir;
    for (const char* name : {"a1.dat", "a2.dat", "a3.dat", "b1.txt"})
        ASSERT_TRUE(write_file(dir.path(name), name));
#ifndef _WIN32
    // Taken after the files are written, so that only the search can change the count.
    const int descriptors = open_descriptors();
#endif
    EXPECT_EQ((std::set<std::string>{"a1.dat", "a2.dat", "a3.dat"}), all_found(dir.path("a*.dat")));
#ifndef _WIN32
    // The search ended closes its directory.
    EXPECT_EQ(descriptors, open_descriptors());
#endif
    // A pattern that matches nothing ends at once.
    Found none = next_file(dir.path("*.none"), FOR_FILE_SEARCH_START);
    EXPECT_EQ(0, none.result);
    EXPECT_EQ(FOR_FILE_SEARCH_ENDED, none.handle);
    EXPECT_TRUE(is_empty_record(none.record));
}

TEST(FileInfo, EndedAndFailedHandlesGiveAnEmptyRecord) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.path("x.dat"), "x"));
    // Both handles come back as ended: a failed handle passed in does not stay failed.
    for (int32_t handle : {FOR_FILE_SEARCH_ENDED, FOR_FILE_SEARCH_FAILED}) {
        Found f = next_file(dir.path("*"), handle);
        EXPECT_EQ(0, f.result);
        EXPECT_EQ(FOR_FILE_SEARCH_ENDED, f.handle);
        EXPECT_TRUE(is_empty_record(f.record));
    }
    // A handle no search has is at its end.
    Found stray = next_file(dir.path("*"), 12345);
    EXPECT_EQ(0, stray.result);
    EXPECT_EQ(FOR_FILE_SEARCH_ENDED, stray.handle);
}

TEST(FileInfo, RecordDescribesTheFile) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.path("data.bin"), std::string(1234, 'd')));
    ASSERT_EQ(0, mkdir(dir.path("folder").c_str(), 0755));
    ASSERT_TRUE(write_file(dir.path("locked.txt"), "r"));
    // SETFILETIMEQQ(file, packed); SETFILEACCESSQQ('locked.txt', FILE$READONLY)
    const int32_t when = 1000000000;  // 2001-09-09 01:46:40 UTC
    const std::string data = dir.path("data.bin");
    ASSERT_EQ(1, SETFILETIMEQQ(data.data(), length_of(data), &when));
    const std::string locked = dir.path("locked.txt");
    const int32_t readonly = FOR_FILE_READONLY;
    ASSERT_EQ(1, SETFILEACCESSQQ(locked.data(), length_of(locked), &readonly));

    Found f = next_file(data, FOR_FILE_SEARCH_START);
    // 8 is the length of "data.bin", without the directory that was in the pattern.
    ASSERT_EQ(8, f.result);
    EXPECT_TRUE(is_search_handle(f.handle));
    EXPECT_EQ("data.bin", name_of(f.record));
    EXPECT_EQ(std::string(255 - 8, ' '), std::string(f.record.name + 8, 255 - 8));
    EXPECT_EQ(1234, f.record.length);
    EXPECT_EQ(when, f.record.last_write);
    // SETFILETIMEQQ set the access time along with the write time, and the search reads neither
    // from the file's contents.
    EXPECT_EQ(when, f.record.last_access);
    EXPECT_EQ(0, f.record.attributes & (FOR_FILE_DIRECTORY | FOR_FILE_READONLY));
    // The one file named: the next call ends the search.
    f = next_file(data, f.handle);
    EXPECT_EQ(0, f.result);
    EXPECT_EQ(FOR_FILE_SEARCH_ENDED, f.handle);

    f = next_file(dir.path("folder"), FOR_FILE_SEARCH_START);
    EXPECT_EQ(6, f.result);
    EXPECT_NE(0, f.record.attributes & FOR_FILE_DIRECTORY);
    f = next_file(locked, FOR_FILE_SEARCH_START);
    EXPECT_EQ(10, f.result);
    EXPECT_NE(0, f.record.attributes & FOR_FILE_READONLY);
    const int32_t normal = 0;
    // Windows refuses to delete a read-only file, so the bit is cleared while the directory still
    // stands.
    EXPECT_EQ(1, SETFILEACCESSQQ(locked.data(), length_of(locked), &normal));
}

TEST(FileInfo, MissingDirectoryEndsTheSearch) {
    TempDir dir;
    // Cleared first, so that the ENOENT below can come only from this search.
    clear_indicator();
    Found f = next_file(dir.path("nowhere") + separator + "*.txt", FOR_FILE_SEARCH_START);
    EXPECT_EQ(0, f.result);
    EXPECT_EQ(FOR_FILE_SEARCH_ENDED, f.handle);
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
}

// The wildcard rules, over one directory's files.
struct wildcard_case {
    const char* pattern;
    // The complete set: a name too many fails the case just as a missing one does.
    std::set<std::string> found;
};

void expect_matches(const std::vector<wildcard_case>& cases) {
    TempDir dir;
    for (const char* name : {"a.txt", "ab.txt", "abc.txt", "a.txt.bak", "README", "x.y.z",
                             "data.f90", "notes.txt"})
        ASSERT_TRUE(write_file(dir.path(name), "x"));
    for (const wildcard_case& c : cases)
        EXPECT_EQ(c.found, all_found(dir.path(c.pattern))) << c.pattern;
}

TEST(FileInfo, WildcardsAsWindowsHasThem) {
    // Must list the same names that expect_matches creates; a file added there belongs here too.
    const std::set<std::string> everything = {"a.txt", "ab.txt",  "abc.txt",  "a.txt.bak",
                                              "README", "x.y.z", "data.f90", "notes.txt"};
    // "*.*" finds README though it has no dot, "*.txt" leaves out a.txt.bak because the pattern
    // must reach the name's end, and the star in "x.*" runs across the second dot of x.y.z.
    expect_matches({
        {"*", everything},
        {"*.*", everything},
        {"*.txt", {"a.txt", "ab.txt", "abc.txt", "notes.txt"}},
        {"a*", {"a.txt", "ab.txt", "abc.txt", "a.txt.bak"}},
        {"a?c.txt", {"abc.txt"}},
        {"*.f90", {"data.f90"}},
        {"x.*", {"x.y.z"}},
        {"*.z", {"x.y.z"}},
        {"*es*", {"notes.txt"}},
        {"README", {"README"}},
        {"nothing*", {}},
    });
}

// The older rules that Windows keeps for "?" and "." (POSIX; Wine has only the plain rules).
TEST(FileInfo, WildcardsOfTheOlderRules) {
    expect_matches({
        {"a?.txt", {"a.txt", "ab.txt"}},
        {"???.txt", {"a.txt", "ab.txt", "abc.txt"}},
        {"*.", {"README"}},
        {"README.*", {"README"}},
    });
}

}  // namespace
}  // namespace vornmd::test
