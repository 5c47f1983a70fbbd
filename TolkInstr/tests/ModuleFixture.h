// The fixture of the module adapter tests: a connection table of the test's
// own, the suite's data files, an Ethernet instrument on loopback served by
// an instrument model, the registry configuration that names it, and a
// system object with the system method.
#pragma once

#include <memory>
#include <string>

#include "Simulators/ethernet/EthernetInstrument.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/InstrumentFixture.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/module/ModuleSystem.h"
#include "TolkXML/InstalledData.h"

namespace tolk::testing {

// The maker key of the generic pump "Acme" that the generic-pump tests
// register.
inline constexpr const char* kAcmeKey = "Software\\Halvor\\Instruments\\Acme";

// The system object as its adapters see it.
class TestSystem : public CModuleSystem {
public:
    TestSystem() : method("Vordel_1") {}
    void SetRunEnabled(bool on) override { runEnabled = on; }
    bool RunWasEnabled() override { return runEnabled; }
    CZolanSystemMethod* SystemMethod() override { return &method; }
    void SetContactClosure(int setting) { m_contactClosure = setting; }

    bool runEnabled = false;
    CZolanSystemMethod method;
};

// The texts of a module object's alarm list.
inline std::vector<std::string> EntryTexts(const InstrumentObjectCommon& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.m_nAlarmCount; ++i)
        texts.push_back(tolk::BstrToUtf8(list.m_AlarmList[i].text));
    return texts;
}

template <typename Model>
class ModuleFixture : public InstrumentFixture {
protected:
    void SetUp() override {
        InstrumentFixture::SetUp();
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
        m_model.Serve(m_instrument);
    }
    // The configuration `name` of the module type `type`, naming the
    // instrument.
    void ConfigureUrl(const std::string& type, const std::string& name) {
        PutRegistry(
            std::string(kInstrumentsRegistryKey) + "\\" + type + "\\Configurations\\" + name, "URL",
            RegistryValue::FromString(m_instrument.Address()));
    }

    Model m_model;
    sim::EthernetInstrument m_instrument;
};

}  // namespace tolk::testing
