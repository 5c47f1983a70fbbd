// The proxy and stub of the dual interface IVordelServer: its IDispatch side
// goes through Platform/rpc/DispatchMarshal.h (method numbers 1 to 4), its
// own members, in vtable order from rpc::kFirstDualMethod, through the
// codecs of HostWire.h.
#include "Platform/rpc/DispatchMarshal.h"
#include "TolkCommon/instrument/HostWire.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"

namespace {

using namespace tolk::host_wire;
using tolk::rpc::kFirstDualMethod;

// The calling side: each override hands Forward its arguments and its method number. The offset
// from kFirstDualMethod must equal the member's index in kOwnStubs, or the call would reach
// another member.
class VordelServerProxy final
    : public HostProxy<IVordelServer, tolk::rpc::DispatchProxy<IVordelServer>> {
public:
    using HostProxy::HostProxy;

    HRESULT get_statusDetail(BSTR* detail) override {
        return Forward<&IVordelServer::get_statusDetail>(kFirstDualMethod, detail);
    }
    HRESULT startRivokDiagnostics() override {
        return Forward<&IVordelServer::startRivokDiagnostics>(kFirstDualMethod + 1);
    }
    HRESULT startIxtalDiagnostics(LONG m) override {
        return Forward<&IVordelServer::startIxtalDiagnostics>(kFirstDualMethod + 2, m);
    }
    HRESULT getInactivitySeconds(LONG* seconds) override {
        return Forward<&IVordelServer::getInactivitySeconds>(kFirstDualMethod + 3, seconds);
    }
    HRESULT identify(BSTR name, LONG options) override {
        return Forward<&IVordelServer::identify>(kFirstDualMethod + 4, name, options);
    }
};

// Kept in the declaration order of IVordelServer, which the proxy's offsets 0 to 4 follow as well;
// a new member belongs at the same place in all three.
const std::array<StubEntry<IVordelServer>, 5> kOwnStubs = {
    Stub<&IVordelServer::get_statusDetail>,
    Stub<&IVordelServer::startRivokDiagnostics>,
    Stub<&IVordelServer::startIxtalDiagnostics>,
    Stub<&IVordelServer::getInactivitySeconds>,
    Stub<&IVordelServer::identify>,
};

// The cast is unchecked, so object must really point to an IVordelServer.
HRESULT CallVordelServer(IUnknown* object, uint32_t method, WireReader& in, WireWriter& out) {
    auto* server = static_cast<IVordelServer*>(object);
    if (method < kFirstDualMethod) return tolk::rpc::CallDispatchStub(server, method, in, out);
    // Numbers passed on start at 1: get_statusDetail arrives as kFirstDualMethod and becomes 1,
    // identify becomes 5. The test above keeps the unsigned subtraction from wrapping.
    return Dispatch(kOwnStubs, server, method - kFirstDualMethod + 1, in, out);
}

// Constructed during static initialization, it ties the interface identifier to the proxy factory
// and the stub function.
const tolk::rpc::MarshallerRegistration g_vordelServer(
    {IID_IVordelServer, tolk::rpc::MakeProxy<IVordelServer, VordelServerProxy>, CallVordelServer});

}  // namespace
