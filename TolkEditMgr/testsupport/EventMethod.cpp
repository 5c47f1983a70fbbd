/*
 * Prepares the model, registry and installed data, fills the slots of "Vordel_1", and then builds
 * and initializes a method on that configuration; Pexin gets no slot and is added to the finished
 * method by name.
 */
#include "TolkEditMgr/testsupport/EventMethod.h"

#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

using tolk::testing::FillSlot;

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
