/*
 * Keeps numbered registry configurations in step with the instruments recorded in the Active tree.
 * RegisterActiveInstruments walks the numbered values of one instrument key and passes each
 * instrument to StoreModuleConfiguration, which looks for a matching configuration and either
 * updates it or picks a number for a new one. Both paths end in WriteInstrument. The registry is
 * the sole state, so each stored instrument affects which numbers the next one finds free.
 */
#include "TolkEditMgr/config/ModuleConfigurations.h"

#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/RegistryRead.h"
#include "TolkEditMgr/config/ActiveTree.h"
#include "TolkXML/ZolanRegistry.h"

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryValue;

namespace {

// Numbers 1 to 8 are looked for; 9 is the last resort.
constexpr int kLookedForNumbers = 8;

std::string ConfigName(const std::string& type, int number) {
    return tolk::Format("%s_%d", type.c_str(), number);
}

// Writes the instrument's transport into cfg\<name> and deletes the other
// one; `Model` always, `SN` when asked.
void WriteInstrument(const std::string& name, const std::string& type, const std::string* serial,
                     const std::optional<std::string>& url, int address) {
    SetConfigString(kZolanConfigurationsKey, name, "Model", type);
    // A null `serial` means an existing configuration is being updated, and its stored number is
    // left alone.
    if (serial) SetConfigString(kZolanConfigurationsKey, name, "SN", *serial);
    if (url) {
        SetConfigString(kZolanConfigurationsKey, name, "URL", *url);
        // Removing the other transport matters when an instrument moves from bus to network or
        // back; otherwise both values would remain.
        DeleteConfigValue(kZolanConfigurationsKey, name, "Address");
    } else {
        SetConfigInt(kZolanConfigurationsKey, name, "Address", address);
        DeleteConfigValue(kZolanConfigurationsKey, name, "URL");
    }
}

// A value of the Active key as the registration reads it (99 characters).
std::optional<RegistryValue> ReadValue(const RegistryKey& key, const std::string& name) {
    RegistryValue value;
    if (key.QueryValue(name, value, tolk::kRegistryBufferSize) != RegistryStatus::Ok) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string FindConfigBySerial(const std::string& type, const std::string& serial) {
    for (int n = 1; n <= kLookedForNumbers; ++n) {
        const std::string name = ConfigName(type, n);
        // Existence is tested first because reading `SN` writes an empty value when it is missing,
        // which must not happen for an absent configuration.
        if (ConfigKeyExists(kZolanConfigurationsKey, "", name) &&
            GetConfigString(kZolanConfigurationsKey, name, "SN", "") == serial) {
            return name;
        }
    }
    return "";
}

std::string FindConfigByAddress(const std::string& type, int address) {
    for (int n = 1; n <= kLookedForNumbers; ++n) {
        const std::string name = ConfigName(type, n);
        if (!ConfigKeyExists(kZolanConfigurationsKey, "", name)) continue;
        // The default of -1 lies outside the bus addresses, so a configuration without `Address`
        // does not match one.
        if (GetRegistryInt(std::string(kZolanConfigurationsKey) + "\\" + name, "Address", -1) ==
            address)
            return name;
    }
    return "";
}

void StoreModuleConfiguration(const std::string& type, const std::string& serial,
                              const std::optional<std::string>& url, int address) {
    // A network instrument is looked up by serial number even when that is "?" or empty, since it
    // has no bus address to go by.
    const bool byAddress = !url && (serial == "?" || serial.empty());
    const std::string found =
        byAddress ? FindConfigByAddress(type, address) : FindConfigBySerial(type, serial);
    if (!found.empty()) {
        WriteInstrument(found, type, nullptr, url, address);
        return;
    }
    // Stays 9 when no number is free. The searches stop at 8, so number 9 is not found again and
    // the next instrument without a place overwrites it.
    int number = kLookedForNumbers + 1;
    for (int n = 1; n <= kLookedForNumbers; ++n) {
        const std::string name = ConfigName(type, n);
        if (!ConfigKeyExists(kZolanConfigurationsKey, "", name)) {
            number = n;
            break;
        }
        // With "1234" stored in Tamber_1 and an empty `SN` in Tamber_2, number 2 is reused even if
        // Tamber_3 does not exist.
        if (GetConfigString(kZolanConfigurationsKey, name, "SN", "").empty()) {
            number = n;
            break;
        }
    }
    WriteInstrument(ConfigName(type, number), type, &serial, url, address);
}

void RegisterActiveInstruments(const std::string& instrumentName, const std::string& type) {
    RegistryKey key;
    if (RegistryKey::Open(ActiveInstrumentKey(instrumentName), key) != RegistryStatus::Ok) return;
    for (int i = 1;; ++i) {
        const auto url = ReadValue(key, tolk::Format("URL%d", i));
        // A URL takes precedence: the address is not even read when one is present.
        const auto address = url ? std::nullopt : ReadValue(key, tolk::Format("Address%d", i));
        if (!url && !address) return;
        const auto serial = ReadValue(key, tolk::Format("SN%d", i));
        if (!serial) return;
        const std::string serialText = tolk::TextInBuffer(*serial, tolk::kRegistryBufferSize);
        if (url) {
            // The address 0 is a filler; with a URL given it is neither searched for nor written.
            StoreModuleConfiguration(type, serialText,
                                     tolk::TextInBuffer(*url, tolk::kRegistryBufferSize), 0);
        } else {
            // A value that yields no DWORD is stored as address 0.
            const int number = static_cast<int>(address->Dword().value_or(0));
            StoreModuleConfiguration(type, serialText, std::nullopt, number);
        }
    }
}
