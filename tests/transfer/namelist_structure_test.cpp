// NAMELIST groups with variables of derived type (free-form rules): each component written
// with its qualified name, one per record, and components selected on input by "%" or "."
// with the subscripts of arrays of structures.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/input_file.hpp"
#include "transfer/namelist_support.hpp"

namespace vornmd {
namespace {

using test::field;
using test::Group;
using test::InputFile;
using test::records;
using test::written;

// TYPE PT; INTEGER K; REAL R(2); END TYPE
struct pt {
    int32_t k;
    float r[2];
};
// TYPE OUTER; TYPE(PT) P; INTEGER N; END TYPE
struct outer {
    pt p;
    int32_t n;
};

constexpr for_sword pt_bytes = sizeof(pt);
constexpr for_sword outer_bytes = sizeof(outer);

// TYPE(PT) V, W(3); TYPE(OUTER) O(2); NAMELIST /G/ V, W, O. A component of an array of
// structures is an array over the structure's elements, after its own dimensions.
struct Vars {
    pt v{};
    pt w[3]{};
    outer o[2]{};

    void add_to(Group& g) {
        g.structure("V");
        g.var("K").i4(&v.k);
        g.var("R").array(v.r);
        g.end_structure();
        g.structure("W", 1);
        g.var("K").bounded(FOR_TYPE_INT4, &w[0].k, &w[0].k, {{1, 3, pt_bytes}});
        g.var("R").bounded(FOR_TYPE_REAL4, &w[0].r[0], &w[0].r[0], {{1, 2, 4}, {1, 3, pt_bytes}});
        g.end_structure();
        g.structure("O", 1);
        g.structure("P");
        g.var("K").bounded(FOR_TYPE_INT4, &o[0].p.k, &o[0].p.k, {{1, 2, outer_bytes}});
        g.var("R").bounded(FOR_TYPE_REAL4, &o[0].p.r[0], &o[0].p.r[0],
                           {{1, 2, 4}, {1, 2, outer_bytes}});
        g.end_structure();
        g.var("N").bounded(FOR_TYPE_INT4, &o[0].n, &o[0].n, {{1, 2, outer_bytes}});
        g.end_structure();
        g.end();
    }
};

std::string ints(std::initializer_list<int> values) {
    std::string text;
    bool first = true;
    for (int v : values) {
        if (!first) text += ",";
        text += field(std::to_string(v), 12);
        first = false;
    }
    return text;
}

TEST(NamelistStructures, ComponentsAreWrittenByQualifiedNames) {
    Vars x;
    x.v = {1, {2.5f, 2.5f}};
    for (int e = 0; e < 3; ++e) x.w[e] = {10 + e, {0.5f, 0.5f}};
    for (int e = 0; e < 2; ++e) x.o[e] = {{20 + e, {0.5f, 0.5f}}, 30 + e};
    const std::string file = written(test::free_form(), [&] {
        Group g("G");
        x.add_to(g);
        EXPECT_EQ(0, test::write_nml(10, g));
    });
    const std::string halves = " 2*0.5000000    ,";
    // Each name is padded with blanks to the next multiple of 8 characters.
    auto named = [](const std::string& name) {
        return " " + name + test::blanks((name.size() / 8 + 1) * 8 - name.size()) + "=";
    };
    EXPECT_EQ(records({" &G",
                       named("V%K") + ints({1}) + ",",
                       named("V%R") + " 2*2.500000    ,",
                       named("W(1)%K") + ints({10}) + ",",
                       named("W(1)%R") + halves,
                       named("W(2)%K") + ints({11}) + ",",
                       named("W(2)%R") + halves,
                       named("W(3)%K") + ints({12}) + ",",
                       named("W(3)%R") + halves,
                       named("O(1)%P%K") + ints({20}) + ",",
                       named("O(1)%P%R") + halves,
                       named("O(1)%N") + ints({30}) + ",",
                       named("O(2)%P%K") + ints({21}) + ",",
                       named("O(2)%P%R") + halves,
                       named("O(2)%N") + ints({31}),
                       " /"}),
              file);
}

// READ (10, NML=G) with components named in the ways the free-form rules allow.
TEST(NamelistStructures, ComponentsAreSelectedOnInput) {
    InputFile in(10,
                 "&G V%K = 5, V.R = 1 2,\n"
                 " W(2)%K = 7, W%R(1) = 3*4,\n"
                 " W(1:2)%R(2) = 8 9, W(3)%R = 6,\n"
                 " o(2)%p%k = 3, O%N = 1 2 /\n",
                 {}, FOR_SF_NEWER_RULES);
    Vars x;
    Group g("G");
    x.add_to(g);
    ASSERT_EQ(0, test::read_nml(10, g, FOR_SF_NEWER_RULES));
    EXPECT_EQ(5, x.v.k);
    EXPECT_EQ(1.0f, x.v.r[0]);
    EXPECT_EQ(2.0f, x.v.r[1]);
    EXPECT_EQ(0, x.w[0].k);
    EXPECT_EQ(7, x.w[1].k);
    EXPECT_EQ(0, x.w[2].k);
    const float want_r[3][2] = {{4, 8}, {4, 9}, {6, 0}};
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(want_r[e][0], x.w[e].r[0]) << e;
        EXPECT_EQ(want_r[e][1], x.w[e].r[1]) << e;
    }
    EXPECT_EQ(0, x.o[0].p.k);
    EXPECT_EQ(3, x.o[1].p.k);
    EXPECT_EQ(1, x.o[0].n);
    EXPECT_EQ(2, x.o[1].n);
}

// What WRITE gives, READ takes back: every component of every element.
TEST(NamelistStructures, WrittenComponentsReadBack) {
    Vars x;
    x.v = {-1, {1.5f, -2.5f}};
    for (int e = 0; e < 3; ++e) x.w[e] = {e * 7, {e + 0.25f, -e - 0.5f}};
    for (int e = 0; e < 2; ++e) x.o[e] = {{e + 100, {1e5f, 0.125f * e}}, -e};
    const std::string file = written(test::free_form(), [&] {
        Group g("G");
        x.add_to(g);
        EXPECT_EQ(0, test::write_nml(10, g));
    });
    InputFile in(11, file, {}, FOR_SF_NEWER_RULES);
    Vars y;
    Group g("G");
    y.add_to(g);
    ASSERT_EQ(0, test::read_nml(11, g, FOR_SF_NEWER_RULES)) << file;
    EXPECT_EQ(0, std::memcmp(&x, &y, sizeof x)) << file;
}

TEST(NamelistStructures, InvalidComponentReferences) {
    const char* inputs[] = {
        "&G V%Q = 1 /",      // no such component
        "&G V = 1 /",        // a whole structure
        "&G V(1)%K = 1 /",   // subscripts of a scalar structure
        "&G W(4)%K = 1 /",   // beyond the array of structures
        "&G W(1,1)%K = 1 /", // more subscripts than it has dimensions
        "&G V%K%J = 1 /",    // a component of a component that is no structure
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        InputFile in(10, input, {}, FOR_SF_NEWER_RULES);
        Vars x;
        Group g("G");
        x.add_to(g);
        EXPECT_EQ(19, test::read_nml(10, g, FOR_SF_NEWER_RULES));
    }
}

}  // namespace
}  // namespace vornmd
