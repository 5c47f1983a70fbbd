/*
 * Passes each request of a page model straight to the editor dialog and keeps no copy of the
 * dialog's state.
 */
#include "TolkEditMgr/pages/PageModel.h"

#include "TolkEditMgr/MethodEditorDialog.h"

ZolanMethod& DialogPageOwner::Method() {
    return m_dialog.GetMethod();
}

void DialogPageOwner::SetModified() {
    m_dialog.SetModified(1);
}

bool DialogPageOwner::CheckOnLeaving() const {
    return m_dialog.CheckOnLeaving();
}

std::string DialogPageOwner::SystemConfiguration() const {
    return m_dialog.SystemConfiguration();
}
