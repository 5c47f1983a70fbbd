// Manual Plunger Control (template 131, "Ixtal Manual Plunger Control"):
// moves one plunger of one pump forward or back for its replacement. It
// opens only with the vent valve vented and the pump not in Error (the
// status view's last texts); Done asks the pump to reset.
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace ixtal {

class CManualControlsDlg;
class CVordelDiagnosticsView;

class CPlungerControlDlg : public QDialog {
    Q_OBJECT
public:
    CPlungerControlDlg(CVordelDiagnosticsView& view, CManualControlsDlg& sender, QWidget* parent);

    // Refuses with its message, or runs the dialog modally with pump A and
    // the left head chosen. The dialog's result; 0 when refused.
    int Open();

    float PumpValue() const { return m_pump; }
    float HeadValue() const { return m_head; }

private:
    // 1 forward, 2 back: the move buttons wait until it has been served.
    void Move(float direction);
    void OnDone();

    CVordelDiagnosticsView& m_view;
    CManualControlsDlg& m_sender;
    float m_pump = 1.0f;  // 1 A, 2 B
    float m_head = 1.0f;  // 1 left, 0 right
    QRadioButton* m_pumpA = nullptr;
    QRadioButton* m_left = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_back = nullptr;
};

}  // namespace ixtal
