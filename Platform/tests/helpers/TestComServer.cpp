// An in-process COM server for the tests: serves CLSID_TestGreeter.
#include "Platform/tests/helpers/TestComServer.h"

#include "Platform/com/ClassFactory.h"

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
    if (clsid != CLSID_TestGreeter) return CLASS_E_CLASSNOTAVAILABLE;
    static IClassFactory* factory = tolk::ClassFactory::Of<Greeter>().Detach();
    return factory->QueryInterface(iid, object);
}
