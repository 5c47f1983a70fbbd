/*
 * Checks Thread, Event and RecursiveMutex against the suite's clock. A wait of 0 just looks,
 * kInfinite has no limit, and a finite wait runs on another thread while the test moves the clock
 * with AdvanceUntil. Threads that must stay alive for a check block on an Event, which the test
 * sets before its last Join.
 */
#include <sys/resource.h>

#include <atomic>
#include <future>

#include "Platform/testsupport/TolkTest.h"
#include "Platform/thread/Event.h"
#include "Platform/thread/RecursiveMutex.h"
#include "Platform/thread/Thread.h"

namespace tolk {
namespace {

using ThreadTest = testing::TolkTest;

template <typename F>
auto OnOtherThread(F work) {
    // get() blocks until the work is done, so the caller stands still meanwhile and the work must
    // not wait for it.
    return std::async(std::launch::async, work).get();
}

TEST_F(ThreadTest, RunsTheBodyAndKeepsItsExitCode) {
    Thread thread;
    std::atomic<bool> ranOnIt{false};
    ASSERT_TRUE(thread.Start([&] {
        ranOnIt = thread.IsCurrentThread();
        return 7u;
    }));
    // A Thread takes one body. The refused one must not run either, as the exit code below is
    // still 7.
    EXPECT_FALSE(thread.Start([] { return 0u; }));
    EXPECT_EQ(thread.Join(kInfinite), WaitResult::Obtained);
    // Joining an ended thread again succeeds at once.
    EXPECT_EQ(thread.Join(0), WaitResult::Obtained);
    EXPECT_TRUE(ranOnIt);
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_EQ(thread.ExitCode(), 7u);
    EXPECT_NE(thread.Id(), 0u);
}

TEST_F(ThreadTest, SuspendedThreadRunsOnlyWhenResumed) {
    std::atomic<int> runs{0};
    {
        // Leaves its scope while still suspended, so destruction has to end it without running the
        // body and without hanging.
        Thread never;
        ASSERT_TRUE(never.Start([&] { return static_cast<uint32_t>(++runs); }, true));
        EXPECT_NE(never.Id(), 0u);
    }
    EXPECT_EQ(runs, 0);
    Thread thread;
    ASSERT_TRUE(thread.Start([&] { return static_cast<uint32_t>(++runs); }, true));
    EXPECT_FALSE(thread.ExitCode());
    thread.Resume();
    EXPECT_EQ(thread.Join(kInfinite), WaitResult::Obtained);
    EXPECT_EQ(runs, 1);
    // The body returns the raised counter, so 1 also shows that the first thread never counted.
    EXPECT_EQ(thread.ExitCode(), 1u);
}

TEST_F(ThreadTest, JoinTimesOutOnTheSuitesClock) {
    // Declared before the thread, so it is destroyed after it and the body never waits on a dead
    // event.
    Event stop(Event::ManualReset);
    Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        stop.Wait(kInfinite);
        return 0u;
    }));
    auto joiner = std::async(std::launch::async, [&] { return thread.Join(500); });
    AdvanceUntil(
        [&] { return joiner.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(joiner.get(), WaitResult::TimedOut);
    // The body is still waiting, so there is no exit code yet. A Join that timed out leaves the
    // thread joinable for the one below.
    EXPECT_FALSE(thread.ExitCode());
    stop.Set();
    EXPECT_EQ(thread.Join(kInfinite), WaitResult::Obtained);
}

TEST_F(ThreadTest, PriorityIsAppliedAsFarAsTheSystemAllows) {
    Event stop(Event::ManualReset);
    Thread thread;
    ASSERT_TRUE(thread.Start(
        [&] {
            stop.Wait(kInfinite);
            return 0u;
        },
        true));
    // Set while the thread is suspended, before its body has begun.
    EXPECT_TRUE(thread.SetPriority(ThreadPriority::Lowest));
    thread.Resume();
    // Either raised or refused to an unprivileged user; never fatal.
    thread.SetPriority(ThreadPriority::Highest);
    EXPECT_TRUE(thread.SetPriority(ThreadPriority::Idle));
    // Nice value 19 is the weakest on Linux. getpriority takes a kernel thread id here, so Id()
    // has to be one, and the thread must still be alive, which `stop` ensures.
    EXPECT_EQ(getpriority(PRIO_PROCESS, thread.Id()), 19);
    stop.Set();
    thread.Join(kInfinite);
}

TEST_F(ThreadTest, EventsReleaseAllOrOneWaiter) {
    Event manual(Event::ManualReset);
    manual.Set();
    EXPECT_EQ(OnOtherThread([&] { return manual.Wait(0); }), WaitResult::Obtained);
    EXPECT_EQ(OnOtherThread([&] { return manual.Wait(0); }), WaitResult::Obtained);
    manual.Reset();
    EXPECT_EQ(manual.Wait(0), WaitResult::TimedOut);

    // Starts out set. The first successful wait takes the signal, so the second finds none.
    Event automatic(Event::AutoReset, true);
    EXPECT_EQ(automatic.Wait(0), WaitResult::Obtained);
    EXPECT_FALSE(automatic.IsSet());
    EXPECT_EQ(automatic.Wait(0), WaitResult::TimedOut);

    auto waiter = std::async(std::launch::async, [&] { return automatic.Wait(kInfinite); });
    // It doesn't matter whether the waiter is already blocked: the event stays set until one wait
    // takes it.
    automatic.Set();
    EXPECT_EQ(waiter.get(), WaitResult::Obtained);
    EXPECT_FALSE(automatic.IsSet());

    auto start = GetClock().Now();
    auto timed = std::async(std::launch::async, [&] { return automatic.Wait(2000); });
    AdvanceUntil(
        [&] { return timed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(timed.get(), WaitResult::TimedOut);
    EXPECT_GE(GetClock().Now() - start, std::chrono::milliseconds(2000));
}

TEST_F(ThreadTest, RecursiveMutexIsTakenAgainByItsOwnerOnly) {
    RecursiveMutex mutex;
    ASSERT_EQ(mutex.Wait(0), WaitResult::Obtained);
    ASSERT_EQ(mutex.Wait(0), WaitResult::Obtained);
    EXPECT_EQ(OnOtherThread([&] { return mutex.Release(); }), false);
    // Two takes need two releases. After this one the owner still holds the mutex, so the other
    // thread's wait runs out.
    EXPECT_TRUE(mutex.Release());
    auto timed = std::async(std::launch::async, [&] { return mutex.Wait(100); });
    AdvanceUntil(
        [&] { return timed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(timed.get(), WaitResult::TimedOut);
    EXPECT_TRUE(mutex.Release());
    // Nothing is held any more, so a further release is refused.
    EXPECT_FALSE(mutex.Release());
    EXPECT_EQ(OnOtherThread([&] {
                  WaitResult result = mutex.Wait(0);
                  // Released on the thread that took it, as another thread's release is refused.
                  mutex.Release();
                  return result;
              }),
              WaitResult::Obtained);
}

}  // namespace
}  // namespace tolk
