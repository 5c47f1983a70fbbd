// Leak Test (template 140, "Ixtal Leak Test"): chooses pump, head and test
// pressure, starts the pump's leak test and shows its progress and result.
// The test itself is the status view's LeakTest, which the poller steps;
// the dialog shows what it posts, on the window thread.
#pragma once

#include <QDialog>
#include <array>

#include "TolkCommon/controls/QueuedCalls.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ixtal {

class LeakTest;
struct LeakTestDisplay;

class CLeakTestDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultPressure = 5000;  // psi

    CLeakTestDlg(LeakTest& test, QWidget* parent);

    // Results hidden, Pump A, Left and 5000 psi chosen; runs modally.
    int Open();

private:
    void OnStart();
    void OnDone();
    void Show(const LeakTestDisplay& display);

    LeakTest& m_test;
    tolk::QueuedCalls m_calls;
    QComboBox* m_pump = nullptr;
    QComboBox* m_head = nullptr;
    QLineEdit* m_pressure = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_done = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_leftHead = nullptr;
    QLabel* m_rightHead = nullptr;
    std::array<QLabel*, 7> m_rowLabels{};
    std::array<QLabel*, 7> m_rowValues{};
};

}  // namespace ixtal
