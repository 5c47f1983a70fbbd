// The fixture of the driver adapter tests: a test bus of the test's own with
// the instrument models that a test puts on it, each under a module
// configuration whose "Address" names it, the Pexin server class registered
// for the Fennick pumps, the suite's data files and a system object with the
// system method.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "PexinProtocol/IPumpLuskControlServer.h"
#include "Platform/com/ClassRegistration.h"
#include "Simulators/gpibbus/TestBus.h"
#include "TolkInstr/tests/ModuleFixture.h"
#include "TolkXML/ZolanRegistry.h"

namespace tolk::testing {

class DriverFixture : public InstrumentFixture {
protected:
    void SetUp() override {
        InstrumentFixture::SetUp();
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
        ASSERT_EQ(RegisterInprocServer(CLSID_PumpLuskControlServer,
                                       "PumpLusk.PumpLuskControlServer.1", Pexin_PATH),
                  S_OK);
        m_bus = std::make_unique<sim::TestBus>();
        m_system = std::make_unique<TestSystem>();
    }
    void TearDown() override {
        m_system.reset();
        m_bus.reset();
        InstrumentFixture::TearDown();
    }

    // Puts `model` at `address` under the module configuration `name`.
    template <class Model>
    std::shared_ptr<Model> Attach(std::shared_ptr<Model> model, int address,
                                  const std::string& name) {
        m_bus->Bus().Attach(address, model);
        PutRegistry(ZolanModuleKey(name), "Address", RegistryValue::FromDword(address));
        return model;
    }
    // What `device` received after the first `from` messages, one entry per
    // message.
    static std::vector<std::string> SentSince(const sim::ScriptedDevice& device, size_t from = 0) {
        std::vector<std::string> sent;
        const auto received = device.Received();
        for (size_t i = from; i < received.size(); ++i) sent.push_back(received[i].bytes);
        return sent;
    }

    std::unique_ptr<sim::TestBus> m_bus;
    std::unique_ptr<TestSystem> m_system;
};

}  // namespace tolk::testing
