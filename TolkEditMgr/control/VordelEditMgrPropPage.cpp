/*
 * Shows one integer option value of a control as a check box and a number field, and writes the
 * edited value back over IDispatch. The constructor builds the widgets and ends in Load, which
 * fills them and clears the modified flag; user edits set the flag again, and the Apply button is
 * enabled to match. OK runs through accept to Apply, which checks the number, merges the check box
 * into bit 0 and puts the property.
 */
#include "TolkEditMgr/control/VordelEditMgrPropPage.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Platform/com/CComVariant.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/control/ZolanEditMgr.h"

namespace {

constexpr unsigned int kCaptionString = 200;

// The output is written only on success, so the caller's preset value survives a refused Invoke or
// a result that does not convert to a 32-bit integer.
bool GetOptions(IDispatch& control, LONG& options) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant result;
    if (FAILED(control.Invoke(kDispidInstrClientOptions, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                              &result, nullptr, nullptr)) ||
        FAILED(result.ChangeType(VT_I4))) {
        return false;
    }
    options = result.lVal;
    return true;
}

bool PutOptions(IDispatch& control, LONG options) {
    CComVariant value(options);
    // A property put has to pass its new value as an argument named DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    return SUCCEEDED(control.Invoke(kDispidInstrClientOptions, IID_NULL, 0, DISPATCH_PROPERTYPUT,
                                    &put, nullptr, nullptr, nullptr));
}

}  // namespace

CVordelEditMgrPropPage::CVordelEditMgrPropPage(IDispatch* control, QWidget* parent)
    : QDialog(parent), m_control(control) {
    setWindowTitle(QString::fromStdString(tolk::LoadEditorString(kCaptionString)));
    tolk::SetControlId(this, kDialog);
    auto* group = new QGroupBox(tr("Client Options:"), this);
    tolk::SetControlId(group, kGroup);
    m_check = new QCheckBox(tr("Show Stop Time In Method"), group);
    tolk::SetControlId(m_check, kShowStopTime);
    m_edit = new QLineEdit(group);
    tolk::SetControlId(m_edit, kOptions);
    // The field holds every option bit as one number.
    auto* prompt = new QLabel(tr("&Value:"), group);
    prompt->setBuddy(m_edit);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(prompt);
    valueRow->addWidget(m_edit);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_check);
    groupLayout->addLayout(valueRow);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    m_apply = buttons->button(QDialogButtonBox::Apply);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    // Neither clicked nor textEdited fires for setChecked or setText, so the calls in Load and
    // Apply do not mark the page modified.
    connect(m_check, &QCheckBox::clicked, this, [this] { SetModified(true); });
    connect(m_edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // Comes last because Load uses both fields and, through SetModified, the Apply button.
    Load();
}

void CVordelEditMgrPropPage::Load() {
    LONG options = 0;
    if (m_control) GetOptions(*m_control, options);
    m_check->setChecked((options & 1) != 0);
    m_edit->setText(QString::number(options));
    SetModified(false);
}

bool CVordelEditMgrPropPage::Apply() {
    if (!m_modified) return true;
    bool number = false;
    // Empty text and numbers outside the range of int fail here just as letters do.
    const LONG edited = m_edit->text().trimmed().toInt(&number);
    if (!number) {
        tolk::ShowMessageBox("Please enter an integer.", "", tolk::MessageBoxIcon::Warning);
        m_edit->setFocus();
        return false;
    }
    // The check box overrules bit 0 of the typed number: 6 with the box ticked gives 7, and 7 with
    // it cleared gives 6.
    const LONG options = (edited & ~LONG{1}) | (m_check->isChecked() ? 1 : 0);
    if (!m_control || !PutOptions(*m_control, options)) return false;
    m_edit->setText(QString::number(options));
    m_applied = true;
    SetModified(false);
    return true;
}

void CVordelEditMgrPropPage::accept() {
    if (Apply()) QDialog::accept();
}

void CVordelEditMgrPropPage::SetModified(bool modified) {
    m_modified = modified;
    m_apply->setEnabled(modified);
}
