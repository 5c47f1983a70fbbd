/*
 * Edits a stored one-line text as several lines. Setup turns the markers into line breaks for the
 * editor, accept copies the edited text back into m_strText, and GetResult translates a copy of
 * that to the stored form.
 */
#include "TolkCommon/controls/ChannelDescription.h"

#include "TolkCommon/controls/DialogTextEdit.h"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        // Steps past the inserted text, so a replacement that contained the search text would not
        // be replaced again without end.
        at += to.size();
    }
}

}  // namespace

ChannelDescription::ChannelDescription(QWidget* parent)
    : QDialog(parent), m_edit(new DialogTextEdit) {
    setWindowTitle("Channel Description");
    tolk::LayOutTextDialog(*this, m_edit, "Press Ctrl+Enter for carriage return", Qt::AlignCenter);
    m_edit->SetMaxLength(m_nMaxLength);
}

void ChannelDescription::Setup(const std::string& title, const std::string& storedText,
                               int maxLength) {
    setWindowTitle(QString::fromStdString(title));
    m_nMaxLength = maxLength;
    m_edit->SetMaxLength(maxLength);
    m_strText = storedText;
    ReplaceAll(m_strText, "<cr>", "\n");
    m_edit->setPlainText(QString::fromStdString(m_strText));
}

void ChannelDescription::GetResult(std::string& storedText) const {
    storedText = m_strText;
    Translate(storedText, true);
}

void ChannelDescription::Translate(std::string& text, bool toStored) {
    if (toStored) {
        // Pairs go first: otherwise "a\r\nb" would become "a\r<cr>b" and keep a stray "\r".
        ReplaceAll(text, "\r\n", "\n");
        ReplaceAll(text, "\n", "<cr>");
    } else {
        ReplaceAll(text, "<cr>", "\r\n");
    }
}

void ChannelDescription::accept() {
    // Only here does the edited text reach m_strText, so a cancelled dialog still returns Setup's
    // text.
    m_strText = m_edit->toPlainText().toStdString();
    QDialog::accept();
}
