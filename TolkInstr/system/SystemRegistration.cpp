// The pump system names the suite to the outside network-registration
// component at the end of every Identify: it registers the suite's short
// name with the two address key names while it serves a module of its own,
// and unregisters them when it serves generic pumps only. The component is
// a local server outside the suite; when it cannot be created nothing
// happens, and what it answers is not looked at.
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkInstr/system/ZolanSystem.h"

namespace {

constexpr const char* kAddressKey = "Tolkip";
constexpr const char* kMacKey = "Tolkmac";
constexpr const char* kShortName = "Tolk";
// The four decimal digits the component expects with a registration.
constexpr const char* kRegistrationCode = "4217";

}  // namespace

void CZolanSystem::Register() const {
    CComPtr<INetworkRegistration> component;
    if (CoCreateInstance(CLSID_NetworkRegistration, nullptr, CLSCTX_LOCAL_SERVER,
                         IID_INetworkRegistration, reinterpret_cast<void**>(&component)) != S_OK ||
        !component) {
        return;
    }
    // A text that cannot be allocated throws ComError(E_OUTOFMEMORY), which
    // Identify logs.
    const CComBSTR addressKey(kAddressKey);
    const CComBSTR macKey(kMacKey);
    if (m_anyModule) {
        const CComBSTR shortName(kShortName);
        const CComBSTR code(kRegistrationCode);
        component->Register(addressKey, macKey, shortName, code);
    } else {
        component->Unregister(addressKey, macKey);
    }
}
