/*
 * Puts a PumpModelForm behind two combo boxes. The constructor loads the form before the first
 * Refresh; after that a model choice goes to the form and comes back through Refresh, because it
 * can replace the size list.
 */
#include "TolkEditMgr/config/PumpModelDialog.h"

#include <QComboBox>
#include <QPushButton>

#include "TolkCommon/controls/DialogButtons.h"
#include "TolkCommon/controls/DialogUnits.h"
#include "TolkEditMgr/config/ConfigDialogWidgets.h"

namespace {

constexpr unsigned kModelList = 472;
constexpr unsigned kHeadSizeList = 473;

}  // namespace

PumpModelDialog::PumpModelDialog(int pumpRow, int headSize, const std::string& instrumentType,
                                 QWidget* parent)
    : QDialog(parent) {
    tolk::DialogUnits units(font());
    setFixedSize(units.X(207), units.Y(86));
    AddLabel(this, units, "Model:", 11, 12, 60);
    m_models = AddList(this, units, kModelList, 11, 22, 125);
    AddLabel(this, units, "Head Size:", 150, 12, 50);
    m_headSizes = AddList(this, units, kHeadSizeList, 150, 22, 34);
    // These bytes are the UTF-8 micro sign; the L is no hex digit, so the escape ends before it.
    AddLabel(this, units, "\xC2\xB5L", 188, 24, 12);
    const DialogButtons buttons = AddOkCancel(this, units, 95, 150, 62);
    connect(buttons.ok, &QPushButton::clicked, this, &PumpModelDialog::accept);

    m_form.Setup(pumpRow, headSize, instrumentType);
    m_form.Initialise();
    Refresh();
    // The activated signal comes from the user only, so the selections Refresh makes do not call
    // the form again.
    connect(m_models, &QComboBox::activated, this, [this](int index) {
        m_form.OnModelChanged(index);
        Refresh();
    });
    connect(m_headSizes, &QComboBox::activated, this,
            [this](int index) { m_form.OnHeadSizeChanged(index); });
}

void PumpModelDialog::Refresh() {
    setWindowTitle(QString::fromStdString(m_form.Caption()));
    ShowEntries(m_models, m_form.Models(), m_form.ModelIndex());
    ShowEntries(m_headSizes, m_form.HeadSizes(), m_form.HeadSizeIndex());
    m_headSizes->setEnabled(m_form.HeadSizeEnabled());
}

void PumpModelDialog::accept() {
    // Has to come before closing, since the caller reads HeadSize and ModelName from the form's
    // results.
    m_form.OnOK();
    QDialog::accept();
}
