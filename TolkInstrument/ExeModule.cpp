#include "TolkInstrument/ExeModule.h"

#include "Platform/thread/MessageQueue.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstrument/ServerStatics.h"

namespace {

constexpr const char* kCategory = "VordelLocalServer";
constexpr uint32_t kMonitorPeriodMs = 5000;

}  // namespace

CExeModule& ExeModule() {
    static CExeModule* const module = new CExeModule;
    return *module;
}

CExeModule::~CExeModule() {
    Term();
}

void CExeModule::Term() {
    if (m_ending.exchange(true)) return;
    DiagnosticLog(DiagDebug, "CExeModule", "CExeModule destructor called");
    if (m_monitor) {
        m_shutdownEvent->Set();
        m_monitor->Join(tolk::kInfinite);
    }
}

void CExeModule::Init() {
    m_mainThreadId = tolk::CurrentThreadId();
}

LONG CExeModule::Lock() {
    const LONG count = ++m_lockCount;
    DiagnosticLog(DiagDebug, kCategory, "CExeModule::Lock() returns %ld", static_cast<long>(count));
    if (count == 1 && !m_firstLock.exchange(true) && m_shutdownEvent) m_shutdownEvent->Set();
    return count;
}

LONG CExeModule::Unlock() {
    const LONG count = --m_lockCount;
    DiagnosticLog(DiagDebug, kCategory, "CComModule::Unlock() returns %ld",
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

void CExeModule::RunShutdownMonitor() {
    m_shutdownEvent->Wait(tolk::kInfinite);
    m_shutdownEvent->Reset();
    do {
        if (m_ending) return;
        m_shutdownEvent->Wait(kMonitorPeriodMs);
        if (m_ending) return;
    } while (m_lockCount != 0);
    DiagnosticLog(DiagDebug, kCategory, "Shutting down: No remaining locks");
    ReleaseStatics();
    tolk::PostThreadMessage(m_mainThreadId, tolk::WM_QUIT);
}
