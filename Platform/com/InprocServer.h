// The libraries that serve in-process classes, loaded once per process.
#pragma once

#include <string>

#include "Platform/com/ClassObjects.h"

namespace tolk {

// Sets `getClassObject` to the DllGetClassObject of the library at `path`,
// which is loaded on first use and stays loaded for the life of the process.
// CO_E_DLLNOTFOUND when the path is not absolute or the library cannot be
// loaded; CO_E_ERRORINDLL when it does not export DllGetClassObject.
HRESULT LoadInprocServer(const std::string& path, LPFNGETCLASSOBJECT& getClassObject);

// The type of an in-process server's DllRegisterServer and DllUnregisterServer.
using LPFNREGISTERSERVER = HRESULT (*)();
// Sets `entry` to the exported function `name` of the library at `path`
// (DllRegisterServer, DllUnregisterServer), loaded as above; the same
// failures, CO_E_ERRORINDLL when it does not export `name`.
HRESULT FindInprocServerEntry(const std::string& path, const char* name, void*& entry);

}  // namespace tolk
