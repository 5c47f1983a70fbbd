// The main window offscreen against Ixtal pump models on loopback: the
// menu, the pump commands, the watchdog and the end of the program.
#include <QLabel>
#include <QPushButton>

#include "IxtalDiagnostics/tests/FrameFixture.h"
#include "TolkCommon/connections/EthernetProtocol.h"

namespace {

using namespace std::chrono_literals;
using namespace ixtal;
using diag_testing::Contains;
using diag_testing::SecondBySecond;

// Works the main window through its menu actions and checks the result on three sides: what the
// widgets show, which command numbers the simulated pumps received and which boxes came up. Tests
// that need traffic call StartPolling first and then wait with RunUntil, because requests reach a
// pump from the poller and not within the triggering call. Command 21, the status read, serves as
// the sign that polling is under way. Waiting times are measured on the suite's clock, so a test
// can pass through minutes of the window's time.
class MainFrameTest : public diag_testing::FrameTest {};

TEST_F(MainFrameTest, FileMenuNamesThePresentPumps) {
    OpenMenus();
    const QList<QAction*> items = m_frame->FileMenu()->actions();
    const char* texts[] = {"Pump 1", "Ixtal Pump 2", "Pump 3", "Ixtal Pump 4"};
    // Index i stands for pump i + 1, so the even ones are pumps 1 and 3, which the fixture
    // configured. Absent pumps keep their place in the menu, greyed and with the longer text.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->text().toStdString(), texts[i]);
        EXPECT_EQ(items[i]->data().toInt(), ids::kPumpCommands[i]);
        EXPECT_EQ(items[i]->isEnabled(), i % 2 == 0) << i;
        EXPECT_EQ(items[i]->isChecked(), i == 0) << i;
    }
    EXPECT_TRUE(m_frame->Action(ids::kResetPump)->isEnabled());
}

TEST_F(MainFrameTest, SwitchingPumpsReaddressesTheConnection) {
    StartPolling();
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "Diagnostics: Pump 1");
    RunUntil([&] { return Contains(m_pump1.Commands(), 21); });
    Trigger(ids::kPumpCommands[2]);
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "Diagnostics: Pump 3");
    RunUntil([&] { return Contains(m_pump3.Commands(), 21); });
    // Counted only after pump 3 has been asked for its status, when the poller has moved over.
    // Pump 1's count must then stand still while pump 3 goes on to six commands.
    const size_t pump1Commands = m_pump1.Commands().size();
    RunUntil([&] { return m_pump3.Commands().size() >= 6; });
    EXPECT_EQ(m_pump1.Commands().size(), pump1Commands);
    OpenMenus();
    EXPECT_TRUE(m_frame->FileMenu()->actions()[2]->isChecked());
    EXPECT_FALSE(m_frame->FileMenu()->actions()[0]->isChecked());
}

// Identify twice within 120 s: on for 120 s, then off; an identify period
// that runs out unchecks the item.
TEST_F(MainFrameTest, IdentifyTogglesAndTimesOut) {
    StartPolling();
    QAction* identify = m_frame->Action(ids::kIdentify);
    Trigger(ids::kIdentify);
    EXPECT_TRUE(identify->isChecked());
    // The pump must have taken the first request before the item is toggled again, so that the two
    // do not meet in the queue.
    RunUntil([&] { return m_pump1.model.IdentifySeconds() == 120; });
    Trigger(ids::kIdentify);
    EXPECT_FALSE(identify->isChecked());
    RunUntil([&] { return Contains(m_pump1.Commands(), 41); });

    Trigger(ids::kIdentify);
    // Nothing switches this third identify off, so the mark can only go when its 120 s run out;
    // the limit leaves one second more.
    RunUntil([&] { return !identify->isChecked(); }, 121s);
    // The value of the last switch-on is still there, which shows that the expiry sent no
    // switch-off.
    EXPECT_EQ(m_pump1.model.IdentifySeconds(), 120u);  // the pump ends it by itself
}

TEST_F(MainFrameTest, SealWashPrimeKeepsItsMarkPerPump) {
    StartPolling();
    QAction* sealWash = m_frame->Action(ids::kSealWashPrime);
    Trigger(ids::kSealWashPrime);
    EXPECT_TRUE(sealWash->isChecked());
    // Waits for the switch-on to arrive at pump 1, so that it is not still queued when the
    // selection moves to pump 3.
    RunUntil([&] { return !m_pump1.model.ManualControls().empty(); });
    Trigger(ids::kPumpCommands[2]);
    EXPECT_FALSE(sealWash->isChecked());
    Trigger(ids::kPumpCommands[0]);
    EXPECT_TRUE(sealWash->isChecked());
    Trigger(ids::kSealWashPrime);
    RunUntil([&] { return m_pump1.model.ManualControls().size() == 2; });
    const auto controls = m_pump1.model.ManualControls();
    // Exactly two: going to pump 3 and back restores the mark without sending pump 1 another
    // control. The first value is 1 for on and 0 for off.
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].selector, ManualControlSelector::SealWash);
    EXPECT_EQ(controls[0].values[0], 1.0f);
    EXPECT_EQ(controls[1].values[0], 0.0f);
}

// While the pump's mutex is held elsewhere the poller stalls; a queued Reset
// Pump lets the watchdog wait 60 s instead of 15 before it reports.
TEST_F(MainFrameTest, ResetPumpQueuesCommand3AndWaitsLonger) {
    StartPolling();
    RunUntil([&] { return Contains(m_pump1.Commands(), 21); });
    // The mutex goes by the pump's address, so holding it here keeps the poller from its next
    // exchange and leaves the reset queued.
    auto holder = ethernet::OpenEthernetMutex(m_pump1.Address());
    ASSERT_EQ(holder->Wait(tolk::kInfinite), tolk::WaitResult::Obtained);
    Trigger(ids::kResetPump);
    EXPECT_EQ(m_frame->View().Mailbox().PendingCommand(), IxtalCommand::ResetPump);
    const auto start = Clock().Elapsed();
    // 45 s lies between the two limits: a watchdog still on 15 s would have reported by now. The
    // 30 s that follow carry the time to 75 s, past the longer limit of 60.
    RunUntil([&] { return Clock().Elapsed() - start >= 45s; });
    EXPECT_EQ(FailureBoxes(), 0);
    RunUntil([&] { return FailureBoxes() == 1; }, 30s);
    holder->Release();
    RunUntil([&] { return !m_frame->View().Mailbox().Pending(); });
    EXPECT_TRUE(Contains(m_pump1.Commands(), IxtalCommand::ResetPump));
}

// A pump that takes a status request and then gives no reply stalls the
// poller in its exchange (the reply's 15-s time-out): the watchdog reports it
// once.
TEST_F(MainFrameTest, StalledPumpGivesOneCommunicationsFailure) {
    using tolk::sim::EthernetAnswer;
    // Without this thread the virtual clock would jump straight to the reply's time-out, and the
    // watchdog's timer would fire once instead of every second.
    SecondBySecond metronome;
    StartPolling();
    RunUntil([&] { return Contains(m_pump1.Commands(), 21); });
    m_pump1.instrument.Script(21, {EthernetAnswer::Reply(200), {EthernetAnswer::Stalled()}});
    RunUntil([&] { return FailureBoxes() == 1; }, 60s);
    const std::string status = remote_testing::PacketBytes(0, std::string(25, '\0'));
    // The answering script is put in before the stall is released, so that the status requests
    // that follow get a complete reply and the poller recovers.
    m_pump1.instrument.Script(21,
                              {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(200, status)}});
    m_pump1.instrument.ReleaseStalls();
    const auto start = Clock().Elapsed();
    // 40 s is well over the watchdog's 15, long enough for a second report to show up if there
    // were one.
    RunUntil([&] { return Clock().Elapsed() - start >= 40s; });
    EXPECT_EQ(FailureBoxes(), 1);
}

TEST_F(MainFrameTest, ExitEndsTheProgramOnTheSecondTick) {
    StartPolling();
    RunUntil([&] { return Contains(m_pump1.Commands(), 21); });
    Trigger(ids::kExit);
    EXPECT_TRUE(m_app.ExitRequested());
    // Two steps of 1 s and not one of 2 s: a timer fires once per move of the clock, so a single
    // jump would give only one tick.
    Clock().Advance(1s);
    ProcessEvents();
    EXPECT_FALSE(m_ended);
    Clock().Advance(1s);
    ProcessEvents();
    EXPECT_TRUE(m_ended);
    EXPECT_FALSE(m_frame->View().Polling());  // joined
    EXPECT_TRUE(m_frame->isVisible());        // the end belongs to the program
}

TEST_F(MainFrameTest, ShowDetailsTogglesTheDetailBlock) {
    StartPolling();
    auto* button = static_cast<QPushButton*>(m_frame->View().Control(ids::kShowDetails));
    EXPECT_TRUE(button->isVisible());
    QWidget* switch1 = m_frame->View().Control(ids::kSwitches[0]);
    EXPECT_FALSE(switch1->isVisible());
    button->click();
    EXPECT_EQ(button->text().toStdString(), "Hide Details");
    EXPECT_TRUE(switch1->isVisible());
    RunUntil([&] { return Contains(m_pump1.Commands(), 21); });
    // The pump sees the request before the window has the reply, so the label needs a wait of its
    // own.
    RunUntil([&] {
        return static_cast<QLabel*>(m_frame->View().Control(ids::kState))->text() == "Idle";
    });
    button->click();
    EXPECT_EQ(button->text().toStdString(), "Show Details");
    EXPECT_FALSE(switch1->isVisible());
}

// Without a present pump the pump commands are greyed, and Exit ends at once.
class NoPumpFrameTest : public tolk::testing::QtWidgetTest {};

TEST_F(NoPumpFrameTest, PumpCommandsAreGreyed) {
    // An empty address leaves pump 1 absent, so no pump is there to select.
    diag_testing::ConfigurePump(1, "");
    CVordelDiagnosticsApp app;
    ASSERT_TRUE(app.InitApplication(""));
    CMainFrame frame(app);
    bool ended = false;
    frame.View().SetProgramEnd([&] { ended = true; });
    frame.View().OnInitialUpdate();
    for (QAction* menu : frame.menuBar()->actions()) emit menu->menu()->aboutToShow();
    for (int id : {ids::kManualControls, ids::kLeakTest, ids::kLifeCounters, ids::kPlungerControl,
                   ids::kSealWashPrime, ids::kWetPrime, ids::kResetPump, ids::kSystemInformation}) {
        EXPECT_FALSE(frame.Action(id)->isEnabled()) << id;
    }
    // These two items stay open without a present pump, unlike the ones above.
    EXPECT_TRUE(frame.Action(ids::kPressureOffsets)->isEnabled());
    EXPECT_TRUE(frame.Action(ids::kSetSerialNumber)->isEnabled());
    EXPECT_FALSE(frame.Action(ids::kPumpCommands[0])->isEnabled());
    EXPECT_FALSE(frame.View().Polling());
    // With no poller running there is nothing to wait for: the end comes within the trigger
    // itself, without a tick of the clock.
    frame.Action(ids::kExit)->trigger();
    EXPECT_TRUE(ended);
}

}  // namespace
