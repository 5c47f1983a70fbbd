// The fixture of the configuration model's tests: the document tests' own
// (a registry of the test's own, logging on), with readers of what the code
// under test wrote, and found instruments of the test's making.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "TolkEditMgr/config/FoundInstruments.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/tests/DocumentTest.h"

namespace config_testing {

// Builds registry paths and in-memory instruments for the configuration tests, and reads back what
// a load or save left in the registry. Paths hang below one root key through Cfg. Instrument
// entries come from the small builders and reach the code under test through FoundList. The
// fixture's readers go to the registry by path, so a test can compare stored values with the
// record it holds. A missing value reads as nullopt, which keeps it apart from an empty text or a
// zero.
inline const std::string kCfg = kZolanConfigurationsKey;
// Sits between the visible text of an association and the module key behind it, as in "Pexin SN
// 12", gap, "Pexin_2".
inline const std::string kGap(100, ' ');

inline std::string Cfg(const std::string& sub) {
    return kCfg + "\\" + sub;
}

// Name and serial are cut to the size of their arrays and always terminated; neither may be null,
// as both are printed with %s.
inline InstrumentInfo Found(CommunicationType type, const char* name, const char* serial,
                            const std::string& address, const std::string& typeText = "",
                            const std::string& extra = "") {
    InstrumentInfo entry;
    entry.communicationType = type;
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    std::snprintf(entry.serialNumber, sizeof entry.serialNumber, "%s", serial);
    entry.address = address;
    entry.shortName = typeText;
    entry.extraInformation = extra;
    return entry;
}
inline InstrumentInfo OnBus(const char* name, const char* serial, int address,
                            const std::string& extra = "") {
    return Found(CommunicationType::Gpib, name, serial, std::to_string(address), "", extra);
}
// The type comes before the serial number here, while Found takes it after the address.
inline InstrumentInfo OnNetwork(const char* name, const char* type, const char* serial,
                                const std::string& url) {
    return Found(CommunicationType::Ethernet, name, serial, url, type);
}

// Found instruments fed by the test.
class FoundList final : public FoundInstruments {
public:
    explicit FoundList(std::vector<InstrumentInfo> entries) : m_entries(std::move(entries)) {}
    int Count() const override { return static_cast<int>(m_entries.size()); }
    const InstrumentInfo& Entry(int index) const override {
        // A negative index turns into a huge size_t, so at() throws for it as it does for one past
        // the end.
        return m_entries.at(static_cast<size_t>(index));
    }

private:
    std::vector<InstrumentInfo> m_entries;
};

class ConfigFixture : public tolk::testing::DocumentTest {
protected:
    static bool KeyExists(const std::string& path) {
        tolk::RegistryKey key;
        return tolk::RegistryKey::Open(path, key) == tolk::RegistryStatus::Ok;
    }
    static std::optional<std::string> Text(const std::string& path, const std::string& name) {
        auto value = Stored(path, name);
        if (!value) return std::nullopt;
        // Another registry type gives a marker text, so a comparison with the expected string
        // fails visibly.
        return value->type == tolk::RegistryType::String ? value->Text() : "<not a string>";
    }
    static std::optional<uint32_t> Number(const std::string& path, const std::string& name) {
        auto value = Stored(path, name);
        if (!value) return std::nullopt;
        return value->Dword();
    }
    static std::vector<std::string> SubKeys(const std::string& path) {
        std::vector<std::string> names;
        tolk::RegistryKey key;
        // A key that cannot be opened gives an empty list, just like a key without subkeys;
        // KeyExists tells them apart.
        if (tolk::RegistryKey::Open(path, key) == tolk::RegistryStatus::Ok) key.SubKeyNames(names);
        return names;
    }
};

}  // namespace config_testing
