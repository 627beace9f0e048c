// Internal-file statements reuse the thread's spare unit and statement blocks without
// clearing their work copies, the character-constant area, the lock words, the read-ahead
// words and the unformatted state. Each statement of a varied table is run on spares whose
// uncleared parts hold garbage and must give the result it gives on fresh blocks; the
// parts of the unit block that are never cleared must still be zero after the whole table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "format/fmt_support.hpp"
#include "support/child.hpp"
#include "support/internal.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/core/lub.hpp"

namespace vornmd::test {
namespace {

struct span {
    size_t from, to;
};

// Parts of the unit block an internal statement never writes: the lock words (but the
// owner word, which taking the block marks as "no owner") and the record input layer's
// words up to the end of the unformatted state.
std::vector<span> unit_spans_left_alone() {
    const size_t owner = offsetof(lub, unit_owner);
    const size_t unformatted_end = offsetof(lub, unformatted) + sizeof(lub::unformatted_state);
    return {{0, owner},
            {owner + sizeof(uint32_t), offsetof(lub, chain_next)},
            {offsetof(lub, readahead_end), unformatted_end}};
}

// Parts of the statement block a statement fills before it reads them.
std::vector<span> statement_spans_filled_first() {
    const size_t formatted = offsetof(stmt_block, formatted);
    const size_t list_output = offsetof(stmt_block, list_output);
    const size_t list_input = offsetof(stmt_block, list_input);
    const size_t staging = formatted + offsetof(formatted_statement_state, inline_staging);
    const size_t records = list_output + offsetof(list_output_state, inline_records);
    const size_t input = list_input + offsetof(list_input_state, internal_staging);
    const size_t constant = list_input + offsetof(list_input_state, constant);
    return {{staging, staging + fmt_inline_staging_bytes},
            {records, records + list_inline_staging_bytes},
            {input, input + list_input_staging_bytes},
            {constant, constant + list_constant_bytes}};
}

thread_state* this_thread() {
    thread_state* state = nullptr;
    EXPECT_EQ(0u, get_thread_state(&state));
    return state;
}

// Fills the uncleared parts of both spares with digits and other garbage, so that a read
// of a stale byte changes a value read or a text written (or follows a wild pointer).
void poison_spares() {
    thread_state* state = this_thread();
    ASSERT_NE(nullptr, state->spare_internal);
    ASSERT_NE(nullptr, state->spare_statement);
    auto* unit = reinterpret_cast<unsigned char*>(state->spare_internal);
    auto* statement = reinterpret_cast<unsigned char*>(state->spare_statement);
    for (const span& s : unit_spans_left_alone()) std::memset(unit + s.from, '9', s.to - s.from);
    for (const span& s : statement_spans_filled_first())
        for (size_t i = s.from; i < s.to; ++i) statement[i] = "9,'X/ "[i % 6];
}

bool unit_spans_still_zero() {
    thread_state* state = this_thread();
    if (state->spare_internal == nullptr) return false;
    const auto* unit = reinterpret_cast<const unsigned char*>(state->spare_internal);
    for (const span& s : unit_spans_left_alone())
        for (size_t i = s.from; i < s.to; ++i)
            if (unit[i] != 0) {
                ADD_FAILURE() << "byte " << i << " of the unit block is " << int(unit[i]);
                return false;
            }
    return true;
}

struct statement_case {
    const char* name;
    std::function<std::string()> run;  // the status and what the statement produced
    std::string expected;
};

std::string status_and(int status, const std::string& what) {
    return std::to_string(status) + ":" + what;
}

std::vector<statement_case> statement_table() {
    std::vector<statement_case> cases;
    cases.push_back({"formatted WRITE (ES25.16) into CHARACTER*25", [] {
        InternalFile s(25);
        double x = -1.25e-7;
        Format f("(ES25.16)");
        Items it;
        s.add_to(it).r8(&x).end();
        const int status = write_int(f, it);
        return status_and(status, s.text());
    }, "0:  -1.2499999999999999E-07"});
    cases.push_back({"formatted WRITE of two records keeps the third", [] {
        InternalFile c(4, 3, '#');
        Format f("(A)");
        Items it;
        c.add_to(it).chars("x").chars("y").end();
        const int status = write_int(f, it);
        return status_and(status, c.text());
    }, "0:x   y   ####"});
    cases.push_back({"formatted WRITE beyond the last record", [] {
        InternalFile c(3, 1, '#');
        Format f("(A/A)");
        Items it;
        c.add_to(it).chars("ab").chars("cd").end();
        const int status = write_int(f, it, FOR_SF_ERR_HANDLED);
        return status_and(status, c.text());
    }, "27:ab "});
    cases.push_back({"formatted WRITE into a file too long for the block's own copy", [] {
        InternalFile c(300, 1, '#');
        Format f("(A,T298,A)");
        Items it;
        c.add_to(it).chars("head").chars("end").end();
        const int status = write_int(f, it);
        return status_and(status, c.text().substr(0, 6) + "|" + c.text().substr(294));
    }, "0:head  |   end"});
    cases.push_back({"formatted READ of two fields", [] {
        InternalFile c(std::string("  1  2"));
        int32_t i = 0, j = 0;
        Format f("(2I3)");
        Items it;
        c.add_to(it).i4(&i).i4(&j).end();
        const int status = read_int(f, it);
        return status_and(status, std::to_string(i) + " " + std::to_string(j));
    }, "0:1 2"});
    cases.push_back({"formatted READ padded past a short record (BZ)", [] {
        InternalFile c(std::string("12"));
        int32_t n = 0;
        Format f("(I5)");
        Items it;
        c.add_to(it).i4(&n).end();
        const int status = read_int(f, it, FOR_SF_NEWER_RULES | FOR_SF_BLANK_ZERO);
        return status_and(status, std::to_string(n));
    }, "0:12000"});
    cases.push_back({"formatted READ with END= after the last record", [] {
        InternalFile c(std::string("  7"));
        int32_t i = 0, j = 0;
        Format f("(I3)");
        Items it;
        c.add_to(it).i4(&i).i4(&j).end();
        const int status = read_int(f, it, FOR_SF_END);
        return status_and(status, std::to_string(i));
    }, "-1:7"});
    cases.push_back({"list WRITE of three integers", [] {
        InternalFile c(40, 1, '#');
        int32_t v[3] = {1, -22, 333};
        Items it;
        c.add_to(it).array(v).end();
        const int status = for_write_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr());
        return status_and(status, c.text());
    }, "0:            1         -22         333   "});
    cases.push_back({"list WRITE of a text over two records", [] {
        InternalFile c(6, 2, '#');
        Items it;
        c.add_to(it).chars("abc").chars("defgh").end();
        const int status = for_write_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr());
        return status_and(status, c.text());
    }, "0: abc   defgh"});
    cases.push_back({"list READ of a one-character record", [] {
        InternalFile c(std::string("7"));
        int32_t i = 0;
        Items it;
        c.add_to(it).i4(&i).end();
        const int status = for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr());
        return status_and(status, std::to_string(i));
    }, "0:7"});
    cases.push_back({"list READ of null values and a slash", [] {
        InternalFile c(std::string("4,,6 / 8"));
        int32_t v[4] = {-1, -1, -1, -1};
        Items it;
        c.add_to(it).array(v).end();
        const int status = for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr());
        std::string values;
        for (int32_t x : v) values += std::to_string(x) + " ";
        return status_and(status, values);
    }, "0:4 -1 6 -1 "});
    cases.push_back({"list READ of a quoted text and a repeated value", [] {
        InternalFile c(std::string("'it''s' 2*5"));
        char text[6];
        int32_t a = 0, b = 0;
        Items it;
        c.add_to(it).chars(text).i4(&a).i4(&b).end();
        const int status = for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr());
        return status_and(status, std::string(text, sizeof text) + std::to_string(a) +
                                      std::to_string(b));
    }, "0:it's  55"});
    cases.push_back({"list READ from a file too long for the block's own copy", [] {
        InternalFile c(300, 1);
        std::memcpy(c.data() + 290, "41 42", 5);
        int32_t a = 0, b = 0;
        Items it;
        c.add_to(it).i4(&a).i4(&b).end();
        const int status = for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr());
        return status_and(status, std::to_string(a) + " " + std::to_string(b));
    }, "0:41 42"});
    cases.push_back({"list READ with END= on a short file", [] {
        InternalFile c(std::string("3"));
        int32_t i = 0, j = 0;
        Items it;
        c.add_to(it).i4(&i).i4(&j).end();
        const int status = for_read_int_lis(it.frame(), FOR_SF_END, it.desc(), it.addr());
        return status_and(status, std::to_string(i));
    }, "-1:3"});
    return cases;
}

void run_table(bool poisoned) {
    for (const statement_case& c : statement_table()) {
        SCOPED_TRACE(c.name);
        if (poisoned) poison_spares();
        EXPECT_EQ(c.expected, c.run());
    }
}

constexpr const char* no_spares =
    "the general build takes fresh blocks for every internal statement and keeps no spares";

TEST(InternalBlockReuse, StaleBytesInUnclearedPartsChangeNoResult) {
    if (!fast_paths) GTEST_SKIP() << no_spares;
    // A thread of its own starts without spares: the first statement makes them.
    std::thread worker([] {
        run_table(false);
        EXPECT_TRUE(unit_spans_still_zero());
        run_table(true);
    });
    worker.join();
}

TEST(InternalBlockReuse, WithoutReentrancyTheProcessBlockKeepsTheSpares) {
    if (!fast_paths) GTEST_SKIP() << no_spares;
    // The mode is the whole process's: changed in a child only.
    const child_result r = run_child([] {
        int32_t none = 0;
        for_set_reentrancy(&none);
        run_table(false);
        EXPECT_TRUE(unit_spans_still_zero());
        run_table(true);
        std::printf("%s", ::testing::Test::HasFailure() ? "failed" : "passed");
    });
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("passed", r.out) << r.err;
}

}  // namespace
}  // namespace vornmd::test
