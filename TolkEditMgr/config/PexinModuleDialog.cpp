/*
 * Shows a copy of the form as one row of two lists per pump and writes the selections back on OK.
 * The constructor initialises the copy, builds the rows and fills them from it; accept() reads the
 * lists back before closing. The caller's own form is not touched, so the result has to be fetched
 * from the dialog afterwards.
 */
#include "TolkEditMgr/config/PexinModuleDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "TolkCommon/controls/DialogButtons.h"
#include "TolkCommon/controls/DialogUnits.h"
#include "TolkEditMgr/config/ConfigDialogWidgets.h"

namespace {

constexpr std::array<unsigned, PexinModuleForm::kPumpCount> kHeadSizeLists{475, 476, 477};
constexpr std::array<unsigned, PexinModuleForm::kPumpCount> kContributionLists{478, 479, 498};
constexpr std::array<const char*, PexinModuleForm::kPumpCount> kPumpLabels{
    "Pump A:", "Pump B:", "Pump C:"};

}  // namespace

PexinModuleDialog::PexinModuleDialog(const PexinModuleForm& form, QWidget* parent)
    : QDialog(parent), m_form(form) {
    setWindowTitle("Halvor Pexin");
    tolk::DialogUnits units(font());
    setFixedSize(units.X(193), units.Y(122));
    AddLabel(this, units, "Head Size:", 52, 18, 50);
    // Wrapping from the start, the label keeps its rectangle's width
    // (placing grows only a one-line label to its text).
    auto* contribution = new QLabel("Chromatographic Flow Contribution", this);
    contribution->setWordWrap(true);
    units.Place(contribution, 120, 6, 66, 20);

    // Must come before the loop, which reads indices and enabled states from the form.
    m_form.Initialise();
    for (int pump = 0; pump < PexinModuleForm::kPumpCount; ++pump) {
        const auto at = static_cast<size_t>(pump);
        // Rows are 20 units apart, at 30, 50 and 70; the labels sit 2 units lower than the lists
        // beside them.
        const int y = 30 + 20 * pump;
        AddLabel(this, units, kPumpLabels[at], 11, y + 2, 38);
        AddLabel(this, units, "uL", 90, y + 2, 14);
        m_headSizes[at] = AddList(this, units, kHeadSizeLists[at], 52, y, 34);
        m_contributions[at] = AddList(this, units, kContributionLists[at], 120, y, 56);
        // An index outside the entries leaves the list without a selection.
        ShowEntries(m_headSizes[at], PexinModuleForm::HeadSizeEntries(),
                    m_form.HeadSizeIndex(pump));
        ShowEntries(m_contributions[at], PexinModuleForm::ContributionEntries(),
                    m_form.ContributionIndex(pump));
        m_headSizes[at]->setEnabled(m_form.Enabled(pump));
        m_contributions[at]->setEnabled(m_form.Enabled(pump));
    }
    const DialogButtons buttons = AddOkCancel(this, units, 80, 136, 98);
    connect(buttons.ok, &QPushButton::clicked, this, &PexinModuleDialog::accept);
}

void PexinModuleDialog::accept() {
    for (int pump = 0; pump < PexinModuleForm::kPumpCount; ++pump) {
        const auto at = static_cast<size_t>(pump);
        // Disabled lists are read back too. The head size goes back as an index, which is -1
        // without a selection, and the contribution as its text.
        m_form.SetHeadSizeIndex(pump, m_headSizes[at]->currentIndex());
        m_form.SetContribution(pump, m_contributions[at]->currentText().toStdString());
    }
    // Comes last, so the form is complete by the time the dialog reports Accepted.
    QDialog::accept();
}
