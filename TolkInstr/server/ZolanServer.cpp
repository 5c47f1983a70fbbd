// The exports of the TolkInstr library as the in-process COM server of the
// class Zolan (ZolanClass.h).
#include "Platform/com/ClassRegistration.h"
#include "Platform/paths/Paths.h"
#include "TolkInstr/server/ZolanApplication.h"
#include "TolkInstr/server/ZolanClass.h"

#define TOLKINSTR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The class as this library registers it, served from the library's own path.
tolk::ClassRegistration Registration() {
    tolk::ClassRegistration registration;
    registration.clsid = CLSID_Zolan;
    registration.description = "Halvor Zolan DLL";
    registration.progId = "Halvor.ZolanDLL.1";
    registration.versionIndependentProgId = "Halvor.ZolanDLL";
    registration.inprocServer = tolk::ModuleFileOf(reinterpret_cast<const void*>(&Registration));
    registration.threadingModel = "Both";
    registration.programmable = true;
    registration.typeLib = LIBID_ZolanLib;
    return registration;
}

}  // namespace

TOLKINSTR_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return GetZolanClassObject(clsid, iid, object);
}

TOLKINSTR_EXPORT HRESULT DllRegisterServer() {
    return tolk::RegisterClassServer(Registration());
}

TOLKINSTR_EXPORT HRESULT DllUnregisterServer() {
    return tolk::UnregisterClassServer(Registration());
}
