// A call's request as the stub of a host interface receives it from a
// client process: the stub reads the arguments, calls the object (the fake
// generic-pump server, or a scriptable object for IVordelServer and plain
// IDispatch) and writes the reply.
//
// Input: one byte that picks the interface (IInstrument, IInstrument2,
// IInstrumentData, IVordelServer, IDispatch), one byte of method number,
// then the request's bytes.
#include "Platform/rpc/DispatchMarshal.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "fuzz/FakePumpScript.h"
#include "fuzz/FuzzInput.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

class Scriptable final : public tolk::ComObject<tolk::TableDispatch<IVordelServer>> {
public:
    HRESULT get_statusDetail(BSTR* detail) override {
        if (!detail) return E_POINTER;
        *detail = tolk::BstrFromUtf8("<ZolanStatusDetail/>");
        return S_OK;
    }
    HRESULT startRivokDiagnostics() override { return S_OK; }
    HRESULT startIxtalDiagnostics(LONG) override { return S_OK; }
    HRESULT getInactivitySeconds(LONG* seconds) override {
        if (!seconds) return E_POINTER;
        *seconds = 0;
        return S_OK;
    }
    HRESULT identify(BSTR, LONG) override { return S_OK; }
};

CComPtr<IUnknown> MakeObject(REFIID iid) {
    CComPtr<IUnknown> object;
    if (iid == IID_IVordelServer || iid == IID_IDispatch) {
        tolk::CreateComObject<Scriptable>(iid, reinterpret_cast<void**>(&object));
        return object;
    }
    auto factory = tolk::sim::MakeGenericPumpFactory(
        std::make_shared<tolk::sim::GenericPumpServer>(tolk::fuzz::FakePumpScript()));
    factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object));
    return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const IID* const interfaces[] = {&IID_IInstrument, &IID_IInstrument2, &IID_IInstrumentData,
                                     &IID_IVordelServer, &IID_IDispatch};
    const IID& iid = *interfaces[input.Choice(std::size(interfaces))];
    const uint32_t method = input.Byte();
    const std::string request = input.RestAsText();

    const tolk::rpc::InterfaceMarshaller* marshaller = tolk::rpc::FindMarshaller(iid);
    Check(marshaller != nullptr, "every host interface has a stub");
    CComPtr<IUnknown> object = MakeObject(iid);
    Check(object != nullptr, "the object answers the interface");
    tolk::rpc::WireReader arguments(request);
    tolk::rpc::WireWriter results;
    marshaller->callStub(object, method, arguments, results);
    Check(arguments.Ok() || results.Bytes().empty(), "a request that fails answers nothing");
    return 0;
}
