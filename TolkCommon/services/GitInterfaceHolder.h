// GitInterfaceHolder: a fresh counted pointer to an interface that its owner
// registered in the process's global interface table, fetched by cookie on
// the thread that needs it. The generic-pump adapter reaches the outside
// server of its pump this way, and the local server its pump-system objects;
// registering and revoking stay the owner's.
//
// Fetches of one interface type wait for each other, only for the table
// calls, under a lock of that type held process-wide in this library;
// fetches of different types run in parallel. The pointer answered belongs
// to the caller, who releases it after the call that needed it.
#pragma once

#include "Platform/com/CComPtr.h"
#include "Platform/com/Unknown.h"

namespace tolk {

// The interface `iid` of the object registered under `cookie`, a reference
// the caller owns; null (and "Exception" logged under "GENINST GetPointer")
// when the table answers none: a cookie of 0, a revoked cookie, an object
// without that interface. Every table answer is logged under "GIT".
IUnknown* GetInterfaceFromGlobalTable(DWORD cookie, REFIID iid);

}  // namespace tolk

template <typename Interface>
class GitInterfaceHolder {
public:
    static CComPtr<Interface> Get(DWORD cookie) {
        CComPtr<Interface> pointer;
        pointer.Attach(static_cast<Interface*>(
            tolk::GetInterfaceFromGlobalTable(cookie, tolk::IidOf<Interface>())));
        return pointer;
    }
};
