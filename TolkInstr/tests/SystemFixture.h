// The fixture of the pump-system tests: the suite's Zolan data files in the
// test's root folder, the model "Zolan", and a registry configuration of
// the system "Vordel_1" put together slot by slot (FillSlot).
#pragma once

#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace tolk::testing {

class SystemTest : public TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        SetInstrumentModelID("Zolan");
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
    }

    // The Pexin module "Pexin_1" with the pumps whose letters `pumps` holds
    // enabled (the others disabled).
    static void ConfigurePexin(const std::string& pumps) {
        FillSlot("Pexin", "Pexin_1");
        for (char letter : std::string("ABC")) {
            const bool enabled = pumps.find(letter) != std::string::npos;
            PutRegistry(ZolanModuleKey("Pexin_1") + "\\" + letter, "Enable",
                        RegistryValue::FromDword(enabled ? 1 : 0));
        }
    }
};

}  // namespace tolk::testing
