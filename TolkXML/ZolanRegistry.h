// Where the pump system's configurations live in the registry, the lookup of
// the module configuration that fills a slot of a system configuration, and
// the configuration registry helpers that the documents, the editor pages and
// the configuration dialog share.
//
// The helpers work on single values below the local-machine hive, on a key
// path that the caller gives in pieces: "root\sub" (or "root\middle\name")
// joined with one backslash each, an empty piece leaving out its segment.
// Readers with a default and writers create the key when it is missing.
//
// The readers take a value only in its own form (a DWORD of four bytes, a
// text of at most 99 bytes). A value that is there in another form or is too
// long is left as it is, logged under "Registry" and answered with the
// default; only a missing value is ever written with the default. Every other
// failure (a key that cannot be opened or made, a damaged registry file) is
// silent: readers give their fallback, writers and deleters do nothing.
#pragma once

#include <cstdint>
#include <string>

namespace tolk {
class RegistryKey;
}

// The key of every instrument type's settings (below the local-machine hive).
inline constexpr const char* kInstrumentsKey = "Software\\Halvor\\Instruments";

// The key of the pump system's configurations (below the local-machine hive).
inline constexpr const char* kZolanConfigurationsKey =
    "Software\\Halvor\\Instruments\\Zolan\\Configurations";

// The pump system's own key, and its value that tells the pump-system server
// at its next Identify that the configuration changed since it last read it
// (DWORD, 1 when changed; the server writes it back as 0).
inline constexpr const char* kZolanKey = "Software\\Halvor\\Instruments\\Zolan";
inline constexpr const char* kConfigChangedValue = "ConfigChanged";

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

// The DWORD `valueName` of root\sub, the key made when missing. A missing
// value is stored as `defaultValue`, which is returned.
int GetConfigInt(const std::string& root, const std::string& sub, const std::string& valueName,
                 int defaultValue);
// The text of `valueName` of root\sub, the key made when missing. A missing
// value is stored as `defaultText` (REG_SZ), which is returned.
std::string GetConfigString(const std::string& root, const std::string& sub,
                            const std::string& valueName, const std::string& defaultText);
// The text of `valueName` of root\sub; empty when the key or a usable value
// is missing. Creates and writes nothing.
std::string GetConfigString(const std::string& root, const std::string& sub,
                            const std::string& valueName);
// Whether the key root\middle\name (root\name for an empty middle) exists.
// When it does and `defaultValue` is given, the key's default value is copied
// into it when that is a text of at most 99 bytes; otherwise `defaultValue`
// keeps what it held.
bool ConfigKeyExists(const std::string& root, const std::string& middle, const std::string& name,
                     std::string* defaultValue = nullptr);
// With `create`: makes root\middle\name when missing and stores `text` as its
// default value. Without: deletes the subkey `name` of root\middle, which
// stays when it has subkeys of its own; a missing one is no error.
void SetConfigKey(bool create, const std::string& root, const std::string& middle,
                  const std::string& name, const std::string& text);
// Stores `valueName` of root\sub as REG_DWORD or REG_SZ, the key made when
// missing.
void SetConfigInt(const std::string& root, const std::string& sub, const std::string& valueName,
                  int value);
void SetConfigString(const std::string& root, const std::string& sub, const std::string& valueName,
                     const std::string& text);
// Deletes `valueName` of root\sub when the key exists.
void DeleteConfigValue(const std::string& root, const std::string& sub,
                       const std::string& valueName);

// The value kinds SetIndexedValue writes.
enum class IndexedValueType { Dword, String };

// Writes the value `baseName` followed by `number` into `key`: as a DWORD
// (`text` read as a decimal whole number, 0 when it is none) or as the text.
// A `number` below 1 becomes one more than the highest n of the values named
// `baseName` followed by the digits of n (the name compared without case), or
// 1 when there is none. Returns the number used.
int SetIndexedValue(const tolk::RegistryKey& key, const std::string& baseName,
                    const std::string& text, IndexedValueType type, int number);
