/*
 * Counts the locks held on the program and ends it when they are gone. StartShutdownMonitor must
 * come before the first Lock to have a thread at all; from then on Lock and Unlock signal one
 * shared event, and RunShutdownMonitor rereads the count after each wake. Term stops that thread
 * through the same event, with m_ending telling the two reasons for waking apart.
 */
#include "TolkInstrument/ExeModule.h"

#include "Platform/thread/MessageQueue.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstrument/ServerStatics.h"

namespace {

constexpr const char* kLocalServerCategory = "VordelLocalServer";

}  // namespace

CExeModule& ExeModule() {
    static CExeModule* const module = new CExeModule;
    return *module;
}

CExeModule::~CExeModule() {
    Term();
}

void CExeModule::Term() {
    // The exchange lets a second call, such as the destructor's after an explicit Term, return at
    // once.
    if (m_ending.exchange(true)) return;
    DiagnosticLog(DiagDebug, "CExeModule", "CExeModule destructor called");
    if (m_monitor) {
        // m_ending is already true here, so the woken monitor leaves without releasing the
        // statics. The join then waits for it, so Term must not run on the monitor thread.
        m_shutdownEvent->Set();
        m_monitor->Join(tolk::kInfinite);
    }
}

void CExeModule::Init() {
    m_mainThreadId = tolk::CurrentThreadId();
}

LONG CExeModule::Lock() {
    const LONG count = ++m_lockCount;
    DiagnosticLog(DiagDebug, kLocalServerCategory, "CExeModule::Lock() returns %ld",
                  static_cast<long>(count));
    if (count == 1 && !m_firstLock.exchange(true) && m_shutdownEvent) m_shutdownEvent->Set();
    return count;
}

LONG CExeModule::Unlock() {
    const LONG count = --m_lockCount;
    DiagnosticLog(DiagDebug, kLocalServerCategory, "CComModule::Unlock() returns %ld",
                  static_cast<long>(count));
    if (count == 0 && m_shutdownEvent) m_shutdownEvent->Set();
    return count;
}

bool CExeModule::StartShutdownMonitor() {
    if (m_lockCount > 0) return true;
    if (m_monitor) return false;
    m_shutdownEvent = std::make_unique<tolk::Event>(tolk::Event::AutoReset);
    m_monitor = std::make_unique<tolk::Thread>();
    return m_monitor->Start([this] {
        RunShutdownMonitor();
        return 0u;
    });
}

void CExeModule::EndOnTermination() {
    DiagnosticLog(DiagEvent, kLocalServerCategory, "SIGTERM: ending as its last client's going");
    if (m_lockCount != 0) return;
    ReleaseStatics();
    tolk::PostThreadMessage(m_mainThreadId, tolk::WM_QUIT);
}

// The event is set at the first lock and at every return of the count to
// 0, and cleared only by the wait that takes it: a count that returned to 0
// before a wait is seen by the look that follows it.
void CExeModule::RunShutdownMonitor() {
    // The count is 0 at the start, so without this first wait the loop below would fall through
    // and end the program before any client came. Example: Lock gives 1 and wakes the monitor,
    // which waits again; a second Lock and Unlock (2, 1) signal nothing; the last Unlock gives 0
    // and ends it.
    m_shutdownEvent->Wait(tolk::kInfinite);
    while (!m_ending && m_lockCount != 0) m_shutdownEvent->Wait(tolk::kInfinite);
    if (m_ending) return;
    DiagnosticLog(DiagDebug, kLocalServerCategory, "Shutting down: No remaining locks");
    ReleaseStatics();
    tolk::PostThreadMessage(m_mainThreadId, tolk::WM_QUIT);
}
