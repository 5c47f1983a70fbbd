#include <thread>

#include "Platform/clock/Clock.h"
#include "Platform/testsupport/TolkTest.h"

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

}  // namespace
}  // namespace tolk
