// The platform's own threads and events: suspended starts, exit codes, waits with time
// limits, termination, and manual and automatic events.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using plat::wait_status;

struct thread_work {
    std::atomic<int> runs{0};
    plat::handle go = plat::no_handle;  // an event the routine waits for, when set
    uint32_t code = 0;
};

uint32_t count_and_return(void* p) {
    auto* work = static_cast<thread_work*>(p);
    if (work->go != plat::no_handle) plat::event_wait(work->go, plat::wait_infinite);
    const uint32_t code = work->code;
    work->runs.fetch_add(1);  // the last touch: a test may end once it sees the count
    return code;
}

TEST(PlatformThreads, SuspendedThreadRunsOnlyOnceResumed) {
    thread_work work;
    work.code = 7;
    uint32_t id = 0;
    const plat::handle t = plat::thread_create(count_and_return, &work, true, &id);
    ASSERT_NE(plat::no_handle, t);
    EXPECT_NE(0u, id);
    EXPECT_NE(plat::current_thread_id(), id);
    EXPECT_EQ(wait_status::timeout, plat::thread_wait(t, 50));
    EXPECT_EQ(0, work.runs.load());
    uint32_t code = 0;
    ASSERT_TRUE(plat::thread_exit_code(t, &code));
    EXPECT_EQ(plat::still_active, code);
    ASSERT_TRUE(plat::thread_resume(t));
    EXPECT_EQ(wait_status::signaled, plat::thread_wait(t, plat::wait_infinite));
    EXPECT_EQ(1, work.runs.load());
    ASSERT_TRUE(plat::thread_exit_code(t, &code));
    EXPECT_EQ(7u, code);
    // An ended thread stays signaled.
    EXPECT_EQ(wait_status::signaled, plat::thread_wait(t, 0));
    EXPECT_TRUE(plat::thread_close(t));
}

TEST(PlatformThreads, WaitEndsAtItsTimeLimitOrWhenTheThreadEnds) {
    thread_work work;
    work.go = plat::event_create(true, false);
    ASSERT_NE(plat::no_handle, work.go);
    const plat::handle t = plat::thread_create(count_and_return, &work, false, nullptr);
    ASSERT_NE(plat::no_handle, t);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_status::timeout, plat::thread_wait(t, 100));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(90));
    EXPECT_TRUE(plat::event_set(work.go));
    EXPECT_EQ(wait_status::signaled, plat::thread_wait(t, 10000));
    EXPECT_EQ(1, work.runs.load());
    plat::thread_close(t);
    plat::event_close(work.go);
}

// A thread whose handle is closed while it runs goes on and ends by itself.
TEST(PlatformThreads, ClosedHandleLeavesTheThreadRunning) {
    thread_work work;
    work.go = plat::event_create(true, false);
    const plat::handle t = plat::thread_create(count_and_return, &work, false, nullptr);
    ASSERT_NE(plat::no_handle, t);
    EXPECT_TRUE(plat::thread_close(t));
    plat::event_set(work.go);
    for (int i = 0; i < 500 && work.runs.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(1, work.runs.load());
    plat::event_close(work.go);
}

TEST(PlatformThreads, TerminatedThreadEndsWithTheGivenCode) {
    thread_work work;
    work.go = plat::event_create(true, false);  // never set: the routine waits for ever
    const plat::handle t = plat::thread_create(count_and_return, &work, false, nullptr);
    ASSERT_NE(plat::no_handle, t);
    EXPECT_EQ(wait_status::timeout, plat::thread_wait(t, 50));
    EXPECT_TRUE(plat::thread_terminate(t, 12));
    EXPECT_EQ(wait_status::signaled, plat::thread_wait(t, 10000));
    uint32_t code = 0;
    ASSERT_TRUE(plat::thread_exit_code(t, &code));
    EXPECT_EQ(12u, code);
    EXPECT_EQ(0, work.runs.load());
    plat::thread_close(t);
    // The event is still usable: the terminated wait did not keep it.
    EXPECT_TRUE(plat::event_set(work.go));
    EXPECT_EQ(wait_status::signaled, plat::event_wait(work.go, 0));
    plat::event_close(work.go);
}

TEST(PlatformEvents, ManualEventsStaySetAutomaticOnesWakeOneWait) {
    const plat::handle manual = plat::event_create(true, false);
    const plat::handle automatic = plat::event_create(false, true);
    ASSERT_NE(plat::no_handle, manual);
    ASSERT_NE(plat::no_handle, automatic);
    EXPECT_EQ(wait_status::timeout, plat::event_wait(manual, 0));
    EXPECT_TRUE(plat::event_set(manual));
    EXPECT_EQ(wait_status::signaled, plat::event_wait(manual, 0));
    EXPECT_EQ(wait_status::signaled, plat::event_wait(manual, 0));
    EXPECT_TRUE(plat::event_reset(manual));
    EXPECT_EQ(wait_status::timeout, plat::event_wait(manual, 20));
    // Made set: the first wait takes it.
    EXPECT_EQ(wait_status::signaled, plat::event_wait(automatic, 0));
    EXPECT_EQ(wait_status::timeout, plat::event_wait(automatic, 0));
    // Set from another thread while this one waits.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        plat::event_set(automatic);
    });
    EXPECT_EQ(wait_status::signaled, plat::event_wait(automatic, 10000));
    setter.join();
    EXPECT_EQ(wait_status::timeout, plat::event_wait(automatic, 0));
    plat::event_close(manual);
    plat::event_close(automatic);
}

}  // namespace
}  // namespace vornmd
