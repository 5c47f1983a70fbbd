/*
 * Edits the serial number and queues it for the pump. Open fills the edit from the application's
 * stored number, and OnOK sends the text and closes without waiting for the result.
 */
#include "IxtalDiagnostics/dialogs/SerialNumberDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "IxtalDiagnostics/DiagnosticsView.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"
#include "TolkCommon/controls/DialogRunner.h"

namespace ixtal {

CSerialNumberDlg::CSerialNumberDlg(CVordelDiagnosticsApp& app, CVordelDiagnosticsView& view,
                                   QWidget* parent)
    : QDialog(parent),
      m_app(app),
      m_view(view),
      m_edit(MakeEdit(ids::info::kSerialNumberEdit, kMaxChars)) {
    setWindowTitle("Set Serial Number");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Serial Number"));
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CSerialNumberDlg::Open() {
    // Refilled on every opening, so text abandoned with Cancel does not come back.
    m_edit->setText(QString::fromStdString(m_app.SerialNumber()));
    return tolk::RunModal(*this);
}

void CSerialNumberDlg::OnOK() {
    const std::string text = m_edit->text().toStdString();
    // The completion may run after the dialog has closed, so it captures the poller rather than
    // the dialog; the poller must outlive the request. The refresh is asked for even when the
    // command failed.
    StatusPoller& poller = m_view.Poller();
    m_view.Mailbox().SendRequest(IxtalCommand::SetSerialNumber,
                                 std::make_unique<SerialNumberPacket>(text.c_str()),
                                 [&poller](bool) { poller.RefreshAll(); });
    accept();
}

}  // namespace ixtal
