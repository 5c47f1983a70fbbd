/*
 * Builds a read-only text window for the alarm log, fills it and runs it. Open is the entry point:
 * it stores the file name, reads the file and starts the modal loop only if that worked. The
 * Wordpad button passes on the same stored name, which is empty until Open has run.
 */
#include "IxtalDiagnostics/dialogs/AlarmLogDlg.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "IxtalDiagnostics/core/AlarmLog.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/dialogs/DialogParts.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/QtDialogControls.h"

namespace ixtal {

CAlarmLogDlg::CAlarmLogDlg(QWidget* parent) : QDialog(parent), m_text(new QPlainTextEdit) {
    setWindowTitle("Instruments Alarm Log");
    tolk::SetControlId(m_text, ids::alarms::kText);
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    QPushButton* wordpad = MakeButton("Wordpad...", ids::alarms::kWordpad);
    QPushButton* done = MakeButton("Done", ids::kDone);
    buttons->addWidget(wordpad);
    buttons->addStretch();
    buttons->addWidget(done);
    connect(wordpad, &QPushButton::clicked, this, [this] { OnWordpad(); });
    layout->addLayout(buttons);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    resize(600, 400);
}

void CAlarmLogDlg::OnWordpad() {
    // A returned value is the failure message to show; an empty optional means there is nothing to
    // report.
    if (std::optional<std::string> failure = OpenInTextEditor(m_fileName)) {
        tolk::ShowMessageBox(*failure, "", tolk::MessageBoxIcon::Default);
    }
}

int CAlarmLogDlg::Open() {
    m_fileName = AlarmLogFileName();
    std::optional<std::string> content = ReadAlarmLog(m_fileName);
    // Only a missing value counts as failure; an empty string would still open the dialog.
    if (!content) {
        tolk::ShowMessageBox("Invalid File!", "", tolk::MessageBoxIcon::Default);
        return 0;
    }
    m_text->setPlainText(QString::fromStdString(*content));
    m_text->moveCursor(QTextCursor::End);
    // The maximum depends on the text, so this must come after setPlainText.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
    return tolk::RunModal(*this);
}

}  // namespace ixtal
