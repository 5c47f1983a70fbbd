// Manual Controls (template 138, "Ixtal Manual Controls"): the vent valve,
// the solvent valves, flow and composition, the four switches and the two
// chart outputs, each sent to the pump as a ManualControl command through
// SendManualControl. The controls start from the status view's last status
// and detail records; while one of the dialog's own commands waits to be
// served they are disabled. Only the user's changes send: the dialog's own
// rewrites of a field (the clamps, the %A/%B complement) send nothing.
//
// The dialog lives as long as the main frame, which also sends Seal Wash
// Prime through its SendManualControl.
#pragma once

#include <QDialog>
#include <array>

#include "IxtalDiagnostics/core/CommandMailbox.h"
#include "IxtalDiagnostics/core/ManualControlRules.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ixtal {

class CVordelDiagnosticsView;

class CManualControlsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEditChars = 10;
    static constexpr double kMaxFlow = 150;  // mL/min

    CManualControlsDlg(CVordelDiagnosticsView& view, QWidget* parent);

    // Fills the controls from the last status and detail records and runs
    // the dialog modally.
    int Open();

    // Queues ManualControl with the selector and values and keeps it as the
    // last command. Unless `immediate`, the dialog's controls are disabled
    // until the mailbox has served it. `done` runs once it has been served.
    void SendManualControl(int selector, float value1, float value2, float value3, bool immediate,
                           CommandMailbox::Completion done = {});
    const ManualCommand& LastCommand() const { return m_last; }

private:
    void Build();
    void Send(const std::optional<ManualCommand>& command);
    void SetControlsEnabled(bool enabled);
    void OnPercentEdited(QLineEdit* typed, QLineEdit* other);
    void OnFlowEdited();
    void OnSetFlow();

    CVordelDiagnosticsView& m_view;
    ManualCommand m_last;
    int m_solventA = 0;
    int m_solventB = 0;
    QComboBox* m_vent = nullptr;
    SolventRadios m_solvents{};
    QLineEdit* m_flow = nullptr;
    QLineEdit* m_percentA = nullptr;
    QLineEdit* m_percentB = nullptr;
    QPushButton* m_setFlow = nullptr;
    std::array<QComboBox*, 4> m_switches{};
    std::array<QComboBox*, 2> m_charts{};
    QPushButton* m_done = nullptr;
};

}  // namespace ixtal
