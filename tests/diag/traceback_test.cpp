// The traceback of a severe diagnostic and of TRACEBACKQQ: the short table with the frames
// of this program's own routines, the 20-frame limit, the switches, the verbose form and its
// register dump, the cut at the buffer's end, and a walk that ends abnormally.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/diag/diagnostic_display.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/traceback.hpp"

namespace vornmd {
namespace {

using test::child_options;
using test::child_result;
using test::quiet_diagnostics;
using test::run_child;
using test::unset_env;

// Spelled to the last trailing space, because tracebacks_in compares whole lines with it. The
// table's lines end in "\n" alone, while the message line before them ends in "\r\n"; getline
// strips just the "\n", so a header ending in "\r\n" would no longer be found.
constexpr char header[] =
    "Image              PC        Routine            Line        Source             ";
constexpr char this_file[] = "traceback_test.cpp";

// Keeps a call from becoming a jump, so that every routine keeps its frame.
#define KEEP_FRAME() asm volatile("" ::: "memory")

// All five fields stay text, since a frame without debug information has "Unknown" where a line
// number would stand. Tests therefore compare the line with std::to_string of the number they
// expect.
struct frame_line {
    std::string image, pc, routine, line, source;
};

// The frame lines of each traceback in a text, split at the header lines.
std::vector<std::vector<frame_line>> tracebacks_in(const std::string& text) {
    std::vector<std::vector<frame_line>> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == header) {
            found.emplace_back();
            // The header itself has five words, so without this step it would be read as a frame
            // whose image is "Image".
            continue;
        }
        // Text ahead of the first header, such as the diagnostic's message, belongs to no table;
        // back() on the empty vector would be undefined.
        if (found.empty()) continue;
        std::istringstream fields(line);
        frame_line f;
        // A line counts as a frame when it yields at least five fields separated by white space.
        // Blank lines drop out, and so does "Stack trace terminated abnormally.", which has four
        // words.
        if (fields >> f.image >> f.pc >> f.routine >> f.line >> f.source) found.back().push_back(f);
    }
    return found;
}

// A traceback in a child, with the traceback switches as given.
child_options traceback_shown(std::vector<std::pair<std::string, std::string>> extra = {}) {
    extra.insert(extra.begin(), {"FOR_DISABLE_STACK_TRACE", unset_env});
    return quiet_diagnostics(extra);
}

// Three routines of this file, the deepest ending in a severe error. The lines of their
// calls are what the frames must show.
constexpr int deepest_call_line = __LINE__ + 2;
[[gnu::noinline]] void deepest(int unit) {
    for__signal(cond::end_of_file, 2, unit, "in.dat");
    KEEP_FRAME();
}
// Each routine adds 1 to the unit on its way down, so the number in the message tells where the
// chain was entered: outer(3) calls middle(4), which calls deepest(5), and the message says unit
// 5. outer(1) ends as unit 3.
constexpr int middle_call_line = __LINE__ + 2;
[[gnu::noinline]] void middle(int unit) {
    deepest(unit + 1);
    KEEP_FRAME();
}
// This is the line of the call to middle, not of the signature: a caller's frame is expected to
// show the call it is waiting in.
constexpr int outer_call_line = __LINE__ + 2;
[[gnu::noinline]] void outer(int unit) {
    middle(unit + 1);
    KEEP_FRAME();
}

TEST(Traceback, SevereDiagnosticShowsTheHeaderAndTheFramesOfTheCallingRoutines) {
    // The severe error ends the process that raises it, so the chain runs in a child and the test
    // looks at the exit code and the captured error output.
    child_result r = run_child([] { outer(3); }, traceback_shown());
    EXPECT_EQ(24, r.exit_code);
    const std::string line = "zizidi: severe (24): end-of-file during read, unit 5, file in.dat\r\n";
    // Position 0 demands that nothing comes before the message, and joining the strings demands
    // that the header follows it directly.
    ASSERT_EQ(0u, r.err.find(line + header + "\n")) << r.err;
    auto tracebacks = tracebacks_in(r.err);
    ASSERT_EQ(1u, tracebacks.size());
    const std::vector<frame_line>& frames = tracebacks[0];
    ASSERT_FALSE(frames.empty());
#if VORNMD_HAVE_LIBDW
    // The three routines in calling order, each at the line of its call.
    size_t at = 0;
    while (at < frames.size() && frames[at].routine != "deepest") ++at;
    // If no frame is named deepest, the search stops with at equal to frames.size() and this
    // fails. When it holds, at, at + 1 and at + 2 are valid indexes for the loop below.
    ASSERT_LT(at + 2, frames.size()) << r.err;
    const struct {
        const char* routine;
        int line;
    } want[] = {{"deepest", deepest_call_line}, {"middle", middle_call_line},
                {"outer", outer_call_line}};
    // The frames run from the innermost routine outwards, so callers come at higher indexes and
    // the three must be neighbours.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(want[i].routine, frames[at + i].routine) << r.err;
        EXPECT_EQ(std::to_string(want[i].line), frames[at + i].line) << r.err;
        EXPECT_EQ(this_file, frames[at + i].source) << r.err;
        EXPECT_EQ("test_diag", frames[at + i].image) << r.err;
    }
    // The first frame is the library's: the routine that issued the diagnostic.
    EXPECT_EQ("for__message", frames[0].routine) << r.err;
#else
    // Without debug information for its images the frames are named "Unknown".
    for (const frame_line& f : frames) {
        EXPECT_EQ("Unknown", f.routine) << r.err;
        EXPECT_EQ("Unknown", f.line) << r.err;
    }
#endif
}

// A start depth of n puts n + 1 frames of this routine on the stack. The statement after the
// recursive call keeps it from being turned into a loop, which would leave one frame.
[[gnu::noinline]] void recurse_then_fail(int depth) {
    if (depth == 0) for__signal(cond::no_memory, 0);
    else recurse_then_fail(depth - 1);
    KEEP_FRAME();
}

TEST(Traceback, AtMostTwentyFramesAreShown) {
    // Depth 40 gives 41 frames of the routine alone, well over the limit, so a count of 20 can
    // come from the cut and not from a stack that happened to be short.
    child_result r = run_child([] { recurse_then_fail(40); }, traceback_shown());
    auto tracebacks = tracebacks_in(r.err);
    ASSERT_EQ(1u, tracebacks.size()) << r.err;
    EXPECT_EQ(20u, tracebacks[0].size()) << r.err;
}

TEST(Traceback, DisableSwitchDecidesWhetherATracebackFollows) {
    // The values "1", "yes" and "True" switch the traceback off; "0", "no" and an absent variable
    // leave it on. A value that is set is thus not enough by itself: what it says decides.
    const struct {
        const char* value;
        bool shown;
    } cases[] = {{"1", false}, {"yes", false}, {"True", false}, {"0", true}, {"no", true},
                 {unset_env, true}};
    for (const auto& c : cases) {
        child_result r = run_child([] { middle(4); },
                                   quiet_diagnostics({{"FOR_DISABLE_STACK_TRACE", c.value}}));
        const std::string line =
            "zizidi: severe (24): end-of-file during read, unit 5, file in.dat\r\n";
        // With the switch off the whole error output must equal the message, so a leftover header
        // or blank line would fail too. The exit code is 24 in both cases, since the switch
        // affects the display and not how the program ends.
        if (c.shown) EXPECT_EQ(0u, r.err.find(line + header)) << c.value;
        else EXPECT_EQ(line, r.err) << c.value;
        EXPECT_EQ(24, r.exit_code) << c.value;
    }
}

TEST(Traceback, NonSevereDiagnosticHasNoTracebackUnlessItsKindAsksForOne) {
    // for_emit_diagnostic kind 2 (warning 402) has none; kind 7 (warning 406) has one.
    child_result plain = run_child([] { for_emit_diagnostic(0x08000000, "plain", 0); },
                                   traceback_shown());
    EXPECT_EQ("zizidi: warning (402): plain\r\n", plain.err);
    // The two arguments carry their kind above bit 25: 0x08000000 is 2 << 26 and 0x1C000000 is 7
    // << 26.
    child_result traced = run_child([] { for_emit_diagnostic(0x1C000000, "traced", 0); },
                                    traceback_shown());
    EXPECT_EQ(0u, traced.err.find(std::string("zizidi: warning (406): traced\r\n") + header)) << traced.err;
    // A traceback does not make the warning fatal: the call returns, and the child ends with 0.
    EXPECT_EQ(0, traced.exit_code);
}

TEST(Traceback, LogFileReceivesTheTracebackWhileTheDisplayIsOff) {
    test::TempDir dir;
    std::string log = dir.path("diag.log");
    child_result r = run_child([] { outer(1); },
                               traceback_shown({{"FOR_DIAGNOSTIC_LOG_FILE", log},
                                                {"FOR_DISABLE_DIAGNOSTIC_DISPLAY", "yes"}}));
    // Both the message and the traceback must be gone from the error output; the log then has to
    // hold the two together, as the display would have shown them.
    EXPECT_EQ("", r.err);
    std::string logged = test::read_file(log);
    EXPECT_EQ(0u, logged.find(std::string("zizidi: severe (24): end-of-file during read, unit 3, "
                                          "file in.dat\r\n") + header))
        << logged;
    EXPECT_FALSE(tracebacks_in(logged).at(0).empty());
}

#if VORNMD_HAVE_LIBDW
TEST(Traceback, FullSourceSwitchShowsTheSourceFileWithItsPath) {
    // The search gives back a text in parentheses when it finds nothing, so a failed comparison
    // says whether the traceback or just the frame was absent.
    auto source_of_deepest = [](const child_result& r) {
        auto tracebacks = tracebacks_in(r.err);
        if (tracebacks.empty()) return std::string("(no traceback)");
        for (const frame_line& f : tracebacks[0])
            if (f.routine == "deepest") return f.source;
        return std::string("(no frame of deepest)");
    };
    child_result plain = run_child([] { outer(1); }, traceback_shown());
    EXPECT_EQ(this_file, source_of_deepest(plain));
    child_result full = run_child([] { outer(1); },
                                  traceback_shown({{"FOR_FULL_SRC_FILE_SPEC", "yes"}}));
    std::string path = source_of_deepest(full);
    // sizeof this_file counts the terminating null, which makes room for the slash: the name has
    // 18 characters, sizeof gives 19, and the last 19 characters of the path must be
    // "/traceback_test.cpp".
    EXPECT_EQ(std::string("/") + this_file, path.substr(path.size() - sizeof this_file)) << path;
}
#endif

TEST(Traceback, VerboseFormShowsAFrameBlockPerFrame) {
    child_result r = run_child([] { outer(1); },
                               traceback_shown({{"FOR_ENABLE_VERBOSE_STACK_TRACE", "yes"}}));
    EXPECT_EQ(24, r.exit_code);
    const std::string line = "zizidi: severe (24): end-of-file during read, unit 3, file in.dat\r\n";
    EXPECT_EQ(0u, r.err.find(line + "\n\nTraceback symbolic or hex stack dump follows:\n\n\n\n"
                                    "--------- Frame # 1 ---------------------------------------\n\n"
                                    "Image:         "))
        << r.err;
    // The verbose form replaces the short table, so tracebacks_in would find nothing here and the
    // blocks are searched as plain text.
    EXPECT_EQ(std::string::npos, r.err.find(header)) << "the short table as well";
    EXPECT_NE(std::string::npos, r.err.find("\nInfo from StackFrame is:\n\nPC.Offset:      ")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("  PC.Mode:      AddrModeFlat\nReturn.Offset:      ")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("\nParams[0]:      ")) << r.err;
    // No exception: no register dump.
    EXPECT_EQ(std::string::npos, r.err.find("Hex Dump Of Exception Record")) << r.err;
#if VORNMD_HAVE_LIBDW
    // The name and the start of the next label are matched together, so a routine whose name
    // merely begins with "deepest" does not count.
    const std::string block = std::string("Routine name:  deepest\nSource file:   ");
    size_t at = r.err.find(block);
    ASSERT_NE(std::string::npos, at) << r.err;
    size_t line_at = r.err.find("\nLine number:   ", at);
    // The label "\nLine number:   " is 16 characters long, so the number starts at line_at + 16.
    // The newline after it is compared as well; otherwise a longer number with the same first
    // digits would pass.
    EXPECT_EQ(std::to_string(deepest_call_line) + "\n",
              r.err.substr(line_at + 16, std::to_string(deepest_call_line).size() + 1));
#endif
}

TEST(Traceback, TextIsCutAtTheBufferEnd) {
    // The short form in 100 bytes: the text fills them, terminated at the last.
    char small[100];
    // Filling the array with 'x' leaves no stray zero byte behind, so a length of 99 shows that a
    // terminator was written into the last byte.
    std::memset(small, 'x', sizeof small);
    std::strcpy(small, "line\n");
    append_traceback(nullptr, small, sizeof small);
    EXPECT_EQ(99u, std::strlen(small));
    // These 12 characters span the old text and the start of the header: the traceback is appended
    // to the string already in the buffer and does not overwrite it.
    EXPECT_EQ(0, std::strncmp(small, "line\nImage  ", 12)) << small;

    // A verbose block goes in only with 525 bytes to spare after it: none fits in 1,200
    // bytes, so only the heading is there; 16,384 bytes hold blocks.
    child_result r = run_child([] {
        // "line\n" takes 5 bytes and the heading 49. With 525 more kept free, 1200 - 54 - 525
        // leaves about 620 bytes, too few for a block.
        static char verbose[1200];
        std::strcpy(verbose, "line\n");
        append_traceback(nullptr, verbose, sizeof verbose);
        std::fputs(verbose, stdout);
        // Being static, the buffer starts zeroed and so holds an empty string to append to. The
        // "|" printed before it marks where the first text ended, which shows that no block
        // followed the heading there.
        static char large[diagnostic_buffer_size];
        append_traceback(nullptr, large, sizeof large);
        std::printf("|%s", large);
    }, traceback_shown({{"FOR_ENABLE_VERBOSE_STACK_TRACE", "yes"}}));
    EXPECT_EQ(0u, r.out.find("line\n\n\nTraceback symbolic or hex stack dump follows:\n\n|"
                             "\n\nTraceback symbolic or hex stack dump follows:\n\n\n\n"
                             "--------- Frame # 1 "))
        << r.out;
}

TEST(Tracebackqq, ReturnsOrEndsAsTheUserExitCodeSays) {
    // The two flags decide whether a null pointer is passed in place of the text or the exit code;
    // `code` has no effect when with_code is false.
    struct qq_case {
        const char* what;
        bool with_text;
        bool with_code;
        int32_t code;
        int exit_code;
        const char* out;
    };
    const qq_case cases[] = {
        {"-1 returns with status 0", true, true, -1, 0, "status 0\nreturned\n"},
        {"another code ends with it", true, true, 3, 3, ""},
        {"no code ends with 0", true, false, 0, 0, ""},
        {"no text: the traceback alone", false, true, -1, 0, "status 0\nreturned\n"},
    };
    for (const qq_case& c : cases) {
        child_result r = run_child([&] {
            // The status starts at 99, so "status 0" in the output proves that the call stored it.
            // Where the call ends the process, the printf is not reached and the expected output
            // is empty.
            int32_t code = c.code, status = 99;
            TRACEBACKQQ(c.with_text ? "where am I" : nullptr, c.with_text ? 10 : 0,
                        c.with_code ? &code : nullptr, &status, nullptr);
            std::printf("status %d\nreturned\n", static_cast<int>(status));
        }, traceback_shown());
        EXPECT_EQ(c.exit_code, r.exit_code) << c.what;
        EXPECT_EQ(c.out, r.out) << c.what;
        const std::string shown = c.with_text ? std::string("where am I\n") + header : header;
        EXPECT_EQ(0u, r.err.find(shown)) << c.what << "\n" << r.err;
        // One traceback with its frames (no ASSERT here: on Windows a child reruns this test
        // up to its own call, past the calls before it).
        auto tracebacks = tracebacks_in(r.err);
        EXPECT_EQ(1u, tracebacks.size()) << c.what;
        EXPECT_TRUE(!tracebacks.empty() && !tracebacks[0].empty()) << c.what;
    }
}

TEST(Tracebackqq, DisableSwitchLeavesTheTextAlone) {
    child_result r = run_child([] {
        int32_t code = -1;
        // The length is passed separately and leaves out the terminating null: "only this" has 9
        // characters. The newline in the output is added by the call, and a null status pointer is
        // accepted.
        TRACEBACKQQ("only this", 9, &code, nullptr, nullptr);
    }, quiet_diagnostics());
    EXPECT_EQ("only this\n", r.err);
    EXPECT_EQ(0, r.exit_code);
}

TEST(Traceback, IncrementallyLinkedImagesAreRecognizedByTheirFirstJump) {
    // The cases pin down the rule: leading 0xCC bytes are passed over and the next byte must be
    // 0xE9. In {0xCC, 0x55, 0xE9} the 0x55 comes first, so the later 0xE9 does not count. Bytes
    // that run out before another value appears, or an empty range, give false.
    const struct {
        std::vector<uint8_t> text;
        bool incremental;
    } cases[] = {
        {{0xE9, 0x10, 0, 0, 0}, true},
        {{0xCC, 0xCC, 0xCC, 0xE9, 0x10}, true},
        {{0xCC, 0x55, 0xE9}, false},
        {{0x55, 0x8B, 0xEC}, false},
        {{0xCC, 0xCC}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.incremental, incrementally_linked(c.text.data(), c.text.size()))
            << c.text.size();
}

// The name starts after the last separator of either kind. Without a separator the whole string is
// the name, and a path ending in one has an empty name.
TEST(Traceback, FileNamePartDropsEitherKindOfDirectory) {
    EXPECT_STREQ("a.f90", file_name_part("/home/x/a.f90"));
    EXPECT_STREQ("b.f90", file_name_part("C:\\work\\src\\b.f90"));
    EXPECT_STREQ("c.f90", file_name_part("c.f90"));
    EXPECT_STREQ("", file_name_part("dir/"));
}

// ---- Exceptions: a walk from the exception's context and the register dump ----

#ifndef _WIN32
// A signal's context handed to TRACEBACKQQ from the handler, as the exception handling
// does: the walk starts at the interrupted instruction, not in the handler.
plat::exception_record signal_record;
// A signal handler gets no argument of the test's choosing, so the record and this pair are
// globals. The child sets the record's code before raising the signal, and the handler fills in
// the pointers.
plat::exception_pointers signal_pointers;

[[gnu::noinline]] void traceback_from_handler(int, siginfo_t*, void* context) {
    signal_pointers.record = &signal_record;
    signal_pointers.context = context;
    void* pointers = &signal_pointers;
    int32_t code = -1, status = 99;
    // The last argument is the address of a pointer to the pair, hence the local variable. The
    // code -1 makes the call return, so that the handler can return too and signal_here goes on.
    TRACEBACKQQ("in the handler", 14, &code, &status, &pointers);
    KEEP_FRAME();
}

// Counted like the constants above: two lines down is the raise call, where the walk must find
// signal_here.
constexpr int raise_line = __LINE__ + 2;
[[gnu::noinline]] void signal_here() {
    raise(SIGUSR1);
    KEEP_FRAME();
}

child_result traceback_of_a_signal(uint32_t code, const char* verbose) {
    return run_child([code] {
        signal_record.code = code;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = traceback_from_handler;
        // SA_SIGINFO selects the three-argument form of the handler; without it the context that
        // the walk starts from would not be passed.
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGUSR1, &action, nullptr);
        signal_here();
        // This line appears when the handler has returned and the interrupted code has gone on, so
        // the walk has left the context usable.
        std::printf("returned\n");
    }, traceback_shown({{"FOR_ENABLE_VERBOSE_STACK_TRACE", verbose}}));
}

TEST(TracebackException, WalkStartsAtTheInterruptedInstruction) {
    SKIP_UNDER_THREAD_CHECKER();
    // The signal raised is SIGUSR1 whatever the code says; a nonzero code is what makes the record
    // count as an exception. "no" keeps the short table, which tracebacks_in can read.
    child_result r = traceback_of_a_signal(0xC0000005u, "no");
    EXPECT_EQ("returned\n", r.out);
    auto tracebacks = tracebacks_in(r.err);
    ASSERT_EQ(1u, tracebacks.size()) << r.err;
    bool in_handler = false, at_raise = false;
    for (const frame_line& f : tracebacks[0]) {
        in_handler |= f.routine == "traceback_from_handler" || f.routine == "TRACEBACKQQ";
#if VORNMD_HAVE_LIBDW
        at_raise |= f.routine == "signal_here" && f.line == std::to_string(raise_line);
#else
        // Without debug information the routines have no names to compare, so this half of the
        // check is passed for any frame; an empty table still fails it.
        at_raise = true;
#endif
    }
    EXPECT_FALSE(in_handler) << r.err;
    EXPECT_TRUE(at_raise) << r.err;
}

TEST(TracebackException, VerboseFormDumpsTheRegistersOfTheContext) {
    SKIP_UNDER_THREAD_CHECKER();
    child_result r = traceback_of_a_signal(0xC0000005u, "yes");
    const std::string text = "in the handler\n\nHex Dump Of Exception Record Context Information:\n\n"
                             "Exception Context:  Processor Control and Status Registers.\n\n"
                             "EFlags:  ";
    EXPECT_EQ(0u, r.err.find(text)) << r.err;
    // Each group is searched for on its own, so the loop checks that they are present but not
    // their order.
    for (const char* group : {"\nException Context:  Processor Integer Registers.\n\nEAX: ",
                              "\nException Context:  Floating Point Control and Status Registers.\n\n"
                              "ControlWord:  ",
                              "\nException Context:  Floating Point RegisterArea.\n\nRegisterArea[00]:  ",
                              "  RegisterArea[70]:  "})
        EXPECT_NE(std::string::npos, r.err.find(group)) << group;
#if defined(__i386__)
    EXPECT_NE(std::string::npos, r.err.find("\nException Context:  Processor Segment Registers.\n\nDS:  "));
#endif
    // The dump comes before the frames.
    EXPECT_LT(r.err.find("RegisterArea[70]:  "), r.err.find("Traceback symbolic or hex stack dump follows:"));

    // An exception record whose code is 0 is no exception: no dump.
    child_result none = traceback_of_a_signal(0, "yes");
    EXPECT_EQ(std::string::npos, none.err.find("Hex Dump Of Exception Record")) << none.err;
    EXPECT_NE(std::string::npos, none.err.find("Traceback symbolic or hex stack dump follows:"));
}
#else
// A context captured here, with an access-violation record, handed to TRACEBACKQQ.
TEST(TracebackException, WalkFromACapturedContextAndItsRegisterDump) {
    child_result r = run_child([] {
        // The three objects are static so that they start zeroed and can be used in the lambda
        // without a capture.
        static CONTEXT context;
        static EXCEPTION_RECORD record;
        static EXCEPTION_POINTERS pointers{&record, &context};
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        // The flags name the parts of the context that count as valid; the register dump expected
        // below includes the segment registers.
        context.ContextFlags = CONTEXT_FULL | CONTEXT_FLOATING_POINT;
        RtlCaptureContext(&context);
        void* handed = &pointers;
        int32_t code = -1;
        TRACEBACKQQ("captured", 8, &code, nullptr, &handed);
    }, traceback_shown({{"FOR_ENABLE_VERBOSE_STACK_TRACE", "yes"}}));
    EXPECT_EQ(0u, r.err.find("captured\n\nHex Dump Of Exception Record Context Information:\n\n"
                             "Exception Context:  Processor Control and Status Registers.\n\n"))
        << r.err;
    EXPECT_NE(std::string::npos, r.err.find("Exception Context:  Processor Segment Registers.\n\nDS:  "));
    EXPECT_NE(std::string::npos,
              r.err.find("--------- Frame # 1 ---------------------------------------\n\n"
                         "Image:         "));
    // The first frame is this test program's, where the context was captured.
    size_t image = r.err.find("Image:         ");
    EXPECT_NE(std::string::npos, r.err.find("test_diag.exe\n", image)) << r.err;
}
#endif

// ---- A walk that meets a damaged frame ----

#if !defined(_WIN32) && (defined(__x86_64__) || defined(__i386__))
extern "C" void call_with_broken_frame(void (*routine)());
// A routine whose unwind rule takes its caller's frame from the frame pointer, which it
// points at nothing readable before calling `routine`.
#if defined(__x86_64__)
asm(".text\n"
    ".globl call_with_broken_frame\n"
    ".type call_with_broken_frame, @function\n"
    "call_with_broken_frame:\n"
    ".cfi_startproc\n"
    "push %rbp\n"
    ".cfi_def_cfa_offset 16\n"
    ".cfi_offset %rbp, -16\n"
    "mov %rsp, %rbp\n"
    ".cfi_def_cfa_register %rbp\n"
    "mov $0x10, %rbp\n"
    "call *%rdi\n"
    "mov %rsp, %rbp\n"
    "pop %rbp\n"
    ".cfi_def_cfa %rsp, 8\n"
    "ret\n"
    ".cfi_endproc\n"
    ".size call_with_broken_frame, .-call_with_broken_frame\n");
#else
// The argument is at 8(%ebp), above the saved %ebp and the return address, and must be loaded
// before %ebp is spoiled. Lowering %esp by 8 brings it to a multiple of 16 for the call. With %ebp
// at 0x10 the unwind rule puts the caller's frame at 0x18 and its return address at 0x14, which
// cannot be read. The real %ebp stays on the stack, so after the call it is popped and the routine
// returns normally if `routine` does.
asm(".text\n"
    ".globl call_with_broken_frame\n"
    ".type call_with_broken_frame, @function\n"
    "call_with_broken_frame:\n"
    ".cfi_startproc\n"
    "push %ebp\n"
    ".cfi_def_cfa_offset 8\n"
    ".cfi_offset %ebp, -8\n"
    "mov %esp, %ebp\n"
    ".cfi_def_cfa_register %ebp\n"
    "mov 8(%ebp), %eax\n"
    "sub $8, %esp\n"
    "mov $0x10, %ebp\n"
    "call *%eax\n"
    "lea 8(%esp), %esp\n"
    "mov %esp, %ebp\n"
    "pop %ebp\n"
    ".cfi_def_cfa %esp, 4\n"
    "ret\n"
    ".cfi_endproc\n"
    ".size call_with_broken_frame, .-call_with_broken_frame\n");
#endif

// The error is raised one call above the damaged frame, so the walk has good frames to show before
// it reaches the bad one.
[[gnu::noinline]] void fail_above_a_broken_frame() {
    for__signal(cond::no_memory, 0);
    KEEP_FRAME();
}

TEST(Traceback, FaultWhileWalkingEndsTheTracebackAbnormally) {
    child_result r = run_child([] { call_with_broken_frame(fail_above_a_broken_frame); },
                               traceback_shown());
    // The fault during the walk must not take over the ending: the child still leaves with an exit
    // code of its own and not by a signal.
    EXPECT_EQ(41, r.exit_code);
    const std::string ending = "\nStack trace terminated abnormally.\n";
    // Stops the test on a short output, where the subtraction in the next check would wrap round
    // and substr would throw.
    ASSERT_GE(r.err.size(), ending.size()) << r.err;
    EXPECT_EQ(ending, r.err.substr(r.err.size() - ending.size())) << r.err;
    // The frames up to the damaged one are still shown.
    EXPECT_FALSE(tracebacks_in(r.err).at(0).empty()) << r.err;
}
#endif

}  // namespace
}  // namespace vornmd
