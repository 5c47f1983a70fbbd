/*
 * Carries requests from the window thread to the worker and guards the exchanges with the
 * organizer. Buttons raise atomic flags through the Request methods, while the worker brackets its
 * exchanges with Lock and Unlock, whose depth count tells the watchdog that one is under way.
 */
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"

#include "Platform/text/Format.h"
#include "RivokDiagnostics/core/OrganizerConfiguration.h"
#include "RivokDiagnostics/core/ServiceCode.h"

namespace rivok {

CRivokDiagnosticsApp::CRivokDiagnosticsApp() = default;
CRivokDiagnosticsApp::~CRivokDiagnosticsApp() = default;

void CRivokDiagnosticsApp::InitInstance() {
    m_remote.SetCommunicationType(CommunicationType::Ethernet);
    m_title = tolk::Format("Diagnostics: %s", ReadOrganizerName().name.c_str());
}

void CRivokDiagnosticsApp::Request(std::atomic<bool>& flag) {
    // The flag goes up before pollNow. The other way round, the worker could take pollNow, poll
    // without seeing the flag and leave the request to a later poll.
    flag = true;
    m_flags.pollNow = true;
}

void CRivokDiagnosticsApp::RequestMethod(int number) {
    // Stored before the flag is raised, so a worker that sees the flag reads this number or a
    // newer one.
    m_flags.methodNumber = number;
    Request(m_flags.methodRequested);
}

void CRivokDiagnosticsApp::RequestToggle(int index) {
    if (index >= 0 && index < RequestFlags::kToggles) Request(m_flags.toggleRequested[index]);
}

void CRivokDiagnosticsApp::EnterServiceCode(const std::string& text) {
    if (IsServiceCode(text)) serviceMode = !serviceMode;
}

bool CRivokDiagnosticsApp::CreateMutex(const std::string& address) {
    return m_mutex.Create(address);
}

bool CRivokDiagnosticsApp::Lock() {
    // Counted before the wait, so that waiting for the mutex already shows as communicating; a
    // wait that gives up takes its count back.
    ++m_lockDepth;
    if (m_mutex.Lock([this] { return ExitRequested(); })) return true;
    --m_lockDepth;
    return false;
}

void CRivokDiagnosticsApp::Unlock() {
    m_mutex.Unlock();
    --m_lockDepth;
}

}  // namespace rivok
