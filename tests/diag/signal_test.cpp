// Signalling a catalog condition and the program-callable diagnostics: the exact lines on
// standard error and the exit status each ending path leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/child.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {
namespace {

using test::child_options;
using test::child_result;
using test::quiet_diagnostics;
using test::run_child;

// A program that returns from the body reports "returned" on standard output.
child_result run(std::function<void()> body) {
    // The line is printed only when the body comes back, so an empty standard output shows that
    // the call under test ended the process.
    return run_child([&] {
        body();
        std::printf("returned\n");
    }, quiet_diagnostics());
}

TEST(Signal, SevereConditionShowsTheFilledLineAndEndsWithItsValue) {
    // The 2 is the number of arguments that follow, here the unit and the file name that fill the
    // message. The condition's number, 24, is also the exit status.
    child_result r = run([] { for__signal(cond::end_of_file, 2, 5, "/data/in.dat"); });
    EXPECT_EQ("zizidi: severe (24): end-of-file during read, unit 5, file /data/in.dat\r\n", r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(24, r.exit_code);
}

TEST(Signal, NonSevereConditionsReturnAfterTheirLine) {
    struct signal_case {
        for_status condition;
        const char* line;
    };
    // The low part of the condition is the number shown (0x3F is 63) and the top bits choose the
    // severity word; a zero condition gets no word at all. The fallback text ends with a bare LF,
    // while the catalog lines end with CR LF.
    const signal_case cases[] = {
        {0x8000003Fu, "zizidi: error (63): output conversion error, unit 6, file out.txt\r\n"},
        {0x40000005u,
         "zizidi: info (5): requested disposition modified, file not deleted, unit 6, file out.txt\r\n"},
        {0x00000000u, "zizidi (0): operation completed successfully\r\n"},
        // Not in the catalog: the fallback text, its number still shown.
        {0x80000007u, "zizidi: error (7): Message not found\n"},
    };
    for (const signal_case& c : cases) {
        // Capturing the case by reference is fine because run returns only after the child's
        // output and exit status have been collected.
        child_result r = run([&] { for__signal(c.condition, 2, 6, "out.txt"); });
        EXPECT_EQ(c.line, r.err) << std::hex << c.condition;
        EXPECT_EQ("returned\n", r.out);
        EXPECT_EQ(0, r.exit_code);
    }
}

TEST(Signal, CountZeroShowsTheTemplateUnformatted) {
    // With a count of 0 the text is not passed through formatting, so %d and %s appear literally
    // instead of reading arguments that were never given.
    child_result r = run([] { for__signal(0x8000003Fu, 0); });
    EXPECT_EQ("zizidi: error (63): output conversion error, unit %d, file %s\r\n", r.err);
    EXPECT_EQ("returned\n", r.out);
}

TEST(Signal, FormatSyntaxErrorShowsTheGivenPieceOfFormat) {
    // The piece is a length and an address: only the first four characters are shown.
    child_result r = run([] { for__signal(0x4000003Au, 2, 4, "(I5,,X)"); });
    // 0x3A is 58. The length 4 and the address count as two arguments, and together they select
    // "(I5," from the longer format.
    EXPECT_EQ("zizidi: info (58): format syntax error at or near (I5,\r\n", r.err);
    EXPECT_EQ("returned\n", r.out);
}

TEST(Signal, InternalErrorNamesTheModuleAndLine) {
    child_result r = run([] { for__internal_error("for_lub_mgt", 417); });
    // The module name and line number fill the message of condition 8. It is severe, so its number
    // becomes the exit status.
    EXPECT_EQ("zizidi: severe (8): internal consistency check failure, file for_lub_mgt, line 417\r\n",
              r.err);
    EXPECT_EQ(8, r.exit_code);
}

TEST(Signal, ErrorBeforeUnitReturnsTheNumberOrReportsUnknownFile) {
    child_result handled = run([] {
        // With 1 as the second argument the call shows nothing and hands back the bare number 32,
        // even though the same condition ends the program when that argument is 0.
        std::printf("%d\n", for__error_before_unit(cond::invalid_unit, 1u, -7));
    });
    EXPECT_EQ("32\nreturned\n", handled.out);
    EXPECT_EQ("", handled.err);

    child_result shown = run([] { for__error_before_unit(cond::invalid_unit, 0u, -5); });
    // The call is given a unit number but no file, so the message names the file as unknown.
    EXPECT_EQ("zizidi: severe (32): invalid logical unit number, unit -5, file unknown\r\n",
              shown.err);
    EXPECT_EQ(32, shown.exit_code);

    // A non-severe condition comes back with its number after the message.
    child_result warned = run([] {
        // Passing 0 does not always end the program: that depends on the severity, and an
        // error-level condition still returns 63 to the caller after its line is shown.
        std::printf("%d\n", for__error_before_unit(cond::output_conversion, 0u, 9));
    });
    EXPECT_EQ("zizidi: error (63): output conversion error, unit 9, file unknown\r\n", warned.err);
    EXPECT_EQ("63\nreturned\n", warned.out);
}

TEST(Signal, ContinueMarkReturnsFromASevereCondition) {
    child_result r = run([] {
        exception_context* context = exception_context_record();
        ASSERT_NE(nullptr, context);
        // The mark must be set before the signal, since it is what lets a severe condition return.
        // The message is still shown, but status 41 is not used.
        context->continue_mark = 1;
        for__signal(cond::no_memory, 0);
        // Cleared again so that the mark covers this one signal and not whatever the child does
        // afterwards.
        context->continue_mark = 0;
    });
    EXPECT_EQ("zizidi: severe (41): insufficient virtual memory\r\n", r.err);
    EXPECT_EQ("returned\n", r.out);
    EXPECT_EQ(0, r.exit_code);
}

TEST(Signal, SwitchesOnTheSevereEnding) {
    struct switch_case {
        const char* name;
        int exit_code;
    };
    // Without a debugger attached, the debugger switches change nothing: the line is shown
    // and the condition ends the process. The dump switches abort.
    const switch_case cases[] = {
        {"FOR_GENERATE_DEBUG_EXCEPTION", 41},
        {"FOR__IS_DEBUGGER_PRESENT", 41},
        {"f77_dump_flag", 128 + 6},  // SIGABRT
        {"qelfort_dump_flag", 128 + 6},
    };
    for (const switch_case& c : cases) {
        // Fresh options for each case keep the switch of one case out of the environment of the
        // next.
        child_options opts = quiet_diagnostics();
        opts.env.emplace_back(c.name, "yes");
        child_result r = run_child([] { for__signal(cond::no_memory, 0); }, opts);
        EXPECT_EQ("zizidi: severe (41): insufficient virtual memory\r\n", r.err) << c.name;
        EXPECT_EQ(c.exit_code, r.exit_code) << c.name;
    }
}

TEST(SystemMessage, SystemTextOrTheFallbackLine) {
    child_result known = run([] { for__system_message("zizidi", 5); });
    EXPECT_EQ("zizidi: Access is denied.\r\n", known.err);
    child_result unknown = run([] { for__system_message("zizidi", 987654); });
    // A number without a system text is not an error for the caller: a line with the number is
    // shown instead, and the call returns as usual.
    EXPECT_EQ("zizidi: FormatMessage failed for sysmem message number 987654\r\n", unknown.err);
    EXPECT_EQ("returned\n", unknown.out);
}

TEST(EmitDiagnostic, KindsChooseConditionPrefixAndEnding) {
    struct kind_case {
        int32_t code;
        const char* line;  // null: nothing shown
        int exit_code;     // -1: the call returns
    };
    // The kind is the code divided by 0x04000000, so 0x20FFFFFF is still kind 8. Kinds 0 to 3 give
    // conditions 400 to 403, kind 4 gives 408 and kinds 5 to 8 give 404 to 407; kind 9 and up and
    // negative codes show nothing. Only kind 4 ends the program, and its status is the low byte of
    // 408 (0x198), which is 0x98.
    const kind_case cases[] = {
        {0x00000000, "zizidi (400): disk 3 is full\r\n", -1},
        {0x04000000, "zizidi: info (401): disk 3 is full\r\n", -1},
        {0x08000000, "zizidi: warning (402): disk 3 is full\r\n", -1},
        {0x0C000000, "zizidi: error (403): disk 3 is full\r\n", -1},
        {0x10000000, "zizidi: severe (408): disk 3 is full\r\n", 0x98},
        {0x14000000, "zizidi (404): disk 3 is full\r\n", -1},
        {0x18000000, "zizidi: info (405): disk 3 is full\r\n", -1},
        {0x1C000000, "zizidi: warning (406): disk 3 is full\r\n", -1},
        {0x20000000, "zizidi: error (407): disk 3 is full\r\n", -1},
        {0x20FFFFFF, "zizidi: error (407): disk 3 is full\r\n", -1},  // low bits do not matter
        {0x24000000, nullptr, -1},
        {0x7C000000, nullptr, -1},
        {-1, nullptr, -1},
        {static_cast<int32_t>(0x80000000u), nullptr, -1},
    };
    for (const kind_case& c : cases) {
        child_result r = run([&] { for_emit_diagnostic(c.code, "disk %d is %s", 0, 3, "full"); });
        // A null line stands for empty standard error; the call must still return in that case.
        EXPECT_EQ(c.line ? c.line : "", r.err) << std::hex << c.code;
        if (c.exit_code < 0) {
            EXPECT_EQ("returned\n", r.out) << std::hex << c.code;
            EXPECT_EQ(0, r.exit_code);
        } else {
            EXPECT_EQ("", r.out) << std::hex << c.code;
            EXPECT_EQ(c.exit_code, r.exit_code) << std::hex << c.code;
        }
    }
}

TEST(EmitDiagnostic, TextOverEightKilobytesIsSevereError399) {
    child_result r = run([] {
        // One character over the limit. The warning that was asked for is replaced by severe
        // condition 399, which names the original code in hex and ends the program.
        std::string big(8193, 'x');
        for_emit_diagnostic(0x08000000, "%s", 0, big.c_str());
    });
    EXPECT_EQ("zizidi: severe (399): Diagnostic message buffer overflow, hex message number was "
              "08000000\r\n",
              r.err);
    // The exit status keeps only the low byte: 399 is 0x18F, which leaves 0x8F.
    EXPECT_EQ(0x8F, r.exit_code);

    // Exactly 8,192 characters is still accepted; the shown text is cut to 395 characters.
    child_result fits = run([] {
        std::string big(8192, 'y');
        for_emit_diagnostic(0x08000000, "%s", 0, big.c_str());
    });
    // The cut also removes the CR LF, so the expected line stops at the last kept character.
    EXPECT_EQ("zizidi: warning (402): " + std::string(395, 'y'), fits.err);
    EXPECT_EQ("returned\n", fits.out);
}

TEST(FFError, IndexSelectsEntry540OnOrElseError8) {
    // The condition number is the index plus 540, so 219 gives 759 (0x2F7), whose low byte 0xF7 is
    // the exit status.
    child_result last = run([] { __FF_error(219, 0); });
    EXPECT_EQ("zizidi: severe (759): Illegal subcript in namelist input record\r\n", last.err);
    EXPECT_EQ(0xF7, last.exit_code);

    child_result hooks = run([] { __FF_error(115, 17); });
    EXPECT_EQ("zizidi: severe (655): Using Casement is illegal in console application\r\n",
              hooks.err);

    // The arguments after the second one fill the message in order: the ending position 12, then
    // the length 10.
    child_result with_args = run([] { __FF_error(124, 0, 12, 10); });  // 664
    EXPECT_EQ("zizidi: severe (664): Out of range: substring ending position 12 is greater than "
              "length 10\r\n",
              with_args.err);

    // 220 is one past the last index accepted above. For an index out of range the same trailing
    // arguments are taken as the module name and line of internal error 8.
    for (int index : {220, -2}) {
        child_result beyond = run([&] { __FF_error(index, 0, "for_intrp_fmt", 12); });
        EXPECT_EQ("zizidi: severe (8): internal consistency check failure, file for_intrp_fmt, "
                  "line 12\r\n",
                  beyond.err)
            << index;
        EXPECT_EQ(8, beyond.exit_code);
    }
}

TEST(FFPutErr, MathClassGivesTheCompatibilityFormOthersTheStandardForm) {
    // The third argument is the class, and the values for the format follow it. Class 15 gives the
    // M6201 form; the same call with class 0 below gives the usual severe line, without a line
    // end. Both leave status 3, not one derived from 6201.
    child_result math = run([] { __FF_puterr(6201, "%s: argument %d out of range", 15, "SQRT", -4); });
    EXPECT_EQ("\r\nrun-time error M6201: MATH\r\n- SQRT: argument -4 out of range\r\n", math.err);
    EXPECT_EQ(3, math.exit_code);

    child_result plain = run([] { __FF_puterr(6201, "%s: argument %d out of range", 0, "SQRT", -4); });
    EXPECT_EQ("zizidi: severe (6201): SQRT: argument -4 out of range", plain.err);
    EXPECT_EQ(3, plain.exit_code);

    // The number is shown as a signed 16-bit value.
    child_result wide = run([] { __FF_puterr(0x18000, "overflow", 0); });
    // Only the low 16 bits of 0x18000 are kept, and 0x8000 read as a signed value is -32768.
    EXPECT_EQ("zizidi: severe (-32768): overflow", wide.err);
    EXPECT_EQ(3, wide.exit_code);
}

}  // namespace
}  // namespace vornmd
