// The worker's thread on the virtual clock: when it polls, how soon a
// button is served, and the watchdog while another process holds the
// organizer's mutex.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"
#include "RivokDiagnostics/core/RivokWatchdog.h"
#include "RivokDiagnostics/core/RivokWorker.h"
#include "RivokDiagnostics/testsupport/OrganizerFixture.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace rivok;

class WorkerThreadTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        rivok_testing::ConfigureOrganizer(m_organizer.Address());
        m_app.InitInstance();
        m_app.pollAllowed = true;
    }
    // Another process takes the organizer's mutex, then the worker starts
    // and waits for it. The holder lets go when its input closes.
    std::unique_ptr<tolk::testing::ChildProcess> StartHeldOff(RivokWorker& worker) {
        auto holder = std::make_unique<tolk::testing::ChildProcess>(
            PlatformTestChild_PATH,
            std::vector<std::string>{"mutex", ethernet::EthernetMutexName(m_organizer.Address())});
        EXPECT_EQ(holder->ReadLine(), "held");
        worker.Start();
        AdvanceUntil([&] { return m_app.Communicating(); });
        return holder;
    }
    size_t Count(int command) const {
        const std::vector<int> commands = m_organizer.Commands();
        return static_cast<size_t>(std::count(commands.begin(), commands.end(), command));
    }

    rivok_testing::SimulatedOrganizer m_organizer;
    remote_testing::ShownBoxes m_boxes;
    CRivokDiagnosticsApp m_app;
};

// The first poll comes on the second pass, the next ones every tenth; a
// button is served at the next pass.
TEST_F(WorkerThreadTest, PollsAboutOnceASecondAndServesAButtonAtOnce) {
    RivokWorker worker(m_app);
    const auto start = Clock().Elapsed();
    worker.Start();
    AdvanceUntil([&] { return Count(21) == 1; });
    const auto first = Clock().Elapsed() - start;
    EXPECT_GE(first, 100ms);
    EXPECT_LT(first, 200ms);
    AdvanceUntil([&] { return Count(21) == 2; });
    const auto second = Clock().Elapsed() - start;
    // Ten passes of 100 ms (the first poll only read: no send waited).
    EXPECT_GE(second - first, 1000ms);
    EXPECT_LT(second - first, 1100ms);

    const auto pressed = Clock().Elapsed();
    m_app.Request(m_app.Flags().startRequested);
    AdvanceUntil([&] { return Count(15) == 1; });
    // The next pass, and the send's 25-ms wait for its reply.
    EXPECT_LE(Clock().Elapsed() - pressed, 125ms);
    worker.Stop();
}

// An exchange held off by another process's mutex counts on the watchdog's
// ticks: the 21st reports "Communications Failure!", once per run however
// long it hangs; once the mutex is free the texts are copied again.
TEST_F(WorkerThreadTest, HeldOffExchangesFailOncePerRun) {
    RivokWorker worker(m_app);
    std::unique_ptr<tolk::testing::ChildProcess> holder = StartHeldOff(worker);
    RivokWatchdog watchdog;
    int failures = 0;
    for (int tick = 1; tick <= 70; ++tick) {
        const RivokWatchdog::Verdict verdict = watchdog.Tick(m_app.Communicating());
        EXPECT_FALSE(verdict.copyTexts);
        if (verdict.showFailure) {
            ++failures;
            EXPECT_EQ(tick, 21);
        }
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Count(21), 0u);

    holder->CloseInput();
    EXPECT_EQ(holder->Wait(), 0);
    // Until the held-off poll has ended: between two of its exchanges the
    // worker holds no exchange either, but the next one follows at once.
    // Its last step reads the instrument's information, once per program.
    AdvanceUntil([&] { return m_app.infoRead && !m_app.Communicating(); });
    EXPECT_EQ(Count(21), 1u);
    EXPECT_TRUE(watchdog.Tick(m_app.Communicating()).copyTexts);
    EXPECT_EQ(watchdog.Ticks(), 0);
    worker.Stop();
}

// The program's end ends a wait for the mutex.
TEST_F(WorkerThreadTest, StopEndsAWaitForTheMutex) {
    RivokWorker worker(m_app);
    std::unique_ptr<tolk::testing::ChildProcess> holder = StartHeldOff(worker);
    WhileTimeMoves([&] { worker.Stop(); });
    EXPECT_FALSE(worker.Started());
    EXPECT_FALSE(m_app.Communicating());
    EXPECT_TRUE(m_organizer.Commands().empty());
}

TEST(RivokWatchdogTest, CountsOnlyConsecutiveTicksWithAnExchange) {
    RivokWatchdog watchdog;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(watchdog.Tick(true).showFailure);
    // A tick without an exchange starts the count again.
    EXPECT_TRUE(watchdog.Tick(false).copyTexts);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(watchdog.Tick(true).showFailure);
    EXPECT_TRUE(watchdog.Tick(true).showFailure);
    EXPECT_TRUE(watchdog.FailureShown());
    for (int i = 0; i < 21; ++i) EXPECT_FALSE(watchdog.Tick(true).showFailure);
}

}  // namespace
