// A test with a bus of its own and a scripted device at address 4.
#pragma once

#include <memory>

#include "Platform/gpib/Gpib.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/gpibbus/TestBus.h"

namespace tolk::sim {

class GpibBusTest : public testing::TolkTest {
protected:
    static constexpr int kAddress = 4;

    void SetUp() override {
        TolkTest::SetUp();
        m_bus = std::make_unique<TestBus>();
        m_device = m_bus->AddScriptedDevice(kAddress);
    }
    void TearDown() override {
        m_bus.reset();
        TolkTest::TearDown();
    }

    // A device descriptor for address 4 with a 3-s time-out.
    int OpenDevice(int primary = kAddress, int eot = 1) {
        int ud = ibdev(0, primary, NO_SAD, T3s, eot, 0);
        EXPECT_GE(ud, 0);
        return ud;
    }
    // Virtual time taken by `call`.
    template <typename Call>
    std::chrono::milliseconds TimeOf(Call call) {
        auto before = Clock().Elapsed();
        call();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock().Elapsed() - before);
    }

    std::unique_ptr<TestBus> m_bus;
    std::shared_ptr<ScriptedDevice> m_device;
};

}  // namespace tolk::sim
