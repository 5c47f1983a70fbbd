// A test fixture that puts values into the registry and reads them back
// directly, past the functions under test.
#pragma once

#include <optional>
#include <string>

#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/RegistryValues.h"
#include "Platform/testsupport/TolkTest.h"

using tolk::testing::PutRegistry;

// The configuration "Drevin_1" of "Ixtal", which the connection tests open.
inline constexpr const char* kDrevinConfigurationKey =
    "Software\\Halvor\\Instruments\\Ixtal\\Configurations\\Drevin_1";

class RegistryFixture : public tolk::testing::TolkTest {
protected:
    static std::optional<tolk::RegistryValue> Stored(const std::string& subKey,
                                                     const std::string& name) {
        tolk::RegistryKey key;
        tolk::RegistryValue value;
        if (tolk::RegistryKey::Open(subKey, key) != tolk::RegistryStatus::Ok ||
            key.QueryValue(name, value) != tolk::RegistryStatus::Ok) {
            return std::nullopt;
        }
        return value;
    }
};
