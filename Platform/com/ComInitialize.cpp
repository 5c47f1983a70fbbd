/*
 * Counts initialisations per thread and initialised threads per process; a thread touches the
 * shared count only when its own count leaves or returns to zero.
 */
#include "Platform/com/ComInitialize.h"

#include <mutex>
#include <vector>

#include "Platform/com/GlobalInterfaceTable.h"

namespace {

constexpr DWORD kKnownFlags =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

thread_local unsigned t_initialisations = 0;

std::mutex g_threadsLock;
unsigned g_initialisedThreads = 0;

}  // namespace

HRESULT CoInitializeEx(void* reserved, DWORD coInit) {
    if (reserved != nullptr || (coInit & ~kKnownFlags) != 0) return E_INVALIDARG;
    // S_FALSE calls count too: after two calls the count is 2, and only the second CoUninitialize
    // goes on to the process count.
    if (t_initialisations++ > 0) return S_FALSE;
    std::lock_guard lock(g_threadsLock);
    ++g_initialisedThreads;
    return S_OK;
}

void CoUninitialize() {
    if (t_initialisations == 0 || --t_initialisations > 0) return;
    std::vector<CComPtr<IUnknown>> released;  // after the lock: destructors may initialise
    std::lock_guard lock(g_threadsLock);
    if (--g_initialisedThreads == 0) released = tolk::RevokeAllGlobalInterfaces();
}
