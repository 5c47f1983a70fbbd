// Registry values put directly by tests, past the functions under test.
#pragma once

#include <string>

#include "Platform/registry/RegistryValue.h"

namespace tolk::testing {

// Writes `value` as `name` of `subKey` below the current registry root,
// creating the key. Throws std::runtime_error when the registry refuses
// either step: a test that cannot set up its registry must not go on as if
// it had.
void PutRegistry(const std::string& subKey, const std::string& name, const RegistryValue& value);

}  // namespace tolk::testing
