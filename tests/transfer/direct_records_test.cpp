// Direct-access records and other processes: a record written is in the file for another
// process while the writer keeps its unit, a record read is the file's current one; and
// the file position that statements after direct records rely on.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/child.hpp"
#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

// OPEN (unit, FILE=path, ACCESS='DIRECT', FORM='UNFORMATTED', RECL=4, SHARED)
int open_shared(int32_t unit, const std::string& path) {
    Keys k;
    int32_t yes = 1;
    file_key(k, path);
    word_key(k, open_key::access, "DIRECT");
    word_key(k, open_key::form, "UNFORMATTED");
    k.key(open_key::recl).value_i4(4);
    k.key(open_key::shared).i4(&yes);
    k.end();
    return open_stmt(unit, k);
}

// A record of 16 bytes (RECL=4 words) as the items of one statement: two REAL(8) scalars
// (moved through the record buffer) or one REAL(8) array of two elements, exactly the record
// (moved straight between the variable and the file).

void add_items(Items& it, double* v, bool whole_array) {
    if (whole_array) it.array(v, {1, 2});
    else it.r8(&v[0]).r8(&v[1]);
    it.end();
}

// Each layout runs in a test of its own: on Windows the child runs its test again up to its
// own call, so what follows a child in the same test must not need that child's records.
void seen_by_another_process(bool whole_array) {
    TempDir dir;
    const std::string path = dir.path("shared.dat");
    ASSERT_EQ(0, open_shared(10, path));
    // WRITE (10, REC=2) 2.5D0, -7.0D0
    double out[2] = {2.5, -7.0};
    Items w;
    add_items(w, out, whole_array);
    ASSERT_EQ(0, write_dir(10, w, 2));

    // The other process, with unit 10 still open here:
    //   OPEN (11, FILE=path, ..., SHARED); READ (11, REC=2) x; WRITE (11, REC=3) y
    child_result r = run_child([&] {
        ASSERT_EQ(0, open_shared(11, path));
        double got[2] = {};
        Items rd;
        add_items(rd, got, whole_array);
        ASSERT_EQ(0, read_dir(11, rd, 2));
        EXPECT_EQ(2.5, got[0]);
        EXPECT_EQ(-7.0, got[1]);
        double other[2] = {1e300, -0.125};
        Items wr;
        add_items(wr, other, whole_array);
        ASSERT_EQ(0, write_dir(11, wr, 3));
        EXPECT_EQ(0, close_plain(11));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;

    // READ (10, REC=3) x: the record the other process wrote; then REC=2 again.
    double back[2] = {};
    Items rd3;
    add_items(rd3, back, whole_array);
    ASSERT_EQ(0, read_dir(10, rd3, 3));
    EXPECT_EQ(1e300, back[0]);
    EXPECT_EQ(-0.125, back[1]);
    Items rd2;
    add_items(rd2, back, whole_array);
    ASSERT_EQ(0, read_dir(10, rd2, 2));
    EXPECT_EQ(2.5, back[0]);
    EXPECT_EQ(-7.0, back[1]);
    EXPECT_EQ(0, close_plain(10));
    EXPECT_EQ(48u, read_file(path).size());
}

TEST(DirectRecords, ScalarItemsSeenByAnotherProcessWhileTheUnitStaysOpen) {
    seen_by_another_process(false);
}
TEST(DirectRecords, WholeRecordItemSeenByAnotherProcessWhileTheUnitStaysOpen) {
    seen_by_another_process(true);
}

// The file position after direct records is after the last record transferred, as FTELL
// reports it and as the file's handle stands when the program is given it.
TEST(DirectRecords, PositionAfterTheLastRecordTransferred) {
    TempDir dir;
    const std::string path = dir.path("pos.dat");
    ASSERT_EQ(0, open_unit(10, path, {{{open_key::access, "DIRECT"}}, 2}));
    int32_t a = 1, b = 2;
    Items w;
    w.i4(&a).i4(&b).end();
    ASSERT_EQ(0, write_dir(10, w, 4));  // WRITE (10, REC=4) a, b
    EXPECT_EQ(32, __msportlib_d_curpos(10));
    ASSERT_EQ(0, write_dir(10, w, 1));  // WRITE (10, REC=1) a, b
    EXPECT_EQ(8, __msportlib_d_curpos(10));
    int32_t x = 0, y = 0;
    Items r;
    r.i4(&x).i4(&y).end();
    ASSERT_EQ(0, read_dir(10, r, 4));   // READ (10, REC=4) x, y
    EXPECT_EQ(32, __msportlib_d_curpos_i8(10));
    // A record past the end is missing (36); the position stays at the start of that record.
    EXPECT_EQ(36, read_dir(10, r, 6));
    EXPECT_EQ(40, __msportlib_d_curpos(10));
    // FSEEK (10, 8, 0) then READ (10, REC=2): the record number decides, not the pointer.
    ASSERT_EQ(0, __msportlib_d_fseek_i8(10, 8, 0, 0));
    EXPECT_EQ(8, __msportlib_d_curpos(10));
    x = y = 7;
    ASSERT_EQ(0, read_dir(10, r, 2));   // never written, but inside the file: zero bytes
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(16, __msportlib_d_curpos(10));
    close_plain(10);
}

}  // namespace
}  // namespace vornmd
