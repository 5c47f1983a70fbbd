/*
 * Shows the message boxes of library code through Qt and brings the answer back in the request.
 * The request's answer field works both ways: on entry it names the default button, on return it
 * holds the user's choice. The installed hook picks the path by thread and button set: the
 * presenter directly on the GUI thread, a queued copy for a plain OK box elsewhere, or a log
 * entry. On the last two paths the caller's request is left untouched, so its preset answer
 * stands.
 */
#include "TolkCommon/controls/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace tolk {

namespace {

QMessageBox::Icon IconOf(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Information:
            return QMessageBox::Information;
        case MessageBoxIcon::Warning:
            return QMessageBox::Warning;
        case MessageBoxIcon::Error:
        case MessageBoxIcon::Stop:
            return QMessageBox::Critical;
        case MessageBoxIcon::Question:
            return QMessageBox::Question;
        case MessageBoxIcon::Default:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(MessageBoxButtons buttons) {
    switch (buttons) {
        case MessageBoxButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageBoxButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageBoxButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ButtonOf(MessageBoxButton button) {
    switch (button) {
        case MessageBoxButton::Cancel:
            return QMessageBox::Cancel;
        case MessageBoxButton::Yes:
            return QMessageBox::Yes;
        case MessageBoxButton::No:
            return QMessageBox::No;
        case MessageBoxButton::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// A box closed without a button can yield a plain dialog result such as QDialog::Rejected (0),
// which matches none of the cases and takes the fallback below.
MessageBoxButton AnswerOf(int pressed, MessageBoxButtons buttons) {
    switch (pressed) {
        case QMessageBox::Ok:
            return MessageBoxButton::Ok;
        case QMessageBox::Cancel:
            return MessageBoxButton::Cancel;
        case QMessageBox::Yes:
            return MessageBoxButton::Yes;
        case QMessageBox::No:
            return MessageBoxButton::No;
        default:
            break;
    }
    // Closed without a button.
    if (buttons == MessageBoxButtons::OkCancel) return MessageBoxButton::Cancel;
    if (buttons == MessageBoxButtons::YesNo) return MessageBoxButton::No;
    return MessageBoxButton::Ok;
}

// Without an application object there is no GUI thread, so the answer is false.
bool OnGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

std::unique_ptr<QMessageBox> MakeQMessageBox(const MessageBoxRequest& request) {
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(IconOf(request.icon));
    box->setWindowTitle(request.title.empty() ? QApplication::applicationDisplayName()
                                              : QString::fromStdString(request.title));
    box->setText(QString::fromStdString(request.text));
    // Plain text keeps Qt from reading a message that contains markup characters as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(ButtonsOf(request.buttons));
    // Must follow setStandardButtons: Qt looks for the default among the buttons already in the
    // box and ignores one that is not there.
    box->setDefaultButton(ButtonOf(request.answer));
    return box;
}

void ExecQMessageBox(MessageBoxRequest& request) {
    std::unique_ptr<QMessageBox> box = MakeQMessageBox(request);
    int pressed = RunModal(*box);
    QAbstractButton* clicked = box->clickedButton();
    // The clicked button decides over the value RunModal returned, which counts just when no
    // button was clicked.
    if (clicked) pressed = box->standardButton(clicked);
    request.answer = AnswerOf(pressed, request.buttons);
}

MessageBoxHook InstallQtMessageBoxes(MessageBoxPresenter presenter) {
    return SetMessageBoxHook([presenter = std::move(presenter)](MessageBoxRequest& request) {
        if (OnGuiThread()) {
            presenter(request);
        } else if (request.buttons == MessageBoxButtons::Ok && QCoreApplication::instance()) {
            // The request belongs to the caller, who may be gone when the event loop gets to the
            // box, so the lambda carries its own copy. It is mutable because the presenter writes
            // an answer, which is dropped with the copy.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [presenter, posted = request]() mutable { presenter(posted); },
                Qt::QueuedConnection);
        } else {
            // Also reached by an OK box when no application exists, as there is no event loop to
            // post to.
            DiagnosticLog(DiagError, "MessageBox", "%s: %s (answered by default)",
                          request.title.c_str(), request.text.c_str());
        }
    });
}

}  // namespace tolk
