/*
 * Connects the wet prime widgets to a WetPrimeModel, which decides what the controls allow.
 * Solvent clicks and the Prime button call the model; the model answers through two listeners, one
 * applying its control states in Show and one writing the flow and time texts. Open selects the
 * solvent radios from the last status and keeps the model open exactly as long as the modal run.
 */
#include "IxtalDiagnostics/dialogs/WetPrimeDlg.h"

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
#include "IxtalDiagnostics/core/ManualControlRules.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"
#include "TolkCommon/controls/DialogRunner.h"

namespace ixtal {

namespace {
float Number(const QLineEdit* edit) {
    return static_cast<float>(ReadNumber(edit->text().toStdString()));
}
}  // namespace

// The model gets a function instead of a value for the pump state, so each call reads the poller's
// latest status.
CWetPrimeDlg::CWetPrimeDlg(CVordelDiagnosticsView& view, QWidget* parent)
    : QDialog(parent),
      m_view(view),
      m_model(view.Mailbox(), [&view] { return static_cast<int>(view.Poller().Status().state); }) {
    using namespace ids::prime;
    setWindowTitle("Ixtal Wet Prime");
    auto* parameters = new QGridLayout;
    m_solvents = MakeSolventRadios(this, {"1", "2", "1", "2"},
                                   {kSolventA1, kSolventA2, kSolventB1, kSolventB2});
    parameters->addWidget(new QLabel("Solvent A:"), 0, 0);
    parameters->addWidget(new QLabel("Solvent B:"), 1, 0);
    // Column 0 holds the captions, so the radios start at column 1. For i = 3 the radio goes to
    // row 1, column 2 and selects solvent 2 of pump 2.
    for (int i = 0; i < 4; ++i) {
        parameters->addWidget(m_solvents[i], i / 2, 1 + i % 2);
        const int solvent = i % 2 + 1;
        const int pump = i / 2 + 1;
        connect(m_solvents[i], &QRadioButton::clicked, this,
                [this, solvent, pump] { m_model.SelectSolvent(solvent, pump); });
    }
    m_flow = MakeEdit(kFlow, kEditChars);
    m_time = MakeEdit(kTime, kEditChars);
    parameters->addWidget(new QLabel("Flow Rate (mL/min):"), 2, 0);
    parameters->addWidget(m_flow, 2, 1, 1, 2);
    parameters->addWidget(new QLabel("Time (min):"), 3, 0);
    parameters->addWidget(m_time, 3, 1, 1, 2);
    // textEdited reacts to typing only, so the setText in OnClamp does not trigger the handler
    // again.
    connect(m_flow, &QLineEdit::textEdited, this,
            [this] { OnClamp(m_flow, WetPrimeModel::kMaxFlow); });
    connect(m_time, &QLineEdit::textEdited, this,
            [this] { OnClamp(m_time, WetPrimeModel::kMaxMinutes); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeGroup("Parameters", parameters));
    auto* buttons = new QHBoxLayout;
    m_prime = MakeButton("Prime", kPrime);
    m_cancel = MakeButton("Cancel", kCancel);
    buttons->addWidget(m_prime);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Prime leaves the dialog open and passes the numbers as they stand in the fields at the
    // click.
    connect(m_prime, &QPushButton::clicked, this,
            [this] { m_model.OnPrime(Number(m_flow), Number(m_time)); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Set last because both listeners use widgets created above; a call before that would meet
    // pointers not yet set.
    m_model.SetListeners([this] { Show(); },
                         [this](const std::string& flow, const std::string& minutes) {
                             m_flow->setText(QString::fromStdString(flow));
                             m_time->setText(QString::fromStdString(minutes));
                         });
}

int CWetPrimeDlg::Open() {
    const PumpStatus status = m_view.Poller().Status();
    CheckSolventRadios(m_solvents, status.solventA, status.solventB);
    m_model.Open();
    // The result is kept in a variable so that the model can be closed before returning, however
    // the dialog ended.
    const int result = tolk::RunModal(*this);
    m_model.Close();
    return result;
}

// Applies the model's states without deciding anything itself. The Prime button's caption comes
// from the model too, so it can change with the state.
void CWetPrimeDlg::Show() {
    const WetPrimeControls& c = m_model.Controls();
    m_flow->setEnabled(c.editsEnabled);
    m_time->setEnabled(c.editsEnabled);
    for (QRadioButton* radio : m_solvents) radio->setEnabled(c.radiosEnabled);
    m_cancel->setEnabled(c.cancelEnabled);
    m_prime->setEnabled(c.primeEnabled);
    m_prime->setText(c.primeText);
}

// Limits a field to 0 up to high and rewrites it only if ClampedText returns a text, which leaves
// the cursor alone while the entry is acceptable.
void CWetPrimeDlg::OnClamp(QLineEdit* edit, double high) {
    if (auto clamped = ClampedText(ReadNumber(edit->text().toStdString()), 0, high, 1)) {
        edit->setText(QString::fromStdString(*clamped));
    }
}

}  // namespace ixtal
