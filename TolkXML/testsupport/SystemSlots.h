// The system configuration's slots, filled directly by tests and screenshot
// programs below the registry root of the running test.
#pragma once

#include <string>

#include "Platform/testsupport/RegistryValues.h"

namespace tolk::testing {

// Slot `slot` ("Vordel2", "Rivok", ...) of the system configuration
// "Vordel_1" is filled by the module configuration `module`.
void FillSlot(const std::string& slot, const std::string& module);

}  // namespace tolk::testing
