// The suite's one way into its configuration in the registry (local-machine
// hive). Key paths are full paths below the hive, such as
// "Software\Halvor\Instruments"; a value name "" is the key's default value.
// No function reports an error except through its result: a missing key or
// value, a value of another type or one too long for the reading buffer
// gives the default, and a failed write is ignored.
#pragma once

#include <string>
#include <vector>

#include "Platform/com/Bstr.h"

// The key below which the suite keeps its settings.
inline constexpr const char* kInstrumentsRegistryKey = "Software\\Halvor\\Instruments";

// The DWORD value, or `defaultValue` when the key or the value is missing,
// the value is no DWORD or it does not fit 100 bytes. With `writeBack`
// nonzero, such a value is (re)written as a DWORD holding the default.
int GetRegistryInt(const std::string& subKey, const std::string& valueName, int defaultValue,
                   int writeBack = 0);

// The text of a string value (the first string of a multi-string value), or
// `defaultValue` when the key or value is missing, of another type or longer
// than 99 bytes. With `writeBack` nonzero, a missing value or one of another
// type is written with the default; a string value that is too long to read
// is left as it is.
std::string GetRegistryString(const std::string& subKey, const std::string& valueName,
                              const std::string& defaultValue, int writeBack = 0);

// Write a DWORD or a string value, creating the key and its parents first.
void SetRegistryInt(const std::string& subKey, const std::string& valueName, int value);
void SetRegistryString(const std::string& subKey, const std::string& valueName,
                       const std::string& value);

// Nonzero when the key exists or was created.
int CreateRegistryKey(const std::string& subKey);

// Stores the name of subkey i of `subKey` at `names[i]`, in case-insensitive
// order, and returns the number of subkeys (0 when the key cannot be opened).
// The caller sizes `names`; a subkey beyond its size throws
// CInvalidArgException after the names that fit have been stored.
int GetRegistrySubKeyNames(const std::string& subKey, std::vector<std::string>& names);

// The per-module configuration that fills `slot` of a configuration: the
// default value of
// "Software\Halvor\Instruments\<productKey>\Configurations\<configuration>\<slot>".
// A new BSTR that the caller frees, or null when the value is missing or
// empty (or a name is not a single key name).
BSTR GetSecondaryConfigurationName(const std::string& configuration, const std::string& productKey,
                                   const std::string& slot);

// Integer setting of one module configuration, read from
// "Software\Halvor\Instruments\<moduleType>\Configurations\<moduleConfiguration>";
// never written.
int GetInstrumentConfigurationInt(const std::string& moduleType,
                                  const std::string& moduleConfiguration,
                                  const std::string& valueName, int defaultValue);

// The pressure unit of the display from "Software\Halvor\Instruments\Locale\Pressure":
// its default value is the unit name, `Factor` the factor from psi (with '.'
// or the user's decimal separator), `Precision` the digits shown. Outputs
// start as "psi", 1.0 and 0; `factor` and `precision` may be null. Nonzero
// when the key exists.
int GetRegistryPressureUnits(std::string& unitName, float* factor, int* precision);

// The `Address` of a scanned instrument, from
// "Software\Halvor\Instruments\Scanned Instruments\<configurationName>\";
// empty when the key or the value is missing.
std::string GetAddressFromConfigurationName(BSTR configurationName);
