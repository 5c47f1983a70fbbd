// What the tests of the Ixtal diagnostics program share: simulated pumps on
// loopback and their configuration in the test's registry.
#pragma once

#include <string>

#include "Platform/testsupport/RegistryValues.h"
#include "Platform/text/Format.h"
#include "Simulators/ethernet/IxtalPumpModel.h"
#include "Simulators/ethernet/ServedModel.h"

namespace diag_testing {

// An Ixtal pump model served at a free loopback port.
using SimulatedPump = tolk::sim::ServedModel<tolk::sim::IxtalPumpModel>;

inline const std::string kConfigurations = "Software\\Halvor\\Instruments\\Zolan\\Configurations";

// The default value of a pump slot key below the configurations.
inline void PutSlot(const std::string& slotKey, const std::string& text) {
    tolk::testing::PutRegistry(kConfigurations + "\\" + slotKey, "",
                               tolk::RegistryValue::FromString(text));
}

// Pump n of the system "Vordel_1": its slot names `configuration` (by
// default "Drevin_<n>"), model "Drevin", serial number "SN<n>", name
// "Pump <n>" and the address `url`.
inline void ConfigurePump(int n, const std::string& url, std::string configuration = {}) {
    using tolk::RegistryValue;
    using tolk::testing::PutRegistry;
    if (configuration.empty()) configuration = tolk::Format("Drevin_%d", n);
    PutSlot(tolk::Format("Vordel_1\\Vordel%d", n), configuration);
    const std::string key = kConfigurations + "\\" + configuration;
    PutRegistry(key, "Model", RegistryValue::FromString("Drevin"));
    PutRegistry(key, "SN", RegistryValue::FromString(tolk::Format("SN%d", n)));
    PutRegistry(key, "Name", RegistryValue::FromString(tolk::Format("Pump %d", n)));
    PutRegistry(
        tolk::Format("Software\\Halvor\\Instruments\\Drevin\\Configurations\\Drevin#SN%d", n),
        "URL", RegistryValue::FromString(url));
}

}  // namespace diag_testing
