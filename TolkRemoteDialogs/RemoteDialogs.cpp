/*
 * Connects the remote library to its search dialog: InitRemoteDLLResources hands RunSearchDialog
 * to Remote, which then calls it with the search's own Remote.
 */
#include "TolkRemoteDialogs/RemoteDialogs.h"

#include <QApplication>
#include <QThread>
#include <mutex>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"
#include "TolkRemoteDialogs/ScanDialog.h"

namespace {

int RunSearchDialog(Remote& remote, int autoClose, int wantUserSelection) {
    const QCoreApplication* application = QCoreApplication::instance();
    // The cast also gives null when no application exists, so the thread is compared only once
    // there is one.
    if (!qobject_cast<const QApplication*>(application) ||
        QThread::currentThread() != application->thread()) {
        DiagnosticLog(DiagError, "Remote", "search dialog asked for off the GUI thread; not shown");
        return remote.GetSelection();
    }
    // The dialog refers to remote without copying it, and lives only for this call.
    ScanDialog dialog(remote, autoClose, wantUserSelection, QApplication::activeWindow());
    tolk::RunModal(dialog);
    return dialog.Selection();
}

}  // namespace

void InitRemoteDLLResources() {
    static std::once_flag installed;
    std::call_once(installed, [] { Remote::SetSearchDialog(RunSearchDialog); });
}
