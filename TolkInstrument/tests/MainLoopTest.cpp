// The program's main loop and its module's shutdown monitor, in process on
// the virtual clock.
#include <gtest/gtest.h>

#include <future>

#include "Platform/thread/MessageQueue.h"
#include "TolkInstrument/ExeModule.h"
#include "TolkInstrument/LocalServer.h"
#include "TolkInstrument/tests/LocalServerFixture.h"

namespace tolk::testing {
namespace {

using MainLoopTest = LocalServerTest;

TEST_F(MainLoopTest, TheLoopRunsPostedCallsAndTestsTheRunFlagEvery100Ms) {
    std::promise<uint32_t> loopThread;
    auto loop = std::async(std::launch::async, [&] {
        loopThread.set_value(CurrentThreadId());
        RunServerLoop();
    });
    const uint32_t id = loopThread.get_future().get();
    std::promise<void> ran;
    PostThreadWork(id, [&] { ran.set_value(); });
    ran.get_future().get();

    // An idle loop's only deadline is its 100-ms wait; the run flag is
    // tested at the latest when that wait ends.
    const auto idle = Clock().Now();
    AdvanceUntil([&] { return Clock().Now() - idle >= std::chrono::milliseconds(100); });
    EXPECT_EQ(Clock().Now() - idle, std::chrono::milliseconds(100));
    const auto cleared = Clock().Now();
    Statics().running = false;
    AdvanceUntil(
        [&] { return loop.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_LE(Clock().Now() - cleared, std::chrono::milliseconds(100));
}

TEST_F(MainLoopTest, TheMonitorWaitsForTheFirstLockThenEndsTheProgramAtNoLocks) {
    CExeModule module;
    module.Init();
    ASSERT_TRUE(module.StartShutdownMonitor());
    const auto start = Clock().Now();
    AdvanceUntil([&] { return Clock().Now() - start >= std::chrono::seconds(20); });
    EXPECT_TRUE(Statics().running);

    EXPECT_EQ(module.Lock(), 1);
    EXPECT_EQ(module.Lock(), 2);
    EXPECT_EQ(module.Unlock(), 1);
    const auto locked = Clock().Now();
    AdvanceUntil([&] { return Clock().Now() - locked >= std::chrono::seconds(12); });
    EXPECT_TRUE(Statics().running);

    const auto unlocked = Clock().Now();
    EXPECT_EQ(module.Unlock(), 0);
    ThreadMessage quit;
    AdvanceUntil([&] { return PeekMessage(quit); });
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_FALSE(Statics().running);
    EXPECT_LE(Clock().Now() - unlocked, std::chrono::seconds(5));
    EXPECT_EQ(LogCount("Shutting down: No remaining locks"), 1u);
}

}  // namespace
}  // namespace tolk::testing
