/*
 * Turns each user action on a valve, solvent, flow, switch or chart control into a manual command
 * for the pump. Build connects the widgets, and Open loads the valve, solvent, switch and chart
 * controls from the poller's records before running the dialog. Combo and radio choices go through
 * Send, while flow goes through OnSetFlow; both end in SendManualControl. That method records the
 * command, disables the controls if asked to wait, and queues the command in the view's mailbox,
 * whose completion enables them again.
 */
#include "IxtalDiagnostics/dialogs/ManualControlsDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "IxtalDiagnostics/DiagnosticsView.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"
#include "Platform/text/Format.h"
#include "TolkCommon/controls/DialogRunner.h"

namespace ixtal {

namespace {

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

void SetText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}

}  // namespace

CManualControlsDlg::CManualControlsDlg(CVordelDiagnosticsView& view, QWidget* parent)
    : QDialog(parent), m_view(view) {
    setWindowTitle("Ixtal Manual Controls");
    Build();
}

void CManualControlsDlg::Build() {
    using namespace ids::manual;
    auto* layout = new QVBoxLayout(this);
    auto* vent = new QFormLayout;
    m_vent = MakeCombo(kVentValve, kVentItems);
    vent->addRow("Vent Valve:", m_vent);
    layout->addLayout(vent);
    // QComboBox emits activated only for a user's choice, so the setCurrentIndex calls in Open
    // send no command.
    connect(m_vent, &QComboBox::activated, this, [this](int item) { Send(VentCommand(item)); });

    auto* solvents = new QGridLayout;
    m_solvents = MakeSolventRadios(this, {"A1", "A2", "B1", "B2"},
                                   {kSolventA1, kSolventA2, kSolventB1, kSolventB2});
    // Index i runs A1, A2, B1, B2. For i = 2 the radio sits in row 1, column 0 and stands for
    // solvent 1 of pump 2, which is B1.
    for (int i = 0; i < 4; ++i) {
        solvents->addWidget(m_solvents[i], i / 2, i % 2);
        const int solvent = i % 2 + 1;
        const int pump = i / 2 + 1;
        // Solvent and pump are captured by value because they end with each loop pass. The chosen
        // valve is remembered for its own pump only, then sent.
        connect(m_solvents[i], &QRadioButton::clicked, this, [this, solvent, pump] {
            (pump == 1 ? m_solventA : m_solventB) = solvent;
            Send(SolventCommand(solvent, pump));
        });
    }
    layout->addWidget(MakeGroup("Select Solvent", solvents));

    auto* flow = new QFormLayout;
    m_flow = MakeEdit(kFlow, kEditChars);
    m_percentA = MakeEdit(kPercentA, kEditChars);
    m_percentB = MakeEdit(kPercentB, kEditChars);
    flow->addRow("Flow (mL/min)", m_flow);
    flow->addRow("%A", m_percentA);
    flow->addRow("%B", m_percentB);
    m_setFlow = MakeButton("Set Flow", kSetFlow);
    flow->addRow(m_setFlow);
    layout->addWidget(MakeGroup("Set flow", flow));
    // textEdited comes from typing only, never from the dialog's own setText.
    connect(m_flow, &QLineEdit::textEdited, this, [this] { OnFlowEdited(); });
    // The two percent fields share one handler; the arguments are swapped so that the field being
    // typed in comes first.
    connect(m_percentA, &QLineEdit::textEdited, this,
            [this] { OnPercentEdited(m_percentA, m_percentB); });
    connect(m_percentB, &QLineEdit::textEdited, this,
            [this] { OnPercentEdited(m_percentB, m_percentA); });
    connect(m_setFlow, &QPushButton::clicked, this, [this] { OnSetFlow(); });

    auto* outputs = new QFormLayout;
    // Switches are numbered from 1 in the label and in SwitchCommand but from 0 in the arrays,
    // hence n - 1. The chart outputs below follow the same scheme.
    for (int n = 1; n <= 4; ++n) {
        m_switches[n - 1] = MakeCombo(kSwitches[n - 1], kSwitchItems);
        outputs->addRow(QString("Switch %1:").arg(n), m_switches[n - 1]);
        connect(m_switches[n - 1], &QComboBox::activated, this,
                [this, n](int item) { Send(SwitchCommand(n, item)); });
    }
    for (int output = 1; output <= 2; ++output) {
        m_charts[output - 1] = MakeCombo(kCharts[output - 1], kChartItems);
        outputs->addRow(QString("Chart out %1:").arg(output), m_charts[output - 1]);
        connect(m_charts[output - 1], &QComboBox::activated, this,
                [this, output](int item) { Send(ChartCommand(output, item)); });
    }
    layout->addLayout(outputs);
    m_done = MakeButton("Done", ids::kDone);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_done, 0, Qt::AlignRight);
}

// Flow and the percentages are not loaded from the records, so those fields keep the text of the
// previous opening. The solvent members are set together with the radios to keep both in step.
int CManualControlsDlg::Open() {
    const PumpStatus status = m_view.Poller().Status();
    const PumpDetail detail = m_view.Poller().Detail();
    m_vent->setCurrentIndex(VentItem(status.ventValve));
    m_solventA = status.solventA;
    m_solventB = status.solventB;
    CheckSolventRadios(m_solvents, m_solventA, m_solventB);
    for (int n = 0; n < 4; ++n) m_switches[n]->setCurrentIndex(SwitchItem(detail.switches[n]));
    m_charts[0]->setCurrentIndex(ChartItem(detail.chartA));
    m_charts[1]->setCurrentIndex(ChartItem(detail.chartB));
    return tolk::RunModal(*this);
}

void CManualControlsDlg::SendManualControl(int selector, float value1, float value2, float value3,
                                           bool immediate, CommandMailbox::Completion done) {
    // Recorded before queueing, so LastCommand names the latest command requested, whether or not
    // it has been served.
    m_last = {selector, value1, value2, value3};
    if (!immediate) {
        SetControlsEnabled(false);
        // Wraps the caller's completion: the controls are enabled first, whether the command
        // failed or not, and then the caller's own function runs if there is one. The init capture
        // moves the old function out before done is assigned the wrapper. The wrapper uses this,
        // so the dialog must outlive the queued command.
        done = [this, done = std::move(done)](bool failed) {
            SetControlsEnabled(true);
            if (done) done(failed);
        };
    }
    // The namespace must be spelled out, since the member of the same name hides the free function
    // that queues the command.
    ixtal::SendManualControl(m_view.Mailbox(), selector, value1, value2, value3, std::move(done));
}

void CManualControlsDlg::Send(const std::optional<ManualCommand>& command) {
    // An empty command means the chosen item calls for nothing, so the controls stay enabled and
    // m_last is unchanged.
    if (!command) return;
    SendManualControl(command->selector, command->value1, command->value2, command->value3, false);
}

void CManualControlsDlg::SetControlsEnabled(bool enabled) {
    // Done is disabled with the rest, so its button cannot close the dialog while a command is
    // waiting.
    QWidget* controls[] = {m_vent,        m_solvents[0], m_solvents[1], m_solvents[2],
                           m_solvents[3], m_switches[0], m_switches[1], m_switches[2],
                           m_switches[3], m_charts[0],   m_charts[1],   m_setFlow,
                           m_done};
    for (QWidget* control : controls) control->setEnabled(enabled);
}

void CManualControlsDlg::OnPercentEdited(QLineEdit* typed, QLineEdit* other) {
    const PercentPair pair = ComplementPercent(ReadNumber(Text(typed)));
    // The typed field is rewritten only when a corrected text is supplied, because setText moves
    // the cursor to the end and would disturb normal typing. The other field is always replaced.
    if (pair.self) SetText(typed, *pair.self);
    SetText(other, pair.other);
}

void CManualControlsDlg::OnFlowEdited() {
    // ClampedText gives a text only when the field has to change; otherwise the user's typing and
    // cursor stay as they are. The limits here are 0 and 150 mL/min.
    if (auto clamped = ClampedText(ReadNumber(Text(m_flow)), 0, kMaxFlow, 2)) {
        SetText(m_flow, *clamped);
    }
}

void CManualControlsDlg::OnSetFlow() {
    float values[3];
    QLineEdit* edits[] = {m_flow, m_percentA, m_percentB};
    for (int i = 0; i < 3; ++i) {
        // Each value is rounded to one decimal, shown, and read back from the shown text, so the
        // pump gets what the user sees. Typing 12.34 shows 12.3 and sends 12.3. The loop order
        // makes flow, %A and %B the first, second and third values.
        const std::string shown = tolk::Format("%.1f", ReadNumber(Text(edits[i])));
        SetText(edits[i], shown);
        values[i] = static_cast<float>(ReadNumber(shown));
    }
    SendManualControl(ManualControlSelector::SetFlow, values[0], values[1], values[2], false);
}

}  // namespace ixtal
