// The watchdog's counting of missed heartbeats and of the ticks after Exit.
#include <gtest/gtest.h>

#include "IxtalDiagnostics/core/Watchdog.h"

namespace {

using ixtal::Watchdog;

// The tick (1-based) at which each failure is reported, over `ticks` ticks
// without a heartbeat.
std::vector<int> FailureTicks(Watchdog& watchdog, int ticks, bool resetPending,
                              bool closeEachFailure) {
    std::vector<int> failures;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (watchdog.Tick(false, resetPending, false).showFailure) {
            failures.push_back(tick);
            if (closeEachFailure) watchdog.FailureClosed();
        }
    }
    return failures;
}

TEST(WatchdogTest, MissedTicksUpToTheLimitReportAFailure) {
    Watchdog closed;
    EXPECT_EQ(FailureTicks(closed, 40, false, true), (std::vector<int>{15, 30}));
    // While the message is open no second one comes.
    Watchdog open;
    EXPECT_EQ(FailureTicks(open, 40, false, false), (std::vector<int>{15}));
    // A queued Reset Pump lets the pump take a minute.
    Watchdog reset;
    EXPECT_EQ(FailureTicks(reset, 70, true, true), (std::vector<int>{60}));
}

TEST(WatchdogTest, AHeartbeatStartsTheCountAgain) {
    Watchdog watchdog;
    for (int i = 0; i < 14; ++i) watchdog.Tick(false, false, false);
    EXPECT_FALSE(watchdog.Tick(true, false, false).showFailure);
    EXPECT_EQ(watchdog.Missed(), 0);
    EXPECT_EQ(FailureTicks(watchdog, 15, false, true), (std::vector<int>{15}));
}

TEST(WatchdogTest, SecondTickAfterExitEndsTheProgram) {
    Watchdog watchdog;
    EXPECT_FALSE(watchdog.Tick(true, false, false).endProgram);
    EXPECT_FALSE(watchdog.Tick(true, false, true).endProgram);
    EXPECT_TRUE(watchdog.Tick(false, false, true).endProgram);
}

}  // namespace
