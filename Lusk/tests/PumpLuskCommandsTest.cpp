// PumpLusk against the Pexin module model: identification, the module
// commands and their exact order on each secondary address.
#include <string>
#include <vector>

#include "Lusk/tests/LuskFixture.h"

namespace lusk::testing {
namespace {

using Commands = std::vector<std::string>;

// PumpLusk is driven over a simulated bus, and its commands are compared as "secondary
// address:command" text. Sent() yields the commands since its previous call, so every comparison
// depends on the calls just before it, and moving one shifts what the next sees. Return values and
// State() are checked alongside the traffic.
TEST_F(LuskTest, IdentificationOfTheModule) {
    EXPECT_TRUE(PumpLusk::IsaPexin(kAddress, 1500));
    auto scripted = m_bus->AddScriptedDevice(7);
    scripted->SetEcho(false);
    struct Case {
        std::string reply;
        bool pexin;
    };
    // A 'P' after the comma is not enough: the next character decides, with '1' and 'A' accepted
    // but '0' and the non-ASCII byte 0x80 refused.
    const Case cases[] = {
        {"I01,P1,", true},     {"I01,PA,", true},  {"I01,P0,", false},
        {"I01,P\x80,", false}, {"I01,X3,", false},
    };
    for (const Case& c : cases) {
        std::string reply = c.reply;
        reply.resize(40, ' ');
        scripted->On("I", reply, 0);
        EXPECT_EQ(PumpLusk::IsaPexin(7, 1500), c.pexin) << c.reply;
    }
    // No module at the address: six attempts, then no.
    EXPECT_FALSE(PumpLusk::IsaPexin(9, 1500));

    PumpLusk pump(kAddress);
    m_model->SetPumpPresent(1, false);
    const char* version = nullptr;
    // Each flag starts as the opposite of its expected result, so one that is never written fails
    // the test.
    bool has[3] = {false, true, false};
    EXPECT_TRUE(pump.GetInstrumentConfig(&version, &has[0], &has[1], &has[2]));
    EXPECT_STREQ(version, "02.10");
    EXPECT_TRUE(has[0]);
    EXPECT_FALSE(has[1]);
    EXPECT_TRUE(has[2]);
    // Two pumps are present yet the value is 1: it is a yes/no flag, not a count.
    EXPECT_EQ(pump.State().pumpsConfigured, 1);
    m_model->SetPumpPresent(0, false);
    m_model->SetPumpPresent(2, false);
    // Null outputs are allowed, and the call still updates State().
    EXPECT_TRUE(pump.GetInstrumentConfig(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(pump.State().pumpsConfigured, 0);
}

TEST_F(LuskTest, InitialisationSendsItsCommandsInOrder) {
    PumpLusk pump(kAddress);
    pump.InitPumps(false);
    // With false, InitPumps puts nothing on the bus, so the list below comes from the second call
    // alone.
    EXPECT_TRUE(Sent().empty());
    pump.InitPumps(true);
    EXPECT_EQ(m_model->InterfaceClears(), 1);
    EXPECT_EQ(Sent(), (Commands{"10:PV", "11:PV", "12:PV", "9:PE,1", "1:X,0", "10:PC", "11:PC",
                                "12:PC", "13:WI,1", "10:PM,#H80", "10:PK,#H80", "11:PM,#H80",
                                "11:PK,#H80", "12:PM,#H80", "12:PK,#H80"}));
    const pexin::TrovState& state = pump.State();
    EXPECT_EQ(state.pumpsConfigured, 1);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(state.present[p], 1);
        EXPECT_EQ(state.highLimit[p], 6000.0f);
        EXPECT_EQ(state.lowLimit[p], 0.0f);
    }
}

TEST_F(LuskTest, ModuleCommands) {
    auto pump = InitialisedPump();
    pump->TrovPmpClear();
    EXPECT_EQ(Sent(), (Commands{"1:E", "1:X,0", "10:PC", "11:PC", "12:PC"}));
    pump->TrovEvtClear();
    EXPECT_EQ(Sent(), (Commands{"1:X,0", "2:QC"}));
    pump->TrovQuickCommand(22);
    EXPECT_EQ(Sent(), (Commands{"1:X,0", "1:K"}));
    pump->TrovQuickCommand(5);
    EXPECT_EQ(Sent(), (Commands{"1:K"}));
    pump->StopFlow();
    EXPECT_EQ(Sent(), (Commands{"1:X,0", "10:PF,#H0000", "11:PF,#H0000", "12:PF,#H0000", "1:K"}));

    EXPECT_TRUE(pump->EnableSoftwareTrigger(2.5f));
    // Run times go out in hundredths of a minute as four hex digits: 2.5 gives 250, which is 00FA.
    EXPECT_EQ(Sent(), (Commands{"1:Z,#H00FA", "1:LT,1"}));
    EXPECT_TRUE(pump->EnableWireTrigger(1.0f));
    EXPECT_EQ(Sent(), (Commands{"1:Z,#H0064", "1:LR,1"}));
    pump->TrovEnable(1.0f, 2);
    pump->TrovEnable(1.0f, 0);
    pump->TrovEnable(1.0f, 4);
    // Mode 2 adds the LT command after the time; modes 0 and 4 send the time alone.
    EXPECT_EQ(Sent(), (Commands{"1:Z,#H0064", "1:LT,1", "1:Z,#H0064", "1:Z,#H0064"}));
    // A run time beyond 655.35 minutes goes out as the longest; nothing wraps.
    pump->TrovEnable(700.0f, 0);
    pump->TrovEnable(-1.0f, 0);
    // 700 minutes would be 70000 counts and wrap to 4464 in 16 bits, so it is held at FFFF; a
    // negative time is held at 0.
    EXPECT_EQ(Sent(), (Commands{"1:Z,#HFFFF", "1:Z,#H0000"}));
    pump->StartMethod();
    EXPECT_TRUE(pump->SetImmediateEvent(4, 1));
    EXPECT_TRUE(pump->SetImmediateEvent(1, 255));
    // Target 4 goes out as T2 and target 1 as R1. Value 1 adds the letter C, while 255 adds none.
    EXPECT_EQ(Sent(), (Commands{"1:B", "2:A,T2C,", "2:A,R1"}));
    EXPECT_EQ(m_model->Outputs(), 0x02);

    EXPECT_TRUE(pump->SetHeadSize(0, 50));
    // Pump indexes run from 0 to 2, so 3 is refused.
    EXPECT_FALSE(pump->SetHeadSize(3, 50));
    // Only the pump whose head size was set changes its factor; an index out of range reads 0.0
    // instead of failing.
    EXPECT_DOUBLE_EQ(pump->FlowFactor(0), 2.0);
    EXPECT_DOUBLE_EQ(pump->FlowFactor(1), 1.0);
    EXPECT_DOUBLE_EQ(pump->FlowFactor(-1), 0.0);
    EXPECT_EQ(pump->GetConfiguration().words[7], 0u);
}

}  // namespace
}  // namespace lusk::testing
