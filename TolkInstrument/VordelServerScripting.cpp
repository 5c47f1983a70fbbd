// IVordelServer, the scripting interface: the status-detail file, the
// diagnostics starts and the inactivity time through the instance's IZolan,
// and an identify that may select any of the four instances and never gives
// its instance up.
#include <mutex>

#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/MethodTimer.h"
#include "TolkCommon/services/XmlFunctions.h"
#include "TolkInstrument/DefaultStatusDetail.h"
#include "TolkInstrument/VordelServer.h"

HRESULT CVordelServer::get_statusDetail(BSTR* statusDetail) {
    MethodTimer timer(TimerName("get_statusDetail").c_str(), m_lock, m_instance);
    if (!statusDetail) return E_POINTER;
    tolk::NamedMutexHold hold(m_statusFileMutex.get(), kStatusFileLockMs);
    if (hold.Held()) {
        *statusDetail = GetBSTRFromFile(kStatusFileName);
    } else {
        DiagnosticLog(DiagDebug, kVordelServerCategory,
                      "Failed to obtain status file lock: returning default status");
        *statusDetail = tolk::BstrFromUtf8(FixedDefaultStatusDetail());
    }
    return S_OK;
}

HRESULT CVordelServer::startRivokDiagnostics() {
    MethodTimer timer(TimerName("startRivokDiagnostics").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    CComPtr<IZolan> zolan = InstancePointer<IZolan>(m_instance);
    if (!zolan) return S_OK;
    try {
        zolan->startRivokDiagnostics();
    } catch (...) {
        // What the start does is not the caller's concern.
    }
    return S_OK;
}

HRESULT CVordelServer::startIxtalDiagnostics(LONG m) {
    MethodTimer timer(TimerName("startIxtalDiagnostics").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    CComPtr<IZolan> zolan = InstancePointer<IZolan>(m_instance);
    if (!zolan) return S_OK;
    try {
        zolan->startIxtalDiagnostics(m);
    } catch (...) {
        // What the start does is not the caller's concern.
    }
    return S_OK;
}

HRESULT CVordelServer::getInactivitySeconds(LONG* seconds) {
    MethodTimer timer(TimerName("getInactivitySeconds").c_str(), m_lock, m_instance);
    if (!seconds) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    CComPtr<IZolan> zolan = InstancePointer<IZolan>(m_instance);
    if (!zolan) return S_OK;
    try {
        zolan->getInactivitySeconds(seconds);
    } catch (...) {
        // The answer stays as the pump-system object left it.
    }
    return S_OK;
}

HRESULT CVordelServer::identify(BSTR configurationName, LONG desiredOptions) {
    MethodTimer timer(TimerName("identify").c_str(), m_lock, m_instance);
    m_borrowed = true;
    const std::string name = tolk::BstrToUtf8(configurationName);
    DiagnosticLog(DiagDebug, kVordelServerCategory, "Identify(%s) - script", name.c_str());
    const int instance = InstanceNumberOf(name);
    ServerStatics& statics = Statics();
    if (!TryEnterCriticalSectionTimed(statics.statusLock, timer.Label(), 10000, 300)) return E_FAIL;
    {
        std::lock_guard guard(statics.statusLock, std::adopt_lock);
        m_instance = instance;
        try {
            AttachInstance(instance, Attach::Script,
                           "In identify, capturing pUnknown=%p, initial refcount=%d");
        } catch (...) {
            // The lock is left all the same.
        }
    }
    return ForwardIdentify(configurationName, desiredOptions);
}
