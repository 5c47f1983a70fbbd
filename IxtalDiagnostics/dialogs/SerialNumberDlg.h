// Set Serial Number (template 136): the serial number the status view read
// last, edited and sent to the pump (SetSerialNumber). Once the mailbox
// has served it, the next poll reads the system information again, so the
// status view shows the pump's new number. The edit takes at most what the
// packet carries.
#pragma once

#include <QDialog>

#include "IxtalDiagnostics/core/DiagPackets.h"

class QLineEdit;

namespace ixtal {

class CVordelDiagnosticsApp;
class CVordelDiagnosticsView;

class CSerialNumberDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxChars = SerialNumberPacket::kMaxChars;

    CSerialNumberDlg(CVordelDiagnosticsApp& app, CVordelDiagnosticsView& view, QWidget* parent);

    // The edit shows the last serial number read; runs modally.
    int Open();
    QLineEdit* Edit() const { return m_edit; }

private:
    void OnOK();

    CVordelDiagnosticsApp& m_app;
    CVordelDiagnosticsView& m_view;
    QLineEdit* m_edit;
};

}  // namespace ixtal
