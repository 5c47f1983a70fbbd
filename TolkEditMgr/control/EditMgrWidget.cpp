/*
 * Filters the key events of the control's window before Qt's normal handling and paints its
 * background. Navigation keys go to the editor dialog as copies, printable ones to the `typed`
 * callback. The dialog is held by a QPointer, so after its deletion keys and repaints simply skip
 * it.
 */
#include "TolkEditMgr/control/EditMgrWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <utility>

namespace {

bool IsForwardedKey(int key) {
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Shift:
        case Qt::Key_Escape:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

}  // namespace

EditMgrWidget::EditMgrWidget(std::function<void(char16_t)> typed) : m_typed(std::move(typed)) {
    setFocusPolicy(Qt::StrongFocus);
}

bool EditMgrWidget::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress ||
        type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsForwardedKey(key->key())) {
            // ShortcutOverride is only accepted, which makes Qt deliver the key as a normal
            // KeyPress next; forwarding both would give the dialog the key twice.
            if (type != QEvent::ShortcutOverride && m_editor) {
                QKeyEvent copy(type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                               static_cast<ushort>(key->count()));
                QCoreApplication::sendEvent(m_editor, &copy);
            }
            if (type != QEvent::ShortcutOverride) QWidget::event(event);
            // Taken here: neither the container's buttons nor its shortcuts see it.
            event->accept();
            return true;
        }
        // Only the first UTF-16 unit is reported. Backspace carries a control character as its
        // text, fails isPrint and is not reported.
        if (type == QEvent::KeyPress && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            m_typed(key->text().at(0).unicode());
        }
    }
    return QWidget::event(event);
}

void EditMgrWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QWidget* container = parentWidget() ? parentWidget() : this;
    painter.fillRect(rect(), container->palette().color(container->backgroundRole()));
    if (m_editor && m_editor->isVisible()) m_editor->update();
}
