/*
 * Carries a text from Setup through the field to GetResult, converting the line breaks both ways.
 * The result is replaced only when accept gets past the limit check, so a cancelled dialog still
 * answers the text given to Setup.
 */
#include "TolkCommon/controls/EditMruListDlg.h"

#include "Platform/text/Format.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/DialogTextEdit.h"
#include "TolkCommon/controls/RegistryList.h"
#include "TolkCommon/services/StringTable.h"

namespace {

constexpr unsigned int kTooManyEntriesString = 136;

}  // namespace

EditMruListDlg::EditMruListDlg(QWidget* parent) : QDialog(parent), m_edit(new DialogTextEdit) {
    // The layout takes the field into the dialog, which then owns it, and connects OK to the
    // virtual QDialog::accept, so that the override below runs.
    tolk::LayOutTextDialog(*this, m_edit,
                           "Press Ctrl+Enter for carriage return\nto separate items.");
    SetTitle("Edit List:");
}

EditMruListDlg::EditMruListDlg(RegistryList* list, const std::string& /*text*/, QWidget* parent)
    : EditMruListDlg(parent) {
    m_pList = list;
}

void EditMruListDlg::Setup(const std::string& text) {
    m_strText = text;
    m_edit->setPlainText(tolk::FromCrLf(text));
}

void EditMruListDlg::SetTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

void EditMruListDlg::accept() {
    const std::string text = tolk::ToCrLf(m_edit->toPlainText());
    // Exactly the maximum is accepted; one more keeps the dialog open.
    if (m_pList && m_pList->SetListFromText(text, true) > m_pList->MaxCount()) {
        tolk::ShowMessageBox(tolk::Format(tolk::LoadCommonString(kTooManyEntriesString).c_str(),
                                          m_pList->MaxCount()),
                             windowTitle().toStdString(), tolk::MessageBoxIcon::Warning);
        m_edit->setFocus();
        return;
    }
    m_strText = text;
    QDialog::accept();
}
