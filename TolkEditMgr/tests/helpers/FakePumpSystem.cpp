// The pump-system stand-in (TolkCommon/testsupport/FakePumpSystem.h) served
// from a library of its own (FakePumpSystem.h), where the configuration
// dialog's option bits are heard.
#include "TolkEditMgr/tests/helpers/FakePumpSystem.h"

#include "Platform/com/Bstr.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/text/Format.h"
#include "TolkCommon/testsupport/FakePumpSystem.h"

namespace {

// One record serves the whole library. It is made at first use and shared by each
// OptionBitsListener and by FakePumpSystemCalls, so the calls outlast the object that heard them.
tolk::testing::FakePumpRecord& ModuleRecord() {
    static tolk::testing::FakePumpRecord record;
    return record;
}

// Hears each Identify as "<configuration> <bits in hex>".
class OptionBitsListener final : public tolk::testing::FakePumpSystem {
public:
    OptionBitsListener() : FakePumpSystem(ModuleRecord()) {}

    HRESULT Identify(BSTR configurationName, LONG options) override {
        // The cast gives %08x the unsigned value it expects: options 5 for "Vordel_1" is kept as
        // "Vordel_1 00000005".
        Record().Add(tolk::Format("%s %08x", tolk::BstrToUtf8(configurationName).c_str(),
                                  static_cast<unsigned>(options)));
        // A success code other than S_OK: SUCCEEDED accepts it, a comparison with S_OK does not.
        return S_FALSE;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID iid,
                                                                            void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_FakePumpSystem) return CLASS_E_CLASSNOTAVAILABLE;
    // The static keeps the detached reference, so the factory stays alive between calls;
    // QueryInterface gives the caller a reference of its own.
    static IClassFactory* factory = tolk::ClassFactory::Of<OptionBitsListener>().Detach();
    return factory->QueryInterface(iid, object);
}

// Answers the live list, not a copy, so emptying it through this pointer empties what the
// listeners add to.
extern "C" __attribute__((visibility("default"))) std::vector<std::string>* FakePumpSystemCalls() {
    return &ModuleRecord().calls;
}
