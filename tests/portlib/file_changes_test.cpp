// Changing files: deleting by wildcard (never outside the named directory), attribute bits,
// times and renaming, each failure with its error indicator.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <set>
#include <string>

#include "portlib/port_support.hpp"
#include "support/tempdir.hpp"

namespace vornmd::test {
namespace {

bool is_writable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

int32_t set_access(const std::string& file, int32_t bits) {
    return SETFILEACCESSQQ(file.data(), length_of(file), &bits);
}

int32_t delete_files(const std::string& pattern) {
    return DELFILESQQ(pattern.data(), length_of(pattern));
}

TEST(DeleteFiles, LeavesReadOnlyFilesAndDirectories) {
    // SETFILEACCESSQQ('keep.tmp', FILE$READONLY);  n = DELFILESQQ('dir\*.tmp')
    TempDir dir;
    for (const char* name : {"one.tmp", "two.tmp", "keep.tmp", "other.dat"})
        ASSERT_TRUE(write_file(dir.path(name), "x"));
    ASSERT_EQ(0, mkdir(dir.path("dir.tmp").c_str(), 0755));
    ASSERT_EQ(1, set_access(dir.path("keep.tmp"), FOR_FILE_READONLY));
    EXPECT_EQ(2, delete_files(dir.path("*.tmp")));
    EXPECT_FALSE(file_exists(dir.path("one.tmp")));
    EXPECT_FALSE(file_exists(dir.path("two.tmp")));
    EXPECT_TRUE(file_exists(dir.path("keep.tmp")));
    EXPECT_TRUE(file_exists(dir.path("other.dat")));
    EXPECT_TRUE(file_exists(dir.path("dir.tmp")));
    // Once it may be written, the file goes too; the directory never does.
    ASSERT_EQ(1, set_access(dir.path("keep.tmp"), 0));
    EXPECT_EQ(1, delete_files(dir.path("*.tmp")));
    EXPECT_EQ(0, delete_files(dir.path("*.tmp")));
    EXPECT_TRUE(file_exists(dir.path("dir.tmp")));
    clear_indicator();
    EXPECT_EQ(0, delete_files(dir.path("*.none")));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
}

TEST(DeleteFiles, StaysInTheNamedDirectory) {
    // n = DELFILESQQ('sub\*')  with files above and below sub
    TempDir dir;
    ASSERT_EQ(0, mkdir(dir.path("sub").c_str(), 0755));
    ASSERT_EQ(0, mkdir((dir.path("sub") + separator + "inner").c_str(), 0755));
    const std::string sub = dir.path("sub") + separator;
    ASSERT_TRUE(write_file(sub + "a.txt", "a"));
    ASSERT_TRUE(write_file(sub + "inner" + separator + "b.txt", "b"));
    ASSERT_TRUE(write_file(dir.path("c.txt"), "c"));
    // Written the Windows way, whatever the platform.
    const std::string pattern = dir.path("sub") + "\\*";
    EXPECT_EQ(1, delete_files(pattern));
    EXPECT_FALSE(file_exists(sub + "a.txt"));
    EXPECT_TRUE(file_exists(sub + "inner" + separator + "b.txt"));
    EXPECT_TRUE(file_exists(dir.path("c.txt")));
    // A wildcard in a directory's place names no directory.
    EXPECT_EQ(0, delete_files(dir.path("*") + separator + "b.txt"));
    EXPECT_TRUE(file_exists(sub + "inner" + separator + "b.txt"));
}

#ifndef _WIN32
TEST(DeleteFiles, LinksAreRemovedNotWhatTheyReach) {
    // Links in the directory to a file and to a directory elsewhere: the file link goes, the
    // file it names stays; the directory link is a directory and stays.
    TempDir dir;
    TempDir elsewhere;
    ASSERT_TRUE(write_file(elsewhere.path("precious.txt"), "p"));
    ASSERT_EQ(0, symlink(elsewhere.path("precious.txt").c_str(), dir.path("file.lnk").c_str()));
    ASSERT_EQ(0, symlink(elsewhere.path().c_str(), dir.path("dir.lnk").c_str()));
    EXPECT_EQ(1, delete_files(dir.path("*.lnk")));
    EXPECT_TRUE(file_exists(elsewhere.path("precious.txt")));
    struct stat st;
    EXPECT_NE(0, lstat(dir.path("file.lnk").c_str(), &st));
    EXPECT_EQ(0, lstat(dir.path("dir.lnk").c_str(), &st));
}
#endif

TEST(FileAccess, DirectoryAndVolumeBitsAreRefusedUntouched) {
    TempDir dir;
    const std::string file = dir.path("f.dat");
    ASSERT_TRUE(write_file(file, "x"));
    for (int32_t bits : {int32_t{FOR_FILE_DIRECTORY}, int32_t{FOR_FILE_VOLUME},
                         int32_t{FOR_FILE_READONLY | FOR_FILE_DIRECTORY}}) {
        clear_indicator();
        EXPECT_EQ(0, set_access(file, bits)) << bits;
        EXPECT_EQ(EINVAL, GETLASTERRORQQ()) << bits;
        EXPECT_TRUE(is_writable(file)) << bits;
    }
    EXPECT_EQ(1, set_access(file, FOR_FILE_READONLY | FOR_FILE_ARCHIVE));
    EXPECT_FALSE(is_writable(file));
    EXPECT_EQ(1, set_access(file, FOR_FILE_ARCHIVE));
    EXPECT_TRUE(is_writable(file));
    clear_indicator();
    EXPECT_EQ(0, set_access(dir.path("missing.dat"), 0));
    EXPECT_EQ(EACCES, GETLASTERRORQQ());
}

// The last-write time that GETFILEINFOQQ reports for a file.
int32_t last_write_of(const std::string& file) {
    for_file_info info{};
    int32_t handle = FOR_FILE_SEARCH_START;
    if (GETFILEINFOQQ(file.data(), length_of(file), &info, &handle) == 0) return 0;
    for_file_info after{};
    GETFILEINFOQQ(file.data(), length_of(file), &after, &handle);  // ends the search
    return info.last_write;
}

TEST(FileTime, PackedTimeAndNow) {
    TempDir dir;
    const std::string file = dir.path("t.dat");
    ASSERT_TRUE(write_file(file, "x"));
    // SETFILETIMEQQ(file, t): the epoch, a year after it, and in 2033
    for (int32_t when : {0, 86400 * 365, 2000000000}) {
        ASSERT_EQ(1, SETFILETIMEQQ(file.data(), length_of(file), &when)) << when;
        EXPECT_EQ(when, last_write_of(file)) << when;
    }
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(2000000000, static_cast<int64_t>(st.st_mtime));
    // A day before the epoch can be set, but has no packed time to report.
    const int32_t before_epoch = -86400;
    ASSERT_EQ(1, SETFILETIMEQQ(file.data(), length_of(file), &before_epoch));
    EXPECT_EQ(-1, last_write_of(file));
    // -1: the current time
    const int32_t now = -1;
    const time_t before = std::time(nullptr);
    ASSERT_EQ(1, SETFILETIMEQQ(file.data(), length_of(file), &now));
    const int32_t set = last_write_of(file);
    EXPECT_GE(set, before - 1);
    EXPECT_LE(set, std::time(nullptr) + 1);
    const std::string missing = dir.path("none.dat");
    clear_indicator();
    EXPECT_EQ(0, SETFILETIMEQQ(missing.data(), length_of(missing), &now));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
    EXPECT_FALSE(file_exists(missing));
}

TEST(RenameFile, RenamesButNeverReplaces) {
    TempDir dir;
    const std::string from = dir.path("old.txt"), to = dir.path("new.txt"), other = dir.path("other.txt");
    ASSERT_TRUE(write_file(from, "old"));
    ASSERT_TRUE(write_file(other, "other"));
    // RENAMEFILEQQ('old.txt', 'new.txt')
    EXPECT_EQ(1, RENAMEFILEQQ(from.data(), length_of(from), to.data(), length_of(to)));
    EXPECT_FALSE(file_exists(from));
    EXPECT_EQ("old", read_file(to));
    // onto a file that exists: refused, both kept
    clear_indicator();
    EXPECT_EQ(0, RENAMEFILEQQ(to.data(), length_of(to), other.data(), length_of(other)));
    EXPECT_EQ(EACCES, GETLASTERRORQQ());
    EXPECT_EQ("old", read_file(to));
    EXPECT_EQ("other", read_file(other));
    // a file that is not there
    clear_indicator();
    EXPECT_EQ(0, RENAMEFILEQQ(from.data(), length_of(from), to.data(), length_of(to)));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
}

}  // namespace
}  // namespace vornmd::test
