/*
 * Runs three modal dialogs that show values read from the pump, all built on one shared base. A
 * derived constructor calls AddRows for each group of fields and then Finish to close the layout.
 * Open blanks the fields, lets the derived QueueRead post its request, and runs the dialog. When
 * the reply comes, its callback turns the packet into texts and Fill writes them by position. The
 * order in which AddRows made the fields must therefore match the order of those texts.
 */
#include "IxtalDiagnostics/dialogs/InformationDlgs.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "IxtalDiagnostics/DiagnosticsView.h"
#include "IxtalDiagnostics/core/InformationTexts.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"
#include "TolkCommon/controls/DialogRunner.h"

namespace ixtal {

namespace {

// Copies the fixed-size array into a vector, so that Fill can be one ordinary function although
// the replies differ in their number of texts.
template <size_t N>
std::vector<std::string> Texts(const std::array<std::string, N>& texts) {
    return {texts.begin(), texts.end()};
}

}  // namespace

CReadingDlg::CReadingDlg(CVordelDiagnosticsView& view, const char* title, QWidget* parent)
    : QDialog(parent), m_view(view) {
    setWindowTitle(title);
}

// Appends each value label to m_values, so the order of calls and rows fixes the index by which
// Fill finds a field. Inserting a row in the middle shifts the fields after it.
QWidget* CReadingDlg::AddRows(const char* title, std::initializer_list<ValueRow> rows) {
    auto* grid = new QGridLayout;
    for (const ValueRow& row : rows) {
        // An empty QGridLayout already counts one row, so the first value lands in row 1 and later
        // ones in rows 2, 3 and so on.
        const int r = grid->rowCount();
        QLabel* value = MakeValue(row.id);
        m_values.push_back(value);
        grid->addWidget(new QLabel(row.label), r, 0);
        grid->addWidget(value, r, 1);
        if (row.unit) grid->addWidget(new QLabel(row.unit), r, 2);
    }
    if (title) return MakeGroup(title, grid);
    auto* plain = new QWidget;
    plain->setLayout(grid);
    return plain;
}

// Comes last in a constructor and once only, because a widget accepts a single top-level layout.
// The new layout takes over body and the widgets in it.
void CReadingDlg::Finish(QLayout* body) {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    QPushButton* done = MakeButton("Done", ids::kDone);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignRight);
}

int CReadingDlg::Open() {
    // Blanking precedes the read, so values from an earlier opening are not mistaken for new ones.
    for (QLabel* value : m_values) value->setText("---");
    QueueRead();
    return tolk::RunModal(*this);
}

void CReadingDlg::Fill(const std::vector<std::string>& texts) {
    // Stops at the shorter list: three texts for nine fields would change the first three and
    // leave the others at "---".
    for (size_t i = 0; i < texts.size() && i < m_values.size(); ++i) {
        ShowValue(m_values[i], QString::fromStdString(texts[i]));
    }
}

CLifeCountersDlg::CLifeCountersDlg(CVordelDiagnosticsView& view, QWidget* parent)
    : CReadingDlg(view, "Ixtal Life Counters", parent) {
    const int* id = ids::info::kLifeCounters;
    auto* body = new QVBoxLayout;
    body->addWidget(AddRows(
        "System counters",
        {{"Power on time:", id[0]}, {"Gradient starts:", id[1]}, {"Vent valve cycles:", id[2]}}));
    body->addWidget(AddRows("Pump A counters", {{"Right head cycles:", id[3]},
                                                {"Left head cycles:", id[4]},
                                                {"Delivered volume:", id[5]}}));
    body->addWidget(AddRows("Pump B counters", {{"Right head cycles:", id[6]},
                                                {"Left head cycles:", id[7]},
                                                {"Delivered volume:", id[8]}}));
    Finish(body);
}

// The lambda keeps a pointer to the dialog, which must still exist when the reply is delivered.
void CLifeCountersDlg::QueueRead() {
    ReadForDialog<LifeCountersPacket>(
        m_view.Mailbox(), IxtalCommand::GetLifeCounters,
        [this](const LifeCountersPacket& reply) { Fill(Texts(LifeCounterTexts(reply))); });
}

CPressureOffsetsDlg::CPressureOffsetsDlg(CVordelDiagnosticsView& view, QWidget* parent)
    : CReadingDlg(view, "Ixtal Pressure Transducers  Offsets", parent) {
    const int* id = ids::info::kOffsets;
    auto* body = new QVBoxLayout;
    body->addWidget(AddRows("Pump A", {{"Left:", id[0], "mV"}, {"Right:", id[1], "mV"}}));
    body->addWidget(AddRows("Pump B", {{"Left:", id[2], "mV"}, {"Right:", id[3], "mV"}}));
    Finish(body);
}

void CPressureOffsetsDlg::QueueRead() {
    ReadForDialog<PressureOffsetsPacket>(
        m_view.Mailbox(), IxtalCommand::GetPressureOffsets,
        [this](const PressureOffsetsPacket& reply) { Fill(Texts(PressureOffsetTexts(reply))); });
}

CSystemInfoDlg::CSystemInfoDlg(CVordelDiagnosticsView& view, QWidget* parent)
    : CReadingDlg(view, "Ixtal System Information", parent) {
    const int* id = ids::info::kSystemInfo;
    auto* body = new QVBoxLayout;
    // The null title makes AddRows return a plain widget without a group box.
    body->addWidget(AddRows(
        nullptr,
        {{"Serial number: ", id[0]}, {"Software Version: ", id[1]}, {"Checksum: ", id[2]}}));
    Finish(body);
}

void CSystemInfoDlg::QueueRead() {
    ReadForDialog<SystemInfoPacket>(
        m_view.Mailbox(), IxtalCommand::GetSystemInfo,
        [this](const SystemInfoPacket& reply) { Fill(Texts(SystemInfoTexts(reply))); });
}

}  // namespace ixtal
