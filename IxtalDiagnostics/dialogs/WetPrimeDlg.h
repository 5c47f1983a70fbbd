// Wet Prime (template 141, "Ixtal Wet Prime"): chooses the solvents, sets
// the prime flow and time and starts or stops the pump's prime. The states
// and exchanges are WetPrimeModel's; the dialog shows them.
#pragma once

#include <QDialog>
#include <array>

#include "IxtalDiagnostics/core/WetPrime.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ixtal {

class CVordelDiagnosticsView;

class CWetPrimeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEditChars = 7;

    CWetPrimeDlg(CVordelDiagnosticsView& view, QWidget* parent);

    // Chooses the solvents of the last status record, reads the prime
    // parameters and runs the dialog modally.
    int Open();
    WetPrimeModel& Model() { return m_model; }

private:
    void Show();
    void OnClamp(QLineEdit* edit, double high);

    CVordelDiagnosticsView& m_view;
    WetPrimeModel m_model;
    SolventRadios m_solvents{};
    QLineEdit* m_flow = nullptr;
    QLineEdit* m_time = nullptr;
    QPushButton* m_prime = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace ixtal
