#include "TolkEditMgr/testsupport/EventMethod.h"

#include "Platform/registry/RegistryKey.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

void FillSlot(const std::string& slot, const std::string& module) {
    tolk::RegistryKey key;
    if (tolk::RegistryKey::Create(ZolanModuleKey("Vordel_1") + "\\" + slot, key) ==
        tolk::RegistryStatus::Ok) {
        key.SetValue("", tolk::RegistryValue::FromString(module));
    }
}

}  // namespace

std::unique_ptr<ZolanMethod> MakeEventMethod() {
    SetInstrumentModelID("Zolan");
    CreateRegistryKey(kInstrumentsRegistryKey);
    ProvideInstalledData();
    FillSlot("Vordel2", "Tamber_2");
    FillSlot("Vordel3", "Fennick_3");
    FillSlot("Rivok", "Rivok_1");
    auto method = std::make_unique<ZolanMethod>("Vordel_1", nullptr);
    CComBSTR empty("");
    method->Initialize(empty);
    method->AddModule("Pexin", "tPexin");
    return method;
}
