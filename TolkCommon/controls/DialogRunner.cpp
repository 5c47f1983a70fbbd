/*
 * Runs a modal dialog in its own event loop or, while a script is installed in the global, lets
 * the script answer.
 */
#include "TolkCommon/controls/DialogRunner.h"

#include <QDialog>
#include <utility>

namespace tolk {

namespace {
// Used on the GUI thread only.
ScopedDialogRunner::Script g_script;
}  // namespace

int RunModal(QDialog& dialog) {
    if (!g_script) return dialog.exec();
    // Calling a copy keeps the function alive if the script itself installs or ends a runner.
    ScopedDialogRunner::Script script = g_script;
    dialog.show();
    int result = script(dialog);
    dialog.done(result);
    return result;
}

ScopedDialogRunner::ScopedDialogRunner(Script script)
    : m_previous(std::exchange(g_script, std::move(script))) {}

ScopedDialogRunner::~ScopedDialogRunner() {
    g_script = std::move(m_previous);
}

}  // namespace tolk
