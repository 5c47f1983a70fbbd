// The status poller's cycle and mailbox against the Ixtal pump model, on the
// virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "IxtalDiagnostics/core/CommandMailbox.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/core/StatusPoller.h"
#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace ixtal;
using Commands = std::vector<int>;

class StatusPollerTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        diag_testing::ConfigurePump(1, m_pump1.Address());
        diag_testing::ConfigurePump(2, m_pump2.Address());
        ASSERT_TRUE(m_app.InitApplication(""));
        m_poller = std::make_unique<StatusPoller>(m_app, m_mailbox);
    }
    void TearDown() override {
        m_poller.reset();
        TolkTest::TearDown();
    }
    Commands NewCommands(diag_testing::SimulatedPump& pump) {
        Commands all = pump.Commands();
        Commands fresh(all.begin() + static_cast<long>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }

    diag_testing::SimulatedPump m_pump1;
    diag_testing::SimulatedPump m_pump2;
    remote_testing::ShownBoxes m_boxes;
    CVordelDiagnosticsApp m_app;
    CommandMailbox m_mailbox;
    std::unique_ptr<StatusPoller> m_poller;
    size_t m_seen = 0;
};

TEST_F(StatusPollerTest, CyclesReadTheStatusAndTheShownDetails) {
    m_poller->PollOnce();
    EXPECT_EQ(NewCommands(m_pump1), (Commands{6, 21, 1001}));
    EXPECT_EQ(m_poller->Fields().serialNumber, "IX-0001");
    EXPECT_EQ(m_app.SerialNumber(), "IX-0001");
    m_poller->PollOnce();
    m_poller->PollOnce();
    EXPECT_EQ(NewCommands(m_pump1), (Commands{21, 21}));
    m_poller->SetDetailsShown(true);
    m_poller->PollOnce();
    EXPECT_EQ(NewCommands(m_pump1), (Commands{21, 1001}));
    m_poller->RefreshAll();
    m_poller->PollOnce();
    EXPECT_EQ(NewCommands(m_pump1), (Commands{6, 21, 1001}));
    EXPECT_TRUE(m_pump2.Commands().empty());
}

TEST_F(StatusPollerTest, StatusFieldsFollowTheCodeTables) {
    struct Case {
        uint8_t state;
        const char* text;
    };
    for (const Case& c : {Case{1, "Idle"}, Case{4, "Diagnostic"}, Case{5, "Diagnostic"},
                          Case{6, "Priming"}, Case{3, "Error"}, Case{9, "UNKNOWN"}}) {
        m_pump1.model.SetState(c.state);
        m_poller->PollOnce();
        EXPECT_EQ(m_poller->Fields().state, c.text) << int(c.state);
    }
    m_pump1.model.SetPressure(1234.4f);
    m_poller->PollOnce();
    const StatusFields fields = m_poller->Fields();
    EXPECT_EQ(fields.pressure, " 1234");
    EXPECT_EQ(fields.flow, "0.00");
    EXPECT_EQ(fields.compositionA, "100.0");
    EXPECT_EQ(fields.runTime, " 0.00");
    EXPECT_EQ(fields.ventValve, "SYSTEM");
}

// A group of detail values is shown only when every value of it is valid;
// a switch value of 2 leaves all four switch fields as they were.
TEST_F(StatusPollerTest, InvalidDetailGroupsKeepTheirFields) {
    tolk::sim::IxtalPumpModel::Detail detail;
    detail.switches[0] = 1;
    detail.inputs[3] = 1;
    detail.chartA = 2;
    detail.chartB = 6;
    detail.pumpALeft = 950.4f;
    detail.pumpBRipple = 12;
    m_pump1.model.SetDetail(detail);
    m_poller->PollOnce();
    StatusFields before = m_poller->Fields();
    EXPECT_EQ(before.switches, (std::array<std::string, 4>{"ON", "OFF", "OFF", "OFF"}));
    EXPECT_EQ(before.inputs, (std::array<std::string, 4>{"OFF", "OFF", "OFF", "ON"}));
    EXPECT_EQ(before.chartA, "PRESSURE");
    EXPECT_EQ(before.chartB, "FLOW B");
    EXPECT_EQ(before.pumpALeft, "  950");
    EXPECT_EQ(before.rippleB, "12");

    detail.switches[2] = 2;
    detail.switches[0] = 0;
    detail.inputs[0] = 1;
    detail.chartA = 7;
    detail.pumpALeft = 10;
    m_pump1.model.SetDetail(detail);
    m_poller->SetDetailsShown(true);
    m_poller->PollOnce();
    StatusFields after = m_poller->Fields();
    EXPECT_EQ(after.switches, before.switches);
    EXPECT_EQ(after.chartA, "PRESSURE");
    EXPECT_EQ(after.chartB, "FLOW B");
    EXPECT_EQ(after.inputs, (std::array<std::string, 4>{"ON", "OFF", "OFF", "ON"}));
    EXPECT_EQ(after.pumpALeft, "   10");
}

// A request queued before the one waiting was served takes its place: only
// the second goes out, and the first is completed as failed.
TEST_F(StatusPollerTest, TheLastQueuedRequestWins) {
    m_poller->PollOnce();
    NewCommands(m_pump1);
    std::vector<std::pair<int, bool>> completed;
    m_mailbox.SendRequest(IxtalCommand::IdentifyOn, std::make_unique<IdentifyPacket>(120),
                          [&](bool failed) {
                              completed.push_back({40, failed});
                          });
    m_mailbox.SendRequest(IxtalCommand::IdentifyOff, nullptr, [&](bool failed) {
        completed.push_back({41, failed});
    });
    EXPECT_TRUE(m_mailbox.Pending());
    EXPECT_EQ(m_mailbox.PendingCommand(), 41);
    m_poller->PollOnce();
    // A pending request holds the cycle's own reads back.
    EXPECT_EQ(NewCommands(m_pump1), (Commands{41}));
    EXPECT_EQ(completed, (std::vector<std::pair<int, bool>>{{40, true}, {41, false}}));
    EXPECT_FALSE(m_mailbox.Pending());
    EXPECT_EQ(m_mailbox.PendingCommand(), 0);
}

// A read that fails sets the failed flag and shows the code's text; the
// reply keeps its values.
TEST_F(StatusPollerTest, FailedReadShowsItsKnownError) {
    m_poller->PollOnce();
    m_pump1.model.SetErrorReply(IxtalCommand::GetLifeCounters, 1034);
    auto counters = std::make_shared<LifeCountersPacket>();
    m_mailbox.ReceiveRequest(IxtalCommand::GetLifeCounters, counters);
    m_poller->PollOnce();
    EXPECT_FALSE(m_mailbox.Pending());
    EXPECT_TRUE(m_mailbox.LastFailed());
    EXPECT_EQ(counters->m_powerOnMinutes, 0);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Error writing or erasing flash"});

    m_pump1.model.SetErrorReply(IxtalCommand::GetLifeCounters, 0);
    m_mailbox.ReceiveRequest(IxtalCommand::GetLifeCounters, counters);
    m_poller->PollOnce();
    EXPECT_FALSE(m_mailbox.LastFailed());
    EXPECT_EQ(counters->m_powerOnMinutes, 5400);
    EXPECT_FLOAT_EQ(counters->m_pumpALitres, 812.5f);
}

// With polling disabled every cycle tries a full refresh whose reads return
// at once: nothing reaches the pump.
TEST_F(StatusPollerTest, DisabledPollingSendsNothing) {
    m_app.SetPollingEnabled(false);
    for (int i = 0; i < 3; ++i) m_poller->PollOnce();
    EXPECT_TRUE(m_pump1.instrument.Requests().empty());
    m_app.SetPollingEnabled(true);
    m_poller->PollOnce();
    EXPECT_EQ(NewCommands(m_pump1), (Commands{6, 21, 1001}));
}

TEST_F(StatusPollerTest, SwitchingPumpsReaddressesTheConnection) {
    m_poller->PollOnce();
    m_app.SetCurrentPump(2);
    m_poller->PollOnce();  // the next cycle follows the switch and reads everything
    EXPECT_EQ(m_app.CurrentMutex(), m_app.PumpMutex(2));
    EXPECT_EQ(m_poller->Fields().statusLine, m_app.PumpMutex(2)->Name());
    EXPECT_EQ(m_pump2.Commands(), (Commands{6, 21, 1001}));
    EXPECT_EQ(m_app.GetRemote().GetAddress(), m_pump2.Address());
}

// A command queued right after a switch goes to the pump just chosen, not to
// the one the poller addressed before.
TEST_F(StatusPollerTest, QueuedCommandFollowsTheSwitch) {
    m_poller->PollOnce();
    m_app.SetCurrentPump(2);
    SendManualControl(m_mailbox, 1, 1.0f, 0.0f, 0.0f);
    m_poller->PollOnce();
    EXPECT_EQ(m_pump2.Commands(), (Commands{6, 21, 1001, IxtalCommand::ManualControl}));
    EXPECT_EQ(m_pump1.Commands().size(), 3u);
}

// The thread beats once a cycle, ends once the program's exit is asked for,
// and Stop joins it.
TEST_F(StatusPollerTest, ThreadPollsUntilExit) {
    std::atomic<int> changes{0};
    m_poller->SetChangeListener([&] { ++changes; });
    m_poller->Start();
    AdvanceUntil([&] { return m_pump1.Commands().size() >= 5; });
    EXPECT_TRUE(m_poller->TakeHeartbeat());
    EXPECT_GE(changes.load(), 2);
    m_app.RequestExit();
    m_poller->Stop();
    EXPECT_FALSE(m_poller->Started());
}

}  // namespace
