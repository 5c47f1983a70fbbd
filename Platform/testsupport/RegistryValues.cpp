/*
 * Creates the key and then sets the value on it, turning a refusal at either step into an
 * exception that names the key and, for the second, the value.
 */
#include "Platform/testsupport/RegistryValues.h"

#include <stdexcept>

#include "Platform/registry/RegistryKey.h"

namespace tolk::testing {

void PutRegistry(const std::string& subKey, const std::string& name, const RegistryValue& value) {
    RegistryKey key;
    if (RegistryKey::Create(subKey, key) != RegistryStatus::Ok) {
        throw std::runtime_error("cannot create registry key " + subKey);
    }
    if (key.SetValue(name, value) != RegistryStatus::Ok) {
        throw std::runtime_error("cannot set registry value " + subKey + "\\" + name);
    }
}

}  // namespace tolk::testing
