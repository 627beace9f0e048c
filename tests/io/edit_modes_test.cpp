// DECIMAL=, ROUND= and SIGN= of OPEN: kept by a formatted unit, answered by INQUIRE with
// their defaults, changed by a re-OPEN of the same file, refused on an unformatted unit;
// a data-transfer statement's own value that is none of the words is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "format/fmt_support.hpp"
#include "io/connect_support.hpp"
#include "support/specifiers.hpp"
#include "support/tempdir.hpp"
#include "zizidi/diag/conditions.hpp"

namespace vornmd {
namespace {

using namespace test;

struct Modes {
    std::string decimal, round, sign;
    bool operator==(const Modes&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Modes& m) {
    return out << m.decimal << "/" << m.round << "/" << m.sign;
}

// INQUIRE (unit, DECIMAL=d, ROUND=r, SIGN=s), trailing blanks dropped.
Modes inquire_modes(int32_t unit) {
    char d[20], r[20], s[20];
    Keys k;
    k.key(open_key::decimal).chars(d).key(open_key::round).chars(r).key(open_key::sign).chars(s).end();
    EXPECT_EQ(0, for_inquire(k.frame(), unit, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
    auto trimmed = [](const char* text) {
        std::string t(text, 20);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    return {trimmed(d), trimmed(r), trimmed(s)};
}

TEST(EditModes, OpenKeepsThemAndInquireAnswersWithDefaults) {
    TempDir dir;
    const std::string path = dir.path("m.txt");
    // OPEN (40, FILE='m.txt') then INQUIRE: the defaults of a formatted unit.
    ASSERT_EQ(0, open_file(40, path));
    EXPECT_EQ((Modes{"POINT", "PROCESSOR_DEFINED", "PROCESSOR_DEFINED"}), inquire_modes(40));
    // OPEN (40, FILE='m.txt', decimal='comma', sign='plus'): the same file again.
    ASSERT_EQ(0, open_file(40, path, {{open_key::decimal, "comma"}, {open_key::sign, "plus"}}));
    EXPECT_EQ((Modes{"COMMA", "PROCESSOR_DEFINED", "PLUS"}), inquire_modes(40));
    // OPEN (40, FILE='m.txt', ROUND='ZERO  '): what it does not name stays.
    ASSERT_EQ(0, open_file(40, path, {{open_key::round, "ZERO  "}}));
    EXPECT_EQ((Modes{"COMMA", "ZERO", "PLUS"}), inquire_modes(40));
    EXPECT_EQ(0, close_unit(40));
    // Not connected: no modes.
    EXPECT_EQ((Modes{"UNDEFINED", "UNDEFINED", "UNDEFINED"}), inquire_modes(40));
    // A new connection starts from the defaults again.
    ASSERT_EQ(0, open_file(40, path, {{open_key::round, "NEAREST"}}));
    EXPECT_EQ((Modes{"POINT", "NEAREST", "PROCESSOR_DEFINED"}), inquire_modes(40));
    EXPECT_EQ(0, close_unit(40));
}

TEST(EditModes, OpenRefusesThemWhereTheyCannotApply) {
    TempDir dir;
    struct refusal_case {
        const char* form;
        int code;
        const char* word;
        int expected;
    } cases[] = {
        {"FORMATTED", open_key::decimal, "COMA", error_number::open_keyword_value},
        {"FORMATTED", open_key::round, "HALF", error_number::open_keyword_value},
        {"FORMATTED", open_key::sign, "MINUS", error_number::open_keyword_value},
        {"UNFORMATTED", open_key::decimal, "COMMA", error_number::inconsistent_open_close},
        {"UNFORMATTED", open_key::sign, "PLUS", error_number::inconsistent_open_close},
    };
    for (const refusal_case& c : cases) {
        EXPECT_EQ(c.expected, open_file(41, dir.path("r.dat"), {{open_key::form, c.form}, {c.code, c.word}}))
            << c.form << " " << c.word;
        Keys k;
        int32_t opened = -1;
        k.key(open_key::opened).l4(&opened).end();
        ASSERT_EQ(0, for_inquire(k.frame(), 41, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
        EXPECT_EQ(0, opened) << "a failed OPEN leaves the unit unconnected";
    }
}

TEST(EditModes, StatementValueThatIsNoneOfTheWords) {
    TempDir dir;
    ASSERT_EQ(0, open_file(42, dir.path("w.txt"), {{open_key::status, "REPLACE"}}));
    static const Format f("(F6.2)");
    double x = 1.5;
    struct value_case {
        Specifiers specifiers;
        const char* what;
    } cases[] = {
        {Specifiers().decimal("PERIOD"), "DECIMAL"}, {Specifiers().round("UPWARD"), "ROUND"},
        {Specifiers().sign("NONE"), "SIGN"},         {Specifiers().delim("SLASH"), "DELIM"},
        {Specifiers().blank("NIL"), "BLANK"},           {Specifiers().pad(" "), "PAD"},
    };
    for (const value_case& c : cases) {
        Items it;
        it.r8(&x).end();
        EXPECT_EQ(error_number::invalid_argument, write_seq_fmt(42, f.code(), it, c.specifiers)) << c.what;
    }
    EXPECT_EQ(0, close_unit(42));
    EXPECT_EQ("", read_file(dir.path("w.txt")));
}

}  // namespace
}  // namespace vornmd
