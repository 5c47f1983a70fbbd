// The registry key that holds the transport settings of one configuration of
// a module type.
#pragma once

#include <string>

#include "Platform/registry/RegistryKey.h"

// Opens "Software\Halvor\Instruments\<typeName>\Configurations\<configuration>",
// creating it when missing and opening it as it is when it cannot be created.
// False when neither works or a name is not a single key name.
bool OpenConfigurationKey(const std::string& typeName, const std::string& configuration,
                          tolk::RegistryKey& key);
