// What the four driver adapters share, each against the model of its
// instrument on the test bus: simulation without any bus traffic, the
// binding before the first download and again after a failed read, their
// alarm entries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Platform/text/Format.h"
#include "Simulators/gpibbus/models/CorrinModel.h"
#include "Simulators/gpibbus/models/PexinModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"
#include "TolkInstr/driver/CorrinInstrObjectCommon.h"
#include "TolkInstr/driver/FennickInstrObjectCommon.h"
#include "TolkInstr/driver/PexinInstrObjectCommon.h"
#include "TolkInstr/driver/TamberInstrObjectCommon.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/tests/DriverFixture.h"

namespace tolk::testing {
namespace {

using Maker = std::function<std::unique_ptr<CDriverInstrObjectCommon>(TestSystem*)>;

struct AdapterCase {
    const char* configuration;
    int address;
    Maker make;
    const char* alarmEntry;  // of the alarm "Stuck"
};

const AdapterCase kAdapters[] = {
    {"Tamber_1", 9,
     [](TestSystem* system) {
         return std::make_unique<CTamberInstrObjectCommon>(
             system, 1, system ? &system->method.m_tamber[1] : nullptr);
     },
     "Stuck (Tamber-2)"},
    {"Keldon_1", 11,
     [](TestSystem* system) {
         return std::make_unique<CCorrinInstrObjectCommon>(
             system, CModuleInstrObjectCommon::kCorrinModuleSlot,
             system ? &system->method.m_corrin : nullptr);
     },
     "Stuck (Corrin)"},
    {"Pexin_1", 5,
     [](TestSystem* system) {
         return std::make_unique<CPexinInstrObjectCommon>(
             system, CModuleInstrObjectCommon::kPexinModuleSlot,
             system ? &system->method.m_pexin : nullptr);
     },
     "Stuck (Pexin)"},
    {"Fennick_1", 6,
     [](TestSystem* system) {
         return std::make_unique<CFennickInstrObjectCommon>(
             system, 0, system ? &system->method.m_fennick[0] : nullptr);
     },
     "Stuck (Fennick-1)"},
};

class DriverModulesTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_devices = {Attach(std::make_shared<sim::TamberModel>(), 9, "Tamber_1"),
                     Attach(std::make_shared<sim::CorrinModel>(), 11, "Keldon_1"),
                     Attach(std::make_shared<sim::PexinModel>("ABC"), 5, "Pexin_1"),
                     Attach(std::make_shared<sim::PexinModel>("AB"), 6, "Fennick_1")};
    }
    static int Poll(CModuleInstrObjectCommon& adapter, bool* read = nullptr) {
        int state = -1;
        bool errors = false;
        const bool wasRead = adapter.GetStatus(&state, &errors);
        if (read) *read = wasRead;
        return state;
    }

    std::vector<std::shared_ptr<sim::ScriptedDevice>> m_devices;
};

TEST_F(DriverModulesTest, InSimulationNothingIsConnectedOrSent) {
    for (const AdapterCase& c : kAdapters) {
        SCOPED_TRACE(c.configuration);
        auto adapter = c.make(m_system.get());
        ASSERT_TRUE(adapter->Identify(c.configuration, InstrumentObjectCommon::kSimulatedFlag));
        EXPECT_TRUE(adapter->online);
        EXPECT_EQ(adapter->m_pInstrument->GetConnection(), nullptr);
        EXPECT_TRUE(adapter->PrepareMethodDownload());
        EXPECT_TRUE(adapter->SetMethod(true));
        EXPECT_TRUE(adapter->TriggerMethod());
        bool read = false;
        EXPECT_EQ(Poll(*adapter, &read), INSTR_IDLE);
        EXPECT_TRUE(read);
    }
    for (const auto& device : m_devices) EXPECT_TRUE(device->Received().empty());
}

// A failed read leaves the module UNKNOWN and the next poll binds the
// address before it reads: the first message after the failure is the
// binding's first.
TEST_F(DriverModulesTest, AFailedReadBindsTheAddressAgainOnTheNextPoll) {
    for (size_t i = 0; i < 3; ++i) {
        const AdapterCase& c = kAdapters[i];
        SCOPED_TRACE(c.configuration);
        auto adapter = c.make(m_system.get());
        ASSERT_TRUE(adapter->Identify(c.configuration, 0));
        bool read = false;
        Poll(*adapter, &read);
        ASSERT_TRUE(read);
        EXPECT_TRUE(adapter->statusRead);

        m_bus->Bus().Detach(c.address);
        EXPECT_EQ(WhileTimeMoves([&] { return Poll(*adapter, &read); }), INSTR_UNKNOWN);
        EXPECT_FALSE(read);
        EXPECT_FALSE(adapter->online);
        EXPECT_FALSE(adapter->statusRead);
        EXPECT_FALSE(adapter->transportLost) << "the bus itself answers";

        m_bus->Bus().Attach(c.address, m_devices[i]);
        const size_t before = m_devices[i]->Received().size();
        WhileTimeMoves([&] { return Poll(*adapter, &read); });
        EXPECT_TRUE(read);
        EXPECT_TRUE(adapter->statusRead);
        const auto sent = SentSince(*m_devices[i], before);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), SentSince(*m_devices[i]).front());
    }
    EXPECT_EQ(LogCount("Tamber: ResetInstrument returned OK"), 2u);
    EXPECT_EQ(LogCount("Pexin ResetInstrument returned OK"), 2u);
}

// With no bus, no module is ever read: each record in the status document
// shows the module's error state rather than values it never read, and the
// failed read says where and why, and that the bus itself was not reached.
TEST_F(DriverModulesTest, AModuleNotReadSinceIdentifyShowsItsErrorState) {
    m_bus->Stop();
    CZolanStatusDocument document("Vordel_1");
    for (const AdapterCase& c : kAdapters) {
        SCOPED_TRACE(c.configuration);
        auto adapter = c.make(m_system.get());
        ASSERT_TRUE(adapter->Identify(c.configuration, 0));
        bool read = true;
        EXPECT_EQ(WhileTimeMoves([&] { return Poll(*adapter, &read); }), INSTR_UNKNOWN);
        EXPECT_FALSE(read);
        EXPECT_EQ(adapter->readFailure, tolk::Format("bus address %d: no bus", c.address));
        EXPECT_TRUE(adapter->transportLost) << "the poll reads no other module on the bus";
        EXPECT_TRUE(adapter->GetDetailedStatus(document, false));
    }
    EXPECT_EQ(document.m_tamber[1].m_nStatusType, kTamberNotRead);
    EXPECT_EQ(document.m_corrin.m_nAlarmState, kCorrinNotRead);
    EXPECT_EQ(document.m_pexin.state, kPexinErrorState);
    EXPECT_TRUE(document.m_pexin.error);
    EXPECT_EQ(document.m_fennick[0].error, 1);
}

// A download before the first poll binds the address first; a module that
// does not answer there is not sent its method and stays to be bound by the
// next poll or download. Once bound, the poll binds no more.
TEST_F(DriverModulesTest, ADownloadBindsAnUnboundAddressFirst) {
    for (size_t i = 0; i < 3; ++i) {
        const AdapterCase& c = kAdapters[i];
        SCOPED_TRACE(c.configuration);
        auto adapter = c.make(m_system.get());
        ASSERT_TRUE(adapter->Identify(c.configuration, 0));
        m_bus->Bus().Detach(c.address);
        EXPECT_FALSE(WhileTimeMoves([&] { return adapter->PrepareMethodDownload(); }));
        EXPECT_FALSE(adapter->online);
        EXPECT_FALSE(adapter->statusRead);
        EXPECT_EQ(adapter->Address(), Format("bus address %d", c.address));

        m_bus->Bus().Attach(c.address, m_devices[i]);
        EXPECT_TRUE(WhileTimeMoves([&] { return adapter->PrepareMethodDownload(); }));
        EXPECT_TRUE(adapter->online);
        EXPECT_TRUE(adapter->statusRead);
        EXPECT_TRUE(WhileTimeMoves([&] { return adapter->SetMethod(false); }));
        bool read = false;
        WhileTimeMoves([&] { return Poll(*adapter, &read); });
        EXPECT_TRUE(read);
    }
    EXPECT_EQ(LogCount("Tamber: ResetInstrument returned FAILURE"), 1u);
    EXPECT_EQ(LogCount("Tamber: ResetInstrument returned OK"), 1u);
    EXPECT_EQ(LogCount("Pexin ResetInstrument returned OK"), 1u);
}

TEST_F(DriverModulesTest, AlarmsGoToTheSystemsErrorListAsArguments) {
    for (const AdapterCase& c : kAdapters) {
        SCOPED_TRACE(c.configuration);
        for (TestSystem* system : {m_system.get(), static_cast<TestSystem*>(nullptr)}) {
            auto adapter = c.make(system);
            InstrumentObjectCommon& list =
                system ? static_cast<InstrumentObjectCommon&>(*system) : *adapter;
            list.m_nAlarmCount = 0;
            adapter->m_pInstrument->CurrentAlarm()->Set(1, "Stuck", nullptr, -1.0f);
            EXPECT_EQ(adapter->PostAlarm(), 1);
            adapter->m_pInstrument->CurrentAlarm()->Set(1, "%s%n %d", nullptr, -1.0f);
            EXPECT_EQ(adapter->PostAlarm(), 2);
            const auto texts = EntryTexts(list);
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[0], c.alarmEntry);
            EXPECT_EQ(texts[1].substr(0, 7), "%s%n %d");
            EXPECT_EQ(list.m_AlarmList[0].level, eInstrAlarmError);
            EXPECT_EQ(list.m_AlarmList[0].code, 0);
            list.ClearAlarms();
        }
    }
    EXPECT_TRUE(LogHas("Stuck (Fennick-1)"));
}

// A level-0 alarm is not posted by the pumps; the heater posts any level,
// as Error only for level 1.
TEST_F(DriverModulesTest, AlarmLevelsOtherThanOne) {
    for (const AdapterCase& c : kAdapters) {
        SCOPED_TRACE(c.configuration);
        auto adapter = c.make(m_system.get());
        adapter->m_pInstrument->CurrentAlarm()->Set(0, "Quiet", nullptr, -1.0f);
        adapter->PostAlarm();
        adapter->m_pInstrument->CurrentAlarm()->Set(2, "Loud", nullptr, -1.0f);
        adapter->PostAlarm();
        const bool heater = adapter->slotIndex == CModuleInstrObjectCommon::kCorrinModuleSlot;
        ASSERT_EQ(m_system->m_nAlarmCount, heater ? 2 : 1);
        for (int i = 0; i < m_system->m_nAlarmCount; ++i)
            EXPECT_EQ(m_system->m_AlarmList[i].level, heater ? 0 : eInstrAlarmError);
        m_system->ClearAlarms();
    }
}

// Thirty different entries fill the list; a repeat of one it holds takes
// no room.
TEST_F(DriverModulesTest, ThirtyEntriesFillTheListAndARepeatTakesNoRoom) {
    CTamberInstrObjectCommon adapter(m_system.get(), 0, &m_system->method.m_tamber[0]);
    auto post = [&](int number) {
        const std::string text = Format("Stuck %d", number);
        adapter.m_pInstrument->CurrentAlarm()->Set(1, text.c_str(), nullptr, -1.0f);
        return adapter.PostAlarm();
    };
    for (int i = 1; i <= 29; ++i) post(i);
    EXPECT_EQ(post(1), 29);
    EXPECT_EQ(post(30), 30);
    EXPECT_EQ(post(31), 30);
    m_system->ClearAlarms();
}

}  // namespace
}  // namespace tolk::testing
