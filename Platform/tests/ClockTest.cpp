#include <poll.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>

#include "BuildTreePaths.h"
#include "Platform/clock/Clock.h"
#include "Platform/clock/VirtualTime.h"
#include "Platform/io/FdWait.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Platform/thread/Event.h"
#include "Platform/thread/Thread.h"

namespace tolk {
namespace {

using namespace std::chrono_literals;
using ClockTest = testing::TolkTest;

TEST_F(ClockTest, SleepAdvancesVirtualTimeAndIsRecorded) {
    auto start = GetClock().Now();
    GetClock().SleepMs(1500);
    GetClock().SleepFor(30s);
    EXPECT_EQ(GetClock().Now() - start, 31500ms);
    ASSERT_EQ(Clock().Sleeps().size(), 2u);
    EXPECT_EQ(Clock().Sleeps()[0], 1500ms);
}

TEST_F(ClockTest, TickDifferenceSurvivesTheWrap) {
    uint32_t before = GetClock().TickCount();
    Clock().Advance(std::chrono::milliseconds(0x20000));  // the virtual tick starts near its wrap
    uint32_t after = GetClock().TickCount();
    EXPECT_LT(after, before);
    EXPECT_EQ(TickDiff(after, before), 0x20000u);
}

TEST_F(ClockTest, WaitEndsWhenVirtualDeadlinePasses) {
    std::mutex m;
    std::condition_variable cv;
    // The deadline is fixed before the advancer starts: were it taken after
    // the advance, the wait would never end.
    auto deadline = GetClock().Now() + 59s;
    std::thread advancer([&] {
        std::this_thread::sleep_for(5ms);
        Clock().Advance(60s);
    });
    std::unique_lock lock(m);
    EXPECT_FALSE(GetClock().WaitUntil(lock, cv, deadline, [] { return false; }));
    advancer.join();
}

TEST_F(ClockTest, WaitEndsWhenConditionIsSignalled) {
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    std::thread signaller([&] {
        std::lock_guard guard(m);
        ready = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    EXPECT_TRUE(GetClock().WaitFor(lock, cv, 1h, [&] { return ready; }));
    signaller.join();
}

TEST_F(ClockTest, WallTimeCanBeSetAndMovesWithTheClock) {
    auto when = std::chrono::system_clock::from_time_t(1'000'000'000);
    Clock().SetWallTime(when);
    GetClock().SleepFor(2s);
    EXPECT_EQ(GetClock().WallNow(), when + 2s);
}

// Each waiting thread wakes exactly at its own deadline, in the order of the
// deadlines, however the threads are scheduled: advancing goes from one
// pending deadline to the next instead of stepping.
TEST_F(ClockTest, AdvancingJumpsFromDeadlineToDeadlineInOrder) {
    const uint32_t timeouts[] = {3000, 1000, 180000, 2000};
    std::mutex m;
    std::vector<std::pair<uint32_t, Clock::Duration>> woken;
    std::vector<std::thread> waiters;
    const auto start = GetClock().Now();
    for (uint32_t timeout : timeouts) {
        waiters.emplace_back([&, timeout] {
            // Deadlines from one start, however late a thread begins its wait.
            std::mutex own;
            std::condition_variable never;
            std::unique_lock lock(own);
            EXPECT_FALSE(GetClock().WaitUntil(
                lock, never, start + std::chrono::milliseconds(timeout), [] { return false; }));
            // Read before taking the shared lock: a thread blocked on a
            // lock counts as idle, and time may move on meanwhile.
            const auto at = GetClock().Now() - start;
            std::lock_guard guard(m);
            woken.emplace_back(timeout, at);
        });
    }
    AdvanceUntil([&] {
        std::lock_guard guard(m);
        return woken.size() == std::size(timeouts);
    });
    for (auto& waiter : waiters) waiter.join();
    using Woken = std::vector<std::pair<uint32_t, Clock::Duration>>;
    EXPECT_EQ(woken, (Woken{{1000, 1s}, {2000, 2s}, {3000, 3s}, {180000, 3min}}));
    EXPECT_EQ(GetClock().Now() - start, 3min);
}

// A step to the next deadline is taken only if the table is still as the
// look found it: a wait that entered an earlier deadline since then, and
// went to sleep before the threads were read, is not passed over.
TEST(VirtualTimeTest, AMoveFromAnOldLookIsRefused) {
    auto time = VirtualTime::Open(false);
    ASSERT_TRUE(time);
    const int late = time->Enter(VirtualTime::Entry::Wait, 3000);
    const VirtualTime::Pending look = time->Look();
    ASSERT_EQ(look.next, 3000);
    const int early = time->Enter(VirtualTime::Entry::Wait, 1000);
    EXPECT_FALSE(time->AdvanceTo(*look.next, look.version));
    EXPECT_EQ(time->Elapsed(), 0);
    const VirtualTime::Pending again = time->Look();
    ASSERT_EQ(again.next, 1000);
    EXPECT_TRUE(time->AdvanceTo(*again.next, again.version));
    EXPECT_EQ(time->Elapsed(), 1000);
    time->Leave(early);
    time->Leave(late);
}

// A thread that waits in steps and works in between: every step is taken at
// its own deadline, so the total is exact; waits for descriptors, joins and
// events count alike.
TEST_F(ClockTest, AdvanceUntilFollowsOneThreadThroughItsWaits) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    auto start = GetClock().Now();
    auto steps = std::async(std::launch::async, [&] {
        Event never(Event::AutoReset);
        std::vector<Clock::Duration> at;
        never.Wait(1500);
        at.push_back(GetClock().Now() - start);
        EXPECT_EQ(WaitForFd(pipeEnds[0], POLLIN, DeadlineAfter(2500)), WaitResult::TimedOut);
        at.push_back(GetClock().Now() - start);
        Thread stuck;
        stuck.Start([&] { return never.Wait(kInfinite) == WaitResult::Obtained ? 0u : 1u; });
        EXPECT_EQ(stuck.Join(60000), WaitResult::TimedOut);
        at.push_back(GetClock().Now() - start);
        never.Set();
        EXPECT_EQ(stuck.Join(kInfinite), WaitResult::Obtained);
        return at;
    });
    AdvanceUntil([&] { return steps.wait_for(0s) == std::future_status::ready; });
    EXPECT_EQ(steps.get(), (std::vector<Clock::Duration>{1500ms, 4s, 64s}));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// A waiter is woken by the clock itself: moving time wakes it at once, and a
// move short of its deadline leaves it waiting.
TEST_F(ClockTest, MovingTimeWakesOnlyTheWaitsItReaches) {
    std::mutex m;
    std::condition_variable cv;
    const auto deadline = GetClock().Now() + 10s;
    auto waiter = std::async(std::launch::async, [&] {
        std::unique_lock lock(m);
        return GetClock().WaitUntil(lock, cv, deadline, [] { return false; });
    });
    Clock().Advance(9999ms);
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
    Clock().Advance(1ms);
    EXPECT_FALSE(waiter.get());
}

TEST_F(ClockTest, AdvanceUntilGivesUpAtItsLimit) {
    Event never(Event::ManualReset);
    auto waiter = std::async(std::launch::async, [&] { return never.Wait(kInfinite); });
    auto start = GetClock().Now();
    EXPECT_FALSE(Clock().AdvanceUntil([] { return false; }, 5min));
    EXPECT_EQ(GetClock().Now() - start, 5min);
    never.Set();
    EXPECT_EQ(waiter.get(), WaitResult::Obtained);
}

// A second process that joins the test's clock reads the same time, moves it
// by sleeping, and its waits are among the deadlines the test advances to.
TEST_F(ClockTest, TwoProcessesShareOneVirtualTime) {
    auto ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   GetClock().Now().time_since_epoch())
            .count();
    };
    Clock().Advance(5s);
    const long long start = ms();
    testing::ChildProcess child(PlatformTestChild_PATH, {"clock"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ReadLine(), "joined " + std::to_string(start));
    EXPECT_EQ(child.ReadLine(), "slept " + std::to_string(start + 3000));
    EXPECT_EQ(ms(), start + 3000);
    auto woke = std::async(std::launch::async, [&] { return child.ReadLine(); });
    AdvanceUntil([&] { return woke.wait_for(0s) == std::future_status::ready; });
    EXPECT_EQ(woke.get(), "woke " + std::to_string(start + 13000));
    EXPECT_EQ(ms(), start + 13000);
    EXPECT_EQ(child.Wait(), 0);
}

// A process killed while it sleeps on the shared time leaves nothing that
// stalls the others: the time still moves and a newcomer still joins. (A
// process-shared condition variable kept the killed sleeper's count and hung
// the next broadcast for good.)
TEST_F(ClockTest, ProcessKilledWhileWaitingLeavesTheTimeUsable) {
    {
        testing::ChildProcess killed(PlatformTestChild_PATH, {"clock"});
        ASSERT_TRUE(killed.Started());
        ASSERT_EQ(killed.ReadLine().rfind("joined ", 0), 0u);
        ASSERT_EQ(killed.ReadLine().rfind("slept ", 0), 0u);
        killed.Kill(SIGKILL);
        killed.Wait();
    }
    Clock().Advance(1s);
    testing::ChildProcess child(PlatformTestChild_PATH, {"clock"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ReadLine().rfind("joined ", 0), 0u);
    EXPECT_EQ(child.ReadLine().rfind("slept ", 0), 0u);
    auto woke = std::async(std::launch::async, [&] { return child.ReadLine(); });
    AdvanceUntil([&] { return woke.wait_for(0s) == std::future_status::ready; });
    EXPECT_EQ(woke.get().rfind("woke ", 0), 0u);
    EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace tolk
