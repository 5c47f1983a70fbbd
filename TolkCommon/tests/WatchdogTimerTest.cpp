#include "TolkCommon/timers/WatchdogTimer.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/thread/Thread.h"

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/tests/Eventually.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;

class WatchdogTimerTest : public TolkTest {
protected:
    // Moves virtual time on in small steps until the timer thread, which
    // checks at its resolution, has done what the test waits for.
    template <typename Condition>
    bool AdvanceUntil(Condition condition) {
        return Eventually([&] {
            Clock().Advance(100ms);
            return condition();
        });
    }
};

// A timer whose expiry action the test gives.
class ActionTimer : public WatchdogTimer {
public:
    explicit ActionTimer(std::function<void(ActionTimer&)> action, float minutes = 0)
        : WatchdogTimer("Test", minutes) {
        SetExpiryAction([this, action] { action(*this); });
    }
};

TEST_F(WatchdogTimerTest, PeriodExpiresAtRoundedWholeSeconds) {
    struct Case {
        float minutes;
        std::chrono::milliseconds stillRunning;
        std::chrono::milliseconds expired;
    };
    const Case cases[] = {
        {1.0f, 59400ms, 59500ms},
        {0.5f, 29400ms, 29500ms},
        {0.999f, 58400ms, 58500ms},  // cut to 59 whole seconds
    };
    for (const Case& c : cases) {
        WatchdogTimer timer("Period", 0);
        timer.SetResolution(10000);
        timer.Restart(c.minutes);
        auto start = Clock().Elapsed();
        Clock().Advance(c.stillRunning);
        EXPECT_FALSE(timer.IsExpired()) << c.minutes;
        Clock().Advance(c.expired - c.stillRunning);
        EXPECT_TRUE(timer.IsExpired()) << c.minutes;
        EXPECT_FALSE(timer.IsStarted());
        EXPECT_EQ(timer.GetElapsedTime(), 0.0f);
        EXPECT_EQ(Clock().Elapsed() - start, c.expired);
    }
}

TEST_F(WatchdogTimerTest, SettingsAndTheirBounds) {
    WatchdogTimer timer;
    EXPECT_EQ(timer.GetResolution(), 1000u);
    timer.SetResolution(99);
    timer.SetResolution(10001);
    EXPECT_EQ(timer.GetResolution(), 1000u);
    timer.SetResolution(100);
    EXPECT_EQ(timer.GetResolution(), 100u);

    timer.Restart(0);  // period 0: nothing starts
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_TRUE(timer.IsExpired());

    timer.Restart(2.0f);
    Clock().Advance(90s);
    EXPECT_EQ(timer.GetElapsedTime(), 1.5f);
    timer.Enable(false);
    EXPECT_EQ(timer.GetElapsedTime(), 0.0f);
    Clock().Advance(10min);
    EXPECT_FALSE(timer.IsExpired());  // a disabled timer never expires
    timer.Restart(5.0f);              // and ignores Restart
    EXPECT_EQ(timer.GetTimeout(), 2.0f);
    timer.Enable(true);
    EXPECT_TRUE(timer.IsExpired());
}

TEST_F(WatchdogTimerTest, ThreadRunsTheActionAtExpiry) {
    std::atomic<int> expiries{0};
    ActionTimer timer([&](ActionTimer&) { ++expiries; });
    timer.Restart(0.5f);
    Clock().Advance(29s);
    EXPECT_TRUE(timer.IsStarted());
    ASSERT_TRUE(AdvanceUntil([&] { return expiries == 1; }));
    EXPECT_FALSE(timer.IsStarted());

    // A disabled timer's thread keeps checking and expires once enabled.
    timer.Restart(0.5f);
    timer.Enable(false);
    Clock().Advance(2min);
    EXPECT_TRUE(timer.IsStarted());
    timer.Enable(true);
    ASSERT_TRUE(AdvanceUntil([&] { return expiries == 2; }));
}

// Guards against a deadlock when the expiry action stops or restarts the
// timer whose thread runs it.
TEST_F(WatchdogTimerTest, ActionMayStopOrRestartItsOwnTimer) {
    std::atomic<int> expiries{0};
    ActionTimer timer([&](ActionTimer& self) {
        if (++expiries == 1) {
            self.Restart(0);  // once more with the same period
        } else {
            self.Stop();
        }
    });
    timer.Restart(1.0f);
    ASSERT_TRUE(AdvanceUntil([&] { return expiries == 1 && timer.IsStarted(); }));
    ASSERT_TRUE(AdvanceUntil([&] { return expiries == 2; }));
    timer.Stop();
    EXPECT_FALSE(timer.IsStarted());
}

// One thread serves every run of a timer: a restart re-arms it from the
// restart's time, a stop keeps it from expiring, and the destructor ends it.
TEST_F(WatchdogTimerTest, KeptThreadIsReArmedStoppedAndJoined) {
    std::atomic<int> expiries{0};
    std::atomic<uint32_t> actionThread{0};
    std::vector<uint32_t> threads;
    auto timer = std::make_unique<ActionTimer>([&](ActionTimer&) {
        actionThread = CurrentThreadId();
        ++expiries;
    });
    auto expireOnce = [&] {
        const int before = expiries;
        const auto start = Clock().Elapsed();
        EXPECT_TRUE(Clock().AdvanceUntil([&] { return expiries == before + 1; }));
        threads.push_back(actionThread);
        return Clock().Elapsed() - start;
    };

    timer->Restart(1.0f);
    Clock().Advance(40s);
    timer->Restart(0);  // re-armed: the minute counts from here
    const auto untilExpiry = expireOnce();
    EXPECT_GE(untilExpiry, 59500ms);
    EXPECT_LE(untilExpiry, 60500ms);

    timer->Restart(0.5f);
    const auto halfMinute = expireOnce();
    EXPECT_GE(halfMinute, 29500ms);
    EXPECT_LE(halfMinute, 30500ms);
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], threads[1]);

    timer->Restart(0.5f);
    timer->Stop();
    EXPECT_FALSE(Clock().AdvanceUntil([&] { return expiries == 3; }, 2min));
    EXPECT_EQ(expiries, 2);

    const std::string task = "/proc/self/task/" + std::to_string(threads[0]);
    EXPECT_TRUE(std::filesystem::exists(task));
    timer.reset();
    // A joined thread's task entry goes a moment after the join returns (the
    // kernel wakes the joiner before it removes the task): look again until
    // it is gone.
    EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(task); }));
}

TEST_F(WatchdogTimerTest, CopyTakesSettingsButNoThread) {
    WatchdogTimer timer("Original", 0);
    timer.SetResolution(250);
    timer.Restart(3.0f);
    WatchdogTimer copy(timer);
    EXPECT_FALSE(copy.IsStarted());
    EXPECT_EQ(copy.GetTimeout(), 3.0f);
    EXPECT_EQ(copy.GetResolution(), 250u);
    WatchdogTimer assigned;
    assigned.Restart(1.0f);
    assigned = timer;
    EXPECT_FALSE(assigned.IsStarted());
    EXPECT_EQ(assigned.GetTimeout(), 3.0f);
    EXPECT_TRUE(timer.IsStarted());
}

TEST_F(WatchdogTimerTest, ARetiredTimerNeverActsAgain) {
    std::atomic<int> expiries{0};
    ActionTimer timer([&](ActionTimer&) { ++expiries; });
    timer.Restart(0.5f);
    timer.Retire();
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_FALSE(timer.IsEnabled());
    timer.Restart(0.5f);
    EXPECT_FALSE(timer.IsStarted());
    // Even enabled again, its expiry has nothing left to do.
    timer.Enable(true);
    timer.Restart(0.5f);
    ASSERT_TRUE(AdvanceUntil([&] { return !timer.IsStarted(); }));
    EXPECT_EQ(expiries, 0);
}

// Guards against a timer thread that outlives Stop's wait touching the timer
// after it is gone (AddressSanitizer sees any such access).
TEST_F(WatchdogTimerTest, ThreadOutlivingStopIsHarmless) {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    auto timer = std::make_unique<ActionTimer>([&](ActionTimer&) {
        entered = true;
        while (!release) std::this_thread::yield();
    });
    timer->Restart(0.5f);
    ASSERT_TRUE(AdvanceUntil([&] { return entered.load(); }));

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        timer->Stop();  // gives up after 10 s
        stopped = true;
    });
    ASSERT_TRUE(AdvanceUntil([&] { return stopped.load(); }));
    stopper.join();
    std::thread releaser([&] {
        std::this_thread::yield();
        release = true;
    });
    timer.reset();  // waits for the running action, then takes it away
    releaser.join();
}

}  // namespace
}  // namespace tolk::testing
