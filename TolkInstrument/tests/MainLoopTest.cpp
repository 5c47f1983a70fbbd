// The program's main loop and its module's shutdown monitor, in process on
// the virtual clock.
#include <gtest/gtest.h>

#include <future>

#include "Platform/thread/MessageQueue.h"
#include "TolkInstrument/ExeModule.h"
#include "TolkInstrument/LocalServer.h"
#include "TolkInstrument/ServerStatics.h"
#include "TolkInstrument/tests/LocalServerFixture.h"

namespace tolk::testing {
namespace {

using MainLoopTest = LocalServerTest;

// The loop gets a thread of its own and is woken in two ways: by work posted to its thread id, and
// by the release of the statics.
TEST_F(MainLoopTest, TheLoopRunsPostedCallsAndWakesForNothingElseButTheRunsEnd) {
    std::promise<uint32_t> loopThread;
    auto loop = std::async(std::launch::async, [&] {
        // The id is handed over from inside the thread, because posted work is addressed by thread
        // id.
        loopThread.set_value(CurrentThreadId());
        RunServerLoop();
    });
    const uint32_t id = loopThread.get_future().get();
    std::promise<void> ran;
    PostThreadWork(id, [&] { ran.set_value(); });
    // Once the posted call has run, the loop is known to be working, and the idle time can be
    // measured from here.
    ran.get_future().get();
    auto ended = [&] {
        return loop.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };

    // An idle loop has no deadline of its own: time goes on to the limit.
    const auto idle = Clock().Now();
    EXPECT_FALSE(Clock().AdvanceUntil(ended, std::chrono::minutes(10)));
    EXPECT_EQ(Clock().Now() - idle, std::chrono::minutes(10));
    // The end of the run wakes it at once.
    const auto cleared = Clock().Now();
    // The clock reads the same before and after, so the loop ends through a wake and not through a
    // timeout that happens to expire.
    ReleaseStatics();
    AdvanceUntil(ended);
    EXPECT_EQ(Clock().Now(), cleared);
}

TEST_F(MainLoopTest, TheMonitorWaitsForTheFirstLockThenEndsTheProgramAtNoLocks) {
    CExeModule module;
    module.Init();
    ASSERT_TRUE(module.StartShutdownMonitor());
    const auto start = Clock().Now();
    // Twenty seconds with no lock ever taken do not end the program: a count of zero matters only
    // after a first lock.
    AdvanceUntil([&] { return Clock().Now() - start >= std::chrono::seconds(20); });
    EXPECT_TRUE(Statics().running);

    EXPECT_EQ(module.Lock(), 1);
    EXPECT_EQ(module.Lock(), 2);
    EXPECT_EQ(module.Unlock(), 1);
    const auto locked = Clock().Now();
    // The count went 1, 2, 1, so one lock remains, and twelve more seconds must not end the run.
    AdvanceUntil([&] { return Clock().Now() - locked >= std::chrono::seconds(12); });
    EXPECT_TRUE(Statics().running);

    const auto unlocked = Clock().Now();
    EXPECT_EQ(module.Unlock(), 0);
    ThreadMessage quit;
    // The end arrives as WM_QUIT in this thread's queue, the thread that called Init. The monitor
    // has up to five seconds after the last Unlock to notice the zero.
    AdvanceUntil([&] { return PeekMessage(quit); });
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_FALSE(Statics().running);
    EXPECT_LE(Clock().Now() - unlocked, std::chrono::seconds(5));
    EXPECT_EQ(LogCount("Shutting down: No remaining locks"), 1u);
}

}  // namespace
}  // namespace tolk::testing
