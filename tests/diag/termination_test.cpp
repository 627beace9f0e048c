// STOP, PAUSE, EXIT and the exit handler: the records STOP writes and on which unit, the exit
// statuses, the prompts and commands of PAUSE, and how the exit handler closes the units.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "format/fmt_support.hpp"
#include "io/connect_support.hpp"
#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_exit_handler.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd::test {
namespace {

constexpr uint32_t announce = FOR_SF_COMPAT;

// WRITE (unit,'(A)') text
void write_line(int32_t unit, const char* text, uint32_t flags = 0) {
    Format f("(A)");
    Items it;
    it.chars(text, static_cast<int32_t>(std::strlen(text))).end();
    ASSERT_EQ(0, write_seq(unit, f, it, flags));
}

// OPEN (unit, FILE=path, <word keys>) with IOSTAT=.
void open_on(int32_t unit, const std::string& path,
             std::initializer_list<std::pair<int, const char*>> words = {}) {
    ASSERT_EQ(0, open_file(unit, path, words));
}

// STOP on units that are not yet connected: unit 6 is standard output, unit 0 standard
// error.
TEST(Stop, RecordsAndExitStatuses) {
    struct stop_case {
        const char* what;
        const char* text;  // null for no text
        uint32_t flags;
        int32_t code, code_flag;
        const char* out;   // records on unit 6, "\n" for CR LF
        const char* err;   // records on unit 0
        int exit_code;
    };
    const stop_case cases[] = {
        {"no text, no announcement: nothing", nullptr, 0, 0, 0, "", "", 0},
        {"announcement without text", nullptr, announce, 0, 0, "Stop - Program terminated.\n", "", 0},
        {"numeric code announced", "3", announce, 3, 1, "Return code 3\n", "", 3},
        {"text", "done", 0, 0, 0, "", "done\n", 0},
        {"numeric code", "7", 0, 7, 1, "", "Return code 7\n", 7},
        {"code without its flag ends with 0", "5", 0, 5, 0, "", "5\n", 0},
        {"code whose low byte is 0", "256", 0, 256, 1, "", "Return code 256\n", 255},
        {"text with blanks kept", " a b ", 0, 0, 0, "", " a b \n", 0},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const child_result r = run_child([&] {
            const int length = c.text ? static_cast<int>(std::strlen(c.text)) : 0;
            for_stop_core(c.text, length, c.flags, c.code, c.code_flag, 0);
            std::printf("STOP returned\n");
        }, clean_child(dir.path()));
        EXPECT_EQ(c.exit_code, r.exit_code);
        EXPECT_EQ(crlf(c.out), r.out);
        EXPECT_EQ(crlf(c.err), r.err);
    }
}

// Which unit STOP writes on: 6 with the announce bit, else 0 (both connected to files).
TEST(Stop, AnnouncedOnUnitSixOtherwiseOnUnitZero) {
    struct unit_case {
        const char* what;
        const char* text;
        uint32_t flags;
        int32_t code, code_flag;
        const char* unit0;
        const char* unit6;
        int exit_code;
    };
    const unit_case cases[] = {
        {"text", "done", 0, 0, 0, "done\n", "", 0},
        {"plain numeric code", "12", 0, 12, 1, "Return code 12\n", "", 12},
        {"announced text", "done", announce, 0, 0, "", "done\n", 0},
        {"announced numeric code", "3", announce, 3, 1, "", "Return code 3\n", 3},
    };
    for (const unit_case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string zero = dir.path("zero.txt"), six = dir.path("six.txt");
        const child_result r = run_child([&] {
            open_on(0, zero);
            open_on(6, six);
            for_stop_core(c.text, static_cast<int>(std::strlen(c.text)), c.flags, c.code,
                          c.code_flag, 0);
        }, clean_child(dir.path()));
        EXPECT_EQ(c.exit_code, r.exit_code) << r.err;
        EXPECT_EQ(crlf(c.unit0), read_file(zero));
        EXPECT_EQ(crlf(c.unit6), read_file(six));
        EXPECT_EQ("", r.out);
    }
}

TEST(Stop, PlainEntryIsStopWithText) {
    TempDir dir;
    const std::string zero = dir.path("zero.txt");
    const child_result r = run_child([&] {
        open_on(0, zero);
        for_stop("done", 4);
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("done\r\n", read_file(zero));
}

// OPEN (6, FILE='out.txt'); WRITE (6,'(A)') 'first'; STOP (announced): the announcement
// is the next record of the file the unit is connected to, and the file is complete.
TEST(Stop, AnnouncementFollowsTheRecordsOfAConnectedUnit) {
    TempDir dir;
    const std::string path = dir.path("out.txt");
    const child_result r = run_child([&] {
        open_on(6, path);
        write_line(6, "first");
        for_stop_core(nullptr, 0, announce, 0, 0, 0);
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ(crlf("first\nStop - Program terminated.\n"), read_file(path));
}

// STOP 'done' while unit 0 is connected read-only: with IOSTAT= the error number comes back
// and the program goes on (a later STOP still ends it); without, the error ends the program.
TEST(Stop, UnitThatCannotBeWritten) {
    TempDir dir;
    const std::string path = dir.path("ro.txt");
    ASSERT_TRUE(write_file(path, ""));
    const child_result handled = run_child([&] {
        open_on(0, path, {{open_key::action, "READ"}});
        const int result = for_stop_core("done", 4, FOR_SF_ERR_HANDLED, 0, 0, 0);
        std::printf("result=%d\n", result);
        std::fflush(stdout);
        int32_t status = 6;
        for_exit(&status);
    }, clean_child(dir.path()));
    EXPECT_EQ(6, handled.exit_code) << handled.err;
    EXPECT_EQ("result=38\n", handled.out);

    const child_result signalled = run_child([&] {
        open_on(0, path, {{open_key::action, "READ"}});
        for_stop_core("done", 4, 0, 0, 0, 0);
        std::printf("STOP returned\n");
    }, clean_child(dir.path()));
    EXPECT_EQ(38, signalled.exit_code);
    EXPECT_EQ("", signalled.out);
    EXPECT_NE(std::string::npos,
              signalled.err.find("zizidi: severe (38): error during write, unit 0, file " + path))
        << signalled.err;
    EXPECT_EQ("", read_file(path));
}

// STOP 'done' WITH IOSTAT= on a console unit 0 whose record buffer cannot take the record:
// segmented records on a terminal are error 44, a missing buffer error 38; the program goes
// on. A record type the system does not know is internal error 8 of for_stop.
TEST(Stop, RecordThatCannotBeStarted) {
    struct start_case {
        const char* what;
        uint8_t record_type;
        bool drop_buffer;
        int result;
    };
    const start_case cases[] = {
        {"segmented records on a terminal", record_type::segmented, false, 44},
        {"no record buffer", 0, true, 38},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const child_result r = run_child([&] {
            open_on(0, "CONOUT$");
            lub* unit = find_unit(0);
            ASSERT_NE(nullptr, unit);
            ASSERT_EQ(device_class::fmt_seq_device, unit->device_class);
            const uint8_t type = unit->record_type;
            uint8_t* buffer = unit->buffer_base;
            if (c.record_type != 0) unit->record_type = c.record_type;
            if (c.drop_buffer) unit->buffer_base = nullptr;
            std::printf("result=%d\n", for_stop_core("done", 4, FOR_SF_ERR_HANDLED, 0, 0, 0));
            std::fflush(stdout);
            unit->record_type = type;
            unit->buffer_base = buffer;
            int32_t status = 2;
            for_exit(&status);
        }, clean_child(dir.path()));
        EXPECT_EQ(2, r.exit_code) << r.err;
        EXPECT_EQ("result=" + std::to_string(c.result) + "\n", r.out);
    }

    TempDir dir;
    const child_result r = run_child([&] {
        open_on(0, dir.path("zero.txt"));
        find_unit(0)->record_type = 9;
        for_stop_core("done", 4, FOR_SF_ERR_HANDLED, 0, 0, 0);
    }, clean_child(dir.path()));
    EXPECT_EQ(8, r.exit_code);
    EXPECT_EQ(0u, r.err.find("zizidi: severe (8): internal consistency check failure, file for_stop, line "))
        << r.err;
}

// A user-open routine that holds the OPEN calling it (and so its unit) until released.
std::atomic<int> opener_entered{0};
std::atomic<int> opener_released{0};
intptr_t held_open(const char* name, uint32_t* access, uint32_t* share, uint32_t*,
                   uint32_t* creation, uint32_t* attributes, uint32_t*, int32_t*, int32_t) {
    opener_entered.store(1);
    while (opener_released.load() == 0) plat::sleep_ms(5);
    return plat::open_file(name, *access, *share, static_cast<plat::creation>(*creation),
                           *attributes);
}

// OPEN (0, FILE=path, USEROPEN=held_open) in a thread of its own; returns once the OPEN
// holds unit 0.
std::thread open_unit_zero_held(const std::string& path) {
    std::thread opener([path] {
        Keys k;
        file_key(k, path);
        k.key(open_key::user_open).ref(FOR_TYPE_INT4, reinterpret_cast<void*>(&held_open));
        k.end();
        open_stmt(0, k);
    });
    while (opener_entered.load() == 0) plat::sleep_ms(5);
    return opener;
}

// STOP 'first' waits for unit 0, held by an OPEN in another thread. A STOP of a third
// thread meanwhile (an announced code on the free unit 6) waits for the first one, which
// writes its record and ends the program.
TEST(Stop, OneStopAtATimeTheFirstEndsTheProgram) {
    TempDir dir;
    const std::string path = dir.path("zero.txt");
    const child_result r = run_child([&] {
        std::thread opener = open_unit_zero_held(path);
        // The first STOP must be under way before the second starts, on a loaded machine too.
        std::atomic<int> first_started{0};
        std::thread first([&first_started] {
            first_started.store(1);
            for_stop("first", 5);
        });
        while (first_started.load() == 0) plat::sleep_ms(1);
        plat::sleep_ms(200);
        std::thread second([] { for_stop_core("9", 1, announce, 9, 1, 0); });
        plat::sleep_ms(200);
        opener_released.store(1);
        opener.join();
        first.join();
        second.join();
        std::printf("every STOP returned\n");
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ("first\r\n", read_file(path));
}

void stop_again(int) { for_stop_core("9", 1, announce, 9, 1, 0); }

// STOP reached again on the thread that is stopping (here from a signal handler while the
// first STOP waits for unit 0) ends the program at once with status 0 and writes nothing:
// not its announced code 9 on unit 6. (Where signals are held back until the wait ends, the
// OPEN is let go after a while and the handler runs later inside the first STOP.)
TEST(Stop, StopReachedAgainWhileStoppingEndsSilentlyWithZero) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ending the process from a signal handler runs exit-time code that the "
                    "thread checker reports as unsafe in a handler";
#endif
    TempDir dir;
    const std::string path = dir.path("zero.txt");
    const child_result r = run_child([&] {
        std::signal(SIGUSR1, stop_again);
        std::thread opener = open_unit_zero_held(path);
        const pthread_t stopping_thread = pthread_self();
        std::thread interrupter([stopping_thread] {
            plat::sleep_ms(300);
            pthread_kill(stopping_thread, SIGUSR1);
            plat::sleep_ms(2000);
            opener_released.store(1);
        });
        for_stop("first", 5);
        std::printf("STOP returned\n");
        std::fflush(stdout);
        opener.detach();
        interrupter.detach();
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", r.err);
}

TEST(Pause, PromptsRunCommandsAndContinueOnAnEmptyLine) {
    struct pause_case {
        const char* what;
        const char* text;  // null for no text
        const char* typed;
        const char* out;
    };
    const pause_case cases[] = {
        {"digits: prompt, command, prompt again, empty line", "42", "echo hi\n\n",
         "Fortran Pause - 42\nhi\nFortran Pause - 42\nafter\n"},
        {"no text", nullptr, "\n",
         "Fortran Pause - Enter command<CR> or <CR> to continue.\nafter\n"},
        {"other text shown as it is", "wait 1", "\r\n", "wait 1\nafter\n"},
        {"a line ended by CR LF", "7", "echo a\r\n\r\n",
         "Fortran Pause - 7\na\r\nFortran Pause - 7\nafter\n"},
        {"end of input continues", "42", "", "Fortran Pause - 42\nafter\n"},
    };
    for (const pause_case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        child_options opts = clean_child(dir.path());
        opts.stdin_data = c.typed;
        const child_result r = run_child([&] {
            for_pause(c.text, c.text ? static_cast<int>(std::strlen(c.text)) : 0);
            std::printf("after\n");
        }, opts);
        EXPECT_EQ(0, r.exit_code) << r.err;
        EXPECT_EQ(c.out, r.out);
    }
}

// WRITE (6,'(A,$)') ' abc' on a console unit under FORTRAN carriage control leaves its
// line open; PAUSE ends it before the prompt, and the unit owes no line end at exit.
TEST(Pause, PromptStartsOnAFreshLine) {
    TempDir dir;
    child_options opts = clean_child(dir.path());
    opts.stdin_data = "\n";
    const child_result r = run_child([] {
        Format f("(A,$)");
        Items it;
        it.chars(" abc").end();
        const uint32_t fortran = 1u << FOR_XF_CARRIAGE_SHIFT;
        ASSERT_EQ(0, for_write_seq_fmt(it.frame(), 6, FOR_SF_EXTRA, it.desc(), it.addr(),
                                       f.code(), fortran));
        for_pause("1", 1);
        for_rtl_finish_();
    }, opts);
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("abc\nFortran Pause - 1\n", r.out);
}

TEST(Termination, ActiveProcessesIsOne) { EXPECT_EQ(1, for_active_processes()); }

// A program that never connected a unit: the exit handler only marks the process as
// exiting; nothing is written and no file appears.
TEST(ExitHandler, ProgramWithoutUnitsDoesNothingElse) {
    TempDir dir;
    const child_result r = run_child([] {
        EXPECT_EQ(0, for_rtl_finish_());
        EXPECT_TRUE(exiting());
        EXPECT_EQ(nullptr, find_unit(0));
        EXPECT_EQ(nullptr, find_unit(6));
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out;
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", r.err);
}

// The units are closed once per exit; a unit connected after that is closed by the next
// ending path, so its records are not lost either.
TEST(ExitHandler, ClosesOnceAndAgainForUnitsConnectedLater) {
    TempDir dir;
    const std::string a = dir.path("a.txt"), b = dir.path("b.txt");
    const child_result r = run_child([&] {
        open_on(10, a, {{open_key::buffering, "YES"}});
        write_line(10, "one");
        EXPECT_EQ(0, for_rtl_finish_());
        EXPECT_EQ(crlf("one\n"), read_file(a));
        ASSERT_NE(nullptr, find_unit(10));
        EXPECT_EQ(0u, find_unit(10)->open_flags & open_flag::connected);
        EXPECT_EQ(0, for_rtl_finish_());
        open_on(11, b, {{open_key::buffering, "YES"}});
        write_line(11, "two");
        EXPECT_EQ("", read_file(b));
        int32_t status = 4;
        for_exit(&status);
    }, clean_child(dir.path()));
    EXPECT_EQ(4, r.exit_code) << r.out << r.err;
    EXPECT_EQ(crlf("one\n"), read_file(a));
    EXPECT_EQ(crlf("two\n"), read_file(b));
}

// The exit handler of a program ending while this thread holds unit 12 (as a failing
// statement does) passes over that unit and closes the others.
TEST(ExitHandler, SkipsTheUnitHeldByTheFailingStatement) {
    TempDir dir;
    const std::string held = dir.path("held.txt"), other = dir.path("other.txt");
    const child_result r = run_child([&] {
        open_on(12, held);
        open_on(13, other, {{open_key::buffering, "YES"}});
        write_line(13, "kept");
        lub* unit = nullptr;
        ASSERT_EQ(0u, acquire_unit(12, &unit, nullptr, statement_kind::write));
        int32_t status = 0;
        for_exit(&status);
    }, clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(crlf("kept\n"), read_file(other));
}

// Units 10 and 12 cannot be closed (the files they must delete are gone): each is reported
// with its unit and file, and units 11 and 13 are still closed with their records.
TEST(ExitHandler, ReportsUnitsThatCannotBeClosedAndClosesTheRest) {
    TempDir dir;
    const std::string gone10 = dir.path("gone10.txt"), gone12 = dir.path("gone12.txt");
    const std::string kept11 = dir.path("kept11.txt"), kept13 = dir.path("kept13.txt");
    const child_result r = run_child([&] {
        open_on(10, gone10, {{open_key::disposition, "DELETE"}});
        open_on(11, kept11, {{open_key::buffering, "YES"}});
        open_on(12, gone12, {{open_key::disposition, "DELETE"}});
        open_on(13, kept13, {{open_key::buffering, "YES"}});
        write_line(11, "eleven");
        write_line(13, "thirteen");
        std::remove(gone10.c_str());
        std::remove(gone12.c_str());
        for_rtl_finish_();
        std::printf("returned\n");
    }, clean_child(dir.path()));
    EXPECT_EQ(28, r.exit_code);
    EXPECT_EQ("", r.out);
    const std::string first = "zizidi: severe (28): CLOSE error, unit 10, file ";
    const std::string second = "zizidi: severe (28): CLOSE error, unit 12, file ";
    EXPECT_EQ(0u, r.err.find(first)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(gone10)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(second)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(gone12)) << r.err;
    EXPECT_EQ(crlf("eleven\n"), read_file(kept11));
    EXPECT_EQ(crlf("thirteen\n"), read_file(kept13));
}

}  // namespace
}  // namespace vornmd::test
