// The pump system over its own adapters: an Ixtal pump and the Rivok
// organizer, each an instrument model on a fake Ethernet instrument.
#include <gtest/gtest.h>

#include <algorithm>

#include "Simulators/ethernet/IxtalPumpModel.h"
#include "Simulators/ethernet/RivokOrganizerModel.h"
#include "TolkInstr/tests/SystemObjectFixture.h"

namespace tolk::testing {
namespace {

// Drives a CZolanSystem whose registry slots lead to two served models. SetUp serves each model on
// its instrument before Configure writes that instrument's address into the registry, and a system
// made afterwards connects to them in Identify. The tests then watch from both ends: the system's
// log, status and entries on one side, the commands recorded by the models on the other.
class SystemModulesTest : public SystemObjectTest {
protected:
    void SetUp() override {
        SystemObjectTest::SetUp();
        m_pumpModel.Serve(m_pump);
        m_organizerModel.Serve(m_organizer);
        Configure("Vordel1", "Drevin_1", "Drevin", "1001", m_pump);
        Configure("Rivok", "Rivok_1", "Rivok", "2001", m_organizer);
    }
    // Three registry places are linked by name: the slot gets the module, the module gets the
    // serial, and type plus serial name the configuration that holds the URL. For the pump these
    // are Vordel1, Drevin_1, 1001 and a key ending in Drevin#1001.
    static void Configure(const std::string& slot, const std::string& module,
                          const std::string& type, const std::string& serial,
                          const sim::EthernetInstrument& instrument) {
        FillSlot(slot, module);
        SetSerial(module, serial);
        PutRegistry(std::string(kInstrumentsRegistryKey) + "\\" + type + "\\Configurations\\" +
                        type + "#" + serial,
                    "URL", RegistryValue::FromString(instrument.Address()));
    }
    // The result is the error flag that GetStatus fills in, not the value GetStatus returns.
    static bool Poll(CZolanSystem& system) {
        bool errors = false;
        system.GetStatus(&errors);
        return errors;
    }
    // The count runs over all commands recorded so far, so a caller has to compare two readings.
    size_t StatusReads() const {
        const auto commands = m_organizerModel.Commands();
        return static_cast<size_t>(
            std::count(commands.begin(), commands.end(), sim::InstrumentModel::kStatus));
    }

    // Members are destroyed in reverse order, so the models outlive the instruments they are
    // served on.
    sim::IxtalPumpModel m_pumpModel;
    sim::RivokOrganizerModel m_organizerModel;
    sim::EthernetInstrument m_pump;
    sim::EthernetInstrument m_organizer;
};

TEST_F(SystemModulesTest, TerminateDropsEachConnectionOnce) {
    {
        CZolanSystem system("Vordel_1");
        ASSERT_TRUE(Identify(system));
        EXPECT_FALSE(Poll(system));
        EXPECT_EQ(system.GetInstrStatus(), INSTR_IDLE);
        EXPECT_TRUE(system.Terminate());
        EXPECT_EQ(LogCount("Dropped connection to Drevin#1001, remaining refs=0"), 1u);
        EXPECT_EQ(LogCount("Dropped connection to Rivok#2001, remaining refs=0"), 1u);
        system.Terminate();
    }
    // The system's destructor has run by now, so the count covers both Terminate calls and the
    // destruction. The shortened text matches the lines of both modules.
    EXPECT_EQ(LogCount("Dropped connection to"), 2u) << "neither Terminate again nor the end";
}

// A connection marked Disconnected refuses status reads; Identify after
// Terminate connects the modules again.
TEST_F(SystemModulesTest, TerminateThenIdentifyReadsTheModulesAgain) {
    CZolanSystem system("Vordel_1");
    ASSERT_TRUE(Identify(system));
    m_organizerModel.SetFault(sim::InstrumentModel::Fault::Drop);
    // With the checked poll below, four polls fail, yet the entries hold one pair of texts: a
    // repeated failure adds nothing.
    for (int poll = 1; poll <= 3; ++poll) Poll(system);
    EXPECT_TRUE(Poll(system));
    EXPECT_EQ(EntryTexts(system),
              (Journal{"Failed to read module status (Rivok)",
                       "Rivok at " + m_organizer.Address() + ": closed by the instrument"}));
    m_organizerModel.SetFault(sim::InstrumentModel::Fault::None);

    system.Terminate();
    ASSERT_TRUE(Identify(system));
    // Taken after Identify, so that reads made while connecting do not count towards the single
    // read expected of the poll.
    const size_t before = StatusReads();
    EXPECT_FALSE(Poll(system));
    EXPECT_EQ(StatusReads(), before + 1);
    EXPECT_EQ(system.GetInstrStatus(), INSTR_IDLE);
}

// The adapters ask RunWasEnabled while the trigger walk holds the lock.
TEST_F(SystemModulesTest, TriggerWalksTheModulesUnderTheReentrantLock) {
    CZolanSystem system("Vordel_1");
    ASSERT_TRUE(Identify(system));
    system.TriggerMethod();
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (const auto* model : {static_cast<sim::InstrumentModel*>(&m_pumpModel),
                              static_cast<sim::InstrumentModel*>(&m_organizerModel)}) {
        const auto commands = model->Commands();
        EXPECT_NE(std::find(commands.begin(), commands.end(), sim::InstrumentModel::kStart),
                  commands.end());
    }
}

}  // namespace
}  // namespace tolk::testing
