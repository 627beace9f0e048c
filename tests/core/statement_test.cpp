// The common start and end of data-transfer statements: acquiring with the family's
// statement kind, the flag copies, the access and form checks and the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child.hpp"
#include "support/items.hpp"
#include "support/start_any.hpp"
#include "support/tempdir.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/transfer_statement.hpp"

using namespace vornmd;
using namespace vornmd::test;

namespace {

// Drives the start and the end of transfer statements and looks at what they leave in the unit, in
// the frame and in IOSTAT=. Most units are connected by hand, with flags but no file. A start that
// succeeds returns status 0 and a unit the thread owns until end_statement; one that is refused
// returns an error number and a null unit, with nothing left to end. Without the IOSTAT= flag an
// error ends the program, so those cases run in a child process and are judged by its output.
// Implicit connections also run in children, each with a temporary directory and environment of
// its own.
constexpr uint32_t iostat = FOR_SF_ERR_HANDLED;

// A unit connected by hand, as an OPEN would leave its flags (no file behind it).
void connect_by_hand(int32_t number, uint32_t open_flags, uint32_t option_flags = 0) {
    lub* unit = nullptr;
    ASSERT_EQ(0u, acquire_unit(number, &unit, nullptr, statement_kind::open));
    // Assigned rather than added, so flags from an earlier use of the number do not survive. The
    // connected bit keeps the start from trying an implicit OPEN.
    unit->open_flags = open_flag::connected | open_flags;
    unit->option_flags = option_flags;
    // The unit has to be given back here: the statement under test acquires it again, and would
    // get error 40 from a unit this thread still owns.
    ASSERT_EQ(0u, release_unit(number, false));
}

// Clears all three flag words, because the unit's block can still be found by its number and a
// later test would see what was left in it.
void disconnect_by_hand(int32_t number) {
    lub* unit = nullptr;
    ASSERT_EQ(0u, acquire_unit(number, &unit, nullptr, statement_kind::close));
    unit->open_flags = 0;
    unit->option_flags = 0;
    unit->device_flags = 0;
    ASSERT_EQ(0u, release_unit(number, false));
}

// The unit is free again: this thread can take it (error 40 if still owned).
bool is_released(int32_t number) {
    lub* unit = nullptr;
    if (acquire_unit(number, &unit, nullptr, statement_kind::inquire) != 0) return false;
    // Undoes the acquisition made by this very check, so that a free unit is still free
    // afterwards.
    return release_unit(number, false) == 0;
}

// Each of these joins one kind of access with one form; connect_by_hand adds the connected bit.
constexpr uint32_t seq_fmt = open_flag::sequential | open_flag::formatted;
constexpr uint32_t seq_unf = open_flag::sequential | open_flag::unformatted;
constexpr uint32_t dir_fmt = open_flag::direct | open_flag::formatted;
constexpr uint32_t dir_unf = open_flag::direct | open_flag::unformatted;
constexpr uint32_t key_fmt = open_flag::keyed | open_flag::formatted;
constexpr uint32_t key_unf = open_flag::keyed | open_flag::unformatted;
constexpr uint32_t ro = open_flag::read_only;
// Both bits go together in the cases below. They lift some access checks, as for a sequential
// WRITE on a direct unit, and add others, as for REC= on a sequential one.
constexpr uint32_t compat = option_flag::compat | option_flag::compat_errors;

// One statement tried on one connection. The two numbers differ where a precise diagnostic reaches
// IOSTAT= under a general number: an unformatted sequential WRITE on a direct unit shows 259 but
// returns 31.
struct check_case {
    const char* statement;
    family fam;
    uint32_t open_flags;
    uint32_t option_flags;
    int iostat;  // what IOSTAT= receives; 0 when the statement may go on
    int shown;   // the number the diagnostic shows
};

// Rows with two faults fix the order of the checks. A formatted sequential WRITE on a READONLY
// direct unformatted unit gives 47; without READONLY it gives 259 for the access, and only on a
// sequential unit does the wrong form show, as 257. The families differ too: READ (u,*) accepts a
// direct unit where WRITE (u,*) gives 259, and the compatibility bits let a formatted sequential
// READ through but not a namelist WRITE.
const check_case check_cases[] = {
    {"WRITE (u) x  on READONLY", family::write_seq_unformatted, seq_unf | ro, 0, 47, 47},
    {"WRITE (u) x  on direct", family::write_seq_unformatted, dir_unf, 0, 31, 259},
    {"WRITE (u) x  on direct, compat", family::write_seq_unformatted, dir_unf, compat, 0, 0},
    {"WRITE (u) x  on formatted", family::write_seq_unformatted, seq_fmt, 0, 31, 256},
    {"READ (u) x  on READONLY", family::read_seq_unformatted, seq_unf | ro, 0, 0, 0},
    {"READ (u) x  on direct", family::read_seq_unformatted, dir_unf, 0, 31, 259},
    {"READ (u) x  on formatted", family::read_seq_unformatted, seq_fmt, 0, 31, 256},
    {"WRITE (u,'(I5)') on READONLY direct unformatted", family::write_seq_formatted,
     dir_unf | ro, 0, 47, 47},
    {"WRITE (u,'(I5)') on direct unformatted", family::write_seq_formatted, dir_unf, 0, 31, 259},
    {"WRITE (u,'(I5)') on unformatted", family::write_seq_formatted, seq_unf, 0, 31, 257},
    {"READ (u,'(I5)') on direct, compat", family::read_seq_formatted, dir_fmt, compat, 0, 0},
    {"READ (u,'(I5)') on unformatted", family::read_seq_formatted, seq_unf, 0, 31, 257},
    {"WRITE (u,*) on READONLY", family::write_list, seq_fmt | ro, 0, 47, 47},
    {"WRITE (u,*) on keyed", family::write_list, key_fmt, 0, 31, 31},
    {"WRITE (u,*) on direct", family::write_list, dir_fmt, 0, 31, 259},
    {"WRITE (u,*) on unformatted", family::write_list, seq_unf, 0, 31, 257},
    {"READ (u,*) on keyed", family::read_list, key_fmt, 0, 31, 258},
    {"READ (u,*) on direct", family::read_list, dir_fmt, 0, 0, 0},
    {"READ (u,*) on unformatted", family::read_list, seq_unf, 0, 31, 257},
    {"WRITE (u,NML=g) on direct, compat", family::write_namelist, dir_fmt, compat, 31, 259},
    {"WRITE (u,NML=g) on unformatted", family::write_namelist, seq_unf, 0, 31, 257},
    {"READ (u,NML=g) on direct", family::read_namelist, dir_fmt, 0, 31, 259},
    {"READ (u,NML=g) on formatted", family::read_namelist, seq_fmt, 0, 0, 0},
    {"WRITE (u,REC=1) on READONLY keyed", family::write_direct_unformatted, key_unf | ro, 0, 47, 47},
    {"WRITE (u,REC=1) on keyed", family::write_direct_unformatted, key_unf, 0, 31, 258},
    {"READ (u,REC=1) on keyed", family::read_direct_unformatted, key_unf, 0, 31, 258},
    {"READ (u,REC=1) on direct", family::read_direct_unformatted, dir_unf, 0, 0, 0},
    {"WRITE (u,'(I5)',REC=1) on keyed unformatted", family::write_direct_formatted, key_unf, 0, 31, 258},
    {"WRITE (u,'(I5)',REC=1) on unformatted", family::write_direct_formatted, dir_unf, 0, 31, 257},
    {"WRITE (u,'(I5)',REC=1) on sequential, compat", family::write_direct_formatted, seq_fmt,
     compat, 554, 554},
    {"WRITE (u,'(I5)',REC=1) on sequential", family::write_direct_formatted, seq_fmt, 0, 0, 0},
    {"READ (u,'(I5)',REC=1) on sequential, compat", family::read_direct_formatted, seq_fmt,
     compat, 554, 554},
    {"READ (u,'(I5)',REC=1) on direct, compat", family::read_direct_formatted, dir_fmt, compat, 0, 0},
    {"REWRITE (u) on READONLY formatted", family::rewrite_unformatted, key_fmt | ro, 0, 47, 47},
    {"REWRITE (u) on formatted", family::rewrite_unformatted, key_fmt, 0, 31, 256},
    {"REWRITE (u) on sequential", family::rewrite_unformatted, seq_unf, 0, 31, 31},
    {"REWRITE (u) on keyed", family::rewrite_unformatted, key_unf, 0, 0, 0},
    {"REWRITE (u,'(I5)') on unformatted", family::rewrite_formatted, dir_unf, 0, 31, 257},
    {"REWRITE (u,'(I5)') on sequential", family::rewrite_formatted, seq_fmt, 0, 31, 31},
};

}  // namespace

// WRITE (UNIT=u, IOSTAT=ios) ... on units connected in every way: the checks run in
// their order and IOSTAT= receives the second number of each pair.
TEST(StartStatement, AccessAndFormChecksReturnTheirNumbersToIostat) {
    int32_t number = 40;
    for (const check_case& c : check_cases) {
        SCOPED_TRACE(c.statement);
        ++number;
        // Every case has a unit number of its own, from 41 on, so what one case leaves behind
        // cannot change the next.
        connect_by_hand(number, c.open_flags, c.option_flags);
        Items it;
        it.end();
        // start_statement takes the family as a template argument; start_any takes it as a value,
        // which a loop over a table needs.
        start_result r = start_any(it.frame(), number, iostat, 0, c.fam);
        EXPECT_EQ(c.iostat, r.status);
        if (c.iostat == 0) {
            ASSERT_NE(nullptr, r.unit);
            EXPECT_EQ(0, end_statement(it.frame(), r.unit, c.fam));
        } else {
            // A refused start returns no unit, so there must be no end_statement for it.
            EXPECT_EQ(nullptr, r.unit);
        }
        // Holds on both paths: a refused start has to release the unit itself, an accepted one
        // leaves that to end_statement.
        EXPECT_TRUE(is_released(number));
        disconnect_by_hand(number);
    }
}

// The same statements without IOSTAT=: the diagnostic shows the first number of each pair
// and the program ends.
TEST(StartStatement, AccessAndFormChecksShowTheirOwnNumbers) {
    for (const check_case& c : check_cases) {
        // Rows with equal numbers are passed over. They include the statements that may go on,
        // which would not end the child.
        if (c.shown == c.iostat) continue;
        SCOPED_TRACE(c.statement);
        auto result = run_child([&] {
            // The connection is made inside the child, so every row can use unit 12 without
            // touching the parent's units.
            connect_by_hand(12, c.open_flags, c.option_flags);
            Items it;
            start_result r = start_any(it.frame(), 12, 0, 0, c.fam);
            // Reached only if the start returns, so the empty output checked below shows that it
            // did not.
            std::printf("returned %d", r.status);
        });
        EXPECT_EQ("", result.out);  // the program ended inside the statement
        const std::string expected = "zizidi: severe (" + std::to_string(c.shown) + "): ";
        // A find result of 0 means that the message stands at the very beginning of the error
        // output.
        EXPECT_EQ(0u, result.err.find(expected)) << result.err;
        EXPECT_NE(std::string::npos, result.err.find("unit 12, file")) << result.err;
    }
    // WRITE (12,*) on READONLY: the text of 47 as it is shown.
    auto result = run_child([] {
        connect_by_hand(12, seq_fmt | ro);
        Items it;
        start_statement<family::write_list>(it.frame(), 12, 0, 0);
    });
    EXPECT_EQ(0u, result.err.find("zizidi: severe (47): write to READONLY file, unit 12, file "))
        << result.err;
}

// Every family acquires with its statement kind and links the frame to the unit.
TEST(StartStatement, AcquiresWithTheFamilysStatementKind) {
    // Formatted sequential and list-directed WRITEs have a kind of their own; namelist and direct
    // WRITEs use the plain one. The kind matters when a unit is acquired: a formatted sequential
    // WRITE may continue a record its unit left pending, which other statements would complete
    // first.
    struct row {
        family fam;
        uint32_t connection;
        uint8_t kind;
    } rows[] = {
        {family::read_seq_unformatted, seq_unf, statement_kind::read},
        {family::read_list, seq_fmt, statement_kind::read},
        {family::read_direct_formatted, dir_fmt, statement_kind::read},
        {family::read_namelist, seq_fmt, statement_kind::read},
        {family::write_seq_unformatted, seq_unf, statement_kind::write},
        {family::write_direct_unformatted, dir_unf, statement_kind::write},
        {family::write_direct_formatted, dir_fmt, statement_kind::write},
        {family::write_namelist, seq_fmt, statement_kind::write},
        {family::write_seq_formatted, seq_fmt, statement_kind::write_seq_fmt},
        {family::write_list, seq_fmt, statement_kind::write_seq_fmt},
        {family::rewrite_formatted, key_fmt, statement_kind::rewrite},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.fam));
        // The same unit is connected anew for each row, which replaces its open and option flags.
        connect_by_hand(13, r.connection);
        Items it;
        start_result s = start_any(it.frame(), 13, 0, 0, r.fam);
        ASSERT_EQ(0, s.status);
        ASSERT_NE(nullptr, s.unit);
        EXPECT_EQ(r.kind, s.unit->statement_kind);
        // The link runs both ways: the frame holds the unit's address as a word, and the unit
        // points back to the frame. The end must clear the frame's word, so that a finished
        // statement no longer leads to a unit it does not own.
        EXPECT_EQ(reinterpret_cast<for_word>(s.unit), it.frame()[FOR_FRAME_LUB]);
        EXPECT_EQ(it.frame(), s.unit->statement_frame);
        EXPECT_EQ(0, end_statement(it.frame(), s.unit, r.fam));
        EXPECT_EQ(0u, it.frame()[FOR_FRAME_LUB]);
    }
    disconnect_by_hand(13);
}

// WRITE (14,*,IOSTAT=ios,...) takes this statement's options into the unit; the next
// statement without them clears them again, and the counters start from zero.
TEST(StartStatement, CopiesThisStatementsFlags) {
    connect_by_hand(14, seq_fmt);
    const uint32_t all = FOR_SF_ERR_HANDLED | FOR_SF_END | FOR_SF_EOR | FOR_SF_FMT_INPUT_OPTIONS |
                         FOR_SF_REINTERPRET | FOR_SF_QUIET_CONVERSION;
    // IOSTAT= and END= are kept in open_flags and the rest of `all` in option_flags, so the two
    // words are checked apart.
    const uint32_t option_bits = option_flag::has_eor | option_flag::fmt_input_options |
                                 option_flag::fmt_reinterpret |
                                 option_flag::quiet_conversion;
    {
        lub* unit = nullptr;
        ASSERT_EQ(0u, acquire_unit(14, &unit, nullptr, statement_kind::inquire));
        // Nonzero leftovers are planted here, because a start that forgot to reset the counters
        // would pass on a fresh unit.
        unit->previous_value_type = 5;
        unit->last_item_empty_array = 9;
        release_unit(14, false);
    }
    Items first;
    start_result r = start_statement<family::read_list>(first.frame(), 14, all, 0);
    ASSERT_NE(nullptr, r.unit);
    EXPECT_EQ(open_flag::err_handled | open_flag::has_end,
              r.unit->open_flags & (open_flag::err_handled | open_flag::has_end));
    EXPECT_EQ(option_bits, r.unit->option_flags & option_bits);
    EXPECT_EQ(0u, r.unit->previous_value_type);
    EXPECT_EQ(0u, r.unit->last_item_empty_array);
    end_statement(first.frame(), r.unit, family::read_list);

    Items second;
    // None of the first statement's options is given again, so any of them still set would have
    // leaked from one statement into the next.
    r = start_statement<family::read_list>(second.frame(), 14, FOR_SF_COMPAT | FOR_SF_NEWER_RULES, 0);
    ASSERT_NE(nullptr, r.unit);
    EXPECT_EQ(0u, r.unit->open_flags & (open_flag::err_handled | open_flag::has_end));
    // Bits that only shape a connection do nothing on a unit already connected.
    EXPECT_EQ(0u, r.unit->option_flags & (option_bits | option_flag::compat | option_flag::newer_rules));
    end_statement(second.frame(), r.unit, family::read_list);
    disconnect_by_hand(14);
}

// The end of a list-directed WRITE clears exactly its statement bits, releases the unit
// and clears frame word 1; other families clear what their start set.
TEST(EndStatement, ClearsExactlyTheStatementBitsAndReleases) {
    connect_by_hand(15, seq_fmt);
    Items it;
    start_result r = start_statement<family::write_list>(it.frame(), 15, 0, 0);
    ASSERT_NE(nullptr, r.unit);
    // With every bit set, whatever the end clears shows up as a zero, and a connection bit cleared
    // by mistake shows up just as well.
    r.unit->open_flags = ~0u;
    r.unit->option_flags = ~0u;
    r.unit->device_flags = ~0u;
    EXPECT_EQ(0, end_statement(it.frame(), r.unit, family::write_list));
    EXPECT_EQ(0u, it.frame()[FOR_FRAME_LUB]);
    EXPECT_TRUE(is_released(15));
    // find_unit takes no ownership: another statement starts on the unit below without a release
    // in between.
    lub* unit = find_unit(15);
    ASSERT_NE(nullptr, unit);
    // The whole word is compared, so the end must clear these bits and leave all the others alone.
    EXPECT_EQ(~(open_flag::err_handled | open_flag::has_end | open_flag::end_of_file |
                open_flag::reserved_statement_marks),
              unit->open_flags);
    EXPECT_EQ(~option_flag::reserved_statement_marks, unit->option_flags);
    EXPECT_EQ(~device_flag::item_transferred, unit->device_flags);

    // The test's own all-ones pattern would still be in the unit, so a plain sequential formatted
    // connection is put back before the next statement.
    unit->open_flags = open_flag::connected | seq_fmt;
    unit->option_flags = 0;
    unit->device_flags = 0;
    Items read;
    r = start_statement<family::read_list>(read.frame(), 15, FOR_SF_ERR_HANDLED | FOR_SF_EOR, 0);
    ASSERT_NE(nullptr, r.unit);
    // These marks are set by hand during a READ. The list-directed WRITE above cleared them at its
    // end, but a READ must leave them as they are.
    r.unit->open_flags |= open_flag::reserved_statement_marks;
    end_statement(read.frame(), r.unit, family::read_list);
    EXPECT_EQ(open_flag::connected | seq_fmt | open_flag::reserved_statement_marks,
              unit->open_flags);
    // The EOR= bit, which this statement's start set, is gone again.
    EXPECT_EQ(0u, unit->option_flags);
    disconnect_by_hand(15);
}

// WRITE (16,*) a   -- first batch ends with type 2: the unit stays owned, so another
// statement on unit 16 from this thread is recursive I/O until the list ends.
TEST(StartStatement, UnitStaysOwnedUntilTheStatementEnds) {
    connect_by_hand(16, seq_fmt);
    Items it;
    start_result r = start_statement<family::write_list>(it.frame(), 16, iostat, 0);
    ASSERT_NE(nullptr, r.unit);
    Items nested;
    start_result inner = start_statement<family::write_list>(nested.frame(), 16, iostat, 0);
    // The second start fails at once with 40. Waiting for the unit would never end, as the thread
    // that owns it is the one that asks.
    EXPECT_EQ(40, inner.status);
    EXPECT_EQ(nullptr, inner.unit);
    // The refused statement must not disturb the outer one, whose frame still leads to the unit.
    EXPECT_EQ(reinterpret_cast<for_word>(r.unit), it.frame()[FOR_FRAME_LUB]);
    EXPECT_EQ(0, end_statement(it.frame(), r.unit, family::write_list));
    // The refused frame can be used again, and the same statement now succeeds because the outer
    // one has released the unit.
    start_result after = start_statement<family::write_list>(nested.frame(), 16, iostat, 0);
    ASSERT_NE(nullptr, after.unit);
    end_statement(nested.frame(), after.unit, family::write_list);
    disconnect_by_hand(16);
}

// WRITE (-9, *, IOSTAT=ios): the unit is never owned; without IOSTAT= the message names
// the unit and the file "unknown".
TEST(StartStatement, ErrorBeforeTheUnitIsOwned) {
    Items it;
    start_result r = start_statement<family::write_list>(it.frame(), -9, iostat, 0);
    EXPECT_EQ(32, r.status);
    EXPECT_EQ(nullptr, r.unit);
    // There was no unit to link, so the frame's word stays zero and no end_statement is needed.
    EXPECT_EQ(0u, it.frame()[FOR_FRAME_LUB]);

    auto result = run_child([] {
        Items child;
        start_statement<family::read_list>(child.frame(), -9, 0, 0);
        std::printf("went on");
    });
    // Without IOSTAT= the same error ends the child with a nonzero code before it can print.
    EXPECT_NE(0, result.exit_code);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(0u, result.err.find(
                      "zizidi: severe (32): invalid logical unit number, unit -9, file unknown"))
        << result.err;
}

// READ (31, *, IOSTAT=ios) n  with no file for unit 31: the implicit OPEN fails, the unit
// is reset to unconnected and released, and IOSTAT= receives the error.
TEST(StartStatement, FailedImplicitOpenLeavesTheUnitUnconnected) {
    TempDir dir;
    child_options opts;
    opts.cwd = dir.path();
    // With FORT31 unset, the name falls back to fort.31 in the working directory, which is new and
    // empty.
    opts.env = {{"FORT31", unset_env}};
    auto result = run_child(
        [] {
            Items it;
            start_result r = start_statement<family::read_list>(it.frame(), 31, iostat, 0);
            lub* unit = find_unit(31);
            std::printf("status %d unit %s connected %d released %d frame %d", r.status,
                        r.unit ? "kept" : "none",
                        unit ? static_cast<int>(unit->open_flags & open_flag::connected) : -1,
                        is_released(31) ? 1 : 0, it.frame()[FOR_FRAME_LUB] == 0 ? 0 : 1);
        },
        opts);
    EXPECT_EQ(0, result.exit_code) << result.err;
    EXPECT_EQ(0u, result.out.find("status ")) << result.out;
    // Any error number will do here; only 0 would be wrong.
    EXPECT_EQ(std::string::npos, result.out.find("status 0 ")) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("unit none connected 0 released 1 frame 0"))
        << result.out;
    // An implicit OPEN for a READ must not create the file it fails to find.
    EXPECT_FALSE(file_exists(dir.path("fort.31")));
}

// WRITE (line, *) inside a function called from another internal WRITE: internal files
// take no lock and may nest; each statement gets a fresh block of unit -5.
TEST(StartStatement, InternalFilesNestWithBlocksOfTheirOwn) {
    Items outer;
    // The unit number passed in, 99 here and 0 for the inner statement, has no effect: an internal
    // statement gets the internal unit number.
    start_result a = start_statement<family::write_internal>(outer.frame(), 99, iostat, 0);
    ASSERT_NE(nullptr, a.unit);
    EXPECT_EQ(FOR_UNIT_INTERNAL, a.unit->unit_number);
    EXPECT_NE(nullptr, a.unit->statement_block);
    EXPECT_TRUE(a.unit->open_flags & open_flag::err_handled);
    Items inner;
    start_result b = start_statement<family::read_internal>(inner.frame(), 0, 0, 0);
    ASSERT_NE(nullptr, b.unit);
    // Both blocks are in use at the same time, so sharing one would let the inner statement
    // overwrite the outer one's state.
    EXPECT_NE(a.unit, b.unit);
    EXPECT_EQ(statement_kind::read, b.unit->statement_kind);
    // The inner statement ends first, as it would inside a function call, and the outer one must
    // still be able to end normally.
    EXPECT_EQ(0, end_statement(inner.frame(), b.unit, family::read_internal));
    EXPECT_EQ(0, end_statement(outer.frame(), a.unit, family::write_internal));
    EXPECT_EQ(0u, outer.frame()[FOR_FRAME_LUB]);
}

// WRITE (33,*) x  on an unconnected unit: the options that shape a connection and the
// extra flags argument go into the unit, which is connected to the file FORT33 names.
TEST(StartStatement, ImplicitConnectionTakesTheConnectionOptions) {
    TempDir dir;
    child_options opts;
    opts.cwd = dir.path();
    // One unit gets its file name from the environment, the other has to fall back to the default
    // name.
    opts.env = {{"FORT33", "named33.dat"}, {"FORT34", unset_env}};
    auto result = run_child(
        [] {
            const uint32_t flags = iostat | FOR_SF_BLANK_ZERO | FOR_SF_NEWER_RULES |
                                   FOR_SF_NO_BLANK_BEFORE_CHAR | FOR_SF_PROMPT_BLANK_NAME |
                                   FOR_SF_COMPAT_WIDTHS | FOR_SF_EXTRA;
            // The carriage choice is a small number, not a single bit: 2 is shifted into its field
            // here, and the mask and shift below must give 2 back.
            const uint32_t extra = FOR_XF_KEEP_NEGATIVE_ZERO | FOR_XF_BUFFERED |
                                   (2u << FOR_XF_CARRIAGE_SHIFT);
            Items it;
            start_result r = start_statement<family::write_list>(it.frame(), 33, flags, extra);
            if (r.unit == nullptr) {
                std::printf("failed %d", r.status);
                return;
            }
            const lub* u = r.unit;
            // Each !! turns a masked bit, whatever its position, into the 1 that the expected text
            // contains.
            std::printf("connected %d formatted %d sequential %d blank %d newer %d nosep %d "
                        "prompt %d widths %d layout %d negzero %d buffered %d carriage %u",
                        !!(u->open_flags & open_flag::connected),
                        !!(u->open_flags & open_flag::formatted),
                        !!(u->open_flags & open_flag::sequential),
                        !!(u->open_flags & open_flag::default_option),
                        !!(u->option_flags & option_flag::newer_rules),
                        !!(u->option_flags & option_flag::no_blank_before_char),
                        !!(u->device_flags & device_flag::prompt_for_name),
                        !!(u->device_flags & device_flag::compat_widths),
                        !!(u->device_flags & device_flag::compat_layout_default),
                        !!(u->device_flags & device_flag::keep_negative_zero),
                        !!(u->device_flags & device_flag::buffered_default),
                        (u->device_flags & device_flag::carriage_default_mask) >>
                            device_flag::carriage_default_shift);
            // The flags are read before this call, while the statement still owns the unit.
            end_statement(it.frame(), r.unit, family::write_list);

            // WRITE (34) x: the form of the family's implicit OPEN.
            Items unf;
            r = start_statement<family::write_seq_unformatted>(unf.frame(), 34, iostat, 0);
            // A failed start prints its error number negated, which cannot be mistaken for the
            // expected 1.
            std::printf(" | unformatted %d",
                        r.unit ? !!(r.unit->open_flags & open_flag::unformatted) : -r.status);
            if (r.unit) end_statement(unf.frame(), r.unit, family::write_seq_unformatted);
        },
        opts);
    EXPECT_EQ(0, result.exit_code) << result.err;
    EXPECT_EQ("connected 1 formatted 1 sequential 1 blank 1 newer 1 nosep 1 prompt 1 widths 1 "
              "layout 1 negzero 1 buffered 1 carriage 2 | unformatted 1",
              result.out);
    EXPECT_TRUE(file_exists(dir.path("named33.dat")));
    // The name from FORT33 replaces the default name, so no fort.33 may appear beside it.
    EXPECT_FALSE(file_exists(dir.path("fort.33")));
    EXPECT_TRUE(file_exists(dir.path("fort.34")));
}

// READ (35,*) n  after WRITE (35,*): the default file now exists, so STATUS='OLD' finds it.
TEST(StartStatement, ImplicitReadConnectsToAnExistingDefaultFile) {
    TempDir dir;
    // Made before the child starts. The steps are those of the failing READ on unit 31, and the
    // file's presence is what makes this one succeed.
    ASSERT_TRUE(write_file(dir.path("fort.35"), "42\n"));
    child_options opts;
    opts.cwd = dir.path();
    opts.env = {{"FORT35", unset_env}};
    auto result = run_child(
        [] {
            Items it;
            start_result r = start_statement<family::read_list>(it.frame(), 35, iostat, 0);
            std::printf("status %d connected %d", r.status,
                        r.unit ? !!(r.unit->open_flags & open_flag::connected) : 0);
            // A failed start leaves no unit to end; the printed status then shows what went wrong.
            if (r.unit) end_statement(it.frame(), r.unit, family::read_list);
        },
        opts);
    EXPECT_EQ(0, result.exit_code) << result.err;
    EXPECT_EQ("status 0 connected 1", result.out);
}
