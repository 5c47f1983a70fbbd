// Manual Controls, Manual Plunger Control and Wet Prime offscreen, against
// the pump model polled by the program's poller.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/tests/FrameFixture.h"

namespace {

using namespace ixtal;
using namespace std::chrono_literals;
namespace sel = ManualControlSelector;
using Control = tolk::sim::IxtalPumpModel::ManualControl;

// Opens the modal dialogs from the menu, works their widgets inside the script given to
// OpenDialog, and compares the manual controls that reached the pump model with the expected
// selector and values. Each test begins with polling on and one status taken in, because the
// dialogs start from what the poller last read. A test that then changes the model's status waits
// for another read before it opens a dialog; Wet Prime's parameters need no such wait, as that
// dialog reads them itself. The count of controls runs from the start of the test, so the waits
// name totals.
class ManualDialogsTest : public diag_testing::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        StartPolling();
        WaitForStatusRead();
    }
    std::vector<Control> Controls() const { return m_pump1.model.ManualControls(); }
    // Until the pump has received `count` manual controls in all, and the
    // window has taken the completion.
    void WaitForControls(size_t count) {
        // The pump records a control before the poller has finished the exchange, so the count
        // alone would be too early. ProcessEvents then delivers what was posted to the window,
        // which enables the controls again.
        RunUntil([&] { return Controls().size() >= count && !Mailbox().Pending(); });
        ProcessEvents();
    }
    CommandMailbox& Mailbox() { return m_frame->View().Mailbox(); }
    // Qt emits activated only for a user's choice and not for setCurrentIndex, so it is emitted
    // here by hand.
    static void Choose(QComboBox* box, int item) {
        box->setCurrentIndex(item);
        emit box->activated(item);
    }
    // Real key events, so the dialog sees each character as it is typed: "120" passes through 1
    // and 12, both in range, before it is too high.
    static void Type(QLineEdit* edit, const char* text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

// The floats are compared exactly, which holds because the values used are whole numbers or
// halves. Values a control does not use are expected to be 0.
void ExpectControl(const Control& control, int selector, float v1, float v2, float v3) {
    EXPECT_EQ(control.selector, selector);
    EXPECT_EQ(control.values[0], v1);
    EXPECT_EQ(control.values[1], v2);
    EXPECT_EQ(control.values[2], v3);
}

TEST_F(ManualDialogsTest, ManualControlsStartFromThePumpsRecords) {
    tolk::sim::IxtalPumpModel::Detail detail;
    detail.switches[1] = 1;
    detail.switches[3] = 4;  // no table value: blank
    detail.chartA = 6;
    m_pump1.model.SetDetail(detail);
    m_pump1.model.SetSolventValves(2, 1);
    m_pump1.model.SetVentValve(1);
    // The records were changed after the first read, so all of them are asked for again before the
    // dialog is filled.
    m_frame->View().Poller().RefreshAll();
    WaitForStatusRead();
    ASSERT_TRUE(OpenDialog(ids::kManualControls, [&](QDialog& dialog) {
        using namespace ids::manual;
        EXPECT_EQ(dialog.windowTitle(), "Ixtal Manual Controls");
        EXPECT_EQ(Find<QComboBox>(dialog, kVentValve)->currentText(), "CLOSED");
        // Solvent valves (2, 1) mean solvent 2 on pump A and solvent 1 on pump B.
        EXPECT_TRUE(Find<QRadioButton>(dialog, kSolventA2)->isChecked());
        EXPECT_TRUE(Find<QRadioButton>(dialog, kSolventB1)->isChecked());
        EXPECT_FALSE(Find<QRadioButton>(dialog, kSolventA1)->isChecked());
        // Switch value 0 shows as OFF and 1 as ON; the 4 given to the fourth switch falls back to
        // item 0, the blank one.
        EXPECT_EQ(Find<QComboBox>(dialog, kSwitches[0])->currentText(), "OFF");
        EXPECT_EQ(Find<QComboBox>(dialog, kSwitches[1])->currentText(), "ON");
        EXPECT_EQ(Find<QComboBox>(dialog, kSwitches[3])->currentIndex(), 0);
        EXPECT_EQ(Find<QComboBox>(dialog, kCharts[0])->currentText(), "FLOW B");
    }));
}

TEST_F(ManualDialogsTest, FieldsAreRewrittenIntoRangeAndSetFlowSendsWhatTheyShow) {
    ASSERT_TRUE(OpenDialog(ids::kManualControls, [&](QDialog& dialog) {
        using namespace ids::manual;
        auto* flow = Find<QLineEdit>(dialog, kFlow);
        auto* a = Find<QLineEdit>(dialog, kPercentA);
        auto* b = Find<QLineEdit>(dialog, kPercentB);
        // A value out of range is replaced by the limit, and the other percentage becomes the rest
        // to 100: 120 gives 100.0 and 0.0.
        Type(a, "120");
        EXPECT_EQ(a->text(), "100.0");
        EXPECT_EQ(b->text(), "0.0");
        // A value in range keeps its typed form, so "30" gets no decimal; only the other field is
        // rewritten, to 70.0.
        Type(a, "30");
        EXPECT_EQ(a->text(), "30");
        EXPECT_EQ(b->text(), "70.0");
        Type(b, "-4");
        EXPECT_EQ(b->text(), "0.0");
        EXPECT_EQ(a->text(), "100.0");
        Type(flow, "200");
        EXPECT_EQ(flow->text(), "150.00");
        // 25.04 is in range and stays as typed until Set Flow rewrites the fields with one
        // decimal: 25.0, and 74.96 becomes 75.0. The pump is sent these shown values, not the
        // typed one.
        Type(a, "25.04");
        EXPECT_TRUE(Controls().empty());  // typing sends nothing
        Find<QPushButton>(dialog, kSetFlow)->click();
        EXPECT_EQ(flow->text(), "150.0");
        EXPECT_EQ(a->text(), "25.0");
        EXPECT_EQ(b->text(), "75.0");
        WaitForControls(1);
    }));
    ASSERT_EQ(Controls().size(), 1u);
    ExpectControl(Controls()[0], sel::SetFlow, 150, 25, 75);
}

// Each control sends its command; the blank items send nothing; until the
// pump has been served the controls stay disabled.
TEST_F(ManualDialogsTest, ControlsSendTheirCommandsAndWaitToBeServed) {
    ASSERT_TRUE(OpenDialog(ids::kManualControls, [&](QDialog& dialog) {
        using namespace ids::manual;
        auto* vent = Find<QComboBox>(dialog, kVentValve);
        // Items 1 to 3 each send one control, so the total equals the item. The blank item 0 comes
        // last and sends nothing: the total stays 3 and the box is never disabled.
        for (int item : {1, 2, 3, 0}) {
            Choose(vent, item);
            EXPECT_EQ(vent->isEnabled(), item == 0) << item;
            EXPECT_EQ(Find<QPushButton>(dialog, ids::kDone)->isEnabled(), item == 0);
            WaitForControls(static_cast<size_t>(item == 0 ? 3 : item));
            EXPECT_TRUE(vent->isEnabled());
        }
        Choose(Find<QComboBox>(dialog, kSwitches[2]), 2);
        WaitForControls(4);
        Choose(Find<QComboBox>(dialog, kSwitches[0]), 1);
        WaitForControls(5);
        // The blank item needs no wait. Had it sent a control, the chart's would be the seventh
        // and the checks below would fail.
        Choose(Find<QComboBox>(dialog, kSwitches[1]), 0);
        Choose(Find<QComboBox>(dialog, kCharts[1]), 4);
        WaitForControls(6);
        Find<QRadioButton>(dialog, kSolventB2)->click();
        WaitForControls(7);
        Find<QRadioButton>(dialog, kSolventA1)->click();
        WaitForControls(8);
    }));
    const std::vector<Control> sent = Controls();
    ASSERT_EQ(sent.size(), 8u);
    // The value sent is the item less one, since item 0 is blank: items 1, 2 and 3 give 0, 1 and
    // 2.
    ExpectControl(sent[0], sel::VentValve, 0, 0, 0);
    ExpectControl(sent[1], sel::VentValve, 1, 0, 0);
    ExpectControl(sent[2], sel::VentValve, 2, 0, 0);
    // Item 2 of the third switch gives value 1 and number 3: the item less one, then the switch
    // counted from 1. The chart follows the same rule, with item 4 of the second output giving 3
    // and 2.
    ExpectControl(sent[3], sel::Switch, 1, 3, 0);
    ExpectControl(sent[4], sel::Switch, 0, 1, 0);
    ExpectControl(sent[5], sel::ChartOutput, 3, 2, 0);
    ExpectControl(sent[6], sel::SolventValve, 2, 2, 0);
    ExpectControl(sent[7], sel::SolventValve, 1, 1, 0);
}

TEST_F(ManualDialogsTest, SealWashPrimeLeavesTheManualControlsEnabled) {
    Trigger(ids::kSealWashPrime);
    // The seal wash is still pending when the dialog opens. Only then does the enabled vent box
    // show that this command, unlike the dialog's own, does not hold the controls back.
    EXPECT_TRUE(Mailbox().Pending());
    ASSERT_TRUE(OpenDialog(ids::kManualControls, [&](QDialog& dialog) {
        EXPECT_TRUE(Find<QComboBox>(dialog, ids::manual::kVentValve)->isEnabled());
    }));
    WaitForControls(1);
    ASSERT_EQ(Controls().size(), 1u);
    ExpectControl(Controls()[0], sel::SealWash, 1, 0, 0);
}

TEST_F(ManualDialogsTest, PlungerRefusesUnlessVentedAndWithoutError) {
    EXPECT_FALSE(OpenDialog(ids::kPlungerControl, [](QDialog&) {}));  // vent at SYSTEM
    // Vent value 0 is the vent position, so the first check now passes and the refusal comes from
    // state 3, the error state. Each refusal shows one box, in this order.
    m_pump1.model.SetVentValve(0);
    m_pump1.model.SetState(3);
    WaitForStatusRead();
    EXPECT_FALSE(OpenDialog(ids::kPlungerControl, [](QDialog&) {}));
    EXPECT_EQ(m_boxes->Texts(), (std::vector<std::string>{"Please move vent valve to vent position",
                                                          "Please reset pump"}));
}

TEST_F(ManualDialogsTest, PlungerMovesTheChosenHeadAndResetsWhenDone) {
    m_pump1.model.SetVentValve(0);
    WaitForStatusRead();
    ASSERT_TRUE(OpenDialog(ids::kPlungerControl, [&](QDialog& dialog) {
        using namespace ids::plunger;
        EXPECT_EQ(dialog.windowTitle(), "Ixtal Manual Plunger Control");
        EXPECT_TRUE(Find<QRadioButton>(dialog, kPumpA)->isChecked());
        EXPECT_TRUE(Find<QRadioButton>(dialog, kLeft)->isChecked());
        auto* forward = Find<QPushButton>(dialog, kForward);
        auto* back = Find<QPushButton>(dialog, kBack);
        // One move holds back both direction buttons, so a second cannot be queued before the pump
        // has been served.
        forward->click();
        EXPECT_FALSE(forward->isEnabled());
        EXPECT_FALSE(back->isEnabled());
        WaitForControls(1);
        EXPECT_TRUE(forward->isEnabled() && back->isEnabled());
        Find<QRadioButton>(dialog, kPumpB)->click();
        Find<QRadioButton>(dialog, kRight)->click();
        back->click();
        WaitForControls(2);
        Find<QPushButton>(dialog, kDone)->click();
        // Done only queues the reset; the pump receives it later from the poller, hence the wait
        // after the dialog has closed.
        EXPECT_EQ(Mailbox().PendingCommand(), IxtalCommand::ResetPump);
    }));
    ASSERT_EQ(Controls().size(), 2u);
    // The values are the pump (1 for A, 2 for B), the head (1 left, 2 right) and the direction (1
    // forward, 0 back).
    ExpectControl(Controls()[0], sel::Plunger, 1, 1, 1);
    ExpectControl(Controls()[1], sel::Plunger, 2, 2, 0);
    RunUntil([&] { return diag_testing::Contains(m_pump1.Commands(), IxtalCommand::ResetPump); });
}

TEST_F(ManualDialogsTest, WetPrimeRunsAndTheTimerEndsIt) {
    m_pump1.model.SetPrimeParameters(6.0f, 2.5f);
    ASSERT_TRUE(OpenDialog(ids::kWetPrime, [&](QDialog& dialog) {
        using namespace ids::prime;
        EXPECT_EQ(dialog.windowTitle(), "Ixtal Wet Prime");
        auto* prime = Find<QPushButton>(dialog, kPrime);
        auto* flow = Find<QLineEdit>(dialog, kFlow);
        auto* time = Find<QLineEdit>(dialog, kTime);
        // Prime stays disabled until the parameters have been read from the pump; the fields hold
        // the pump's values only after that.
        EXPECT_FALSE(prime->isEnabled());
        RunUntil([&] { return prime->isEnabled(); });
        EXPECT_EQ(flow->text(), "6.0");
        EXPECT_EQ(time->text(), "2.5");
        EXPECT_TRUE(Find<QRadioButton>(dialog, kSolventA1)->isChecked());
        Type(flow, "200");
        EXPECT_EQ(flow->text(), "150.0");
        Type(time, "12");
        EXPECT_EQ(time->text(), "10.0");
        Type(flow, "8");
        Type(time, "1.5");
        // One click sends two controls, flow with time and then the start, so the wait below is
        // for two.
        prime->click();
        EXPECT_EQ(prime->text(), "Stop");
        EXPECT_FALSE(Find<QPushButton>(dialog, kCancel)->isEnabled());
        WaitForControls(2);
        RunUntil([&] { return prime->isEnabled(); });
        WaitForStatusRead();
        // The model goes to state 6 when it is told to start. The dialog must have taken in this
        // state before the test ends the prime.
        EXPECT_EQ(m_frame->View().Poller().Status().state, 6);
        // The pump ends its prime; the next 5-s tick sees it idle.
        m_pump1.model.SetState(1);
        // The limit of 10 s spans two of the 5-s ticks, so it does not matter where between ticks
        // the state changed.
        RunUntil([&] { return prime->text() == "Prime"; }, 10s);
        EXPECT_TRUE(Find<QPushButton>(dialog, kCancel)->isEnabled());
    }));
    ASSERT_GE(Controls().size(), 2u);
    // The order counts: the pump has the flow of 8 and the time of 1.5 before the start, which is
    // sent as value 0.
    ExpectControl(Controls()[0], sel::PrimeFlowTime, 8, 1.5f, 0);
    ExpectControl(Controls()[1], sel::PrimeStartStop, 0, 0, 0);
}

}  // namespace
