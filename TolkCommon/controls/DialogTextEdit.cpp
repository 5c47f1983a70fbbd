/*
 * Holds the user's typing and pasting to the room left under the maximum length, and gives the
 * text dialogs their layout and line break conversion.
 */
#include "TolkCommon/controls/DialogTextEdit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

DialogTextEdit::DialogTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

qsizetype DialogTextEdit::Room() const {
    if (m_maxLength < 0) return std::numeric_limits<qsizetype>::max();
    // The selection is about to be replaced, so it counts as free: with a maximum of 10, 8
    // characters held and 3 of them selected, 5 are kept and 5 more fit.
    const qsizetype kept = toPlainText().size() - textCursor().selectedText().size();
    // Text set by the program may exceed the maximum. Without the clamp a negative room would
    // reach QString::left, which then returns the whole text.
    return std::max<qsizetype>(m_maxLength - kept, 0);
}

void DialogTextEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the dialog's default button
        return;
    }
    if (enter) {
        if (Room() >= 1) insertPlainText("\n");
        return;
    }
    const QString typed = event->text();
    // Keys such as Backspace and the arrows carry no printable text and must reach the base class
    // even when the field is full.
    const bool printable = !typed.isEmpty() && typed.front().isPrint();
    if (printable && Room() < typed.size()) return;
    QPlainTextEdit::keyPressEvent(event);
}

void DialogTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    QString text = source->text();
    // Folded before the cut, so that a line break uses up one character of the room.
    text.replace("\r\n", "\n");
    insertPlainText(text.left(Room()));
}

namespace tolk {

void LayOutTextDialog(QDialog& dialog, DialogTextEdit* edit, const QString& hint,
                      Qt::Alignment hintAlignment) {
    auto* layout = new QVBoxLayout(&dialog);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(edit);
    auto* label = new QLabel(hint);
    label->setAlignment(hintAlignment);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.setFocusProxy(edit);
}

QString FromCrLf(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n");
}

std::string ToCrLf(const QString& text) {
    return QString(text).replace("\n", "\r\n").toStdString();
}

}  // namespace tolk
