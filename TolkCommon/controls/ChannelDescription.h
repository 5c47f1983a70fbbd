// ChannelDescription: the modal dialog for a multi-line text that is stored
// on one line (a pump channel's comment). The stored form marks each line
// break with "<cr>"; the dialog shows real line breaks and takes at most
// the maximum length in characters, a line break counting as one (typed
// characters beyond it are refused, pasted text is cut). Enter is OK,
// Ctrl+Enter a new line.
//
// Calling order: construct, Setup, RunModal; on Accepted, GetResult.
// GUI thread only.
#pragma once

#include <QDialog>
#include <string>

class DialogTextEdit;

class ChannelDescription : public QDialog {
    Q_OBJECT

public:
    explicit ChannelDescription(QWidget* parent = nullptr);

    // The window title, the text in its stored form and the maximum length.
    void Setup(const std::string& title, const std::string& storedText, int maxLength);
    // The text in its stored form: the given one unless OK ended the dialog.
    void GetResult(std::string& storedText) const;

    // To the stored form (true): every "\r\n" or "\n" becomes "<cr>".
    // From it (false): every "<cr>" becomes "\r\n".
    static void Translate(std::string& text, bool toStored);

    DialogTextEdit* Edit() const { return m_edit; }

public slots:
    void accept() override;

private:
    std::string m_strText;  // with "\n" line breaks
    int m_nMaxLength = 250;
    DialogTextEdit* m_edit;
};
