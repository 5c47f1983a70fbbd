// The exports of the Pexin library as an in-process COM server of the class
// PumpLuskControlServer ("PumpLusk.PumpLuskControlServer.1", threading model
// "Apartment").
#include "Pexin/PumpLuskControlServer.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/paths/Paths.h"

#define PEXIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The class as this library registers it, served from the library's own path.
tolk::ClassRegistration Registration() {
    tolk::ClassRegistration registration;
    registration.clsid = CLSID_PumpLuskControlServer;
    registration.description = "PumpLuskControlServer Class";
    registration.progId = "PumpLusk.PumpLuskControlServer.1";
    registration.versionIndependentProgId = "PumpLusk.PumpLuskControlServer";
    registration.inprocServer = tolk::ModuleFileOf(reinterpret_cast<const void*>(&Registration));
    registration.threadingModel = "Apartment";
    registration.typeLib = LIBID_PUMPLuskLib;
    return registration;
}

}  // namespace

PEXIN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_PumpLuskControlServer) return CLASS_E_CLASSNOTAVAILABLE;
    static IClassFactory* const factory = tolk::ClassFactory::Of<PumpLuskControlServer>().Detach();
    return factory->QueryInterface(iid, object);
}

// The platform never unloads a library; this answers whether it could: only
// while no object of the class is alive.
PEXIN_EXPORT HRESULT DllCanUnloadNow() {
    return PumpLuskControlServer::Objects() == 0 ? S_OK : S_FALSE;
}

PEXIN_EXPORT HRESULT DllRegisterServer() {
    return tolk::RegisterClassServer(Registration());
}

PEXIN_EXPORT HRESULT DllUnregisterServer() {
    return tolk::UnregisterClassServer(Registration());
}
