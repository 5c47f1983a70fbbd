// Modal dialogs run through one runner: QDialog::exec() in programs; in
// tests a script that gets the dialog, shown, and answers for it, so that no
// test waits in a dialog's own event loop.
#pragma once

#include <functional>

class QDialog;

namespace tolk {

// Runs the dialog modally and returns its result code.
int RunModal(QDialog& dialog);

// While it lives, RunModal shows the dialog, calls `script` with it and
// ends the dialog with the script's result, which it returns.
class ScopedDialogRunner {
public:
    using Script = std::function<int(QDialog& dialog)>;
    explicit ScopedDialogRunner(Script script);
    ~ScopedDialogRunner();
    ScopedDialogRunner(const ScopedDialogRunner&) = delete;
    ScopedDialogRunner& operator=(const ScopedDialogRunner&) = delete;

private:
    Script m_previous;
};

}  // namespace tolk
