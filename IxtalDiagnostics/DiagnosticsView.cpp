/*
 * Shows a pump's live status in a form and ends the program when the watchdog asks for it. The
 * form is built once, and every value label is registered under its numeric id; from then on a
 * change reported by the poller posts a Refresh, which copies the poller's fields into the labels
 * by id. Mailbox calls take the same posted route. Polling and the watchdog timer start in
 * OnInitialUpdate, and only when a pump is present. Both must be stopped before the view goes,
 * since their callbacks hold a pointer to it.
 */
#include "IxtalDiagnostics/DiagnosticsView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "IxtalDiagnostics/DiagnosticsResources.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/UiTimer.h"

namespace ixtal {

namespace {

// A label and its value (and unit) on one row of a grid.
struct Row {
    // A null unit leaves the third column of the row empty.
    const char* label;
    int id;
    const char* unit = nullptr;
};

}  // namespace

// The leak test and the poller share one mailbox, which is also where the watchdog looks for a
// pending pump reset. The default end action leaves Qt's event loop with code 0.
CVordelDiagnosticsView::CVordelDiagnosticsView(CVordelDiagnosticsApp& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_leakTest(app, m_mailbox), m_poller(app, m_mailbox), m_end([] {
          QCoreApplication::exit(0);
      }) {
    // Built before the listeners are set, so a posted Refresh finds its labels.
    BuildForm();
    m_poller.SetLeakTest(&m_leakTest);
    m_mailbox.SetPoster([this](std::function<void()> call) { m_calls.Post(std::move(call)); });
    // The listener only posts, so the labels are not touched from inside the poller's own call.
    m_poller.SetChangeListener([this] { m_calls.Post([this] { Refresh(); }); });
}

// The timer goes first, so no tick can reach the poller while it stops. The poller must be stopped
// here because its listener captures this view.
CVordelDiagnosticsView::~CVordelDiagnosticsView() {
    m_watchdogTimer.reset();
    m_poller.Stop();
}

// The label has no parent yet; the layout it is added to gives it one, and with that an owner. Ids
// must be unique: a second label with the same id would take the first one's place in the map, and
// the first would no longer be updated.
QLabel* CVordelDiagnosticsView::Value(int id) {
    auto* label = new QLabel;
    label->setObjectName(QString::number(id));
    label->setMinimumWidth(70);
    label->setFrameShape(QFrame::StyledPanel);
    m_controls[id] = label;
    return label;
}

void CVordelDiagnosticsView::BuildForm() {
    auto addRows = [this](QGridLayout* grid, std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            // Read once, before the label is added: adding a widget makes the grid grow, and the
            // value and unit must land on the label's row.
            const int r = grid->rowCount();
            grid->addWidget(new QLabel(row.label), r, 0);
            grid->addWidget(Value(row.id), r, 1);
            if (row.unit) grid->addWidget(new QLabel(row.unit), r, 2);
        }
    };
    // The box takes ownership of the layout, and the widgets in it become the box's children.
    auto group = [](const char* title, QLayout* layout) {
        auto* box = new QGroupBox(title);
        box->setLayout(layout);
        return box;
    };

    m_basic = new QWidget;
    auto* basic = new QVBoxLayout(m_basic);
    auto* top = new QGridLayout;
    addRows(top, {{"Serial number: ", ids::kSerialNumber},
                  {"Status:", ids::kState},
                  {"Remote Alarms:", ids::kRemoteAlarms},
                  {"Vent Valve:", ids::kVentValve},
                  {"Run:", ids::kRunTime, "min"}});
    basic->addLayout(top);
    // Placed by hand, as addRows knows only one value per row: column 1 is A, column 2 is B and
    // column 3 the unit. Flow and pressure have a single value, in column 1.
    auto* delivery = new QGridLayout;
    delivery->addWidget(new QLabel("A"), 0, 1);
    delivery->addWidget(new QLabel("B"), 0, 2);
    delivery->addWidget(new QLabel("Composition:"), 1, 0);
    delivery->addWidget(Value(ids::kCompositionA), 1, 1);
    delivery->addWidget(Value(ids::kCompositionB), 1, 2);
    delivery->addWidget(new QLabel("%"), 1, 3);
    delivery->addWidget(new QLabel("Flow"), 2, 0);
    delivery->addWidget(Value(ids::kFlow), 2, 1);
    delivery->addWidget(new QLabel("mL/min"), 2, 3);
    delivery->addWidget(new QLabel("Pressure"), 3, 0);
    delivery->addWidget(Value(ids::kPressure), 3, 1);
    delivery->addWidget(new QLabel("psi"), 3, 3);
    delivery->addWidget(new QLabel("Solvent:"), 4, 0);
    delivery->addWidget(Value(ids::kSolventA), 4, 1);
    delivery->addWidget(Value(ids::kSolventB), 4, 2);
    basic->addWidget(group("Solvent delivery", delivery));
    m_showDetails = new QPushButton("Show Details");
    m_showDetails->setObjectName(QString::number(ids::kShowDetails));
    m_controls[ids::kShowDetails] = m_showDetails;
    connect(m_showDetails, &QPushButton::clicked, this, [this] { OnShowDetails(); });
    basic->addWidget(m_showDetails, 0, Qt::AlignLeft);

    m_details = new QWidget;
    auto* details = new QGridLayout(m_details);
    auto rowsGroup = [&](const char* title, std::initializer_list<Row> rows) {
        auto* grid = new QGridLayout;
        addRows(grid, rows);
        // A group of fewer rows than its neighbours keeps its rows' heights.
        grid->setRowStretch(grid->rowCount(), 1);
        return group(title, grid);
    };
    using namespace ids;
    details->addWidget(rowsGroup("Switches", {{"Switch 1", kSwitches[0]},
                                              {"Switch 2", kSwitches[1]},
                                              {"Switch 3", kSwitches[2]},
                                              {"Switch 4", kSwitches[3]}}),
                       0, 0);
    details->addWidget(rowsGroup("Inputs", {{"Start Gradient", kInputs[0]},
                                            {"Stop Flow", kInputs[1]},
                                            {"Aux 1", kInputs[2]},
                                            {"Aux 2", kInputs[3]}}),
                       0, 1);
    details->addWidget(rowsGroup("Buttons", {{"Stop Flow", kButtons[0]}, {"Prime", kButtons[1]}}),
                       0, 2);
    details->addWidget(rowsGroup("Charts", {{"Chart A", kChartA}, {"Chart B", kChartB}}), 1, 0);
    details->addWidget(
        rowsGroup("A Transducers (psi)", {{"Left", kPumpALeft}, {"Right", kPumpARight}}), 1, 1);
    details->addWidget(
        rowsGroup("B Transducers (psi)", {{"Left", kPumpBLeft}, {"Right", kPumpBRight}}), 1, 2);
    // Spans one row and two columns, under the first two groups of the row above.
    details->addWidget(
        rowsGroup("Pressure Ripples (Dpsi last min)", {{"Pump A", kRippleA}, {"Pump B", kRippleB}}),
        2, 0, 1, 2);

    // This block stays hidden when the basic one is shown and when the details are switched, yet
    // Refresh fills its labels like the others.
    m_hidden = new QWidget;
    auto* hidden = new QGridLayout(m_hidden);
    addRows(hidden, {{"Active Locks", kActiveLocks},
                     {"Waiting Locks", kWaitingLocks},
                     {"", kLockName},
                     {"", kStatusLine}});
    m_disablePool = new QPushButton("Disable Pool");
    m_disablePool->setObjectName(QString::number(kDisablePool));
    m_controls[kDisablePool] = m_disablePool;
    connect(m_disablePool, &QPushButton::clicked, this, [this] { OnDisablePool(); });
    hidden->addWidget(m_disablePool, hidden->rowCount(), 0);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* block : {m_basic, m_details, m_hidden}) {
        // All blocks start hidden, so without a pump the form stays blank; OnInitialUpdate shows
        // the basic block, OnShowDetails the details.
        block->hide();
        layout->addWidget(block);
    }
    layout->addStretch();
}

// Null for an id that was never registered, so callers must check.
QWidget* CVordelDiagnosticsView::Control(int id) const {
    auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void CVordelDiagnosticsView::OnInitialUpdate() {
    const int pump = m_app.CurrentPump();
    // Pump 0 stands for no current pump and is not looked up; the title is then empty.
    window()->setWindowTitle(
        pump == 0 ? QString() : QString("Diagnostics: %1").arg(m_app.Pump(pump).name.c_str()));
    // Matches the form as built, with the details hidden and the button reading "Show Details".
    m_poller.SetDetailsShown(false);
    // Without a pump neither the poller nor the watchdog timer is started, which is why EndProgram
    // checks the timer.
    if (!m_app.AnyPumpPresent()) return;
    m_basic->show();
    m_poller.Start();
    m_watchdogTimer = tolk::MakeUiTimer([this] { OnWatchdogTick(); });
    m_watchdogTimer->Start(std::chrono::milliseconds(Watchdog::kTickMs), false);
}

// The poller holds the only record of whether the details are shown, so the button text and the
// block's visibility both follow from its flag.
void CVordelDiagnosticsView::OnShowDetails() {
    const bool shown = !m_poller.DetailsShown();
    m_poller.SetDetailsShown(shown);
    m_showDetails->setText(shown ? "Hide Details" : "Show Details");
    m_details->setVisible(shown);
}

void CVordelDiagnosticsView::OnDisablePool() {
    const bool enabled = !m_app.PollingEnabled();
    m_app.SetPollingEnabled(enabled);
    // The text names what the next click will do, not the present state: while polling is on it
    // reads "Disable Pool".
    m_disablePool->setText(enabled ? "Disable Pool" : "Enable Pool");
}

void CVordelDiagnosticsView::OnWatchdogTick() {
    // The watchdog judges from three facts: the poller's heartbeat, whether a pump reset is still
    // pending and whether an exit was requested.
    const Watchdog::Verdict verdict = m_watchdog.Tick(
        m_poller.TakeHeartbeat(), m_mailbox.PendingCommand() == IxtalCommand::ResetPump,
        m_app.ExitRequested());
    // Ending comes before a failure message, so a tick that asks for both shows no box.
    if (verdict.endProgram) {
        EndProgram();
        return;
    }
    if (verdict.showFailure) {
        tolk::ShowMessageBox(Watchdog::kFailureText, "", tolk::MessageBoxIcon::Default);
        // Reported only after the box call has returned, so the watchdog learns that the message
        // was dealt with.
        m_watchdog.FailureClosed();
    }
}

void CVordelDiagnosticsView::EndProgram() {
    // Stopped, not destroyed: this may run inside the timer's own callback.
    if (m_watchdogTimer) m_watchdogTimer->Stop();
    // The exit is requested before the poller is stopped, and the end action comes last, when
    // neither timer nor poller is active. An empty end action is skipped.
    m_app.RequestExit();
    m_poller.Stop();
    if (m_end) m_end();
}

// An unknown id or a control that is not a label is passed over silently: the id of the "Show
// Details" button finds a QPushButton, the cast gives null and its text stays.
void CVordelDiagnosticsView::SetText(int id, const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(Control(id)))
        label->setText(QString::fromStdString(text));
}

void CVordelDiagnosticsView::Refresh() {
    using namespace ids;
    // One local copy serves the whole refresh. The table below holds pointers into it, so it must
    // outlive the loop that reads them.
    const StatusFields f = m_poller.Fields();
    const std::pair<int, const std::string*> fields[] = {
        {kSerialNumber, &f.serialNumber},
        {kState, &f.state},
        {kRemoteAlarms, &f.remoteAlarms},
        {kVentValve, &f.ventValve},
        {kRunTime, &f.runTime},
        {kCompositionA, &f.compositionA},
        {kCompositionB, &f.compositionB},
        {kFlow, &f.flow},
        {kPressure, &f.pressure},
        {kSolventA, &f.solventA},
        {kSolventB, &f.solventB},
        {kChartA, &f.chartA},
        {kChartB, &f.chartB},
        {kPumpALeft, &f.pumpALeft},
        {kPumpARight, &f.pumpARight},
        {kPumpBLeft, &f.pumpBLeft},
        {kPumpBRight, &f.pumpBRight},
        {kRippleA, &f.rippleA},
        {kRippleB, &f.rippleB},
        {kLockName, &f.lockName},
        {kStatusLine, &f.statusLine},
    };
    for (const auto& [id, text] : fields) SetText(id, *text);
    // The bound is the length of kSwitches and kInputs, which share this loop; changing either
    // array means changing it too.
    for (int i = 0; i < 4; ++i) {
        SetText(kSwitches[i], f.switches[i]);
        SetText(kInputs[i], f.inputs[i]);
    }
    for (int i = 0; i < 2; ++i) SetText(kButtons[i], f.buttons[i]);
    // These two counts come straight from the app, not from the copied fields, but are still
    // brought up to date only when a Refresh runs.
    SetText(kActiveLocks, std::to_string(m_app.ActiveTransfers()));
    SetText(kWaitingLocks, std::to_string(m_app.WaitingTransfers()));
}

}  // namespace ixtal
