// CVordelServer's construction, destruction and the use of its instance.
#include "TolkInstrument/VordelServer.h"

#include <mutex>
#include <new>

#include "Platform/com/ClassObjects.h"
#include "Platform/com/GlobalInterfaceTable.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/MethodTimer.h"
#include "TolkInstr/server/ZolanClass.h"
#include "TolkInstrument/ExeModule.h"

namespace {

constexpr uint32_t kStatusLockLimitMs = 10000;
constexpr uint32_t kStatusLockStepMs = 300;

// The table is one per process, so a pointer fetched anew reaches the cookies registered through
// an earlier one. The result is null when the creation fails, and callers test for that.
CComPtr<IGlobalInterfaceTable> GlobalInterfaceTable() {
    CComPtr<IGlobalInterfaceTable> table;
    CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                     IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table));
    return table;
}

}  // namespace

// The local pointer holds the object while it is set up; QueryInterface then gives the caller a
// reference of its own. *object is nulled first, so a failed creation leaves no stale pointer
// behind.
HRESULT CVordelServer::Create(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    CComPtr<CVordelServer> made(new (std::nothrow) CVordelServer);
    if (!made) return E_OUTOFMEMORY;
    const HRESULT hr = made->FinalConstruct();
    if (FAILED(hr)) return hr;
    return made->QueryInterface(iid, object);
}

CVordelServer::CVordelServer() : m_statusFileMutex(tolk::NamedMutex::Open(kStatusFileLockName)) {
    ExeModule().Lock();
    ServerStatics& statics = Statics();
    // The number is the count of live objects, not a unique id: with two objects made and one
    // gone, the next is 2 again.
    m_creationNumber = static_cast<uint32_t>(++statics.objectCount);
    DiagnosticLog(DiagDebug, kVordelServerCategory, "CVordelServer constructed, instance %u",
                  m_creationNumber);
    if (statics.objectCount == 1) InitializeStatics();
}

// FinalRelease comes first because it still needs the object's lock and instance. The status lock
// is free again by the time ReleaseStatics joins the status thread, which may be waiting for it.
CVordelServer::~CVordelServer() {
    FinalRelease();
    const LONG locks = ExeModule().Unlock();
    // The decrement stands left of the && so that the object is uncounted even while module locks
    // remain.
    if (--Statics().objectCount == 0 && locks == 0) ReleaseStatics();
    m_statusFileMutex.reset();
    m_pumpSystem.Release();
}

// The creation result is dropped and S_OK returned, so an object without a pump system still
// reaches the client; a null m_pumpSystem is what later marks the failure.
HRESULT CVordelServer::FinalConstruct() {
    DiagnosticLog(DiagDebug, kVordelServerCategory, "FinalConstruct");
    m_instance = -1;
    CoCreateInstance(CLSID_Zolan, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                     reinterpret_cast<void**>(&m_pumpSystem));
    return S_OK;
}

// Works from m_usedInstance, the slot this object is counted in, so an object that used none
// leaves at once. If the status lock isn't obtained in time, the user count, the cookie and the
// Reset Comms flag stay as they are.
void CVordelServer::FinalRelease() {
    MethodTimer timer(TimerName("FinalRelease").c_str(), m_lock, m_instance);
    DiagnosticLog(DiagDebug, kVordelServerCategory, "FinalRelease(%d)", m_instance);
    InstanceEntry* entry = InstanceAt(m_usedInstance);
    if (!entry) return;
    ServerStatics& statics = Statics();
    if (!TryEnterCriticalSectionTimed(statics.statusLock, timer.Label(), kStatusLockLimitMs,
                                      kStatusLockStepMs))
        return;
    // A revoked pump-system object may have no other owner: it ends (and
    // runs Terminate) only as this reference goes, after the status lock.
    CComPtr<IInstrument> revoked;
    {
        // The timed try has already entered the lock; the guard adopts it and just sees to leaving
        // it.
        std::lock_guard guard(statics.statusLock, std::adopt_lock);
        try {
            if (!m_borrowed && entry->cookie != 0) {
                const int instance = m_instance;
                m_instance = -1;
                // Fetched to log the reference count. Detach hands the reference to the explicit
                // Release, whose return value is the count left, so the smart pointer doesn't
                // release it again.
                CComPtr<IInstrument> held = GitInterfaceHolder<IInstrument>::Get(entry->cookie);
                if (held)
                    DiagnosticLog(DiagDebug, kVordelServerCategory,
                                  "In FinalRelease(%d), remaining references = %d", instance,
                                  static_cast<int>(held.Detach()->Release()));
            }
            // DetachInstance stands first so that a scripting object lowers the count too. With
            // two users the first to go brings it to 1 and the cookie stays; a host object that
            // brings it to 0 revokes.
            if (DetachInstance() && !m_scripting && entry->cookie != 0) {
                // Must come before the revocation, after which the cookie yields no pointer.
                revoked = GitInterfaceHolder<IInstrument>::Get(entry->cookie);
                if (CComPtr<IGlobalInterfaceTable> table = GlobalInterfaceTable())
                    table->RevokeInterfaceFromGlobal(entry->cookie);
                entry->cookie = 0;
                statics.resetComms = true;
                DiagnosticLog(DiagDebug, kVordelServerCategory, "SETTING flag Reset Comms");
            }
        } catch (...) {
            // The lock is left all the same.
        }
    }
}

// A borrower's calls go to the pump-system object already registered, not to its own. m_instance
// and m_borrowed are left untouched here.
CVordelServer::Attached CVordelServer::AttachInstance(int instance, Attach how,
                                                      const char* captureFormat) {
    InstanceEntry* entry = InstanceAt(instance);
    if (!entry || !m_pumpSystem) return Attached::No;
    Attached attached = Attached::Borrowed;
    if (entry->cookie == 0) {
        CComPtr<IUnknown> unknown;
        if (FAILED(m_pumpSystem->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))))
            return Attached::No;
        // The raw pointer outlives the Release in the log line because m_pumpSystem still holds a
        // reference.
        IUnknown* const pointer = unknown;
        DiagnosticLog(DiagDebug, "CVORDELSERVER", captureFormat, static_cast<void*>(pointer),
                      static_cast<int>(unknown.Detach()->Release()));
        DWORD cookie = 0;
        // Starts as a failure, so that a missing table counts as a failed registration.
        HRESULT hr = E_FAIL;
        if (CComPtr<IGlobalInterfaceTable> table = GlobalInterfaceTable())
            hr = table->RegisterInterfaceInGlobal(pointer, IID_IInstrument, &cookie);
        entry->cookie = SUCCEEDED(hr) ? cookie : 0;
        DiagnosticLog(DiagDebug, "GIT", "RegisterInterfaceInGlobal gitCookie=%u, hr = 0x%X",
                      static_cast<unsigned>(entry->cookie), static_cast<unsigned>(hr));
        if (entry->cookie == 0) return Attached::No;
        attached = Attached::Registered;
    }
    UseInstance(instance, how);
    return attached;
}

// Attaching twice to the same instance counts once. Moving from instance 0 to 2 lowers the users
// of 0 and raises those of 2, without revoking anything. Once set, the scripting mark stays.
void CVordelServer::UseInstance(int instance, Attach how) {
    InstanceEntry* entry = InstanceAt(instance);
    if (!entry) return;
    if (m_usedInstance != instance) {
        DetachInstance();
        ++entry->users;
        m_usedInstance = instance;
    }
    if (how == Attach::Script) m_scripting = true;
}

HRESULT CVordelServer::ForwardIdentify(BSTR configurationName, LONG options) {
    if (m_instance == -1) return E_FAIL;
    if (!m_pumpSystem) {
        DiagnosticLog(DiagError, kVordelServerCategory,
                      "The Vordel server failed to load its inproc server.");
        return E_FAIL;
    }
    // Goes through the cookie because a borrower's own m_pumpSystem isn't the registered object;
    // above, that member is tested just for having loaded.
    if (CComPtr<IInstrument> pointer = InstancePointer<IInstrument>(m_instance)) {
        try {
            pointer->Identify(configurationName, options);
        } catch (...) {
            // The pump-system server enters its failures in its error list.
        }
    }
    return S_OK;
}

// The member is cleared before the count is lowered, so a second call finds no entry and answers
// false instead of lowering twice.
bool CVordelServer::DetachInstance() {
    InstanceEntry* entry = InstanceAt(m_usedInstance);
    m_usedInstance = -1;
    return entry && --entry->users == 0;
}

std::string CVordelServer::TimerName(const char* operation) {
    return std::string("Vordel:") + operation;
}

// kDigit is 7, the terminator being taken off. "Vordel_3" has its digit at index 7 and gives 2;
// "Vordel_" is too short and gives -1. Characters after the digit are ignored, so "Vordel_12"
// gives 0.
int CVordelServer::InstanceNumberOf(const std::string& configurationName) {
    constexpr size_t kDigit = sizeof("Vordel_") - 1;
    if (configurationName.size() <= kDigit) return -1;
    const char digit = configurationName[kDigit];
    return digit >= '1' && digit <= '4' ? digit - '1' : -1;
}
