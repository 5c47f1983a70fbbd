/*
 * Forwards to the instrument mutex and reports a false result in a message box; Create and Lock
 * also pass it on to the caller.
 */
#include "IxtalDiagnostics/core/PumpMutex.h"

#include "Platform/ui/MessageBox.h"

namespace ixtal {

namespace {

void FailedAssert() {
    tolk::ShowMessageBox("Failed assert!!!", "", tolk::MessageBoxIcon::Default);
}

}  // namespace

bool CNamedMutex::Create(const std::string& address) {
    const bool created = m_mutex.Create(address);
    if (!created) FailedAssert();
    return created;
}

// A false return means the mutex is not owned, so the caller must not go on to Unlock.
bool CNamedMutex::Lock(const std::function<bool()>& giveUp) {
    if (m_mutex.Lock(giveUp)) return true;
    // Giving up at the program's end is no failure.
    if (!m_mutex.Created() || !giveUp || !giveUp()) FailedAssert();
    return false;
}

void CNamedMutex::Unlock() {
    if (!m_mutex.Unlock()) FailedAssert();
}

}  // namespace ixtal
