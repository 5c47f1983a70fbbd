/*
 * Builds the whole about box in its constructor, stacking product line, version label and OK
 * button. The flag chooses the label's text once, at construction.
 */
#include "TolkEditMgr/control/AboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "TolkCommon/controls/EditorStrings.h"
#include "TolkCommon/controls/QtDialogControls.h"

CAboutDlg::CAboutDlg(bool showVersionText, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Tolkware Component Software"));
    // The numeric ids let the dialog and its version label be identified by number.
    tolk::SetControlId(this, kDialog);
    auto* product = new QLabel(tr("Tolkware Component Software"), this);
    m_version = new QLabel(this);
    tolk::SetControlId(m_version, kVersion);
    m_version->setText(showVersionText
                           ? QString::fromStdString(tolk::LoadEditorString(kVersionString))
                           : tr("Version"));
    // The button box only emits a signal; the connection below is what closes the dialog.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(m_version);
    layout->addWidget(buttons);
}
