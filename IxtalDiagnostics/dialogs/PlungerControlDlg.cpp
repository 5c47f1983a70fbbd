/*
 * Moves a single pump plunger on request, after checking that the pump's state allows it. Open
 * either shows a refusal or resets the choice and runs the dialog. The radio buttons write their
 * numbers straight into m_pump and m_head, which Move sends with the direction through the manual
 * controls dialog. OnDone queues a pump reset and closes.
 */
#include "IxtalDiagnostics/dialogs/PlungerControlDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "IxtalDiagnostics/DiagnosticsView.h"
#include "IxtalDiagnostics/core/ManualControlRules.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"
#include "IxtalDiagnostics/dialogs/ManualControlsDlg.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/DialogRunner.h"

namespace ixtal {

CPlungerControlDlg::CPlungerControlDlg(CVordelDiagnosticsView& view, CManualControlsDlg& sender,
                                       QWidget* parent)
    : QDialog(parent), m_view(view), m_sender(sender) {
    using namespace ids::plunger;
    setWindowTitle("Ixtal Manual Plunger Control");
    auto* layout = new QVBoxLayout(this);
    // Builds one exclusive pair of radios whose clicks store a number in value. The handlers keep
    // a reference to value after this lambda has returned, so it must be bound to something that
    // lives as long as the dialog, here m_pump and m_head.
    auto radioPair = [this](const char* title, const char* first, int firstId, float firstValue,
                            const char* second, int secondId, float secondValue, float& value) {
        auto* row = new QHBoxLayout;
        auto* group = new QButtonGroup(this);
        QRadioButton* a = MakeRadio(first, firstId);
        QRadioButton* b = MakeRadio(second, secondId);
        for (QRadioButton* radio : {a, b}) {
            group->addButton(radio);
            row->addWidget(radio);
        }
        connect(a, &QRadioButton::clicked, this, [&value, firstValue] { value = firstValue; });
        connect(b, &QRadioButton::clicked, this, [&value, secondValue] { value = secondValue; });
        // The cast holds because the dialog's layout was created above as a QVBoxLayout.
        static_cast<QVBoxLayout*>(this->layout())->addWidget(MakeGroup(title, row));
        // The first radio is returned so that Open can select it as the default.
        return a;
    };
    m_pumpA = radioPair("Pump", "A:", kPumpA, 1.0f, "B:", kPumpB, 2.0f, m_pump);
    m_left = radioPair("Head", "Left:", kLeft, 1.0f, "Right:", kRight, 0.0f, m_head);
    m_forward = MakeButton("Move Plunger Foward", kForward);
    m_back = MakeButton("Move Plunger Back", kBack);
    QPushButton* done = MakeButton("Done", kDone);
    for (QPushButton* button : {m_forward, m_back, done}) layout->addWidget(button);
    connect(m_forward, &QPushButton::clicked, this, [this] { Move(1.0f); });
    connect(m_back, &QPushButton::clicked, this, [this] { Move(2.0f); });
    connect(done, &QPushButton::clicked, this, [this] { OnDone(); });
}

int CPlungerControlDlg::Open() {
    const StatusFields fields = m_view.Poller().Fields();
    // The check runs on every opening, before any control or member is changed.
    if (auto refusal = PlungerRefusal(fields.ventValve, fields.state)) {
        tolk::ShowMessageBox(*refusal, "", tolk::MessageBoxIcon::Default);
        return 0;
    }
    m_pumpA->setChecked(true);
    m_left->setChecked(true);
    // setChecked does not emit clicked, so the values must be set here to agree with the radios.
    m_pump = 1.0f;
    m_head = 1.0f;
    m_forward->setEnabled(true);
    m_back->setEnabled(true);
    return tolk::RunModal(*this);
}

// Both buttons stay disabled until the completion runs, failed or not, so a second move cannot be
// queued from here meanwhile. Passing true keeps the manual controls dialog from disabling its own
// controls. Forward for pump B, right head, sends 1, 2, 0.
void CPlungerControlDlg::Move(float direction) {
    m_forward->setEnabled(false);
    m_back->setEnabled(false);
    m_sender.SendManualControl(ManualControlSelector::Plunger, direction, m_pump, m_head, true,
                               [this](bool) {
                                   m_forward->setEnabled(true);
                                   m_back->setEnabled(true);
                               });
}

void CPlungerControlDlg::OnDone() {
    m_view.Mailbox().SendRequest(IxtalCommand::ResetPump);
    accept();
}

}  // namespace ixtal
