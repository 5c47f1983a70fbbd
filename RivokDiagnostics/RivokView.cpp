/*
 * Lays out the diagnostics form, turns clicks into requests and shows the texts the worker
 * gathers. Data runs two ways: buttons hand requests to the app, while a watchdog timer tick calls
 * Refresh to copy the worker's texts into the fields. The m_controls map ties both to the form,
 * keyed by control id. OnInitialUpdate starts the worker and the timer, and StopWork ends both.
 */
#include "RivokDiagnostics/RivokView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "Platform/ui/MessageBox.h"
#include "Platform/ui/UiTimer.h"
#include "RivokDiagnostics/RivokResources.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"

namespace rivok {

namespace {

QGroupBox* Group(const char* title, QLayout* layout) {
    auto* box = new QGroupBox(title);
    box->setLayout(layout);
    return box;
}

}  // namespace

CRivokDiagnosticsView::CRivokDiagnosticsView(CRivokDiagnosticsApp& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_worker(app) {
    // The form comes first, because ConnectButtons looks its buttons up by id.
    BuildForm();
    ConnectButtons();
    // Qt widgets may be touched only on the GUI thread, so the step is posted through m_calls
    // instead of run inside the worker's call.
    m_worker.SetServiceStep([this] { m_calls.Post([this] { ServiceButtonStep(); }); });
}

// The worker's callback holds this view's pointer, so the work stops before the members are
// destroyed.
CRivokDiagnosticsView::~CRivokDiagnosticsView() {
    StopWork();
}

// Makes an empty field and registers it under its id, which is how SetText finds it later. A
// second control with the same id would replace the first in the map.
QLabel* CRivokDiagnosticsView::Value(int id) {
    auto* label = new QLabel;
    label->setObjectName(QString::number(id));
    label->setMinimumWidth(110);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setFrameShape(QFrame::StyledPanel);
    m_controls[id] = label;
    return label;
}

QPushButton* CRivokDiagnosticsView::Button(const char* text, int id) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::number(id));
    m_controls[id] = button;
    return button;
}

void CRivokDiagnosticsView::BuildForm() {
    using namespace ids;
    // A row of labels, a value field and a button.
    auto row = [this](QGridLayout* grid, const char* label, int value, const char* button,
                      int buttonId) {
        // An empty QGridLayout already counts one row, so the first row added this way lands in
        // row 1 and row 0 stays empty.
        const int r = grid->rowCount();
        grid->addWidget(new QLabel(label), r, 0);
        grid->addWidget(Value(value), r, 1);
        grid->addWidget(Button(button, buttonId), r, 2);
    };

    auto* valves = new QGridLayout;
    row(valves, "Analytical/Prep", kAnalyticalPrep, "Toggle", kToggles[0]);
    row(valves, "Analyitic Column Selector", kColumnSelector, "Next", kToggles[1]);
    row(valves, "Column Selection", kColumnSelection, "Toggle", kToggles[2]);

    auto* switches = new QGridLayout;
    const char* switchNames[6] = {"Sw1", "Sw2", "Sw3", "Sw4", "Sw5", "Sw6"};
    // The first three toggles belong to the valves: Sw1 takes kToggles[3], which is 1018, and Sw6
    // takes kToggles[8], which is 1023.
    for (int i = 0; i < 6; ++i)
        row(switches, switchNames[i], kSwitches[i], "Toggle", kToggles[3 + i]);

    auto* status = new QGridLayout;
    const std::pair<const char*, int> statusRows[] = {
        {"State:", kState}, {"Elapsed Run Time:", kRunTime}, {"Errors:", kErrors}};
    for (const auto& [label, id] : statusRows) {
        const int r = status->rowCount();
        status->addWidget(new QLabel(label), r, 0);
        status->addWidget(Value(id), r, 1);
    }

    auto* powerOn = new QHBoxLayout;
    powerOn->addWidget(Value(kPowerOnTime));
    powerOn->addWidget(new QLabel("min."));

    auto* identify = new QGridLayout;
    identify->addWidget(new QLabel("Timeout Period (sec):"), 0, 0);
    m_identifyTimeout = new QLineEdit;
    m_identifyTimeout->setObjectName(QString::number(kIdentifyTimeout));
    // Registered by hand, as Value makes labels only. SetText passes over it, so a refresh cannot
    // overwrite what the user types.
    m_controls[kIdentifyTimeout] = m_identifyTimeout;
    identify->addWidget(m_identifyTimeout, 0, 1);
    identify->addWidget(Button("Start", kIdentifyStart), 1, 0);
    identify->addWidget(Button("Stop", kIdentifyStop), 1, 1);

    auto* statistics = new QGridLayout;
    statistics->addWidget(new QLabel("Type"), 0, 1);
    statistics->addWidget(new QLabel("Cycles"), 0, 2);
    statistics->addWidget(new QLabel("Errors"), 0, 3);
    const struct {
        const char* name;
        int type, cycles, errors;
    } statisticsRows[] = {
        {"Analytical/Prep", kValveTypes[0], kAnalyticalPrepCycles, kAnalyticalPrepErrors},
        {"Analytic Column Selector", kValveTypes[1], kColumnSelectorCycles, kColumnSelectorErrors},
        {"Regeneration", kValveTypes[2], kRegenerationCycles, kRegenerationErrors},
    };
    for (const auto& r : statisticsRows) {
        // The column titles take row 0, so the count is 1 at first and the three valves fill rows
        // 1 to 3.
        const int n = statistics->rowCount();
        statistics->addWidget(new QLabel(r.name), n, 0);
        statistics->addWidget(Value(r.type), n, 1);
        statistics->addWidget(Value(r.cycles), n, 2);
        statistics->addWidget(Value(r.errors), n, 3);
    }

    auto* information = new QGridLayout;
    const std::pair<const char*, int> informationRows[] = {{"Firmware Version:", kFirmwareVersion},
                                                           {"Checksum:", kChecksum},
                                                           {"IP Address:", kIpAddress}};
    for (const auto& [label, id] : informationRows) {
        const int r = information->rowCount();
        information->addWidget(new QLabel(label), r, 0);
        information->addWidget(Value(id), r, 1);
    }

    auto* alarm = new QGridLayout;
    QPushButton* getAlarm = Button("Get Alarm Data", kGetAlarmData);
    // Stays disabled until a Refresh finds alarmEnabled set in the worker's texts.
    getAlarm->setEnabled(false);
    alarm->addWidget(getAlarm, 0, 0, 1, 2);
    alarm->addWidget(new QLabel("Level:"), 1, 0);
    alarm->addWidget(Value(kAlarmLevel), 1, 1);
    alarm->addWidget(new QLabel("Text:"), 2, 0);
    alarm->addWidget(Value(kAlarmText), 2, 1);

    auto* service = new QHBoxLayout;
    const std::pair<const char*, int> serviceButtons[] = {
        {"Method1", kMethods[0]}, {"Method2", kMethods[1]}, {"Method3", kMethods[2]},
        {"Start", kStart},        {"Stop", kStop},          {"Reset Method", kResetMethod}};
    for (const auto& [text, id] : serviceButtons) {
        QPushButton* button = Button(text, id);
        // Hidden explicitly, so that isHidden in ServiceButtonStep is true from the start.
        button->hide();
        service->addWidget(button);
    }

    // The serial number is read but never shown.
    QLabel* serialNumber = Value(kSerialNumber);
    serialNumber->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(Group("Manual Valve Control", valves));
    left->addWidget(Group("Manual Switch Control", switches));
    left->addWidget(Group("Visual Identify", identify));
    auto* right = new QVBoxLayout;
    right->addWidget(Group("Status", status));
    right->addWidget(Group("Power On Time", powerOn));
    right->addWidget(Group("Instrument Information", information));
    right->addWidget(Group("Alarm Data", alarm));
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(Group("Valve Statistics", statistics));
    layout->addLayout(service);
    layout->addWidget(serialNumber);
}

void CRivokDiagnosticsView::ConnectButtons() {
    using namespace ids;
    // The cast is unchecked: the id must be one that Button registered.
    auto on = [this](int id, auto action) {
        connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this, action);
    };
    RequestFlags& f = m_app.Flags();
    for (int i = 0; i < RequestFlags::kToggles; ++i) {
        on(kToggles[i], [this, i] { m_app.RequestToggle(i); });
    }
    // Methods count from 1, the id array from 0: method 2 is kMethods[1], which is 1028.
    for (int n = 1; n <= 3; ++n) on(kMethods[n - 1], [this, n] { m_app.RequestMethod(n); });
    // The pointers lead to flags that belong to m_app, not into this local table, so the lambdas
    // may keep them after the table is gone; the app must outlive the view.
    const std::pair<int, std::atomic<bool>*> flags[] = {{kStart, &f.startRequested},
                                                        {kStop, &f.stopRequested},
                                                        {kResetMethod, &f.resetRequested},
                                                        {kIdentifyStart, &f.identifyStartRequested},
                                                        {kIdentifyStop, &f.identifyStopRequested},
                                                        {kGetAlarmData, &f.alarmRequested}};
    for (const auto& [id, flag] : flags) on(id, [this, flag = flag] { m_app.Request(*flag); });
    // The worker gets the text on every change; OnInitialUpdate hands over the starting text,
    // which no change reports.
    connect(m_identifyTimeout, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_worker.SetIdentifyTimeout(text.toStdString()); });
}

QWidget* CRivokDiagnosticsView::Control(int id) const {
    auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// Polling is allowed and the timeout handed over before the worker starts, so its first pass finds
// both set. While pollAllowed is false, a watchdog tick does only the service step.
void CRivokDiagnosticsView::OnInitialUpdate() {
    m_app.pollAllowed = true;
    m_worker.SetIdentifyTimeout(m_identifyTimeout->text().toStdString());
    m_worker.Start();
    m_watchdogTimer = tolk::MakeUiTimer([this] { OnWatchdogTick(); });
    m_watchdogTimer->Start(std::chrono::milliseconds(RivokWatchdog::kTickMs), false);
}

// Can run more than once, from the frame's OnExit and again from the destructor, and also before
// OnInitialUpdate has made a timer, hence the null test.
void CRivokDiagnosticsView::StopWork() {
    // Stopped, not destroyed: this may run inside the timer's own callback.
    if (m_watchdogTimer) m_watchdogTimer->Stop();
    m_worker.Stop();
}

void CRivokDiagnosticsView::ServiceButtonStep() {
    // The first method button stands for all six, so they must be switched together. With
    // serviceMode true and the button hidden, shown is false, the two differ and all six are
    // shown; the next call finds them equal and returns. isHidden reads the button's own setting,
    // where isVisible would also be false whenever a parent is hidden.
    const bool shown = !Control(ids::kMethods[0])->isHidden();
    if (m_app.serviceMode == shown) return;
    for (int id : ids::kServiceButtons) Control(id)->setVisible(m_app.serviceMode);
    update();
}

void CRivokDiagnosticsView::OnWatchdogTick() {
    // Runs even while polling is off, so the service buttons still follow the mode.
    ServiceButtonStep();
    if (!m_app.pollAllowed) return;
    const RivokWatchdog::Verdict verdict = m_watchdog.Tick(m_app.Communicating());
    if (verdict.showFailure) {
        tolk::ShowMessageBox(RivokWatchdog::kFailureText, "", tolk::MessageBoxIcon::Warning);
    }
    if (verdict.copyTexts) Refresh();
}

// An id that is missing or belongs to something other than a label is ignored, since the cast
// gives null.
void CRivokDiagnosticsView::SetText(int id, const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(Control(id)))
        label->setText(QString::fromStdString(text));
}

void CRivokDiagnosticsView::Refresh() {
    using namespace ids;
    // One copy serves the whole refresh, and the table's pointers lead into it, so it must live
    // until the loops end.
    const RivokTexts t = m_worker.Texts();
    const std::pair<int, const std::string*> fields[] = {
        {kState, &t.state},
        {kRunTime, &t.runTime},
        {kErrors, &t.errors},
        {kAnalyticalPrep, &t.analyticalPrep},
        {kColumnSelection, &t.columnSelection},
        {kPowerOnTime, &t.powerOnTime},
        {kAnalyticalPrepCycles, &t.analyticalPrepCycles},
        {kAnalyticalPrepErrors, &t.analyticalPrepErrors},
        {kRegenerationCycles, &t.regenerationCycles},
        {kRegenerationErrors, &t.regenerationErrors},
        {kIpAddress, &t.ipAddress},
        {kSerialNumber, &t.serialNumber},
        {kFirmwareVersion, &t.firmwareVersion},
        {kChecksum, &t.checksum},
        {kAlarmLevel, &t.alarmLevel},
        {kAlarmText, &t.alarmText},
    };
    for (const auto& [id, text] : fields) SetText(id, *text);
    // The texts set the length of these loops, so they may hold no more entries than the id
    // arrays: six switches and three valve types.
    for (size_t i = 0; i < t.switches.size(); ++i) SetText(kSwitches[i], t.switches[i]);
    for (size_t i = 0; i < t.valveTypes.size(); ++i) SetText(kValveTypes[i], t.valveTypes[i]);
    Control(kGetAlarmData)->setEnabled(t.alarmEnabled);
}

}  // namespace rivok
