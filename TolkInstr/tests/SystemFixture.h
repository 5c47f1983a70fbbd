// The fixture of the pump-system tests: the suite's Zolan data files in the
// test's root folder, the model "Zolan", and a registry configuration of
// the system "Vordel_1" put together slot by slot.
#pragma once

#include <string>

#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanRegistry.h"

namespace tolk::testing {

class SystemTest : public TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        SetInstrumentModelID("Zolan");
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
    }

    // Slot `slot` ("Vordel2", "Rivok", "Pexin", "Keldon") of "Vordel_1" is
    // filled by the module configuration `module`.
    static void FillSlot(const std::string& slot, const std::string& module,
                         const std::string& system = "Vordel_1") {
        Put(ZolanModuleKey(system) + "\\" + slot, "", RegistryValue::FromString(module));
    }
    // The Pexin module "Pexin_1" with the pumps whose letters `pumps` holds
    // enabled (the others disabled).
    static void ConfigurePexin(const std::string& pumps) {
        FillSlot("Pexin", "Pexin_1");
        for (char letter : std::string("ABC")) {
            const bool enabled = pumps.find(letter) != std::string::npos;
            Put(ZolanModuleKey("Pexin_1") + "\\" + letter, "Enable",
                RegistryValue::FromDword(enabled ? 1 : 0));
        }
    }
    static void Put(const std::string& subKey, const std::string& name,
                    const RegistryValue& value) {
        RegistryKey key;
        ASSERT_EQ(RegistryKey::Create(subKey, key), RegistryStatus::Ok);
        ASSERT_EQ(key.SetValue(name, value), RegistryStatus::Ok);
    }
};

}  // namespace tolk::testing
