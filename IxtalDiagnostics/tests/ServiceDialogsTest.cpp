// The leak test, information and alarm log dialogs offscreen against the
// pump model polled by the program's poller, and every service dialog
// opened from its menu item.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>

#include "IxtalDiagnostics/core/AlarmLog.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/tests/FrameFixture.h"

namespace {

using namespace ixtal;
using namespace std::chrono_literals;
using Progress = tolk::sim::IxtalPumpModel::LeakTestProgress;

// Has the poller running and waits for a status read before each test body, so a dialog opened
// there can show values already polled from the simulated pump.
class ServiceDialogsTest : public diag_testing::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        StartPolling();
        WaitForStatusRead();
    }
    // The lookup result is used without a check, so the id must belong to a QLabel of this dialog.
    static std::string Text(QDialog& dialog, int id) {
        return Find<QLabel>(dialog, id)->text().toStdString();
    }
};

TEST_F(ServiceDialogsTest, EveryDialogOpensFromItsMenuItem) {
    m_pump1.model.SetVentValve(0);  // the plunger dialog opens vented only
    // A change made in the model reaches the program through a poll, so the vented state has to be
    // read before the plunger dialog is asked for.
    WaitForStatusRead();
    // An empty file is enough for the alarm log to open; with no file at all it is refused with a
    // message box.
    WriteFile(AlarmLogFileName(), "");
    const std::pair<int, const char*> dialogs[] = {
        {ids::kManualControls, "Ixtal Manual Controls"},
        {ids::kPlungerControl, "Ixtal Manual Plunger Control"},
        {ids::kWetPrime, "Ixtal Wet Prime"},
        {ids::kLeakTest, "Ixtal Leak Test"},
        {ids::kLifeCounters, "Ixtal Life Counters"},
        {ids::kPressureOffsets, "Ixtal Pressure Transducers  Offsets"},
        {ids::kSystemInformation, "Ixtal System Information"},
        {ids::kSetSerialNumber, "Set Serial Number"},
        {ids::kAlarmsLog, "Instruments Alarm Log"},
    };
    for (const auto& [id, title] : dialogs) {
        // Declared inside the loop so that a dialog which fails to open leaves it empty, instead
        // of passing on the title of the one before.
        std::string shown;
        // EXPECT keeps the loop going after a failure, and the streamed id tells which menu item
        // failed.
        EXPECT_TRUE(OpenDialog(
            id, [&](QDialog& dialog) { shown = dialog.windowTitle().toStdString(); },
            QDialog::Rejected))
            << id;
        EXPECT_EQ(shown, title);
        // Lets a request posted by this dialog finish before the next one opens, so that one
        // dialog's traffic cannot disturb another's.
        RunUntil([&] { return !m_frame->View().Mailbox().Pending(); });
    }
}

// Walks one test through its stages: an old end still reported by the pump, the delayed start, a
// progress report, the end, and finally the single command the pump received.
TEST_F(ServiceDialogsTest, LeakTestRunsOnThePollerWhileTheWindowStaysFree) {
    m_pump1.model.SetLeakTestProgress({1, 0, 0, "Passed"});  // the last test's end
    ASSERT_TRUE(OpenDialog(ids::kLeakTest, [&](QDialog& dialog) {
        using namespace ids::leak;
        EXPECT_EQ(Find<QLineEdit>(dialog, kPressure)->text(), "5000");
        // The result rows stay hidden until a test has ended; the last check in this dialog sees
        // one of them shown.
        EXPECT_FALSE(Find<QLabel>(dialog, kRowValues[0])->isVisible());
        Find<QComboBox>(dialog, kHead)->setCurrentIndex(1);
        // The start waits 2 s on a timer: the window goes on meanwhile. The
        // clock is read before the click, since the poller's waits may move
        // it on before this thread looks again.
        const auto started = Clock().Elapsed();
        Find<QPushButton>(dialog, kStart)->click();
        // Start and Done are both locked from the click on, even though the command has not gone
        // out yet; Done is released again when the test ends.
        EXPECT_FALSE(Find<QPushButton>(dialog, kStart)->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(dialog, ids::leak::kDone)->isEnabled());
        RunUntil([&] { return m_frame->View().GetLeakTest().TestRunning(); });
        EXPECT_GE(Clock().Elapsed() - started, 2s);
        // Two reads, so that at least one whole poll falls after the start while the model still
        // reports the earlier "Passed".
        WaitForStatusRead();
        WaitForStatusRead();
        EXPECT_TRUE(m_frame->View().GetLeakTest().TestRunning());  // the old end ignored
        // A leading 0 means still running: the pump's own text is shown as the status, and the
        // 4800 appears with one decimal as "4800.0 psi".
        m_pump1.model.SetLeakTestProgress({0, 1500, 4800, "Holding"});
        RunUntil([&] { return Text(dialog, kStatus) == "Holding"; });
        EXPECT_EQ(Text(dialog, kRightHead), "4800.0 psi");
        // The same pressures with a leading 1 end the test, and the dialog then shows its own
        // "Test passed" in place of the pump's "Done".
        m_pump1.model.SetLeakTestProgress({1, 1500, 4800, "Done"});
        RunUntil([&] { return Text(dialog, kStatus) == "Test passed"; });
        EXPECT_EQ(Text(dialog, kRowLabels[3]), "Right Final Pressure:");
        EXPECT_EQ(Text(dialog, kRowLabels[4]), "Left Max Pressure:");
        EXPECT_TRUE(Find<QLabel>(dialog, kRowValues[6])->isVisible());
        EXPECT_TRUE(Find<QPushButton>(dialog, ids::leak::kDone)->isEnabled());
    }));
    // Read after the dialog has closed, so a size of 1 also shows that closing sent no further
    // manual control. The ASSERT guards the indexing below.
    const auto sent = m_pump1.model.ManualControls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].selector, ManualControlSelector::LeakTest);
    // The pressure is the dialog's untouched default, "5000", sent as a float; these whole numbers
    // are exact in a float, so plain equality works.
    EXPECT_EQ(sent[0].values[0], 5000.0f);
    EXPECT_EQ(sent[0].values[1], 0.0f);
    EXPECT_EQ(sent[0].values[2], 1.0f);
}

// The test state belongs to the view and not to the dialog, so it must go on following the pump
// after the window is dismissed in mid-test.
TEST_F(ServiceDialogsTest, ClosingTheLeakTestLeavesThePumpsTestFollowed) {
    m_pump1.model.SetLeakTestProgress({0, 0, 0, "Running"});
    ASSERT_TRUE(OpenDialog(
        ids::kLeakTest,
        [&](QDialog& dialog) {
            Find<QPushButton>(dialog, ids::leak::kStart)->click();
            // Waits until the delayed start is over as well; closing earlier would exercise a
            // start still pending instead of a running test.
            RunUntil([&] {
                return !m_frame->View().GetLeakTest().AwaitingStart() &&
                       m_frame->View().GetLeakTest().TestRunning();
            });
        },
        QDialog::Rejected));
    LeakTest& test = m_frame->View().GetLeakTest();
    WaitForStatusRead();
    EXPECT_TRUE(test.TestRunning());
    // A leading 2 also ends the test, here without a pass.
    m_pump1.model.SetLeakTestProgress({2, 0, 0, "Aborted"});
    RunUntil([&] { return !test.TestRunning(); });
    // The end is noticed from polling alone; the pump is not asked for a leak test result.
    EXPECT_FALSE(diag_testing::Contains(m_pump1.Commands(), IxtalCommand::GetLeakTestResult));
}

TEST_F(ServiceDialogsTest, InformationDialogsFillTheirFieldsOnceRead) {
    ASSERT_TRUE(OpenDialog(ids::kPressureOffsets, [&](QDialog& dialog) {
        const int* id = ids::info::kOffsets;
        // Checked before the event loop runs again, while the placeholder still stands for a value
        // not yet read.
        EXPECT_EQ(Text(dialog, id[0]), "---");
        RunUntil([&] { return Text(dialog, id[0]) != "---"; });
        EXPECT_EQ(Text(dialog, id[0]), " 250");
        EXPECT_EQ(Text(dialog, id[1]), " -125");
    }));
    // With this command answered by an error, the request completes but the placeholder has to
    // stay.
    m_pump1.model.SetErrorReply(IxtalCommand::GetLifeCounters, 1011);
    ASSERT_TRUE(OpenDialog(ids::kLifeCounters, [&](QDialog& dialog) {
        RunUntil([&] { return !m_frame->View().Mailbox().Pending(); });
        // An empty mailbox says that the request is done, not that the dialog has handled its
        // outcome; queued events are delivered first so that the "---" below is conclusive.
        ProcessEvents();
        EXPECT_EQ(Text(dialog, ids::info::kLifeCounters[0]), "---");
    }));
    ASSERT_TRUE(OpenDialog(ids::kSystemInformation, [&](QDialog& dialog) {
        RunUntil([&] { return Text(dialog, ids::info::kSystemInfo[2]) != "---"; });
        EXPECT_EQ(Text(dialog, ids::info::kSystemInfo[0]), "  IX-0001");
        EXPECT_EQ(Text(dialog, ids::info::kSystemInfo[2]), "  0xBEEF1234");
        // The field widens to the value, which shows whole.
        ProcessEvents();
        // contentsRect leaves out the frame and margins, so comparing it with the text's advance
        // shows whether the checksum would be cut off.
        const QLabel* checksum = Find<QLabel>(dialog, ids::info::kSystemInfo[2]);
        EXPECT_GE(checksum->contentsRect().width(),
                  checksum->fontMetrics().horizontalAdvance(checksum->text()));
    }));
}

TEST_F(ServiceDialogsTest, NewSerialNumberShowsInTheStatusViewAfterThePoll) {
    ASSERT_TRUE(OpenDialog(ids::kSetSerialNumber, [&](QDialog& dialog) {
        auto* edit = Find<QLineEdit>(dialog, ids::info::kSerialNumberEdit);
        EXPECT_EQ(edit->text(), "IX-0001");
        // What the packet carries: 81 characters; the 82nd is refused.
        edit->clear();
        // Typed key by key, as a user would: 82 keys go in and 81 characters remain.
        QTest::keyClicks(edit, QString(82, 'S'));
        EXPECT_EQ(edit->text().size(), 81);
        edit->setText("IX-9000");
        // Return alone submits the number; no button is clicked.
        QTest::keyClick(edit, Qt::Key_Return);
    }));
    // The cast is unchecked, so this control has to remain a QLabel.
    auto* serial = static_cast<QLabel*>(m_frame->View().Control(ids::kSerialNumber));
    // Waiting on the label covers the whole round trip: the number is written to the pump, polled
    // back and shown.
    RunUntil([&] { return serial->text() == "IX-9000"; });
    EXPECT_EQ(m_pump1.model.SerialNumber(), "IX-9000");
}

TEST_F(ServiceDialogsTest, AlarmLogShowsTheWholeFileOrRefuses) {
    const std::string path = AlarmLogFileName();
    // No log file exists yet, so the dialog does not open and exactly one message box appears.
    EXPECT_FALSE(OpenDialog(ids::kAlarmsLog, [](QDialog&) {}));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"Invalid File!"});
    WriteFile(path, "");
    ASSERT_TRUE(OpenDialog(ids::kAlarmsLog, [&](QDialog& dialog) {
        EXPECT_EQ(Find<QPlainTextEdit>(dialog, ids::alarms::kText)->toPlainText(), "");
    }));
    std::string text;
    // 200 lines are meant to overflow the text area, which gives the scroll bar checks below a
    // range to work with.
    for (int i = 1; i <= 200; ++i) text += "alarm line " + std::to_string(i) + "\n";
    WriteFile(path, text);
    ASSERT_TRUE(OpenDialog(ids::kAlarmsLog, [&](QDialog& dialog) {
        auto* edit = Find<QPlainTextEdit>(dialog, ids::alarms::kText);
        EXPECT_EQ(edit->toPlainText().toStdString(), text);
        EXPECT_TRUE(edit->isReadOnly());
        QScrollBar* bar = edit->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        // The view opens scrolled to the end, where the last lines of the file are.
        EXPECT_EQ(bar->value(), bar->maximum());
    }));
}

// Without xdg-open on PATH the button names the log file as not found, and
// the dialog stays open.
TEST_F(ServiceDialogsTest, WordpadWithoutXdgOpenNamesTheFile) {
    const std::string path = AlarmLogFileName();
    WriteFile(path, "alarm\n");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string before = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", Home().c_str(), 1);
    ASSERT_TRUE(OpenDialog(ids::kAlarmsLog, [&](QDialog& dialog) {
        Find<QPushButton>(dialog, ids::alarms::kWordpad)->click();
        EXPECT_TRUE(dialog.isVisible());
    }));
    ::setenv("PATH", before.c_str(), 1);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"File or path is not found: " + path});
}

}  // namespace
