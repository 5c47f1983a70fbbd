/*
 * Keeps interface pointers under numeric cookies in one process-wide table, so that code holding a
 * cookie can ask for the object again. Registering stores a counted reference, which stays until
 * its cookie is revoked or RevokeAllGlobalInterfaces empties the table. The mutex guards the map
 * and the cookie counter, and calls into registered objects are made outside it.
 */
#include "Platform/com/GlobalInterfaceTable.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

class GlobalTable final : public tolk::ComObject<IGlobalInterfaceTable> {
public:
    HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID iid, DWORD* cookie) override {
        if (cookie) *cookie = 0;
        if (!object || !cookie) return E_INVALIDARG;
        CComPtr<IUnknown> registered;
        // Queried before the lock is taken, since this runs the object's own code. On failure the
        // cookie stays 0.
        HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&registered));
        if (FAILED(hr)) return hr;
        std::lock_guard lock(m_mutex);
        *cookie = NextCookie();
        m_entries.emplace(*cookie, std::move(registered));
        return S_OK;
    }

    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
        CComPtr<IUnknown> revoked;  // released after the lock: that may run any code
        std::lock_guard lock(m_mutex);
        auto entry = m_entries.find(cookie);
        if (entry == m_entries.end()) return E_INVALIDARG;
        revoked = std::move(entry->second);
        m_entries.erase(entry);
        return S_OK;
    }

    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID iid, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        CComPtr<IUnknown> registered;
        {
            std::lock_guard lock(m_mutex);
            auto entry = m_entries.find(cookie);
            if (entry == m_entries.end()) return E_INVALIDARG;
            // This copy holds its own reference, so the object survives a revoke on another thread
            // between the unlock and the query below.
            registered = entry->second;
        }
        return registered->QueryInterface(iid, object);
    }

    // Moves the references out to the caller, so the objects are released when the caller drops
    // the vector, after the lock is gone.
    std::vector<CComPtr<IUnknown>> RevokeAll() {
        std::vector<CComPtr<IUnknown>> revoked;
        std::lock_guard lock(m_mutex);
        for (auto& [cookie, registered] : m_entries) revoked.push_back(std::move(registered));
        m_entries.clear();
        return revoked;
    }

private:
    // Call with m_mutex held. After 0xFFFFFFFF the counter wraps to 0, which is skipped because it
    // marks a failed registration; 1 comes next unless still registered.
    DWORD NextCookie() {
        do ++m_lastCookie;
        while (m_lastCookie == 0 || m_entries.contains(m_lastCookie));
        return m_lastCookie;
    }

    std::mutex m_mutex;
    std::map<DWORD, CComPtr<IUnknown>> m_entries;
    DWORD m_lastCookie = 0;
};

// The table lives as long as the process: what is registered in it is
// released by the last CoUninitialize, never by the teardown at exit.
GlobalTable* Table() {
    static GlobalTable* table = [] {
        auto* made = new GlobalTable;
        made->AddRef();
        return made;
    }();
    return table;
}

}  // namespace

namespace tolk {

// The factory's creator queries the one shared table, so each creation reaches the same entries.
IClassFactory* GlobalInterfaceTableClass() {
    static ClassFactory* factory = [] {
        auto* made = new ClassFactory(
            [](REFIID iid, void** object) { return Table()->QueryInterface(iid, object); });
        made->AddRef();
        return made;
    }();
    return factory;
}

std::vector<CComPtr<IUnknown>> RevokeAllGlobalInterfaces() {
    return Table()->RevokeAll();
}

}  // namespace tolk
