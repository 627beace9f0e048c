// The error exit of an I/O statement: which of IOSTAT=, END=, EOR= takes a condition, the
// message otherwise, the last-error record, and what each action does to the unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::quiet_diagnostics;
using test::run_child;

// A unit block set up by hand, as a READ on unit 5 of the file "in.dat" leaves it.
struct hand_unit {
    // Zero-initialised, so the fields the constructor does not set, such as node and system_error,
    // start null or zero.
    lub block{};
    // block.file_name points into this array within the same object, so a copied hand_unit would
    // still refer to the name held by the original.
    char name[16] = "in.dat";
    // The block is never acquired from the unit table, so the tests pass it with io_action::none,
    // or with an unknown action, and never with one that releases or removes a unit.
    hand_unit(uint32_t open_flags, uint32_t option_flags) {
        block.unit_number = 5;
        block.file_name = name;
        block.open_flags = open_flag::formatted | open_flag::sequential | open_flags;
        block.option_flags = option_flags;
    }
};

// These marks live in two different words: iostat and end_mark belong in open_flags, eor_mark and
// quiet in option_flags. A mark passed as the wrong constructor argument would set an unrelated
// bit.
constexpr uint32_t iostat = open_flag::err_handled;
constexpr uint32_t end_mark = open_flag::has_end;
constexpr uint32_t eor_mark = option_flag::has_eor;
constexpr uint32_t quiet = option_flag::quiet_conversion;

// Each row runs in a child process because a condition that nothing takes ends the program. The
// child prints its result only if the call returns, so an empty out together with a non-zero exit
// code shows that it did not.
TEST(IoError, DecisionOrder) {
    struct decision_case {
        const char* what;
        uint32_t open_flags, option_flags;
        // The two differ only in the second row, where read_error is shown and
        // direct_not_consistent returned: the statement receives 554 instead of 39.
        for_status shown, returned;
        const char* out;  // what the statement saw, "" when the program ended
        const char* err;
        // The expected exit code is the low eight bits of the condition number: 268 - 256 gives
        // 12, and 758 - 512 gives 246, which is 0xF6.
        int exit_code;
    };
    // The rows with both marks set fix the precedence. For too_many_records IOSTAT= wins and gives
    // 27, while END= alone gives -1; for end_of_file_alt END= wins and gives -1. Neither mark
    // takes an end-of-record condition, which needs EOR= and then gives -2.
    const decision_case cases[] = {
        {"IOSTAT takes a read error", iostat, 0, cond::read_error, cond::read_error,
         "result=39\n", "", 0},
        {"IOSTAT receives the returned condition", iostat, 0, cond::read_error,
         cond::direct_not_consistent, "result=554\n", "", 0},
        {"IOSTAT alone does not take end-of-file", iostat, 0, cond::end_of_file,
         cond::end_of_file, "",
         "zizidi: severe (24): end-of-file during read, unit 5, file in.dat\r\n", 24},
        {"IOSTAT alone does not take end-of-record", iostat, 0, cond::end_of_record_alt,
         cond::end_of_record_alt, "",
         "zizidi: severe (758): End of record encountered\r\n", 0xF6},
        {"END= takes end-of-file", end_mark, 0, cond::end_of_file, cond::end_of_file,
         "result=-1\n", "", 0},
        {"END= takes the alternative end-of-file", end_mark | iostat, 0, cond::end_of_file_alt,
         cond::end_of_file_alt, "result=-1\n", "", 0},
        {"END= takes too many records", end_mark, 0, cond::too_many_records,
         cond::too_many_records, "result=-1\n", "", 0},
        {"IOSTAT takes too many records first", end_mark | iostat, 0, cond::too_many_records,
         cond::too_many_records, "result=27\n", "", 0},
        {"END= does not take end-of-record", end_mark | iostat, 0, cond::end_of_record,
         cond::end_of_record, "",
         "zizidi: severe (268): end of record during read, unit 5, file in.dat\r\n", 12},
        {"EOR= takes end-of-record", 0, eor_mark, cond::end_of_record, cond::end_of_record,
         "result=-2\n", "", 0},
        {"EOR= takes the alternative end-of-record", iostat, eor_mark, cond::end_of_record_alt,
         cond::end_of_record_alt, "result=-2\n", "", 0},
        {"EOR= does not take end-of-file", 0, eor_mark, cond::end_of_file, cond::end_of_file, "",
         "zizidi: severe (24): end-of-file during read, unit 5, file in.dat\r\n", 24},
        {"output conversion error is shown and returns", 0, 0, cond::output_conversion,
         cond::output_conversion, "result=63\n",
         "zizidi: error (63): output conversion error, unit 5, file in.dat\r\n", 0},
        {"quiet output conversion error returns silently", 0, quiet, cond::output_conversion,
         cond::output_conversion, "result=63\n", "", 0},
        {"quiet mark covers only 63", 0, quiet, cond::read_error, cond::read_error, "",
         "zizidi: severe (39): error during read, unit 5, file in.dat\r\n", 39},
    };
    for (const decision_case& c : cases) {
        child_result r = run_child([&] {
            hand_unit u(c.open_flags, c.option_flags);
            int16_t result = for__io_error(io_action::none, c.shown, c.returned, &u.block);
            std::printf("result=%d\n", result);
        }, quiet_diagnostics());
        EXPECT_EQ(c.out, r.out) << c.what;
        EXPECT_EQ(c.err, r.err) << c.what;
        EXPECT_EQ(c.exit_code, r.exit_code) << c.what;
    }
}

// This can run in the test process itself, since END= takes the condition in each row and the call
// returns.
TEST(IoError, EndTakenSetsTheEndOfFileState) {
    struct eof_case {
        uint32_t open_flags;
        int eof;
    };
    // Set when the end was seen before or the unit is not a default one; cleared otherwise.
    const eof_case cases[] = {
        {0, 1},
        {open_flag::default_option | open_flag::end_seen, 1},
        {open_flag::default_option | open_flag::end_of_file, 0},
    };
    for (const eof_case& c : cases) {
        hand_unit u(end_mark | c.open_flags, 0);
        // Any non-zero value would serve: it lets the last check show that a condition taken by
        // END= also clears the recorded system error.
        u.block.system_error = 38;
        EXPECT_EQ(-1, for__io_error(io_action::none, cond::end_of_file, cond::end_of_file, &u.block));
        // The third row starts with end_of_file set and expects it cleared, so the call must
        // actively remove the bit and not merely refrain from setting it.
        EXPECT_EQ(c.eof, (u.block.open_flags & open_flag::end_of_file) ? 1 : 0) << c.open_flags;
        EXPECT_EQ(0u, u.block.system_error);
    }
}

TEST(IoError, UnnamedUnitShowsUnknownInQuotes) {
    child_result r = run_child([] {
        hand_unit u(0, 0);
        // The constructor has already pointed file_name at "in.dat", so it has to be nulled
        // afterwards. A real name is printed without quotes, the substitute with them.
        u.block.file_name = nullptr;
        for__io_error(io_action::none, cond::end_of_file, cond::end_of_file, &u.block);
    }, quiet_diagnostics());
    EXPECT_EQ("zizidi: severe (24): end-of-file during read, unit 5, file \"Unknown\"\r\n", r.err);
    EXPECT_EQ(24, r.exit_code);
}

// The same condition and system error are tried twice: first with nothing to take them, in a child
// because the program ends, then with IOSTAT= in this process, where the call returns 39 and
// prints no message to compare.
TEST(IoError, RecordedSystemErrorIsPrintedBeforeTheMessageOrClearedWhenHandled) {
    child_result shown = run_child([] {
        hand_unit u(0, 0);
        u.block.system_error = 5;
        for__io_error(io_action::none, cond::read_error, cond::read_error, &u.block);
    }, quiet_diagnostics());
    EXPECT_EQ("zizidi: Access is denied.\r\n"
              "zizidi: severe (39): error during read, unit 5, file in.dat\r\n",
              shown.err);
    EXPECT_EQ(39, shown.exit_code);

    hand_unit handled(iostat, 0);
    handled.block.system_error = 5;
    EXPECT_EQ(39, for__io_error(io_action::none, cond::read_error, cond::read_error,
                                &handled.block));
    EXPECT_EQ(0u, handled.block.system_error);
}

TEST(IoError, FailedFormattedStatementDropsItsPendingRecordExceptAfterConversionError) {
    struct mark_case {
        uint32_t open_flags;
        for_status shown;
        uint8_t pending_after;
    };
    const mark_case cases[] = {
        {open_flag::formatted, cond::write_error, 0},
        {open_flag::formatted, cond::output_conversion, 1},
        {0, cond::write_error, 1},  // unformatted unit: left alone
    };
    for (const mark_case& c : cases) {
        // The block is built here without hand_unit because that constructor always sets the
        // formatted bit, and the last row needs a unit without it.
        file_node node{};
        node.record_pending = 1;
        node.needs_reposition = 1;
        lub block{};
        block.unit_number = 8;
        // With iostat set the write errors return here instead of ending the test program.
        block.open_flags = c.open_flags | iostat;
        // Keeps the output_conversion row from writing its message to the test's own error output.
        block.option_flags = quiet;
        block.node = &node;
        for__io_error(io_action::none, c.shown, c.shown, &block);
        // Both marks start at 1 and share one expected value, so they must be dropped together or
        // kept together.
        EXPECT_EQ(c.pending_after, node.record_pending) << std::hex << c.shown;
        EXPECT_EQ(c.pending_after, node.needs_reposition) << std::hex << c.shown;
    }
}

TEST(IoError, SevereErrorOnAnAcquiredUnitEndsTheProgram) {
    // READ (5, *) X   past the end of in.dat, without END= or IOSTAT=
    child_result r = run_child([] {
        lub* unit = nullptr;
        ASSERT_EQ(0u, acquire_unit(5, &unit, nullptr, statement_kind::read));
        // Seven bytes hold the six letters of in.dat and the terminating null; file_name_length
        // counts the letters only.
        unit->file_name = static_cast<char*>(std::malloc(7));
        std::memcpy(unit->file_name, "in.dat", 7);
        unit->file_name_length = 6;
        unit->open_flags |= open_flag::formatted | open_flag::sequential;
        for__io_error(io_action::release, cond::end_of_file, cond::end_of_file, unit);
        // Reached only if the call returns, so the empty output expected below proves that it did
        // not.
        std::printf("returned\n");
    }, quiet_diagnostics());
    EXPECT_EQ("zizidi: severe (24): end-of-file during read, unit 5, file in.dat\r\n", r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(24, r.exit_code);
}

TEST(IoError, ReleaseActionUnlocksTheUnit) {
    lub* unit = nullptr;
    ASSERT_EQ(0u, acquire_unit(41, &unit, nullptr, statement_kind::read));
    // Or-ed in so that flags already set on the acquired unit survive; without iostat the read
    // error would end the test program.
    unit->open_flags |= iostat;
    EXPECT_EQ(39, for__io_error(io_action::release, cond::read_error, cond::read_error, unit));
    // Another thread can have it now.
    for_status again = 1;
    // A second thread is needed because an acquire by the holding thread would be a recursive use
    // of the unit, not a test of the lock. The status starts at 1, so reading 0 after the join
    // proves that the acquire ran and succeeded.
    std::thread other([&] {
        lub* u = nullptr;
        again = acquire_unit(41, &u, nullptr, statement_kind::read);
        if (again == 0) release_unit(41, false);
    });
    other.join();
    EXPECT_EQ(0u, again);
    // Takes the unit out of the table so that later tests in this process do not find it.
    EXPECT_EQ(0u, remove_unit(41));
}

// The block is filled with a name, buffers, an open file and flags, then reset through a handled
// error. The status 0xC000001E comes back as 30, which is its low-order part 0x1E.
TEST(IoError, ResetActionClearsTheBlockButKeepsItsIdentity) {
    test::TempDir dir;
    lub* unit = nullptr;
    for_word frame[4] = {};
    ASSERT_EQ(0u, acquire_unit(42, &unit, frame, statement_kind::open));
    // Acquiring with a frame stores the address of the unit in its second word; the matching check
    // after the reset expects that word to be zero again.
    ASSERT_EQ(reinterpret_cast<for_word>(unit), frame[1]);
    std::string path = dir.path("x.dat");
    unit->file_name = static_cast<char*>(std::malloc(path.size() + 1));
    std::memcpy(unit->file_name, path.c_str(), path.size() + 1);
    unit->file_name_length = static_cast<int16_t>(path.size());
    unit->buffer_base = static_cast<uint8_t*>(std::malloc(64));
    unit->statement_block = static_cast<stmt_block*>(std::calloc(1, sizeof(stmt_block) + 32));
    unit->os_handle = plat::open_file(path.c_str(), plat::access::write, plat::share::both,
                                      plat::creation::create_always, plat::attribute::normal);
    ASSERT_TRUE(plat::is_valid(unit->os_handle));
    unit->recl = 80;
    unit->record_number = 9;
    // A plain assignment, unlike the or-ing in the other tests, so the flags are exactly these
    // three and the later check for zero covers them all.
    unit->open_flags = open_flag::connected | open_flag::formatted | iostat;
    unit->option_flags = option_flag::pad;

    // OPEN (42, FILE=..., IOSTAT=ios) that failed after the file was opened
    EXPECT_EQ(30, for__io_error(io_action::reset, 0xC000001Eu, 0xC000001Eu, unit));

    // The unit must still be in the table at the same address: the reset clears the block in place
    // and does not replace it.
    lub* same = find_unit(42);
    ASSERT_EQ(unit, same);
    EXPECT_EQ(42, same->unit_number);
    EXPECT_EQ(nullptr, same->file_name);
    EXPECT_EQ(nullptr, same->buffer_base);
    EXPECT_EQ(nullptr, same->statement_block);
    EXPECT_EQ(0, same->os_handle);
    EXPECT_EQ(0u, same->recl);
    EXPECT_EQ(0, same->record_number);
    EXPECT_EQ(0u, same->open_flags);
    EXPECT_EQ(0u, same->option_flags);
    // The reset kept the frame, so the release could unlink the statement from it.
    EXPECT_EQ(0u, frame[1]);
    // Released: this thread acquires it again without a recursive-I/O error.
    lub* again = nullptr;
    EXPECT_EQ(0u, acquire_unit(42, &again, nullptr, statement_kind::open));
    EXPECT_EQ(0u, release_unit(42, false));
    EXPECT_EQ(0u, remove_unit(42));
}

TEST(IoError, CloseActionRemovesTheUnit) {
    lub* unit = nullptr;
    ASSERT_EQ(0u, acquire_unit(43, &unit, nullptr, statement_kind::read));
    unit->open_flags |= iostat;
    EXPECT_EQ(39, for__io_error(io_action::close, cond::read_error, cond::read_error, unit));
    // Looked up by number and not through the old pointer, since the close has taken the unit out
    // of the table. No remove_unit call is needed afterwards.
    EXPECT_EQ(nullptr, find_unit(43));
}

TEST(IoError, UnknownActionIsAnInternalErrorOfThisModule) {
    child_result r = run_child([] {
        hand_unit u(iostat, 0);
        // IOSTAT= would take this read error under a known action, yet the program still ends with
        // code 8, so the internal error is not handed to the statement.
        for__io_error(7, cond::read_error, cond::read_error, &u.block);
    }, quiet_diagnostics());
    // A find result of 0 means the text begins with this message; the number after "line " is left
    // open so that edits to the module do not break the test.
    EXPECT_EQ(0u, r.err.find("zizidi: severe (8): internal consistency check failure, file "
                             "for_diags, line "))
        << r.err;
    EXPECT_EQ(8, r.exit_code);
}

TEST(IoError, PartlyWrittenConsoleLineIsEndedBeforeTheMessage) {
    child_result r = run_child([] {
        lub* console = nullptr;
        ASSERT_EQ(0u, acquire_unit(6, &console, nullptr, statement_kind::write));
        // Static, so the node outlives the lambda's frame while the entry for unit 6 points at it.
        static file_node node{};
        node.line_open_after_cr = 1;
        console->node = &node;
        console->open_flags |= open_flag::connected | open_flag::formatted;
        // Pointing the console at standard error puts the line end in the same captured stream as
        // the message, which makes their order visible.
        console->os_handle = plat::std_handle(plat::std_stream::error);
        ASSERT_EQ(0u, release_unit(6, false));

        // Nothing links this block to the console, so the error call has to find the open line on
        // unit 6 by itself.
        hand_unit u(0, 0);
        // output_conversion suits this test because it prints its message and still returns, so
        // the call can be made twice in one child.
        EXPECT_EQ(63, for__io_error(io_action::none, cond::output_conversion,
                                    cond::output_conversion, &u.block));
        EXPECT_EQ(0, node.line_open_after_cr);
        // The line is ended only once.
        for__io_error(io_action::none, cond::output_conversion, cond::output_conversion,
                      &u.block);
        // The hand-made node and flags are taken off unit 6 before the child goes on to exit.
        console->node = nullptr;
        console->open_flags = 0;
    }, quiet_diagnostics());
    // Only the first message has a leading line end, a bare \n, while the messages themselves end
    // in \r\n.
    EXPECT_EQ("\nzizidi: error (63): output conversion error, unit 5, file in.dat\r\n"
              "zizidi: error (63): output conversion error, unit 5, file in.dat\r\n",
              r.err);
    // The child's output is attached because checks that fail inside the child print their details
    // there.
    EXPECT_EQ(0, r.exit_code) << r.out;
}

}  // namespace
}  // namespace vornmd
