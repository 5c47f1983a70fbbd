/*
 * Writes a module's name as a string into the registry, below "Vordel_1" and the slot.
 */
#include "TolkXML/testsupport/SystemSlots.h"

#include "TolkXML/ZolanRegistry.h"

namespace tolk::testing {

void FillSlot(const std::string& slot, const std::string& module) {
    PutRegistry(ZolanModuleKey("Vordel_1") + "\\" + slot, "", RegistryValue::FromString(module));
}

}  // namespace tolk::testing
