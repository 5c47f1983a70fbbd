/*
 * Keeps the class objects registered in this process and finds or creates objects from them. A
 * lookup tries the table first, then an in-process server, then a local server, as far as the
 * caller's context allows. Registration also opens an endpoint for local-server classes once
 * ServeLocalClasses has marked the process as a server program. One mutex guards the table, and
 * objects taken out of it are released after that mutex is free.
 */
#include "Platform/com/ClassObjects.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/clock/EnvironmentClock.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/GlobalInterfaceTable.h"
#include "Platform/com/InprocServer.h"
#include "Platform/process/ProcessState.h"
#include "Platform/rpc/Activation.h"
#include "Platform/rpc/Server.h"

namespace {

// Read at registration time, so classes registered before ServeLocalClasses runs get no endpoint.
std::atomic<bool> g_serverProgram{false};

bool NamesAServer(DWORD context) {
    return (context & CLSCTX_ALL) != 0;
}

// The class objects registered in this process.
class ClassTable {
public:
    DWORD Add(REFCLSID clsid, IUnknown* object, DWORD context) {
        std::lock_guard lock(m_mutex);
        DWORD cookie = NextCookie();
        // The entry holds its own reference to the object until it is removed.
        m_entries.push_back({cookie, clsid, context, object});
        return cookie;
    }

    // Takes the registration out; its object is released by the caller,
    // outside the table's lock, since releasing it may run any code.
    bool Remove(DWORD cookie, CComPtr<IUnknown>& object) {
        std::lock_guard lock(m_mutex);
        auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const Entry& e) { return e.cookie == cookie; });
        if (entry == m_entries.end()) return false;
        // Moving the reference out leaves a null pointer in the entry, so erasing it releases
        // nothing under the lock. Erasing also keeps the others in order, which Find relies on.
        object = std::move(entry->object);
        m_entries.erase(entry);
        return true;
    }

    // Takes out every registration made since the platform's own classes;
    // their objects are released by the caller.
    std::vector<CComPtr<IUnknown>> RemoveRegistered() {
        std::lock_guard lock(m_mutex);
        std::vector<CComPtr<IUnknown>> objects;
        for (size_t i = m_builtIn; i < m_entries.size(); ++i) {
            objects.push_back(std::move(m_entries[i].object));
        }
        // The dropped entries were emptied by the moves above, so no Release runs while the mutex
        // is held.
        m_entries.resize(m_builtIn);
        return objects;
    }
    // The registrations made so far are the platform's own.
    void KeepAsBuiltIn() {
        std::lock_guard lock(m_mutex);
        m_builtIn = m_entries.size();
    }

    // The latest registration of the class whose context overlaps `context`.
    CComPtr<IUnknown> Find(REFCLSID clsid, DWORD context) {
        std::lock_guard lock(m_mutex);
        // Searches from the back so that a later registration hides an earlier one of the same
        // class, and the earlier one shows again once the later is revoked.
        auto entry = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry& e) {
            return e.clsid == clsid && (e.context & context) != 0;
        });
        // The returned pointer takes its own reference while the lock is held, so a concurrent
        // Remove cannot destroy the object under the caller.
        return entry == m_entries.rend() ? nullptr : entry->object;
    }

private:
    struct Entry {
        DWORD cookie;
        CLSID clsid;
        DWORD context;
        CComPtr<IUnknown> object;
    };

    // Call with the mutex held. The counter may wrap: after 0xFFFFFFFF comes 0, which is skipped
    // because it means no registration, and then any cookie still in the table is skipped too.
    DWORD NextCookie() {
        auto inUse = [&](DWORD cookie) {
            return std::any_of(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.cookie == cookie; });
        };
        do ++m_lastCookie;
        while (m_lastCookie == 0 || inUse(m_lastCookie));
        return m_lastCookie;
    }

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    DWORD m_lastCookie = 0;
    // Entries below this index are the platform's own and survive RemoveRegistered.
    size_t m_builtIn = 0;
};

ClassTable& Classes() {
    // Outlives everything torn down at exit; starts with the platform's own classes.
    static auto* table = [] {
        auto* classes = new ClassTable;
        classes->Add(CLSID_StdGlobalInterfaceTable, tolk::GlobalInterfaceTableClass(),
                     CLSCTX_INPROC_SERVER);
        classes->KeepAsBuiltIn();
        return classes;
    }();
    return *table;
}

// Registrations of the process's programs and tests end; the objects go
// outside the table's lock.
const tolk::ProcessStateReset g_forgetRegistrations([] { Classes().RemoveRegistered(); });

// Each step runs only if the one before it succeeded, and the first failure is what the caller
// gets. `object` must not be null.
HRESULT GetInprocServerClassObject(REFCLSID clsid, REFIID iid, void** object) {
    std::string path;
    HRESULT hr = tolk::FindInprocServer(clsid, path);
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    if (SUCCEEDED(hr)) hr = tolk::LoadInprocServer(path, getClassObject);
    if (SUCCEEDED(hr)) hr = getClassObject(clsid, iid, object);
    if (FAILED(hr)) *object = nullptr;
    return hr;
}

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie) {
    if (cookie) *cookie = 0;
    if (!classObject || !cookie || !NamesAServer(context) ||
        (flags != REGCLS_MULTIPLEUSE && flags != REGCLS_MULTI_SEPARATE))
        return E_INVALIDARG;
    *cookie = Classes().Add(clsid, classObject, context);
    if (!(context & CLSCTX_LOCAL_SERVER) || !g_serverProgram) return S_OK;
    // The endpoint is opened under the cookie, so the table entry has to exist first. If opening
    // fails, the entry is taken out again and the caller gets cookie 0 with the error.
    const HRESULT hr = tolk::rpc::OpenEndpoint(clsid, classObject, *cookie);
    if (FAILED(hr)) {
        CComPtr<IUnknown> object;
        Classes().Remove(*cookie, object);
        *cookie = 0;
    }
    return hr;
}

// Closes the endpoint before the table lets go of the object. The local `object` holds the last
// table reference until the function returns, after Remove has unlocked the table.
HRESULT CoRevokeClassObject(DWORD cookie) {
    tolk::rpc::CloseEndpoint(cookie);
    CComPtr<IUnknown> object;
    return Classes().Remove(cookie, object) ? S_OK : CO_E_OBJNOTREG;
}

namespace tolk {

void ServeLocalClasses() {
    UseClockOfEnvironment();
    g_serverProgram = true;
}

}  // namespace tolk

// Registered classes win over servers found elsewhere, which is how a fake registered by a test
// takes the place of a real component.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid,
                         void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (serverInfo || !NamesAServer(context)) return E_INVALIDARG;
    if (CComPtr<IUnknown> registered = Classes().Find(clsid, context))
        return registered->QueryInterface(iid, object);
    HRESULT hr = REGDB_E_CLASSNOTREG;
    if (context & CLSCTX_INPROC_SERVER) {
        hr = GetInprocServerClassObject(clsid, iid, object);
        // Only "not registered" moves on to the local server. Any other failure, such as a server
        // that was found but did not load, is reported as it is.
        if (hr != REGDB_E_CLASSNOTREG) return hr;
    }
    if (context & CLSCTX_LOCAL_SERVER)
        return tolk::rpc::GetLocalServerClassObject(clsid, iid, object);
    return hr;
}

// Gets the class's factory, uses it for one object and releases it on return; the new object
// carries its own reference.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    CComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, iid, object);
    // The caller sees null on failure, whatever the factory left in *object.
    if (FAILED(hr)) *object = nullptr;
    return hr;
}
