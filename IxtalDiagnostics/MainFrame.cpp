/*
 * Turns menu clicks into requests for the selected pump and keeps the check marks that go with
 * them. Items are registered under their command identifier, and the dialogs' connections, the
 * greying and the check marks find them again through that map. Identify and reset go straight to
 * the view's mailbox, seal wash through the manual controls dialog. What was switched on is
 * remembered in arrays indexed by pump number minus one; pump numbers start at 1, and 0 means that
 * none is selected. The menu's Exit and closing the window share one path out.
 */
#include "IxtalDiagnostics/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <chrono>
#include <functional>
#include <utility>

#include "IxtalDiagnostics/DiagnosticsResources.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/dialogs/AlarmLogDlg.h"
#include "IxtalDiagnostics/dialogs/InformationDlgs.h"
#include "IxtalDiagnostics/dialogs/LeakTestDlg.h"
#include "IxtalDiagnostics/dialogs/ManualControlsDlg.h"
#include "IxtalDiagnostics/dialogs/PlungerControlDlg.h"
#include "IxtalDiagnostics/dialogs/SerialNumberDlg.h"
#include "IxtalDiagnostics/dialogs/WetPrimeDlg.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/UiTimer.h"

namespace ixtal {

namespace {

// What no pump can do: greyed while none is present.
constexpr int kNeedAPump[] = {ids::kManualControls, ids::kLeakTest,         ids::kLifeCounters,
                              ids::kPlungerControl, ids::kSealWashPrime,    ids::kWetPrime,
                              ids::kResetPump,      ids::kSystemInformation};

}  // namespace

CMainFrame::CMainFrame(CVordelDiagnosticsApp& app)
    : m_app(app), m_view(new CVordelDiagnosticsView(app)) {
    // The main window takes ownership of the view here, so the raw pointer stays valid until the
    // base class destroys its children.
    setCentralWidget(m_view);
    // The menu comes before the dialogs, because MakeDialogs connects to actions that Action()
    // finds only once they have been added.
    BuildMenu();
    MakeDialogs();
    statusBar()->showMessage("Ready");
}

// The body runs before the members are destroyed, and the view goes later still, with the base
// class. Left to the view's own destructor, the poller would stop only after the dialogs were
// gone.
CMainFrame::~CMainFrame() {
    // The leak test's step posts to its dialog from the poller's thread.
    m_view->Poller().Stop();
}

// Each dialog has the frame as its parent but is owned by its unique_ptr. The members go before
// the base class deletes its children, and a deleted dialog leaves the child list, so none is
// deleted twice.
void CMainFrame::MakeDialogs() {
    CVordelDiagnosticsView& view = *m_view;
    // Made first because the plunger dialog keeps to this one by reference; members are destroyed
    // in reverse order, so it also outlives that dialog.
    m_manualControls = std::make_unique<CManualControlsDlg>(view, this);
    m_plungerControl = std::make_unique<CPlungerControlDlg>(view, *m_manualControls, this);
    m_wetPrime = std::make_unique<CWetPrimeDlg>(view, this);
    m_leakTest = std::make_unique<CLeakTestDlg>(view.GetLeakTest(), this);
    m_lifeCounters = std::make_unique<CLifeCountersDlg>(view, this);
    m_pressureOffsets = std::make_unique<CPressureOffsetsDlg>(view, this);
    m_systemInfo = std::make_unique<CSystemInfoDlg>(view, this);
    m_serialNumber = std::make_unique<CSerialNumberDlg>(m_app, view, this);
    m_alarmLog = std::make_unique<CAlarmLogDlg>(this);
    const std::pair<int, std::function<int()>> openers[] = {
        {ids::kManualControls, [this] { return m_manualControls->Open(); }},
        {ids::kPlungerControl, [this] { return m_plungerControl->Open(); }},
        {ids::kWetPrime, [this] { return m_wetPrime->Open(); }},
        {ids::kLeakTest, [this] { return m_leakTest->Open(); }},
        {ids::kLifeCounters, [this] { return m_lifeCounters->Open(); }},
        {ids::kPressureOffsets, [this] { return m_pressureOffsets->Open(); }},
        {ids::kSystemInformation, [this] { return m_systemInfo->Open(); }},
        {ids::kSetSerialNumber, [this] { return m_serialNumber->Open(); }},
        {ids::kAlarmsLog, [this] { return m_alarmLog->Open(); }},
    };
    for (const auto& opener : openers) {
        // The opener is copied into the connection, since the local table is gone when the item is
        // clicked. The result of Open() is dropped.
        connect(Action(opener.first), &QAction::triggered, this,
                [open = opener.second] { open(); });
    }
}

// Adds the item to the menu, which owns it, and records it under its identifier. Identifiers must
// be unique: a second item with the same one would take over the map entry.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const char* text, const char* prompt) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    if (prompt) action->setStatusTip(prompt);
    m_actions[id] = action;
    return action;
}

// Gives null for an identifier that was never added; the callers in this class use the result
// unchecked, so their identifiers must all be in the menu.
QAction* CMainFrame::Action(int id) const {
    auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void CMainFrame::BuildMenu() {
    using namespace ids;
    m_fileMenu = menuBar()->addMenu("&File");
    const char* pumpTexts[kPumpCount] = {"Ixtal Pump 1", "Ixtal Pump 2", "Ixtal Pump 3",
                                         "Ixtal Pump 4"};
    // Pump numbers count from 1 and the tables from 0: pump 1 uses entry 0. The lambda captures n
    // by value, so each item keeps its own number.
    for (int n = 1; n <= kPumpCount; ++n) {
        QAction* pump = AddCommand(m_fileMenu, kPumpCommands[n - 1], pumpTexts[n - 1]);
        pump->setCheckable(true);
        // Connected to triggered, which setChecked() does not emit, so refreshing the check marks
        // never selects a pump or sends a command.
        connect(pump, &QAction::triggered, this, [this, n] { SelectPump(n); });
    }
    AddCommand(m_fileMenu, kIdentify, "&Identify")->setCheckable(true);
    connect(Action(kIdentify), &QAction::triggered, this, [this] { OnIdentify(); });
    AddCommand(m_fileMenu, kAlarmsLog, "&Alarms Log");
    m_fileMenu->addSeparator();
    connect(AddCommand(m_fileMenu, kExit, "E&xit", "Quit the application"), &QAction::triggered,
            this, [this] { OnExit(); });

    QMenu* view = menuBar()->addMenu("&View");
    QAction* bar = AddCommand(view, kStatusBar, "&Status Bar", "Show or hide the status bar");
    bar->setCheckable(true);
    // Checked before toggled is connected, so the initial state does not run the handler.
    bar->setChecked(true);
    connect(bar, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

    QMenu* diagnostics = menuBar()->addMenu("&Diagnostics");
    AddCommand(diagnostics, kManualControls, "&Manual Controls...", "Ixtal Controls");
    AddCommand(diagnostics, kLeakTest, "&Leak Test...", "Performs leak test");
    AddCommand(diagnostics, kLifeCounters, "Life &Counters", "Displays Ixtal life counters");
    AddCommand(diagnostics, kPlungerControl, "&Manual Plunger Control...",
               "Plunger(s) replacement support");
    AddCommand(diagnostics, kPressureOffsets, "&Pressure Transducers Offsets");
    AddCommand(diagnostics, kSealWashPrime, "&Seal Wash Prime", "Primes the seal wash pumps")
        ->setCheckable(true);
    connect(Action(kSealWashPrime), &QAction::triggered, this, [this] { OnSealWashPrime(); });
    AddCommand(diagnostics, kWetPrime, "&Wet Prime");
    connect(AddCommand(diagnostics, kResetPump, "&Reset Pump", "Initializes Ixtal pump"),
            &QAction::triggered, this, [this] { OnResetPump(); });
    AddCommand(diagnostics, kSetSerialNumber, "Set Serial &Number...");

    QMenu* configuration = menuBar()->addMenu("&Configuration");
    AddCommand(configuration, kSystemInformation, "System &Information",
               "Displays Ixtal system information");

    QMenu* help = menuBar()->addMenu("&Help");
    connect(AddCommand(help, kAbout, "&About Ixtal Diagnostics...",
                       "Display program information, version number and copyright"),
            &QAction::triggered, this, [] {
                tolk::ShowMessageBox("Ixtal Diagnostics", "About Ixtal Diagnostics",
                                     tolk::MessageBoxIcon::Information);
            });

    for (QMenu* menu : {m_fileMenu, view, diagnostics, configuration, help}) {
        // State is brought up to date just before a menu opens, so changes elsewhere need not
        // touch the items.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    }
}

void CMainFrame::UpdateMenu(QMenu* menu) {
    if (!m_app.AnyPumpPresent()) {
        for (int id : kNeedAPump) Action(id)->setEnabled(false);
    }
    // Only the File menu lists the pumps; the greying above applies whichever menu is opening.
    if (menu != m_fileMenu) return;
    for (int n = 1; n <= kPumpCount; ++n) {
        QAction* item = Action(ids::kPumpCommands[n - 1]);
        item->setEnabled(m_app.PumpPresent(n));
        // An absent pump keeps the text it already has, at first the one given in BuildMenu.
        if (m_app.PumpPresent(n)) item->setText(QString::fromStdString(m_app.Pump(n).name));
        // With no pump selected the current number is 0, which matches no n from 1 up, so no item
        // is checked.
        item->setChecked(n == m_app.CurrentPump());
    }
}

void CMainFrame::SelectPump(int pump) {
    m_app.SetCurrentPump(pump);
    setWindowTitle(QString("Diagnostics: %1").arg(m_app.Pump(pump).name.c_str()));
    // Identify and seal wash are kept per pump, so their marks must change with the selection. The
    // pump items themselves are refreshed when the File menu next opens.
    ShowPumpChecks();
}

void CMainFrame::ShowPumpChecks() {
    const int n = m_app.CurrentPump();
    // The test for 0 comes first and short-circuits, otherwise the index would be -1.
    Action(ids::kIdentify)->setChecked(n != 0 && m_identifyOn[n - 1]);
    Action(ids::kSealWashPrime)->setChecked(n != 0 && m_sealWashOn[n - 1]);
}

void CMainFrame::OnIdentify() {
    const int n = m_app.CurrentPump();
    if (n == 0) return;
    // The flag, not the item's check mark, decides the direction, because Qt has already flipped
    // the mark when the click arrives.
    if (m_identifyOn[n - 1]) {
        m_view->Mailbox().SendRequest(IxtalCommand::IdentifyOff);
        // Dropping the timer along with the request keeps an old period from ending a later one
        // early.
        m_identifyTimers[n - 1].reset();
        m_identifyOn[n - 1] = false;
    } else {
        m_identifyTimers[n - 1] = tolk::MakeUiTimer([this] { OnIdentifyTimer(); });
        // The timer and the packet are given the same number of seconds, so the mark lasts as long
        // as the period sent to the pump.
        m_identifyTimers[n - 1]->Start(std::chrono::seconds(kIdentifySeconds), true);
        m_view->Mailbox().SendRequest(IxtalCommand::IdentifyOn,
                                      std::make_unique<IdentifyPacket>(kIdentifySeconds));
        m_identifyOn[n - 1] = true;
    }
    ShowPumpChecks();
}

void CMainFrame::OnIdentifyTimer() {
    const int n = m_app.CurrentPump();
    if (n == 0) return;
    m_identifyOn[n - 1] = false;
    // Destroyed later: this may run inside the timer's own callback.
    if (m_identifyTimers[n - 1]) m_identifyTimers[n - 1]->Stop();
    ShowPumpChecks();
}

void CMainFrame::OnSealWashPrime() {
    const int n = m_app.CurrentPump();
    if (n == 0) return;
    // Flipped before sending, so the value is the new state: the first click turns false into true
    // and sends 1.0, the next sends 0.0.
    m_sealWashOn[n - 1] = !m_sealWashOn[n - 1];
    m_manualControls->SendManualControl(ManualControlSelector::SealWash,
                                        m_sealWashOn[n - 1] ? 1.0f : 0.0f, 0.0f, 0.0f, true);
    ShowPumpChecks();
}

void CMainFrame::OnResetPump() {
    // Sent without a payload. Like any request it takes the mailbox's single slot, and one still
    // waiting there completes as failed.
    m_view->Mailbox().SendRequest(IxtalCommand::ResetPump);
}

void CMainFrame::OnExit() {
    m_app.RequestExit();
    // Without a pump no watchdog runs to end the program.
    if (!m_view->Polling()) m_view->EndProgram();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open while the exit request is carried out; accepting it
    // would let Qt hide the window at once.
    event->ignore();
    OnExit();
}

}  // namespace ixtal
