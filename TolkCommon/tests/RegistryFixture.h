// A test fixture that puts values into the registry and reads them back
// directly, past the functions under test.
#pragma once

#include <optional>
#include <string>

#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TolkTest.h"

class RegistryFixture : public tolk::testing::TolkTest {
protected:
    static void Put(const std::string& subKey, const std::string& name,
                    const tolk::RegistryValue& value) {
        tolk::RegistryKey key;
        ASSERT_EQ(tolk::RegistryKey::Create(subKey, key), tolk::RegistryStatus::Ok);
        ASSERT_EQ(key.SetValue(name, value), tolk::RegistryStatus::Ok);
    }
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
