// The fixture of the configuration model's tests: the document tests' own
// (a registry of the test's own, logging on), with readers of what the code
// under test wrote.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/tests/DocumentTest.h"

namespace config_testing {

inline const std::string kCfg = kZolanConfigurationsKey;
inline const std::string kGap(100, ' ');

inline std::string Cfg(const std::string& sub) {
    return kCfg + "\\" + sub;
}

class ConfigFixture : public tolk::testing::DocumentTest {
protected:
    static bool KeyExists(const std::string& path) {
        tolk::RegistryKey key;
        return tolk::RegistryKey::Open(path, key) == tolk::RegistryStatus::Ok;
    }
    static std::optional<std::string> Text(const std::string& path, const std::string& name) {
        auto value = Stored(path, name);
        if (!value) return std::nullopt;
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
        if (tolk::RegistryKey::Open(path, key) == tolk::RegistryStatus::Ok) key.SubKeyNames(names);
        return names;
    }
};

}  // namespace config_testing
