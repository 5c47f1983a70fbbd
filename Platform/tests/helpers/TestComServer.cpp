// An in-process COM server for the tests: serves CLSID_TestGreeter.
#include "Platform/tests/helpers/TestComServer.h"

#include "Platform/com/ClassFactory.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/paths/Paths.h"

namespace {

class Greeter final : public tolk::ComObject<ITestGreeter> {
public:
    HRESULT Greet(BSTR* greeting) override {
        if (!greeting) return E_POINTER;
        *greeting = tolk::BstrFromUtf8("hello from TestComServer");
        return S_OK;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID iid,
                                                                            void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Any other id, CLSID_TestStranger among them, is refused with *object already null.
    if (clsid != CLSID_TestGreeter) return CLASS_E_CLASSNOTAVAILABLE;
    // One factory is made on the first call and shared by the later ones. Detach gives up the
    // reference without releasing it, so the pointer stays valid, and QueryInterface adds the
    // caller's own reference.
    static IClassFactory* factory = tolk::ClassFactory::Of<Greeter>().Detach();
    return factory->QueryInterface(iid, object);
}

namespace {

// The class as this library registers it, from the library's own path.
tolk::ClassRegistration Registration() {
    tolk::ClassRegistration registration;
    registration.clsid = CLSID_TestGreeter;
    registration.description = "Test Greeter";
    registration.progId = "Tolk.TestGreeter.1";
    registration.versionIndependentProgId = "Tolk.TestGreeter";
    // The address of a function in this library identifies the module, so the path found is the
    // library's and not that of the program that loaded it.
    registration.inprocServer = tolk::ModuleFileOf(reinterpret_cast<const void*>(&Registration));
    registration.threadingModel = "Both";
    return registration;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    return tolk::RegisterClassServer(Registration());
}

// Builds the same description as DllRegisterServer, so what is removed matches what was
// registered.
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    return tolk::UnregisterClassServer(Registration());
}
