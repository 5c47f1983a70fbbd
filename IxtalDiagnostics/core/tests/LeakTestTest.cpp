// The leak test against the pump model, the poller stepping it: the start
// command, the previous test's end ignored until the pump reports the new
// one running, the results as the pump reports them, and the end without
// results.
#include <gtest/gtest.h>

#include "IxtalDiagnostics/core/DiagPackets.h"
#include "IxtalDiagnostics/core/LeakTest.h"
#include "PolledPumpFixture.h"

namespace {

using namespace ixtal;
using Progress = tolk::sim::IxtalPumpModel::LeakTestProgress;
using Result = tolk::sim::IxtalPumpModel::LeakTestResult;

class LeakTestTest : public diag_testing::PolledPumpTest {
protected:
    void SetUp() override {
        PolledPumpTest::SetUp();
        m_test = std::make_unique<LeakTest>(m_app, m_mailbox);
        m_poller->SetLeakTest(m_test.get());
        m_poller->PollOnce();  // the first full refresh
    }
    void SetProgress(int32_t state, const char* status = "Running") {
        m_pump.model.SetLeakTestProgress({state, 4990.5f, 12.25f, status});
    }
    // Starts a test and lets the 2 s pass, the start command served.
    void StartTest(bool leftHead) {
        m_test->Start(4800, leftHead, false);
        m_poller->PollOnce();
        m_test->OnStartWaitEnded();
    }
    int ResultReads() const {
        int reads = 0;
        for (int command : m_pump.Commands()) reads += command == IxtalCommand::GetLeakTestResult;
        return reads;
    }

    std::unique_ptr<LeakTest> m_test;
};

TEST_F(LeakTestTest, StartSendsTheTestAndHoldsTheChoicesUntilItEnds) {
    m_test->Start(4800, false, false);
    EXPECT_FALSE(m_test->Display().configurable);
    EXPECT_FALSE(m_test->TestRunning());  // not before the 2 s have passed
    m_poller->PollOnce();
    const auto sent = NewControls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].selector, ManualControlSelector::LeakTest);
    EXPECT_EQ(sent[0].values[0], 4800.0f);
    EXPECT_EQ(sent[0].values[1], 0.0f);  // right head
    EXPECT_EQ(sent[0].values[2], 2.0f);  // pump B
    m_test->OnStartWaitEnded();
    EXPECT_TRUE(m_test->TestRunning());
    EXPECT_TRUE(m_test->AwaitingStart());
}

// Right after Start the pump may still report the last test's end, for as
// many polls as it takes to start the new one.
TEST_F(LeakTestTest, PreviousEndIsIgnoredUntilThePumpReportsRunning) {
    SetProgress(1, "Passed");
    StartTest(true);
    for (int poll = 0; poll < 3; ++poll) {
        m_poller->PollOnce();
        EXPECT_TRUE(m_test->TestRunning()) << poll;
        EXPECT_TRUE(m_test->AwaitingStart()) << poll;
    }
    EXPECT_EQ(ResultReads(), 0);
    SetProgress(0, "Pressurizing");
    m_poller->PollOnce();
    EXPECT_FALSE(m_test->AwaitingStart());
    LeakTestDisplay shown = m_test->Display();
    EXPECT_EQ(shown.status, "Pressurizing");
    EXPECT_EQ(shown.leftHead, "4990.5 psi");
    EXPECT_EQ(shown.rightHead, "12.2 psi");
    SetProgress(1, "Done");
    m_poller->PollOnce();
    EXPECT_FALSE(m_test->TestRunning());
    EXPECT_EQ(ResultReads(), 1);
    shown = m_test->Display();
    EXPECT_TRUE(shown.configurable);
    EXPECT_EQ(shown.status, "Test passed");
    EXPECT_EQ(shown.diagnosis.value, "Test passed");
    EXPECT_EQ(shown.compressVolume.value, "0.125 mL (12.5 % of stroke)");
    EXPECT_EQ(shown.finalPressure.label, "Left Final Pressure:");
    EXPECT_EQ(shown.otherMaxPressure.label, "Right Max Pressure:");
    EXPECT_EQ(shown.leakRate.value, "0.50 uL/min");
    EXPECT_EQ(shown.capacitance.value, "2.25 nL/psi");
    EXPECT_TRUE(shown.capacitance.shown);
    // Ended: the poller no longer reads the progress.
    const size_t commands = m_pump.Commands().size();
    m_poller->PollOnce();
    EXPECT_EQ(m_pump.Commands().size(), commands + 1);  // the status only
}

TEST_F(LeakTestTest, StateTwoEndsWithoutReadingResults) {
    StartTest(true);
    SetProgress(0);
    m_poller->PollOnce();
    SetProgress(2, "Aborted");
    m_poller->PollOnce();
    EXPECT_FALSE(m_test->TestRunning());
    EXPECT_EQ(ResultReads(), 0);
    EXPECT_EQ(m_test->Display().status, "Aborted");
    EXPECT_FALSE(m_test->Display().diagnosis.shown);
}

TEST_F(LeakTestTest, AFailedProgressReadChangesNothing) {
    StartTest(true);
    SetProgress(0, "Pressurizing");
    m_poller->PollOnce();
    m_pump.model.SetErrorReply(IxtalCommand::GetLeakTestProgress, 1000);
    SetProgress(1);
    m_poller->PollOnce();
    EXPECT_TRUE(m_test->TestRunning());
    EXPECT_EQ(m_test->Display().status, "Pressurizing");
    m_pump.model.SetErrorReply(IxtalCommand::GetLeakTestProgress, 0);
    m_poller->PollOnce();
    EXPECT_FALSE(m_test->TestRunning());
}

// The dialog's Done while a test runs leaves it running for the poller.
TEST_F(LeakTestTest, DoneDoesNotStopARunningTest) {
    StartTest(true);
    SetProgress(0);
    m_poller->PollOnce();
    m_test->Done();
    m_poller->PollOnce();
    EXPECT_TRUE(m_test->TestRunning());
    SetProgress(1);
    m_poller->PollOnce();
    EXPECT_FALSE(m_test->TestRunning());
    EXPECT_EQ(ResultReads(), 1);
}

// Which rows each result shows, and the labels of the tested head.
TEST(LeakTestResultTest, RowsFollowTheResultAndItsValidFlags) {
    struct Case {
        int32_t result, decayValid, leakValid;
        bool leftHead;
        const char* status;
        bool diagnosis, volume, decay, leak;
    };
    const Case cases[] = {
        {1, 0, 0, true, "Test passed", true, true, true, true},
        {2, 0, 1, true, "Test failed", true, true, false, false},
        {2, 1, 0, false, "Test failed", true, true, true, false},
        {2, 1, 1, false, "Test failed", true, true, true, true},
        {0, 1, 1, true, "Test failed", true, false, false, false},
        {5, 1, 1, true, "", false, false, false, false},
    };
    for (const Case& c : cases) {
        LeakTestResultPacket packet;
        packet.m_result = c.result;
        packet.m_decayValid = c.decayValid;
        packet.m_leakValid = c.leakValid;
        packet.m_decayRate = 3.25f;
        packet.m_finalPressure = 4899.95f;
        std::snprintf(packet.m_diagnosis, sizeof packet.m_diagnosis, "Check valve");
        LeakTestDisplay d;
        ShowLeakTestResult(packet, c.leftHead, d);
        SCOPED_TRACE(c.result * 100 + c.decayValid * 10 + c.leakValid);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.diagnosis.shown, c.diagnosis);
        EXPECT_EQ(d.compressVolume.shown, c.volume);
        EXPECT_EQ(d.decayRate.shown, c.decay);
        EXPECT_EQ(d.finalPressure.shown, c.decay);
        EXPECT_EQ(d.otherMaxPressure.shown, c.decay);
        EXPECT_EQ(d.leakRate.shown, c.leak);
        EXPECT_EQ(d.capacitance.shown, c.leak);
        if (c.diagnosis) {
            EXPECT_EQ(d.diagnosis.value, c.result == 1 ? "Test passed" : "Check valve");
        }
        if (c.decay) {
            EXPECT_EQ(d.decayRate.value, "3.2 psi/min");
            EXPECT_EQ(d.finalPressure.value, "4900.0 psi");
            EXPECT_EQ(d.finalPressure.label,
                      c.leftHead ? "Left Final Pressure:" : "Right Final Pressure:");
            EXPECT_EQ(d.otherMaxPressure.label,
                      c.leftHead ? "Right Max Pressure:" : "Left Max Pressure:");
        }
    }
}

}  // namespace
