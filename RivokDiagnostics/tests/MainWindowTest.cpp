// The main window offscreen against the Rivok organizer model on loopback:
// the buttons, the texts the watchdog copies, the service buttons behind
// the service code, the Set Serial Number dialog and the end of the program.
#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <memory>

#include "Platform/ipc/NamedMutex.h"
#include "RivokDiagnostics/MainFrame.h"
#include "RivokDiagnostics/RivokDialogs.h"
#include "RivokDiagnostics/RivokResources.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"
#include "RivokDiagnostics/core/ServiceCode.h"
#include "RivokDiagnostics/testsupport/OrganizerFixture.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace rivok;

// Drives the main window as a user would and checks both ends: the commands and state that reach
// the simulated organizer, and the texts and buttons that the window shows. A click only starts
// the work; the worker's exchange and the watchdog's copy into the labels come later, so the tests
// wait with RunUntil before they look. Dialogs are answered by a runner that must be in place
// before the action that opens them.
bool Contains(const std::vector<int>& commands, int command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

class MainWindowTest : public tolk::testing::QtWidgetTest {
protected:
    // The organizer's address is configured before the app initializes, and the box recorder
    // exists before the frame. The program end is replaced by a flag, so that Exit leaves the test
    // process running.
    void SetUp() override {
        QtWidgetTest::SetUp();
        rivok_testing::ConfigureOrganizer(m_organizer.Address());
        m_boxes = std::make_unique<remote_testing::ShownBoxes>();
        m_app.InitInstance();
        m_frame = std::make_unique<CMainFrame>(m_app);
        m_frame->SetProgramEnd([this] { m_ended = true; });
    }
    // Members are destroyed only after TearDown returns, so the frame is ended here by hand, while
    // the app and the organizer it works with still exist and before the base class tears down.
    void TearDown() override {
        m_frame.reset();
        m_boxes.reset();
        QtWidgetTest::TearDown();
    }
    // Whatever the first poll should find, such as model values or a stored code, has to be set
    // before this call.
    void StartPolling() {
        ShowActive(m_frame.get());
        m_frame->OnInitialUpdate();
    }
    QWidget* Control(int id) { return m_frame->View().Control(id); }
    // The cast is unchecked: the id must belong to a label here, and to a push button in Click.
    QString Text(int id) { return static_cast<QLabel*>(Control(id))->text(); }
    // Qt ignores click() on a disabled button, so a test must first wait until the button is
    // enabled.
    void Click(int id) { static_cast<QPushButton*>(Control(id))->click(); }
    bool ServiceButtonsShown() {
        int shown = 0;
        // isHidden asks for the button's own state, whatever its parents do. A partly shown group,
        // say 4 of 6, fails the test and counts as not shown.
        for (int id : ids::kServiceButtons) shown += Control(id)->isHidden() ? 0 : 1;
        EXPECT_TRUE(shown == 0 || shown == 6) << shown;
        return shown == 6;
    }
    // Opens the About box, clicks its icon and types `code` into the
    // Security Check Point.
    void EnterCode(const std::string& code) {
        // One handler serves both dialogs: the About box is recognized by its type, and any other
        // dialog is taken to be the Security Check Point. The runner lasts only until this method
        // returns, so both must be finished by then.
        tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* about = qobject_cast<CAboutDlg*>(&dialog)) {
                about->Icon()->click();
                return 1;
            }
            auto& check = static_cast<CSecurityCheckDlg&>(dialog);
            check.Edit()->setText(QString::fromStdString(code));
            check.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            // Passes on the result that the OK click gave the dialog, rather than a fixed one.
            return check.result();
        });
        m_frame->Action(ids::kAbout)->trigger();
    }

    rivok_testing::SimulatedOrganizer m_organizer;
    std::unique_ptr<remote_testing::ShownBoxes> m_boxes;
    CRivokDiagnosticsApp m_app;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_ended = false;
};

TEST_F(MainWindowTest, TheWatchdogShowsWhatThePollRead) {
    tolk::sim::RivokOrganizerModel::ServiceValues values;
    values.firmwareVersion = "3.07b";
    values.checksum = 0xC0DE;
    values.powerOnMinutes = 42;
    m_organizer.model.SetServiceValues(values);
    m_organizer.model.SetState(2);
    StartPolling();
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "Diagnostics: Organizer");
    EXPECT_FALSE(Control(ids::kGetAlarmData)->isEnabled());
    // The texts below are checked without a wait of their own, so they must have arrived by the
    // time the state shows.
    RunUntil([&] { return Text(ids::kState) == "Running"; });
    // The minutes are padded with zeros to ten digits, while the checksum is padded with blanks:
    // four of them stand before C0DE.
    EXPECT_EQ(Text(ids::kPowerOnTime), "0000000042");
    EXPECT_EQ(Text(ids::kChecksum), "0 x    C0DE");
    EXPECT_EQ(Text(ids::kFirmwareVersion), "3.07b");
    EXPECT_EQ(Text(ids::kIpAddress).toStdString(), m_organizer.Address());
    EXPECT_EQ(Text(ids::kValveTypes[2]), "Regeneration");

    m_organizer.model.PushAlarm(3, "Door open");
    // The button follows the alarm queue: a queued alarm enables it, and fetching the only one
    // disables it again.
    RunUntil([&] { return Control(ids::kGetAlarmData)->isEnabled(); });
    Click(ids::kGetAlarmData);
    RunUntil([&] { return Text(ids::kAlarmText) == "Door open"; });
    EXPECT_EQ(Text(ids::kAlarmLevel), "Info");
    RunUntil([&] { return !Control(ids::kGetAlarmData)->isEnabled(); });
}

TEST_F(MainWindowTest, ButtonsSendTheirCommands) {
    StartPolling();
    RunUntil([&] { return Contains(m_organizer.Commands(), 21); });
    static_cast<QLineEdit*>(Control(ids::kIdentifyTimeout))->setText("30");
    // The index is added to 1000 to give the command: toggle 0 sends 1000 and toggle 8 sends 1008.
    Click(ids::kToggles[0]);
    Click(ids::kToggles[8]);
    Click(ids::kIdentifyStart);
    // Waits for the last of the three clicks; the toggle commands are then checked at once, which
    // relies on their having been sent before it.
    RunUntil([&] { return m_organizer.model.IdentifySeconds() == 30; });
    EXPECT_TRUE(Contains(m_organizer.Commands(), 1000));
    EXPECT_TRUE(Contains(m_organizer.Commands(), 1008));
    // The new switch states come back through a later poll and a copy into the labels, hence a
    // wait of their own.
    RunUntil(
        [&] { return Text(ids::kSwitches[5]) == "ON" && Text(ids::kAnalyticalPrep) == "Prep"; });
    Click(ids::kIdentifyStop);
    RunUntil([&] { return m_organizer.model.IdentifySeconds() == 0; });
}

// With a code set, the right code shows the six service buttons and a
// second entry hides them; a wrong code changes nothing and shows no box.
TEST_F(MainWindowTest, TheServiceCodeTogglesTheServiceButtons) {
    ASSERT_TRUE(StoreServiceCode("2468"));
    StartPolling();
    EXPECT_FALSE(ServiceButtonsShown());
    EnterCode("1357");
    // A refused code leaves no sign to wait for, so the clock is run on to give the buttons time
    // to appear wrongly.
    RunUntil([&] { return Clock().Elapsed() >= 1s; });
    EXPECT_FALSE(ServiceButtonsShown());
    EnterCode("2468");
    RunUntil([&] { return ServiceButtonsShown(); }, 1s);
    Click(ids::kMethods[2]);
    // The third method button is recognized in the model by its 25 events and its run time of 6.0,
    // which a float holds exactly.
    RunUntil([&] { return m_organizer.model.Method().m_eventCount == 25; });
    EXPECT_EQ(m_organizer.model.Method().m_runTime, 6.0f);
    EnterCode("2468");
    RunUntil([&] { return !ServiceButtonsShown(); }, 1s);
    EXPECT_TRUE(m_boxes->Texts().empty());
}

TEST_F(MainWindowTest, WithoutASettingNoCodeUnlocks) {
    StartPolling();
    for (const char* code : {"", "0000", "2468"}) {
        EnterCode(code);
        RunUntil([&] { return Clock().Elapsed() >= 1s; });
        EXPECT_FALSE(ServiceButtonsShown()) << code;
        // The mode itself is checked too, since hidden buttons alone would not show that it stayed
        // off.
        EXPECT_FALSE(m_app.serviceMode);
    }
}

TEST_F(MainWindowTest, SetSerialNumberSendsAndReadsTheInformationAgain) {
    StartPolling();
    RunUntil([&] { return Contains(m_organizer.Commands(), 1009); });
    tolk::ScopedDialogRunner runner([](QDialog& dialog) {
        auto& serial = static_cast<CSerialNumberDlg&>(dialog);
        serial.Edit()->setText("RV-77");
        serial.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // The field is emptied by the OK click; this is checked here, while the dialog still
        // exists.
        EXPECT_TRUE(serial.Edit()->text().isEmpty());
        return serial.result();
    });
    m_frame->Action(ids::kSetSerialNumber)->trigger();
    RunUntil([&] { return m_organizer.model.Service().serialNumber == "RV-77"; });
    // The information is otherwise read once per program, so a label that kept the old number
    // would mean that no second read followed.
    RunUntil([&] { return Text(ids::kSerialNumber) == "RV-77"; });
}

// An exchange held off by another holder of the organizer's mutex gives
// "Communications Failure!" once, with an exclamation icon.
TEST_F(MainWindowTest, HeldOffExchangesGiveOneCommunicationsFailure) {
    StartPolling();
    RunUntil([&] { return Contains(m_organizer.Commands(), 21); });
    auto holder = ethernet::OpenEthernetMutex(m_organizer.Address());
    // The wait may last until the worker's current exchange lets go. From then on, the worker's
    // next exchange is held off.
    ASSERT_EQ(holder->Wait(tolk::kInfinite), tolk::WaitResult::Obtained);
    auto failures = [&] {
        std::vector<tolk::MessageBoxRequest> boxes = m_boxes->Boxes();
        return std::count_if(boxes.begin(), boxes.end(), [](const tolk::MessageBoxRequest& box) {
            return box.text == RivokWatchdog::kFailureText &&
                   box.icon == tolk::MessageBoxIcon::Warning;
        });
    };
    // The box needs 21 watchdog ticks in a row with an exchange pending, so the limit is generous.
    // The 30 seconds after it would bring a second box if the failure were reported repeatedly.
    RunUntil([&] { return failures() == 1; }, 30s);
    const auto start = Clock().Elapsed();
    RunUntil([&] { return Clock().Elapsed() - start >= 30s; });
    EXPECT_EQ(failures(), 1);
    holder->Release();
}

TEST_F(MainWindowTest, ExitEndsTheProgramAtOnce) {
    StartPolling();
    RunUntil([&] { return Contains(m_organizer.Commands(), 21); });
    m_frame->Action(ids::kExit)->trigger();
    // Checked without RunUntil: both the end of the program and the stop of the worker must happen
    // within the trigger call.
    EXPECT_TRUE(m_ended);
    EXPECT_FALSE(m_frame->View().Worker().Started());
}

// The frame keeps the size that fits the form and has no maximize box.
TEST_F(MainWindowTest, TheFrameHasAFixedSize) {
    StartPolling();
    // Equal minimum and maximum sizes are how Qt expresses a fixed size.
    EXPECT_EQ(m_frame->minimumSize(), m_frame->maximumSize());
    EXPECT_FALSE(m_frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(m_frame->findChild<QStatusBar*>(), nullptr);
    EXPECT_EQ(m_frame->findChild<QToolBar*>(), nullptr);
}

}  // namespace
