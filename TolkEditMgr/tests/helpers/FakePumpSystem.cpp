// The in-process stand-in for the pump-system server's class
// (FakePumpSystem.h).
#include "TolkEditMgr/tests/helpers/FakePumpSystem.h"

#include "Platform/com/Bstr.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/com/ComObject.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/HostInterfaces.h"

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class FakePumpSystem final : public tolk::ComObject<IInstrument> {
public:
    HRESULT Identify(BSTR configurationName, LONG options) override {
        Calls().push_back(tolk::Format("%s %08x", tolk::BstrToUtf8(configurationName).c_str(),
                                       static_cast<unsigned>(options)));
        return S_FALSE;
    }
    HRESULT RetrieveMethod(BSTR*) override { return E_NOTIMPL; }
    HRESULT PrintMethod(BSTR, LONG, _InstrPrintType, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetupMethod(BSTR, bool, bool, LONG) override { return E_NOTIMPL; }
    HRESULT SupplyMethodParameters(LONG) override { return E_NOTIMPL; }
    HRESULT PrintMethodParameters(LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT AtMethodConditions(bool*) override { return E_NOTIMPL; }
    HRESULT PrintFunction(LONG, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT RunFunctions(BSTR) override { return E_NOTIMPL; }
    HRESULT EnableRun(bool, float) override { return E_NOTIMPL; }
    HRESULT TriggerMethod() override { return E_NOTIMPL; }
    HRESULT Stop(LONG) override { return E_NOTIMPL; }
    HRESULT Describe(_InstrDescription*, SHORT*, IID**) override { return E_NOTIMPL; }
    HRESULT GetStatusDetail(_InstrStatus*, bool*, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetStatus(_InstrStatus*, bool*) override { return E_NOTIMPL; }
    HRESULT GetErrorInfo(LONG*, _InstrErrorInfo**) override { return E_NOTIMPL; }
    HRESULT ShowControlPanel(LONG) override { return E_NOTIMPL; }
    HRESULT GetPostRunReport(BSTR*) override { return E_NOTIMPL; }
    HRESULT PrintPostRunReport(LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetConfiguration(LONG) override { return E_NOTIMPL; }
    HRESULT PrintConfiguration(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetFunctions(LONG*, _InstrFunction**) override { return E_NOTIMPL; }
    HRESULT GetInstrumentImages(LONG, LONG*, BSTR**) override { return E_NOTIMPL; }
    HRESULT Terminate() override { return E_NOTIMPL; }
    HRESULT RequestExclusive(LONG, bool*, LONG) override { return E_NOTIMPL; }
    HRESULT ReleaseExclusive() override { return E_NOTIMPL; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID iid,
                                                                            void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_FakePumpSystem) return CLASS_E_CLASSNOTAVAILABLE;
    static IClassFactory* factory = tolk::ClassFactory::Of<FakePumpSystem>().Detach();
    return factory->QueryInterface(iid, object);
}

extern "C" __attribute__((visibility("default"))) std::vector<std::string>* FakePumpSystemCalls() {
    return &Calls();
}
