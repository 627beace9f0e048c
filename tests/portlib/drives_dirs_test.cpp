// Drives (sizes, the list, the current drive and its directory) and directories (made,
// made current, removed), with the error indicator of each failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <string>

#include "portlib/port_support.hpp"
#include "support/tempdir.hpp"

namespace vornmd::test {
namespace {

// The letter of the drive that holds the current directory ('C' on POSIX).
char current_letter() {
    const std::string here = current_dir();
    return here.size() >= 2 && here[1] == ':' ? static_cast<char>(std::toupper(here[0])) : 'C';
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR;
}

int32_t on_dir(int32_t(FOR_FORTRAN_CALL* routine)(const char*, int32_t), const std::string& dir) {
    return routine(dir.data(), length_of(dir));
}

TEST(DriveSize, BlankIsTheCurrentDriveAndNonLettersFail) {
    // ok = GETDRIVESIZEQQ(' ', total, avail)
    int32_t total = -7, available = -7;
    ASSERT_EQ(1, GETDRIVESIZEQQ(" ", 1, &total, &available));
    int64_t total64 = -7, free64 = -7;
    ASSERT_EQ(1, GETDRIVESIZEEXQQ(" ", 1, &total64, &free64));
    EXPECT_GT(total64, 0);
    EXPECT_GE(total64, free64);
    // The 32-bit total is the 64-bit one kept to 32 bits.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(total64)), total);
    // '@' is the current drive too, and so is the current drive's own letter.
    int64_t again = -7, again_free = -7;
    EXPECT_EQ(1, GETDRIVESIZEEXQQ("@", 1, &again, &again_free));
    EXPECT_EQ(total64, again);
    const std::string letter(1, current_letter());
    EXPECT_EQ(1, GETDRIVESIZEQQ(letter.data(), 1, &total, &available));
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(total64)), total);

    for (const char* drive : {"1", "#", ":"}) {
        clear_indicator();
        EXPECT_EQ(0, GETDRIVESIZEQQ(drive, 1, &total, &available)) << drive;
        EXPECT_EQ(EINVAL, GETLASTERRORQQ()) << drive;
        clear_indicator();
        EXPECT_EQ(0, GETDRIVESIZEEXQQ(drive, 1, &total64, &free64)) << drive;
        EXPECT_EQ(EINVAL, GETLASTERRORQQ()) << drive;
    }
}

#ifndef _WIN32
TEST(DriveSize, PosixHasOnlyDriveC) {
    int32_t total = 0, available = 0;
    int64_t total64 = 0, free64 = 0;
    clear_indicator();
    EXPECT_EQ(0, GETDRIVESIZEQQ("D", 1, &total, &available));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
    clear_indicator();
    EXPECT_EQ(0, GETDRIVESIZEEXQQ("q", 1, &total64, &free64));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
    EXPECT_EQ(1, GETDRIVESIZEEXQQ("c", 1, &total64, &free64));
}
#endif

TEST(Drives, ListAndCurrentDrive) {
    // drives = GETDRIVESQQ()  as CHARACTER(26)
    CharVar drives(26);
    GETDRIVESQQ(drives.data(), drives.length());
    const char here = current_letter();
    EXPECT_EQ(here, drives.bytes[here - 'A']);
    for (int i = 0; i < 26; ++i)
        EXPECT_TRUE(drives.bytes[i] == ' ' || drives.bytes[i] == 'A' + i) << drives.bytes;
#ifndef _WIN32
    EXPECT_EQ("  C" + std::string(23, ' '), drives.bytes);
#endif
    // CHANGEDRIVEQQ(drive)
    const std::string letter(1, here);
    EXPECT_EQ(1, CHANGEDRIVEQQ(letter.data(), 1));
    clear_indicator();
    EXPECT_EQ(0, CHANGEDRIVEQQ("9", 1));
    EXPECT_EQ(EINVAL, GETLASTERRORQQ());
#ifndef _WIN32
    clear_indicator();
    EXPECT_EQ(0, CHANGEDRIVEQQ("E", 1));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
#endif
}

TEST(DriveDirectory, CurrentDirectoryOfTheDrive) {
    TempDir dir;
    ScopedCwd in(dir.path());
    ASSERT_TRUE(in.ok());
    const std::string here = current_dir();
    // CHARACTER(300) d;  d = 'C';  n = GETDRIVEDIRQQ(d)  (a non-letter: the current drive)
    for (char first : {current_letter(), static_cast<char>(std::tolower(current_letter())), ' '}) {
        CharVar drivedir(300, ' ');
        drivedir.bytes[0] = first;
        EXPECT_EQ(length_of(here), GETDRIVEDIRQQ(drivedir.data(), drivedir.length())) << first;
        EXPECT_EQ(here, drivedir.trimmed()) << first;
    }
    // A variable too short for the directory holds its start; the result is 0.
    CharVar small(4, ' ');
    EXPECT_EQ(0, GETDRIVEDIRQQ(small.data(), small.length()));
    EXPECT_EQ(here.substr(0, 4), small.bytes);
#ifndef _WIN32
    CharVar other(30, ' ');
    other.bytes[0] = 'D';
    clear_indicator();
    EXPECT_EQ(0, GETDRIVEDIRQQ(other.data(), other.length()));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
#endif
}

TEST(Directories, MakeChangeAndRemoveLeaveNothingBehind) {
    TempDir dir;
    ScopedCwd in(dir.path());
    ASSERT_TRUE(in.ok());
    const std::string here = current_dir();
    // MAKEDIRQQ('sub'); MAKEDIRQQ('sub\inner')  (the Windows separator on every platform)
    EXPECT_EQ(1, on_dir(MAKEDIRQQ, "sub"));
    EXPECT_EQ(1, on_dir(MAKEDIRQQ, "sub\\inner  "));
    EXPECT_TRUE(is_directory(dir.path("sub") + separator + "inner"));
    clear_indicator();
    EXPECT_EQ(0, on_dir(MAKEDIRQQ, "sub"));
    EXPECT_EQ(EACCES, GETLASTERRORQQ());
    clear_indicator();
    EXPECT_EQ(0, on_dir(MAKEDIRQQ, "missing\\deeper"));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());

    // CHANGEDIRQQ('sub\inner'), and back up
    EXPECT_EQ(1, on_dir(CHANGEDIRQQ, "sub\\inner"));
    EXPECT_EQ(here + separator + "sub" + separator + "inner", current_dir());
    EXPECT_EQ(1, on_dir(CHANGEDIRQQ, "..\\.."));
    EXPECT_EQ(here, current_dir());
    clear_indicator();
    EXPECT_EQ(0, on_dir(CHANGEDIRQQ, "nowhere"));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());

    // DELDIRQQ: only an empty directory goes
    clear_indicator();
    EXPECT_EQ(0, on_dir(DELDIRQQ, "sub"));
    EXPECT_EQ(EACCES, GETLASTERRORQQ());
    EXPECT_EQ(1, on_dir(DELDIRQQ, "sub\\inner"));
    EXPECT_EQ(1, on_dir(DELDIRQQ, "sub"));
    EXPECT_FALSE(file_exists(dir.path("sub")));
    clear_indicator();
    EXPECT_EQ(0, on_dir(DELDIRQQ, "sub"));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
}

}  // namespace
}  // namespace vornmd::test
