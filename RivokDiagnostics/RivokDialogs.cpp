/*
 * Builds three small modal dialogs that hand their input to the app or the worker. The two edit
 * dialogs share BuildEditDialog, which wires OK to the dialog's own OnOK and Cancel to reject, so
 * a cancelled entry is passed to nobody. The About box opens the security check from its icon.
 */
#include "RivokDiagnostics/RivokDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "RivokDiagnostics/RivokResources.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"
#include "RivokDiagnostics/core/RivokWorker.h"
#include "TolkCommon/controls/DialogRunner.h"

namespace rivok {

namespace {

// An edit with its label above OK and Cancel; OK runs `ok`.
template <typename Dialog>
QLineEdit* BuildEditDialog(Dialog* dialog, const char* caption, const char* label, int editId,
                           void (Dialog::*ok)()) {
    dialog->setWindowTitle(caption);
    auto* edit = new QLineEdit;
    // The control id becomes the object name. Ids are unique only within a window: 1053 also names
    // the form's firmware version field, so a search by name should start at the dialog.
    edit->setObjectName(QString::number(editId));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, ok);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QGridLayout(dialog);
    layout->addWidget(new QLabel(label), 0, 0);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    return edit;
}

}  // namespace

CSecurityCheckDlg::CSecurityCheckDlg(CRivokDiagnosticsApp& app, QWidget* parent)
    : QDialog(parent), m_app(app) {
    m_edit = BuildEditDialog(this, "Security Check Point", "Enter Password:", ids::kPasswordEdit,
                             &CSecurityCheckDlg::OnOK);
    m_edit->setEchoMode(QLineEdit::Password);
}

// The text is read and the dialog accepted before the code is checked, so whatever the check does
// happens with the prompt already closed.
void CSecurityCheckDlg::OnOK() {
    const std::string text = m_edit->text().toStdString();
    accept();
    m_app.EnterServiceCode(text);
}

CSerialNumberDlg::CSerialNumberDlg(CRivokDiagnosticsApp& app, RivokWorker& worker, QWidget* parent)
    : QDialog(parent), m_app(app), m_worker(worker) {
    m_edit =
        BuildEditDialog(this, "Set Serial Number", "New Serial Number:", ids::kNewSerialNumberEdit,
                        &CSerialNumberDlg::OnOK);
    m_edit->setMaxLength(static_cast<int>(RivokWorker::kSerialNumberLength));
}

// The number is stored before the request flag is raised; the other way round, a reader of the
// flag could still find the previous number.
void CSerialNumberDlg::OnOK() {
    m_worker.SetNewSerialNumber(m_edit->text().toStdString());
    m_app.Flags().serialRequested = true;
    m_edit->clear();
    accept();
}

CAboutDlg::CAboutDlg(CRivokDiagnosticsApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setWindowTitle("About RivokDiagnostics");
    m_icon = new QToolButton;
    m_icon->setAutoRaise(true);
    m_icon->setIconSize(QSize(32, 32));
    m_icon->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    // The check dialog lives on this lambda's stack, so RunModal has to return only once it is
    // closed.
    connect(m_icon, &QToolButton::clicked, this, [this] {
        CSecurityCheckDlg check(m_app, this);
        tolk::RunModal(check);
    });
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_icon, 0, 0, 2, 1);
    layout->addWidget(new QLabel("RivokDiagnostics Version 1.0"), 0, 1);
    layout->addWidget(new QLabel("Rivok column and valve organizer diagnostics"), 1, 1);
    layout->addWidget(ok, 0, 2);
}

}  // namespace rivok
