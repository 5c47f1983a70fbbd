// DialogTextEdit: the multi-line text field of the small text dialogs (the
// list editor, the channel description). Enter belongs to the dialog (its
// default button, OK); Ctrl+Enter makes a new line; Tab leaves the field.
// With a maximum length (characters; a line break counts as one) a typed
// character that does not fit is refused and pasted text is cut to what
// fits. Text set by the program is not cut.
//
// The field's line breaks are "\n"; the dialogs hand their callers "\r\n"
// (ToCrLf, FromCrLf).
#pragma once

#include <QPlainTextEdit>
#include <string>

class DialogTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit DialogTextEdit(QWidget* parent = nullptr);

    // Most characters the field takes from the user; negative: no limit.
    void SetMaxLength(int characters) { m_maxLength = characters; }
    int MaxLength() const { return m_maxLength; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Characters that still fit when the selection is replaced.
    qsizetype Room() const;

    int m_maxLength = -1;
};

class QDialog;

namespace tolk {

// Lays out a text dialog: the field, the hint below it and OK (the default
// button, accept) and Cancel (reject); the field takes the focus.
void LayOutTextDialog(QDialog& dialog, DialogTextEdit* edit, const QString& hint,
                      Qt::Alignment hintAlignment = Qt::AlignLeft);

// UTF-8 text with "\r\n" line breaks as the field shows it, and back.
QString FromCrLf(const std::string& text);
std::string ToCrLf(const QString& text);

}  // namespace tolk
