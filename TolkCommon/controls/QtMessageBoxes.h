// The message boxes of a Qt program. Library code hands its boxes to the
// hook of Platform/ui; this hook shows them with QMessageBox. On the GUI
// thread the box is shown modally and answers the button pressed. On any
// other thread no box can wait there: a box with only OK is posted to the
// GUI thread and the caller goes on at once; a box that asks is logged
// (DiagnosticLog, "MessageBox") and answers its default button.
#pragma once

#include <functional>
#include <memory>

#include "Platform/ui/MessageBox.h"

class QMessageBox;

namespace tolk {

// Shows one box on the GUI thread and sets its answer.
using MessageBoxPresenter = std::function<void(MessageBoxRequest&)>;

// The QMessageBox for a request: text, title, icon, buttons and the default
// button; the caller owns it.
std::unique_ptr<QMessageBox> MakeQMessageBox(const MessageBoxRequest& request);
// Shows the box modally (RunModal) and sets the answer; closing the box
// without a button answers Cancel or No where the box has them.
void ExecQMessageBox(MessageBoxRequest& request);

// Installs the hook described above, with `presenter` showing the boxes on
// the GUI thread (tests pass a script). Returns the hook it replaced.
MessageBoxHook InstallQtMessageBoxes(MessageBoxPresenter presenter = ExecQMessageBox);

}  // namespace tolk
