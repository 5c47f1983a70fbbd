// Where the pump system's module configurations live in the registry, and
// the lookup of the module configuration that fills a slot of a system
// configuration.
#pragma once

#include <string>

// The key of the pump system's configurations (below the local-machine hive).
inline constexpr const char* kZolanConfigurationsKey =
    "Software\\Halvor\\Instruments\\Zolan\\Configurations";

// The module configuration that fills `slot` ("Vordel2", "Rivok", ...) of
// the system configuration `configuration`: the default value of its slot
// key. Empty when there is none, and when it is not a single key name (it
// is used as one below kZolanConfigurationsKey).
std::string ZolanSlotConfiguration(const char* configuration, const char* slot);

// The key of one module configuration, kZolanConfigurationsKey\<module>.
std::string ZolanModuleKey(const std::string& moduleConfiguration);

// The key (below kZolanConfigurationsKey) of pump `pump` (0 to 2 for A to C)
// of the Pexin module of the system configuration `configuration`:
// "<Pexin configuration>\<letter>", the Pexin configuration being the one
// the system's "Pexin" slot names, "Pexin_1" without one (or with a name
// that is not a single key name).
std::string ZolanPexinPumpKey(const char* configuration, int pump);
