// A file NAMELIST WRITE makes is read back by NAMELIST READ to equal values: every type and
// shape, in each form a unit writes (standard, free-form with delimiters, compatible,
// FORTRAN carriage control, short records).
#include <climits>
#include <complex>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/input_file.hpp"
#include "transfer/namelist_support.hpp"

namespace vornmd {
namespace {

using test::Group;
using test::InputFile;

// Values the list-directed fields hold exactly: reals of at most 7 (REAL) and 15 (DOUBLE
// PRECISION) significant digits.
struct Vars {
    int8_t i1 = -128;
    int16_t i2 = 32767;
    int32_t i4 = INT32_MIN;
    int64_t i8 = INT64_MIN;
    uint32_t u4 = 4000000000u;
    int8_t l1 = -1;
    int16_t l2 = 0;
    int32_t l4 = -1;
    int64_t l8 = -1;
    float r4 = -0.1f, r4_small = 1.5e-30f, r4_big = 3.402823e38f;
    double r8 = 0.1, r8_big = -1.25e300;
    std::complex<float> c8{0.5f, -1e10f};
    std::complex<double> c16{-2.5, 123456789.125};
    char s[12] = {'I', 't', '\'', 's', ' ', '"', 'q', '"', ',', '/', ' ', ' '};
    int32_t runs[7] = {1, 1, 1, 2, 3, 3, -4};
    double grid[2][3] = {{1, 2, 2}, {2, 5, 6}};  // GRID(3,2)
    int32_t backwards[5] = {1, 2, 3, 4, 5};       // written as BACKWARDS(5:1:-2)
    char words[4][3] = {{'a', 'b', ' '}, {'a', 'b', ' '}, {'$', '&', '!'}, {'x', '\'', 'y'}};
    int32_t flags[3] = {-1, 0, 0};
    std::complex<float> zs[2] = {{1, 2}, {1, 2}};
    float none[1] = {7};
    char tail[200];

    Vars() {
        for (int n = 0; n < 200; ++n) tail[n] = static_cast<char>("ab'c "[n % 5]);
    }
    // Every variable with every byte changed, so that nothing passes unread; what the group
    // does not name (the elements the section leaves out, the zero-sized array) stays.
    void scramble() {
        Vars kept = *this;
        std::memset(static_cast<void*>(this), 0x5A, sizeof *this);
        backwards[1] = kept.backwards[1];
        backwards[3] = kept.backwards[3];
        none[0] = kept.none[0];
    }
    // The bytes of every variable, one after another (padding aside).
    std::string bytes() const {
        std::string b;
        auto add = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
        add(&i1, 1), add(&i2, 2), add(&i4, 4), add(&i8, 8), add(&u4, 4);
        add(&l1, 1), add(&l2, 2), add(&l4, 4), add(&l8, 8);
        add(&r4, 4), add(&r4_small, 4), add(&r4_big, 4), add(&r8, 8), add(&r8_big, 8);
        add(&c8, sizeof c8), add(&c16, sizeof c16), add(s, sizeof s), add(runs, sizeof runs);
        add(grid, sizeof grid), add(backwards, sizeof backwards), add(words, sizeof words);
        add(flags, sizeof flags), add(zs, sizeof zs), add(none, sizeof none), add(tail, sizeof tail);
        return b;
    }

    void add_to(Group& g) {
        g.var("I1").i1(&i1);
        g.var("I2").i2(&i2);
        g.var("I4").i4(&i4);
        g.var("I8").i8(&i8);
        g.var("U4").u4(&u4);
        g.var("L1").l1(&l1);
        g.var("L2").l2(&l2);
        g.var("L4").l4(&l4);
        g.var("L8").l8(&l8);
        g.var("R4").r4(&r4);
        g.var("R4_SMALL").r4(&r4_small);
        g.var("R4_BIG").r4(&r4_big);
        g.var("R8").r8(&r8);
        g.var("R8_BIG").r8(&r8_big);
        g.var("C8").c8(&c8);
        g.var("C16").c16(&c16);
        g.var("S").chars(s);
        g.var("RUNS").array(runs);
        g.var("GRID").array(&grid[0][0], {{1, 3}, {1, 2}});
        g.var("BACKWARDS").section(backwards, {5}, {{5, 1, -2}});
        g.var("WORDS").char_array(&words[0][0], 3, 4);
        g.var("FLAGS").contiguous(FOR_TYPE_LOGICAL4, flags, sizeof flags);
        g.var("ZS").array(zs);
        g.var("NONE").array(none, {1, 0});
        g.var("TAIL").chars(tail);
        g.end();
    }
};

struct Form {
    const char* what;
    test::NmlConnection connection;  // how the file is written
    uint32_t read_flags;             // the READ's flags (bit 18 for free-form files)
};

TEST(NamelistRoundTrip, WrittenValuesReadBackEqual) {
    const Form forms[] = {
        {"standard", {}, 0},
        {"free-form, DELIM='QUOTE'", test::free_form({{open_key::delim, "QUOTE"}}), FOR_SF_NEWER_RULES},
        {"free-form, DELIM='APOSTROPHE'", test::free_form({{open_key::delim, "APOSTROPHE"}}),
         FOR_SF_NEWER_RULES},
        {"compatible separators", {FOR_SF_COMPAT, {}, 0}, 0},
        {"FORTRAN carriage control", {0, {{open_key::carriage_control, "FORTRAN"}}, 0}, 0},
        {"records of 40 characters", {0, {}, 40}, 0},
        {"free-form records of 40", {FOR_SF_NEWER_RULES, {{open_key::delim, "QUOTE"}}, 40},
         FOR_SF_NEWER_RULES},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        Vars original;
        const std::string file = test::written(f.connection, [&] {
            Group g("ROUND");
            original.add_to(g);
            EXPECT_EQ(0, test::write_nml(10, g));
        });
        InputFile in(11, file, {}, f.read_flags);
        Vars back;
        back.scramble();
        Group g("ROUND");
        back.add_to(g);
        ASSERT_EQ(0, test::read_nml(11, g, f.read_flags)) << file;
        EXPECT_EQ(original.bytes(), back.bytes()) << file;
    }
}

}  // namespace
}  // namespace vornmd
