// What the tests of the Rivok diagnostics program share: a simulated
// organizer on loopback and its configuration in the test's registry.
#pragma once

#include <string>

#include "Platform/testsupport/RegistryValues.h"
#include "Simulators/ethernet/RivokOrganizerModel.h"
#include "Simulators/ethernet/ServedModel.h"
#include "TolkXML/ZolanRegistry.h"

namespace rivok_testing {

using SimulatedOrganizer = tolk::sim::ServedModel<tolk::sim::RivokOrganizerModel>;

// The organizer of the system "Vordel_1": its slot names "Rivok_1", model
// "Rivok", serial number "RV1", name "Organizer" and the address `url`.
inline void ConfigureOrganizer(const std::string& url) {
    using tolk::RegistryValue;
    using tolk::testing::PutRegistry;
    const std::string configurations = kZolanConfigurationsKey;
    PutRegistry(configurations + "\\Vordel_1\\Rivok", "", RegistryValue::FromString("Rivok_1"));
    const std::string key = configurations + "\\Rivok_1";
    PutRegistry(key, "Model", RegistryValue::FromString("Rivok"));
    PutRegistry(key, "SN", RegistryValue::FromString("RV1"));
    PutRegistry(key, "Name", RegistryValue::FromString("Organizer"));
    PutRegistry("Software\\Halvor\\Instruments\\Rivok\\Configurations\\Rivok#RV1", "URL",
                RegistryValue::FromString(url));
}

// `address` ("127.0.0.1:<port>") written with as many leading zeros in its
// last number as make it `length` characters long; the same address.
inline std::string PaddedAddress(const std::string& address, size_t length) {
    const size_t lastDot = address.rfind('.');
    const size_t zeros = length > address.size() ? length - address.size() : 0;
    return address.substr(0, lastDot + 1) + std::string(zeros, '0') + address.substr(lastDot + 1);
}

}  // namespace rivok_testing
