/*
 * Fetches a counted interface pointer from the process's global interface table by cookie. The one
 * entry point finds the lock of the requested interface type, then creates the table object and
 * asks it for the pointer while holding that lock. Failures and exceptions alike end as a null
 * result.
 */
#include "TolkCommon/services/GitInterfaceHolder.h"

#include <map>
#include <memory>
#include <mutex>

#include "Platform/com/ClassObjects.h"
#include "Platform/com/GlobalInterfaceTable.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace tolk {
namespace {

// The lock of one interface type, made on its first use; the locks live as
// long as the process, so a fetch never waits for another type's.
std::mutex& LockOfInterface(REFIID iid) {
    static std::mutex tableLock;
    static std::map<IID, std::unique_ptr<std::mutex>> locks;
    // Held only for the lookup. The returned reference stays valid afterwards, since no entry is
    // ever erased and map nodes do not move.
    std::lock_guard guard(tableLock);
    std::unique_ptr<std::mutex>& lock = locks[iid];
    if (!lock) lock = std::make_unique<std::mutex>();
    return *lock;
}

}  // namespace

IUnknown* GetInterfaceFromGlobalTable(DWORD cookie, REFIID iid) {
    IUnknown* object = nullptr;
    try {
        std::lock_guard guard(LockOfInterface(iid));
        // Declared after the guard, so the table is released before the lock is.
        CComPtr<IGlobalInterfaceTable> table;
        if (SUCCEEDED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IGlobalInterfaceTable,
                                       reinterpret_cast<void**>(&table)))) {
            const HRESULT hr =
                table->GetInterfaceFromGlobal(cookie, iid, reinterpret_cast<void**>(&object));
            DiagnosticLog(DiagDebug, "GIT", "GetInterfaceFromGlobal gitCookie=%u, hr = 0x%X",
                          static_cast<unsigned>(cookie), static_cast<unsigned>(hr));
            if (FAILED(hr)) object = nullptr;
        }
    } catch (...) {
        object = nullptr;
    }
    // Logged for every null result, a failed HRESULT included, not just for a caught exception.
    if (!object) DiagnosticLog(DiagDebug, "GENINST GetPointer", "Exception");
    return object;
}

}  // namespace tolk
