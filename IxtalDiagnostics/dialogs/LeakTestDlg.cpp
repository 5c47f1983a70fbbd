/*
 * Lets the user configure and start a leak test, and mirrors the state of a LeakTest object that
 * the dialog does not own. The constructor builds the widgets and registers a change listener,
 * which posts a call through m_calls so that the widgets are updated on the window thread. Open,
 * OnStart and the posted call pass the test's current display to Show, which sets the texts, the
 * visible result rows and the enabled controls. OnStart and OnDone hand the user's decisions to
 * the test.
 */
#include "IxtalDiagnostics/dialogs/LeakTestDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "IxtalDiagnostics/core/LeakTest.h"
#include "IxtalDiagnostics/core/ManualControlRules.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/QtDialogControls.h"

namespace ixtal {

namespace {

// The order matters: OnStart takes index 0 as Pump A here and as Left in kHeads, and Open selects
// index 0 in both.
constexpr const char* kPumps[] = {"Pump A", "Pump B"};
constexpr const char* kHeads[] = {"Left", "Right"};

QLabel* Labelled(int id, const char* text = "") {
    auto* label = new QLabel(text);
    tolk::SetControlId(label, static_cast<unsigned>(id));
    return label;
}

// Fixes the order of the result rows; entry i goes with kRowLabels[i] and kRowValues[i]. The
// pointers lead into d, so d must outlive the returned array and must not be a temporary.
std::array<const LeakTestRow*, 7> Rows(const LeakTestDisplay& d) {
    return {&d.diagnosis,        &d.compressVolume, &d.decayRate,  &d.finalPressure,
            &d.otherMaxPressure, &d.leakRate,       &d.capacitance};
}

}  // namespace

CLeakTestDlg::CLeakTestDlg(LeakTest& test, QWidget* parent) : QDialog(parent), m_test(test) {
    using namespace ids::leak;
    setWindowTitle("Ixtal Leak Test");
    auto* configuration = new QFormLayout;
    m_pump = MakeCombo(kPump, kPumps);
    m_head = MakeCombo(kHead, kHeads);
    m_pressure = MakeEdit(kPressure);
    auto* pressure = new QHBoxLayout;
    pressure->addWidget(m_pressure);
    pressure->addWidget(new QLabel("psi"));
    m_start = MakeButton("Start Leak Test", kStart);
    configuration->addRow("Select Pump:", m_pump);
    configuration->addRow("Select Head:", m_head);
    configuration->addRow("Test Pressure:", pressure);
    configuration->addRow(m_start);

    auto* progress = new QFormLayout;
    m_status = Labelled(kStatus);
    m_leftHead = Labelled(kLeftHead);
    m_rightHead = Labelled(kRightHead);
    progress->addRow("Status:", m_status);
    progress->addRow("Left Head:", m_leftHead);
    progress->addRow("Right Head:", m_rightHead);

    auto* results = new QGridLayout;
    // A default display supplies the first label texts. It is a named object because rows points
    // into it throughout the loop.
    const LeakTestDisplay blank;
    const auto rows = Rows(blank);
    for (int i = 0; i < 7; ++i) {
        m_rowLabels[i] = Labelled(kRowLabels[i], rows[i]->label.c_str());
        m_rowValues[i] = Labelled(kRowValues[i]);
        results->addWidget(m_rowLabels[i], i, 0);
        results->addWidget(m_rowValues[i], i, 1);
    }
    QGroupBox* resultsGroup = MakeGroup("Test Results", results);
    tolk::SetControlId(resultsGroup, kResults);

    m_done = MakeButton("Done", kDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeGroup("Test Configuration", configuration));
    layout->addWidget(MakeGroup("Test Progress", progress));
    layout->addWidget(resultsGroup);
    layout->addWidget(m_done, 0, Qt::AlignRight);
    connect(m_start, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(m_done, &QPushButton::clicked, this, [this] { OnDone(); });
    // The test changes on the poller's thread; the dialog shows it here.
    m_test.SetChangeListener([this] { m_calls.Post([this] { Show(m_test.Display()); }); });
}

int CLeakTestDlg::Open() {
    // Hiding comes before Show, so the results of an earlier run are not displayed again on
    // opening.
    m_test.HideResults();
    Show(m_test.Display());
    m_pump->setCurrentIndex(0);
    m_head->setCurrentIndex(0);
    m_pressure->setText(QString::number(kDefaultPressure));
    return tolk::RunModal(*this);
}

// Turns the combo indexes into flags where true means Left and Pump A; Right on Pump B passes
// false, false. Show follows at once, so the dialog reflects the start without waiting for the
// listener's posted call.
void CLeakTestDlg::OnStart() {
    const auto pressure = static_cast<float>(ReadNumber(m_pressure->text().toStdString()));
    m_test.Start(pressure, m_head->currentIndex() == 0, m_pump->currentIndex() == 0);
    Show(m_test.Display());
}

void CLeakTestDlg::OnDone() {
    // The test is told before the dialog closes.
    m_test.Done();
    accept();
}

void CLeakTestDlg::Show(const LeakTestDisplay& display) {
    m_status->setText(QString::fromStdString(display.status));
    m_leftHead->setText(QString::fromStdString(display.leftHead));
    m_rightHead->setText(QString::fromStdString(display.rightHead));
    const auto rows = Rows(display);
    for (int i = 0; i < 7; ++i) {
        m_rowLabels[i]->setText(QString::fromStdString(rows[i]->label));
        m_rowValues[i]->setText(QString::fromStdString(rows[i]->value));
        // Label and value are hidden together, so a row that does not apply leaves no stray
        // caption.
        m_rowLabels[i]->setVisible(rows[i]->shown);
        m_rowValues[i]->setVisible(rows[i]->shown);
    }
    // Done is in the list too, so its button is usable only while the display says the test is
    // configurable.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pump, m_head, m_pressure, m_start, m_done}) {
        control->setEnabled(display.configurable);
    }
}

}  // namespace ixtal
