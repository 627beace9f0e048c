// Full path names, their split into drive, directory, name and extension, and the search
// along a path variable; names written the Windows way on every platform.
#include <gtest/gtest.h>

#include <string>

#include "portlib/port_support.hpp"
#include "support/env.hpp"
#include "support/tempdir.hpp"

namespace vornmd::test {
namespace {

// Cuts at the last separator and drops it: "/tmp/x" gives "/tmp". For a directory directly under
// the root the result is empty, and the caller's added separator still makes a correct "/up.txt".
std::string parent_of(const std::string& dir) { return dir.substr(0, dir.find_last_of(separator)); }
// The drive of a full path ("C:"), or nothing where paths have none.
std::string drive_of(const std::string& full) {
    // The size test comes first because an empty string, which current_dir() gives on failure, has
    // no second character to look at.
    return full.size() >= 2 && full[1] == ':' ? full.substr(0, 2) : std::string();
}

TEST(FullPath, NamesAgainstTheCurrentDirectory) {
    TempDir dir;
    // Declared after dir and so destroyed before it: the process has left the directory by the
    // time dir's destructor runs.
    ScopedCwd in(dir.path());
    ASSERT_TRUE(in.ok());
    // Taken from the system after the change of directory, not from dir.path(): getcwd resolves
    // symbolic links, so the two spellings can differ.
    const std::string here = current_dir();
    const std::string s(1, separator);
    // Relative names are joined to the current directory, "." and ".." are resolved, either slash
    // is accepted, and a trailing separator is kept. A name starting with a separator takes only
    // the drive of the current directory. Trailing blanks are dropped, inner ones stay.
    struct full_case {
        const char* name;
        std::string full;
    } cases[] = {
        {"a.txt", here + s + "a.txt"},
        {"sub\\b.dat", here + s + "sub" + s + "b.dat"},
        {"sub/../c.f90", here + s + "c.f90"},
        {".\\d", here + s + "d"},
        {"..\\up.txt", parent_of(here) + s + "up.txt"},
        {"sub\\", here + s + "sub" + s},
        {"C:\\temp\\x.y", native("C:\\temp\\x.y")},
        {"c:\\Temp\\..\\z", native("c:\\z")},
        {"\\root.txt", drive_of(here) + s + "root.txt"},
        {"name with blanks  ", here + s + "name with blanks"},
    };
    for (const full_case& c : cases) {
        // length = FULLPATHQQ(name, path)
        CharVar path(300);
        // The length passed on counts the trailing blanks, as for a CHARACTER argument: the last
        // name goes in as 18 characters and counts as 16.
        const std::string name = c.name;
        clear_indicator();
        const int32_t length = FULLPATHQQ(name.data(), length_of(name), path.data(), path.length());
        EXPECT_EQ(length_of(c.full), length) << c.name;
        // trimmed() removes blanks only, so this also checks the padding: a '#' left over from the
        // fill would make the comparison fail.
        EXPECT_EQ(c.full, path.trimmed()) << c.name;
        EXPECT_EQ(0, GETLASTERRORQQ()) << c.name;
    }
}

TEST(FullPath, ShortVariableGetsTheStartAndTheWholeLength) {
    // CHARACTER(10) path;  n = FULLPATHQQ('C:\...\forty', path)
    const std::string name = "C:\\abcdefghij\\klmnopqrst\\uvwxyz0123456";
    // The variable holds 10 characters: "C:\abcdefg" on Windows, "/abcdefghi" on POSIX. The result
    // is still the length of the whole name, 38 or 36, so a caller can detect the cut by comparing
    // it with the variable's length.
    const std::string full = native(name);
    CharVar path(10);
    EXPECT_EQ(length_of(full), FULLPATHQQ(name.data(), length_of(name), path.data(), path.length()));
    EXPECT_EQ(full.substr(0, 10), path.bytes);
}

TEST(FullPath, FailuresSayEinval) {
    const std::string blank = "    ";
    const std::string too_long = "C:\\" + std::string(300, 'n');
    // One name has nothing but blanks, the other a single component of 300 characters. Both give
    // length 0.
    for (const std::string& name : {blank, too_long}) {
        CharVar path(20);
        // Cleared in each round; otherwise the EINVAL of the blank name would satisfy the check
        // for the long one.
        clear_indicator();
        EXPECT_EQ(0, FULLPATHQQ(name.data(), length_of(name), path.data(), path.length()));
        EXPECT_EQ(EINVAL, GETLASTERRORQQ());
    }
#ifndef _WIN32
    // POSIX has the one drive C:.
    const std::string other_drive = "D:\\x";
    CharVar path(20);
    clear_indicator();
    EXPECT_EQ(0, FULLPATHQQ(other_drive.data(), length_of(other_drive), path.data(), path.length()));
    EXPECT_EQ(EINVAL, GETLASTERRORQQ());
#endif
}

// The four parts without their trailing blanks, and the value SPLITPATHQQ returned, which is the
// length of the directory part or 0 on failure.
struct Parts {
    std::string drive, dir, name, ext;
    int32_t result;
};

Parts split(const std::string& path) {
    // Each variable is wider than the parts expected in it, so nothing is cut and the padding
    // shows. An empty part compares equal to "" only if its variable was filled with blanks
    // throughout. dir must also have room for the temporary directory's path.
    CharVar drive(4), dir(200), name(60), ext(20);
    Parts p;
    p.result = SPLITPATHQQ(path.data(), length_of(path), drive.data(), drive.length(), dir.data(),
                           dir.length(), name.data(), name.length(), ext.data(), ext.length());
    p.drive = drive.trimmed();
    p.dir = dir.trimmed();
    p.name = name.trimmed();
    p.ext = ext.trimmed();
    return p;
}

TEST(SplitPath, DriveDirectoryNameAndExtension) {
    // n = SPLITPATHQQ(path, drive, dir, name, ext), the parts as Windows gives them; on
    // POSIX the drive is empty and the separators are "/".
    struct split_case {
        // Only the last dot of the last component starts the extension: "archive.tar.gz" splits
        // into "archive.tar" and ".gz", ".profile" is all extension, and the dot in "dir.d" does
        // not count. The path is made full before the split, so "\a\b\..\c.txt" has the directory
        // "\a\".
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\temp\\sub\\file.txt", "\\temp\\sub\\", "file", ".txt"},
        {"C:\\temp\\archive.tar.gz", "\\temp\\", "archive.tar", ".gz"},
        {"C:\\temp\\README", "\\temp\\", "README", ""},
        {"C:\\temp\\.profile", "\\temp\\", "", ".profile"},
        {"C:\\", "\\", "", ""},
        {"C:/mixed\\seps/x.y", "\\mixed\\seps\\", "x", ".y"},
        {"C:\\dir.d\\noext", "\\dir.d\\", "noext", ""},
        {"C:\\a\\b\\..\\c.txt", "\\a\\", "c", ".txt"},
    };
    for (const split_case& c : cases) {
        const Parts p = split(c.path);
        const std::string dir = native(c.dir);
        // native("C:") is "C:" on Windows and empty on POSIX.
        EXPECT_EQ(native("C:"), p.drive) << c.path;
        EXPECT_EQ(dir, p.dir) << c.path;
        EXPECT_EQ(c.name, p.name) << c.path;
        EXPECT_EQ(c.ext, p.ext) << c.path;
        // The directory's length includes both outer separators: "\temp\sub\" gives 10.
        EXPECT_EQ(length_of(dir), p.result) << c.path;
    }
}

TEST(SplitPath, RelativeNameSplitsItsFullPath) {
    TempDir dir;
    ScopedCwd in(dir.path());
    ASSERT_TRUE(in.ok());
    const std::string here = current_dir();
    const Parts p = split("prog.f90");
    const std::string drive = drive_of(here);
    EXPECT_EQ(drive, p.drive);
    // The drive is reported separately, so it is taken off the front here; the directory part ends
    // with a separator, which getcwd does not supply.
    EXPECT_EQ(here.substr(drive.size()) + separator, p.dir);
    EXPECT_EQ("prog", p.name);
    EXPECT_EQ(".f90", p.ext);
}

TEST(SplitPath, BlankPathFails) {
    clear_indicator();
    // split() builds all four parts even after a failure, but only the result and the indicator
    // are checked.
    EXPECT_EQ(0, split("   ").result);
    EXPECT_EQ(EINVAL, GETLASTERRORQQ());
}

TEST(FindFile, CurrentDirectoryThenEachDirectoryOfTheVariable) {
    TempDir dir;
    ASSERT_EQ(0, mkdir(dir.path("one").c_str(), 0755));
    ASSERT_EQ(0, mkdir(dir.path("two").c_str(), 0755));
    // The file exists only in "two", while "one" stays empty, so the search has to go on past a
    // directory without a match.
    ASSERT_TRUE(write_file(dir.path("two") + separator + "tool.cfg", "x"));
    ASSERT_TRUE(write_file(dir.path("here.cfg"), "x"));
    ScopedCwd in(dir.path());
    ASSERT_TRUE(in.ok());
    const std::string here = current_dir();
#ifdef _WIN32
    // The doubled ";" leaves an empty entry between the directories, which must not end the
    // search: tool.cfg is still found in "two".
    const std::string list = here + "\\one;;" + here + "\\two";
#else
    // The same list with the POSIX separator ":", again with an empty entry in the middle.
    const std::string list = here + "/one::" + here + "/two";
#endif
    ScopedEnv path_variable("VORNMD_TEST_SEARCH", list.c_str());
    const std::string variable = "VORNMD_TEST_SEARCH";
    struct find_case {
        const char* file;
        // here.cfg lies in none of the listed directories, so finding it shows that the current
        // directory is searched as well.
        std::string found;  // empty: not found
    } cases[] = {
        {"tool.cfg", here + separator + "two" + separator + "tool.cfg"},
        {"here.cfg", here + separator + "here.cfg"},
        {"missing.cfg", ""},
    };
    for (const find_case& c : cases) {
        // n = FINDFILEQQ(file, 'VORNMD_TEST_SEARCH', path)
        CharVar path(300);
        const std::string file = c.file;
        clear_indicator();
        const int32_t n = FINDFILEQQ(file.data(), length_of(file), variable.data(),
                                     length_of(variable), path.data(), path.length());
        // For a missing file found is empty, so the expected result is 0.
        EXPECT_EQ(length_of(c.found), n) << c.file;
        if (c.found.empty()) {
            // After a failed search the contents of path are not checked, only the error.
            EXPECT_EQ(ENOENT, GETLASTERRORQQ()) << c.file;
        } else {
            EXPECT_EQ(c.found, path.trimmed()) << c.file;
        }
    }
}

}  // namespace
}  // namespace vornmd::test
