// DEFINE FILE, FIND, DELETE, REWRITE and UNLOCK: the records they touch byte for byte, the
// associated variable, relative files whose deleted records a sequential READ passes over,
// and each statement's errors through IOSTAT= and as diagnostics.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/positioning_support.hpp"
#include "support/tempdir.hpp"
#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

constexpr uint32_t record_marker = FOR_SF_BLANK_ZERO;  // relative files with deletion marks

int define_file(int32_t unit, int32_t records, int32_t words, int32_t* variable,
                uint32_t flags = FOR_SF_ERR_HANDLED) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_define_file(frame, unit, flags, records, words, variable, FOR_TYPE_INT4);
}
int find(int32_t unit, int32_t record, uint32_t flags = FOR_SF_ERR_HANDLED) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_find(frame, unit, flags, record);
}
int delete_record(int32_t unit, int32_t record, uint32_t flags = FOR_SF_ERR_HANDLED) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_delete(frame, unit, flags, record);
}
int delete_current(int32_t unit) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return for_delete_i8(frame, unit, FOR_SF_ERR_HANDLED | FOR_SF_CURRENT_RECORD, 0);
}
// WRITE (unit'record) text, READ (unit'record) text.
int write_record(int32_t unit, int32_t record, const std::string& text) {
    Items it;
    it.chars(text.data(), static_cast<int32_t>(text.size())).end();
    return write_dir(unit, it, record);
}
int read_record(int32_t unit, int32_t record, std::string* text) {
    Items it;
    it.chars(text->data(), static_cast<int32_t>(text->size())).end();
    return read_dir(unit, it, record);
}

// OPEN (unit, FILE=path, FORM='UNFORMATTED', ORGANIZATION='RELATIVE', RECL=1 (4 bytes),
// ASSOCIATEVARIABLE=v, ACCESS=access) with the record-marker option.
int open_relative(int32_t unit, const std::string& path, const char* access, int32_t* variable) {
    Keys k;
    file_key(k, path);
    word_key(k, open_key::form, "UNFORMATTED");
    word_key(k, open_key::organization, "RELATIVE");
    word_key(k, open_key::access, access);
    int32_t recl = 1;
    k.key(open_key::recl).i4(&recl);
    if (variable != nullptr) k.key(open_key::assoc_variable).i4(variable);
    k.end();
    return open_stmt(unit, k, FOR_SF_ERR_HANDLED | record_marker);
}

// DEFINE FILE 11(5, 10, U, v): 20-byte direct records, at most 5; the first WRITE (11'2)
// connects fort.11; the associated variable follows every statement; FIND moves to a
// record and checks the limit.
TEST(DefineFile, DescribesTheConnectionOfTheFirstStatement) {
    TempDir dir;
    child_result r = run_child([] {
        int32_t v = -1;
        EXPECT_EQ(error_number::record_out_of_range, define_file(11, 0, 10, &v));
        EXPECT_EQ(error_number::inconsistent_record_length, define_file(11, 5, 0, &v));
        ASSERT_EQ(0, define_file(11, 5, 10, &v));
        EXPECT_EQ(error_number::duplicate_file_specifications, define_file(11, 5, 10, &v));
        ASSERT_EQ(0, write_record(11, 2, "second"));
        EXPECT_EQ(3, v);
        EXPECT_EQ(error_number::unit_already_open, define_file(11, 5, 10, &v));
        ASSERT_EQ(0, find(11, 4));
        EXPECT_EQ(4, v);
        EXPECT_EQ(error_number::record_out_of_range, find(11, 0));
        EXPECT_EQ(error_number::record_out_of_range, find(11, 6));
        EXPECT_EQ(4, v);
        std::string back(20, '?');
        ASSERT_EQ(0, read_record(11, 2, &back));
        EXPECT_EQ("second" + std::string(14, '\0'), back);
        EXPECT_EQ(0, close_plain(11));
        EXPECT_EQ(std::string(20, '\0') + "second" + std::string(14, '\0'), read_file("fort.11"));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

// FIND (u'r) needs a direct-access unit (26) and a record within the limit (25).
TEST(Find, NeedsADirectAccessUnit) {
    EXPECT_EQ(error_number::open_or_define_file_required, find(61, 1));
    close_plain(61);
    TempDir dir;
    ASSERT_EQ(0, open_layout(10, dir.path("s.txt"), {"text", {}}));
    EXPECT_EQ(error_number::open_or_define_file_required, find(10, 1));
    ASSERT_EQ(0, close_plain(10));
    OpenKeys direct{{{open_key::access, "DIRECT"}}, 2, 3};
    ASSERT_EQ(0, open_unit(10, dir.path("d.dat"), direct));
    EXPECT_EQ(0, find(10, 3));
    EXPECT_EQ(3, find_unit(10)->record_number);
    EXPECT_EQ(error_number::record_out_of_range, find(10, 4));
    ASSERT_EQ(0, close_plain(10));
}

// DELETE (u'2) of a relative file overwrites the record with its deletion mark and zero
// bytes; a direct READ of it is error 36; a sequential READ passes over it; DELETE of the
// current record deletes the record the last READ delivered (53 before any READ).
TEST(Delete, RelativeFilesAndTheSequentialRead) {
    TempDir dir;
    const std::string path = dir.path("rel.dat");
    int32_t v = 0;
    ASSERT_EQ(0, open_relative(10, path, "DIRECT", &v));
    for (int32_t rec = 1; rec <= 4; ++rec)
        ASSERT_EQ(0, write_record(10, rec, std::string(4, static_cast<char>('a' + rec - 1))));
    ASSERT_EQ(0, delete_record(10, 2));
    EXPECT_EQ(3, v);
    std::string got(4, '?');
    EXPECT_EQ(error_number::no_such_record, read_record(10, 2, &got));
    ASSERT_EQ(0, read_record(10, 3, &got));
    EXPECT_EQ("cccc", got);
    EXPECT_EQ(error_number::record_out_of_range, delete_record(10, 0));
    EXPECT_EQ(error_number::delete_error, delete_current(10));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ(" aaaa" + bytes({'@', 0, 0, 0, 0}) + " cccc dddd", read_file(path));

    // The same file read in sequence: records 1, 3 and 4.
    const Layout sequential{"relative", {{open_key::organization, "RELATIVE"}}, 1,
                            record_marker, false};
    ASSERT_EQ(0, open_layout(10, path, sequential));
    EXPECT_EQ(error_number::no_current_record, delete_current(10));  // nothing read yet
    for (const char* expected : {"aaaa", "cccc"}) {
        ASSERT_EQ(0, get_record(10, sequential, 4, &got));
        EXPECT_EQ(expected, got);
    }
    EXPECT_EQ(4, find_unit(10)->record_number);
    ASSERT_EQ(0, delete_current(10));
    EXPECT_EQ(error_number::open_or_define_file_required, delete_record(10, 1));
    ASSERT_EQ(0, get_record(10, sequential, 4, &got));
    EXPECT_EQ("dddd", got);
    EXPECT_EQ(-1, get_record(10, sequential, 4, &got));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ(" aaaa" + bytes({'@', 0, 0, 0, 0, '@', 0, 0, 0, 0}) + " dddd", read_file(path));
}

// DELETE where there is nothing it may delete: a sequential file (55), a read-only unit
// (47), a record number on a relative file of sequential access (26). The file does not
// change.
TEST(Delete, FilesThatAllowNoDeletion) {
    TempDir dir;
    const std::string path = dir.path("seq.dat");
    const Layout text{"text", {}};
    ASSERT_EQ(0, open_layout(10, path, text));
    ASSERT_EQ(0, put_record(10, text, "keep"));
    EXPECT_EQ(error_number::delete_error, delete_record(10, 1));
    EXPECT_EQ(error_number::delete_error, delete_current(10));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ("keep\r\n", read_file(path));
    const Layout read_only{"read-only", {{open_key::action, "READ"}}};
    ASSERT_EQ(0, open_layout(10, path, read_only));
    EXPECT_EQ(error_number::write_readonly, delete_record(10, 1));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ("keep\r\n", read_file(path));
}

// REWRITE (u) of the record last read replaces it in place, with its mark on a relative
// file; its items may come in several calls.
TEST(Rewrite, ReplacesTheRecordLastTransferred) {
    TempDir dir;
    const std::string path = dir.path("rw.dat");
    ASSERT_EQ(0, open_relative(10, path, "DIRECT", nullptr));
    for (int32_t rec = 1; rec <= 3; ++rec) ASSERT_EQ(0, write_record(10, rec, "old" + std::to_string(rec)));
    std::string got(4, '?');
    ASSERT_EQ(0, read_record(10, 2, &got));
    // REWRITE (10) 'NE', 'W2'
    Items it;
    it.chars("NE").batch().chars("W2").end();
    ASSERT_EQ(0, for_rewrite(it.frame(), 10, FOR_SF_ERR_HANDLED, it.desc(0), it.addr(0)));
    ASSERT_EQ(0, for_rewrite_xmit(it.frame(), it.desc(1), it.addr(1)));
    EXPECT_EQ(3, find_unit(10)->record_number);
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ(" old1 NEW2 old3", read_file(path));
}

// REWRITE where there is no record to replace: an unconnected unit (53), a read-only unit
// (47), a formatted unit (256, IOSTAT 31), a sequential unit (31).
TEST(Rewrite, Errors) {
    TempDir dir;
    const std::string path = dir.path("e.dat");
    ASSERT_TRUE(write_file(path, "abcdefgh"));
    auto rewrite = [](int32_t unit) {
        Items it;
        it.chars("zz").end();
        return for_rewrite(it.frame(), unit, FOR_SF_ERR_HANDLED, it.desc(), it.addr());
    };
    EXPECT_EQ(error_number::no_current_record, rewrite(62));
    close_plain(62);
    const std::vector<std::pair<Layout, int>> cases = {
        {{"read-only direct", {{open_key::access, "DIRECT"}, {open_key::action, "READ"}}, 1, 0, false},
         error_number::write_readonly},
        {{"formatted direct", {{open_key::access, "DIRECT"}}, 4}, error_number::mixed_access},
        {{"sequential", {}, 0, 0, false}, error_number::mixed_access},
    };
    for (const auto& [layout, error] : cases) {
        SCOPED_TRACE(layout.name);
        ASSERT_EQ(0, open_layout(10, path, layout));
        EXPECT_EQ(error, rewrite(10));
        ASSERT_EQ(0, close_plain(10));
        EXPECT_EQ("abcdefgh", read_file(path));
    }
}

// UNLOCK owns the unit a moment and changes nothing; an invalid unit is error 32.
TEST(Unlock, OwnsTheUnitOnly) {
    TempDir dir;
    const Layout text{"text", {}};
    ASSERT_EQ(0, open_layout(10, dir.path("u.txt"), text));
    for_word frame[FOR_FRAME_WORDS] = {};
    EXPECT_EQ(0, for_unlock(frame, 10, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(0u, frame[FOR_FRAME_LUB]);
    EXPECT_EQ(0, put_record(10, text, "still usable"));
    EXPECT_EQ(error_number::invalid_unit, for_unlock(frame, -9, FOR_SF_ERR_HANDLED));
    ASSERT_EQ(0, close_plain(10));
}

// Without IOSTAT= the record-access errors are shown and end the program: DELETE on a
// sequential file, FIND past the record limit.
TEST(KeyedStatements, ErrorsWithoutIostatEndTheProgram) {
    struct Case {
        const char* what;
        bool direct;
        const char* message;
        int status;
    };
    const Case cases[] = {
        {"DELETE (10'1)", false, "zizidi: severe (55): DELETE error, unit 10, file ", 55},
        {"FIND (10'9)", true, "zizidi: severe (25): record number outside range, unit 10, file ", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        child_result r = run_child([&c] {
            OpenKeys keys{{{open_key::access, c.direct ? "DIRECT" : "SEQUENTIAL"}}, 1, 3};
            if (!c.direct) keys = OpenKeys{};
            ASSERT_EQ(0, open_unit(10, "f.dat", keys));
            if (c.direct) find(10, 9, 0);
            else delete_record(10, 1, 0);
            std::printf("not reached\n");
        }, clean_child(dir.path()));
        EXPECT_EQ(c.status, r.exit_code);
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
    }
}

}  // namespace
}  // namespace vornmd
