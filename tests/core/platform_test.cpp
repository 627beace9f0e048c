// The POSIX platform layer in Windows terms: error codes and texts, handles and file
// operations, mutexes, thread-local slots, interrupt signals and ending the process.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// Runs the POSIX platform layer through its Windows-style interface and checks results, error
// codes and side effects. Calls report failure by their return value and leave a code in a
// per-thread last error, which the tests set to 0 first so that an old code cannot pass for a new
// one. Files live in a temporary directory made by each test. Whatever would end or trap the
// process runs in a child, and process-wide state such as standard handles and signal handlers is
// put back at the end of its test.
TEST(PlatformErrors, OperationsOnAClosedHandleAreInvalidHandle) {
    test::TempDir dir;
    plat::handle h = plat::open_file(dir.path("closed.dat").c_str(), plat::access::read | plat::access::write,
                                     plat::share::both, plat::creation::create_always, plat::attribute::normal);
    ASSERT_TRUE(plat::is_valid(h));
    ASSERT_TRUE(plat::close_handle(h));
    char byte = 0;
    // Starts at 99 so that the 0 expected below shows that the failed read wrote the count.
    uint32_t done = 99;
    plat::set_last_error(0);
    EXPECT_FALSE(plat::read_file(h, &byte, 1, &done));
    EXPECT_EQ(plat::win_error::invalid_handle, plat::last_error());
    EXPECT_EQ(0u, done);
    plat::set_last_error(0);
    EXPECT_FALSE(plat::write_file(h, "x", 1, &done));
    EXPECT_EQ(plat::win_error::invalid_handle, plat::last_error());
    plat::set_last_error(0);
    EXPECT_FALSE(plat::seek(h, 0, plat::seek_from::begin, nullptr));
    EXPECT_EQ(plat::win_error::invalid_handle, plat::last_error());
    // The handles that mean "none" fail the same way.
    for (plat::handle none : {plat::no_handle, plat::invalid_handle}) {
        plat::set_last_error(0);
        EXPECT_FALSE(plat::write_file(none, "x", 1, &done));
        EXPECT_EQ(plat::win_error::invalid_handle, plat::last_error());
        EXPECT_EQ(plat::file_type::unknown, plat::get_file_type(none));
    }
}

TEST(PlatformErrors, LastErrorIsPerThread) {
    plat::set_last_error(5);
    // Starts at 1 because a new thread must read 0; an untouched variable would then fail the
    // check.
    uint32_t other_start = 1;
    std::thread t([&] {
        other_start = plat::last_error();
        // This must not replace the 5 that the first thread set before and reads again after the
        // join.
        plat::set_last_error(112);
    });
    t.join();
    EXPECT_EQ(0u, other_start);
    EXPECT_EQ(5u, plat::last_error());
}

TEST(PlatformErrors, SystemTextsEndWithCrLf) {
    struct Case {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {2, "The system cannot find the file specified.\r\n"},
        {5, "Access is denied.\r\n"},
        {32, "The process cannot access the file because it is being used by another process.\r\n"},
        {109, "The pipe has been ended.\r\n"},
        {112, "There is not enough space on the disk.\r\n"},
    };
    for (const Case& c : cases) {
        char buffer[256];
        ASSERT_TRUE(plat::system_error_text(c.code, buffer, sizeof buffer)) << c.code;
        EXPECT_STREQ(c.text, buffer);
    }
    char buffer[256] = "untouched";
    // A code without a text is reported by the return value.
    EXPECT_FALSE(plat::system_error_text(0x1234567, buffer, sizeof buffer));
    // A small buffer receives the start of the text, still terminated.
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut after "Access ". A
    // cut text still counts as success.
    ASSERT_TRUE(plat::system_error_text(5, small, sizeof small));
    EXPECT_STREQ("Access ", small);
}

TEST(PlatformFiles, WriteReadSeekTruncateRoundTrip) {
    test::TempDir dir;
    std::string path = dir.path("round.dat");
    plat::handle h = plat::open_file(path.c_str(), plat::access::read | plat::access::write, plat::share::both,
                                     plat::creation::create_always, plat::attribute::normal);
    ASSERT_TRUE(plat::is_valid(h));
    EXPECT_EQ(plat::file_type::disk, plat::get_file_type(h));
    uint32_t done = 0;
    ASSERT_TRUE(plat::write_file(h, "hello, world", 12, &done));
    EXPECT_EQ(12u, done);
    int64_t size = -1, position = -1;
    ASSERT_TRUE(plat::file_size(h, &size));
    EXPECT_EQ(12, size);
    ASSERT_TRUE(plat::seek(h, 7, plat::seek_from::begin, &position));
    EXPECT_EQ(7, position);
    // Zeroed because read_file adds no terminator: after the 5 bytes of "world" the zeros end the
    // string.
    char text[16] = {};
    // Asks for 16 bytes with only 5 left from position 7. A short read is a success, and the count
    // tells how much arrived.
    ASSERT_TRUE(plat::read_file(h, text, sizeof text, &done));
    EXPECT_EQ(5u, done);
    EXPECT_STREQ("world", text);
    // At the end a read succeeds with no bytes.
    ASSERT_TRUE(plat::read_file(h, text, sizeof text, &done));
    EXPECT_EQ(0u, done);
    // 12 - 7 is 5, the length of "hello". The file is cut at the current position, so this seek
    // decides what survives.
    ASSERT_TRUE(plat::seek(h, -7, plat::seek_from::end, &position));
    EXPECT_EQ(5, position);
    ASSERT_TRUE(plat::set_end_of_file(h));
    ASSERT_TRUE(plat::file_size(h, &size));
    EXPECT_EQ(5, size);
    // Cutting the file leaves the position where it was, now at the new end.
    ASSERT_TRUE(plat::seek(h, 0, plat::seek_from::current, &position));
    EXPECT_EQ(5, position);
    // Before the start of the file is the system's negative seek.
    plat::set_last_error(0);
    EXPECT_FALSE(plat::seek(h, -1, plat::seek_from::begin, &position));
    EXPECT_EQ(plat::win_error::negative_seek, plat::last_error());
    EXPECT_TRUE(plat::flush_file(h));
    plat::file_identity first{}, second{};
    // Taken while the first handle is open and kept past its closing, to compare with that of a
    // second open.
    ASSERT_TRUE(plat::get_file_identity(h, &first));
    ASSERT_TRUE(plat::close_handle(h));
    EXPECT_EQ("hello", test::read_file(path));
    // Another open of the same file has the same identity.
    h = plat::open_file(path.c_str(), plat::access::read, plat::share::both, plat::creation::open_existing,
                        plat::attribute::normal);
    ASSERT_TRUE(plat::is_valid(h));
    ASSERT_TRUE(plat::get_file_identity(h, &second));
    EXPECT_EQ(first.volume, second.volume);
    EXPECT_EQ(first.index, second.index);
    plat::close_handle(h);
}

TEST(PlatformFiles, LargeWriteIsWrittenWhole) {
    test::TempDir dir;
    std::string path = dir.path("large.dat");
    plat::handle h = plat::open_file(path.c_str(), plat::access::write, plat::share::both,
                                     plat::creation::create_always, plat::attribute::normal);
    ASSERT_TRUE(plat::is_valid(h));
    // 3145735 bytes, not a multiple of any usual block size. One write_file call must write them
    // all and report the full count, even if the system takes them in parts.
    std::string data(3 * 1024 * 1024 + 7, 'q');
    uint32_t done = 0;
    ASSERT_TRUE(plat::write_file(h, data.data(), static_cast<uint32_t>(data.size()), &done));
    EXPECT_EQ(data.size(), done);
    plat::close_handle(h);
    EXPECT_EQ(data.size(), test::read_file(path).size());
}

TEST(PlatformFiles, StandardHandlesAreDescriptorsPlusOneAndCanBeSwapped) {
    EXPECT_EQ(1, plat::std_handle(plat::std_stream::input));
    EXPECT_EQ(2, plat::std_handle(plat::std_stream::output));
    EXPECT_EQ(3, plat::std_handle(plat::std_stream::error));
    // 42 is not a handle this test opened. The call only changes which value std_handle returns
    // for the stream.
    ASSERT_TRUE(plat::set_std_handle(plat::std_stream::error, 42));
    EXPECT_EQ(42, plat::std_handle(plat::std_stream::error));
    // Puts the usual value back, since the setting outlives this test.
    ASSERT_TRUE(plat::set_std_handle(plat::std_stream::error, 3));
    // A value that is none of the three streams gives invalid_handle.
    EXPECT_EQ(plat::invalid_handle, plat::std_handle(static_cast<plat::std_stream>(-13)));
}

TEST(PlatformThreads, MutexIsRecursiveForItsOwnerAndExcludesOthers) {
    plat::handle m = plat::mutex_create();
    ASSERT_TRUE(plat::is_valid(m));
    ASSERT_TRUE(plat::mutex_wait(m));
    ASSERT_TRUE(plat::mutex_wait(m));  // the owner takes it again
    std::atomic<bool> other_in{false};
    // Started after both takes, so this thread cannot get in first and has to wait.
    std::thread other([&] {
        plat::mutex_wait(m);
        other_in.store(true);
        plat::mutex_release(m);
    });
    // Gives the other thread time to reach its wait. The second pause gives it time to enter
    // wrongly after one release out of two.
    plat::sleep_ms(50);
    plat::mutex_release(m);
    plat::sleep_ms(50);
    EXPECT_FALSE(other_in.load());  // still held once
    // The second release matches the second take, and only now may the waiting thread enter.
    plat::mutex_release(m);
    other.join();
    EXPECT_TRUE(other_in.load());
    plat::mutex_close(m);
}

TEST(PlatformThreads, AtomicExchangeAndThreadIds) {
    volatile int32_t word = 3;
    // The exchange returns the old value, 3, and leaves the new one in the word.
    EXPECT_EQ(3, plat::atomic_exchange(&word, 9));
    EXPECT_EQ(9, word);
    // Both start equal, so the check for different ids also fails if the thread never stored its
    // own.
    uint32_t mine = plat::current_thread_id(), theirs = mine;
    std::thread t([&] { theirs = plat::current_thread_id(); });
    t.join();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine, plat::current_thread_id());
    EXPECT_NE(0xFFFFFFFFu, mine);
}

// The exit routine is a lambda without captures, so it reports through these globals. They are
// atomic because it runs on the thread that is ending.
std::atomic<int> slot_exits{0};
std::atomic<void*> slot_exit_value{nullptr};

TEST(PlatformThreads, ThreadLocalSlotsAndTheirExitRoutine) {
    uint32_t slot = plat::tls_alloc();
    ASSERT_NE(plat::tls_out_of_indexes, slot);
    plat::tls_on_thread_exit(slot, [](void* value) {
        slot_exits.fetch_add(1);
        slot_exit_value.store(value);
    });
    static int marker = 0;
    ASSERT_TRUE(plat::tls_set(slot, &marker));
    // The slot is already set on the first thread, yet a new thread must find it null. The address
    // it then stores serves just as a value distinct from &marker.
    std::thread t([slot] {
        EXPECT_EQ(nullptr, plat::tls_get(slot));
        plat::tls_set(slot, &slot_exits);
    });
    // The checks after the join rely on the exit routine having finished by the time join returns.
    t.join();
    EXPECT_EQ(&marker, plat::tls_get(slot));
    // One call only: the thread that ended ran the routine, while the first thread, which also has
    // a value in the slot, is still running.
    EXPECT_EQ(1, slot_exits.load());
    EXPECT_EQ(static_cast<void*>(&slot_exits), slot_exit_value.load());
    // A thread that never set the slot runs no exit routine.
    std::thread quiet([] {});
    quiet.join();
    EXPECT_EQ(1, slot_exits.load());
    plat::tls_set(slot, nullptr);
}

// Does nothing when called; the test needs its address to recognise the handler again.
void test_handler(int) {}

TEST(PlatformSignals, OverlappingIgnoresRestoreTheOriginalHandlers) {
    // The handlers found here are kept and reinstalled by the last two checks.
    auto previous_int = std::signal(SIGINT, test_handler);
    auto previous_abrt = std::signal(SIGABRT, test_handler);
    plat::signal_save first{}, second{};
    // Saves the current handlers in first before ignoring the signals, so both saved pointers must
    // be test_handler.
    plat::ignore_interrupt_signals(&first);
    EXPECT_EQ(reinterpret_cast<void*>(&test_handler), first.sigint_handler);
    EXPECT_EQ(reinterpret_cast<void*>(&test_handler), first.sigabrt_handler);
    // While ignored, a raised SIGINT does nothing.
    std::raise(SIGINT);
    // The second change begins before the first is undone, and they are undone in the order they
    // were made, not in reverse. Putting back the handlers saved in first right away would end the
    // ignoring too early.
    plat::ignore_interrupt_signals(&second);
    plat::restore_interrupt_signals(&first);
    // Still inside the second change: the handler stays ignored.
    auto during = std::signal(SIGINT, SIG_IGN);
    // std::signal returns the handler it replaces. Installing SIG_IGN over SIG_IGN therefore reads
    // the state without changing it.
    EXPECT_EQ(SIG_IGN, during);
    // With the last change undone the original handler must return, not the SIG_IGN that was in
    // force when second was filled.
    plat::restore_interrupt_signals(&second);
    EXPECT_EQ(&test_handler, std::signal(SIGINT, previous_int));
    EXPECT_EQ(&test_handler, std::signal(SIGABRT, previous_abrt));
}

TEST(PlatformProcess, ExitKeepsTheLowEightBitsOfTheCode) {
    test::child_result r = test::run_child([] {
        // Without a newline or a flush the text may still sit in the stdio buffer, so it reaches
        // r.out only if exit_process writes the buffer out.
        std::fputs("pending", stdout);  // flushed on the way out
        plat::exit_process(0xC0000098u);
    });
    // A POSIX exit status carries 8 bits: 0xC0000098 becomes 0x98, which is 152.
    EXPECT_EQ(0x98, r.exit_code);
    EXPECT_EQ("pending", r.out);
}

TEST(PlatformProcess, EnvironmentAndCommandLine) {
    ASSERT_TRUE(plat::set_env("VORNMD_PLATFORM_TEST", "a value"));
    EXPECT_STREQ("a value", plat::get_env("VORNMD_PLATFORM_TEST"));
    // A null value removes the variable, so reading it gives null and not an empty string.
    ASSERT_TRUE(plat::set_env("VORNMD_PLATFORM_TEST", nullptr));
    EXPECT_EQ(nullptr, plat::get_env("VORNMD_PLATFORM_TEST"));
    // A name with '=' in it is refused, because '=' separates name and value in the environment.
    EXPECT_FALSE(plat::set_env("BAD=NAME", "x"));
    EXPECT_EQ(nullptr, plat::get_env(nullptr));

    int count = 0;
    char** vector = nullptr;
    plat::crt_arguments(&count, &vector);
    ASSERT_GE(count, 1);
    ASSERT_NE(nullptr, vector);
    // As with argv in main, a null pointer follows the last argument.
    EXPECT_EQ(nullptr, vector[count]);
    // The command line starts with the program name and holds every argument.
    std::string line = plat::command_line();
    EXPECT_EQ(0u, line.find(vector[0])) << line;
    for (int i = 1; i < count; ++i) {
        // Arguments with a space are passed over: the command line may hold them in quoted form,
        // not letter for letter.
        if (std::strchr(vector[i], ' ') == nullptr) {
            EXPECT_NE(std::string::npos, line.find(vector[i]));
        }
    }
}

TEST(PlatformProcess, NoDebuggerMeansBreaksAreIgnored) {
    // With a debugger attached the break would be real, so the result below would not hold.
    if (plat::debugger_present()) GTEST_SKIP() << "running under a debugger";
    // A break or exception that took effect would end the child before its exit call. Code 7 shows
    // that both calls returned.
    test::child_result r = test::run_child([] {
        plat::debug_break();
        plat::raise_exception(0xE0000001u, 0);
        std::exit(7);
    });
    EXPECT_EQ(7, r.exit_code);
}

}  // namespace
}  // namespace vornmd
