// HalvorPexin against the Pexin module model: binding, status reads at the
// pump heads' sizes, alarms and run control, and the front end without a
// module.
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "Lusk/tests/LuskFixture.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace lusk::testing {
namespace {

using Commands = std::vector<std::string>;

// Checked while compiling, so a change that makes the front end copyable stops the build instead
// of failing a test.
static_assert(!std::is_copy_constructible_v<HalvorPexin>, "it owns its module object");
static_assert(!std::is_copy_assignable_v<HalvorPexin>, "it owns its module object");

// Each test gets its own bus, with a model of pumps A, B and C at address 5. Sent() starts where
// the last Sent(), BoundFrontEnd() or SetFlow() left off, so the order of these calls decides
// which commands an expectation sees.
class FrontEndTest : public LuskTest {
protected:
    void SetUp() override {
        LuskTest::SetUp();
        SetRegistryInt(kInstrumentsRegistryKey, "Log", DiagDebug);
    }
    // Searches the whole log, so a text stays found once written. It can't show which call wrote
    // it, or how often.
    bool Logged(const std::string& text) const {
        return ReadFile(HomePath("Log/log.txt")).find(text) != std::string::npos;
    }
    // The pressure the module reports for a flow at the pump head: 500 psi
    // per mL/min in steps of 23.5294 psi.
    static float PsiAt(double mlMin) {
        // 2.0 mL/min gives 1000 psi, just over 42.5 steps, which rounds to 43 steps or 1011.76
        // psi.
        return static_cast<float>(std::round(mlMin * 500 / 23.5294) * 23.5294);
    }
};

TEST_F(FrontEndTest, BindingAndPumpsFound) {
    HalvorPexin pexin;
    EXPECT_EQ(pexin.GetAddress(), 0);
    EXPECT_TRUE(pexin.ResetInstrument(kAddress));
    EXPECT_EQ(pexin.GetAddress(), kAddress);
    EXPECT_TRUE(Sent().empty());  // binding sends nothing

    m_model->SetPumpPresent(PumpB, false);
    // Each flag starts as the opposite of what is expected, so a flag that GetNumPumps() failed to
    // write would show.
    bool has[3] = {false, true, false};
    EXPECT_EQ(pexin.GetNumPumps(&has[0], &has[1], &has[2]), 2);
    EXPECT_TRUE(has[0]);
    EXPECT_FALSE(has[1]);
    EXPECT_TRUE(has[2]);
    EXPECT_TRUE(Logged("Found 2 pumps (A,,C)"));
    // The Sent() above took nothing and moved on, so these four commands come from GetNumPumps()
    // alone. Pump n is asked at secondary address 10 + n, and the missing B is asked too.
    EXPECT_EQ(Sent(), (Commands{"0:I", "10:PV", "11:PV", "12:PV"}));
    EXPECT_EQ(pexin.GetNumPumps(nullptr, nullptr, nullptr), 2);

    // Without a bus the new device is not taken.
    m_bus.reset();
    EXPECT_FALSE(pexin.ResetInstrument(kAddress));
}

TEST_F(FrontEndTest, StatusReadsFlowsAtTheHeadSize) {
    auto pexin = BoundFrontEnd();
    pexin->SetHeadSize(PumpA, 50);
    pexin->SetHeadSize(3, 10);  // no such pump: ignored
    pexin->SetHeadSize(-1, 10);
    EXPECT_EQ(pexin->GetNumPumps(nullptr, nullptr, nullptr), 3);
    // 0FA0 is 4000 counts at 2000 per mL/min. The head size of 50 then scales the reading by
    // 50/100, which gives the 1.0 expected below.
    SetFlow(PumpA, "0FA0");  // 2.0 mL/min at the head

    Pexin_Status status;
    EXPECT_TRUE(pexin->ReadStatus(&status));
    EXPECT_STREQ(status.text, "02.10");
    // No run was started here, so state 2 comes with flow alone.
    EXPECT_EQ(status.state, 2);
    EXPECT_FALSE(status.error);
    EXPECT_FLOAT_EQ(status.flow[PumpA], 1.0f);
    // Pressure follows the 2.0 mL/min at the head and not the scaled flow of 1.0.
    EXPECT_FLOAT_EQ(status.pressure[PumpA], PsiAt(2.0));
    EXPECT_EQ(status.flow[PumpB], 0.0f);
    EXPECT_TRUE(pexin->IsFlowing());
    EXPECT_TRUE(Logged("HalvorPexin::ReadStatus(Pexin_Status*) isError=no"));

    // Pump C alone flowing still counts.
    SetFlow(PumpA, "0000");
    // 1000 counts are 0.5 mL/min, and C has no head size set yet, so the value comes through
    // unscaled.
    SetFlow(PumpC, "03E8");
    EXPECT_TRUE(pexin->ReadStatus(&status));
    EXPECT_EQ(status.flow[PumpA], 0.0f);
    EXPECT_FLOAT_EQ(status.flow[PumpC], 0.5f);
    EXPECT_TRUE(pexin->IsFlowing());
    SetFlow(PumpC, "0000");
    EXPECT_TRUE(pexin->ReadStatus(&status));
    EXPECT_FALSE(pexin->IsFlowing());

    // A head size given before the bind reaches the new module object too.
    pexin->SetHeadSize(PumpC, 200);
    // Binding again to the same address replaces the module object, so the front end has to hand
    // its stored head sizes over. If it didn't, C would read 1.0 below instead of 1.0 * 200/100 =
    // 2.0.
    pexin->SetAddress(kAddress);
    pexin->GetNumPumps(nullptr, nullptr, nullptr);
    SetFlow(PumpC, "07D0");  // 1.0 mL/min at the head
    EXPECT_TRUE(pexin->ReadStatus(&status));
    EXPECT_FLOAT_EQ(status.flow[PumpC], 2.0f);
}

TEST_F(FrontEndTest, TwoPumpStatus) {
    auto pexin = BoundFrontEnd();
    pexin->GetNumPumps(nullptr, nullptr, nullptr);
    Fennick_Status status;
    // Preset to the reverse of the expected split, so the all-A result has to be written by the
    // read.
    status.percentA = 0;
    status.percentB = 100;
    EXPECT_TRUE(pexin->ReadStatus(&status));
    EXPECT_STREQ(status.text, "02.10");
    EXPECT_EQ(status.state, 0);
    EXPECT_EQ(status.totalFlow, 0.0f);
    EXPECT_EQ(status.percentA, 100.0f);  // no flow: all A
    EXPECT_EQ(status.percentB, 0.0f);
    EXPECT_TRUE(Logged("HalvorPexin::ReadStatus(Fennick_Status*) isError=no"));

    SetFlow(PumpA, "0BB8");  // 1.5
    SetFlow(PumpB, "03E8");  // 0.5
    EXPECT_TRUE(pexin->ReadStatus(&status));
    EXPECT_FLOAT_EQ(status.totalFlow, 2.0f);
    // A's share of the total: 1.5 / (1.5 + 0.5) = 75 %.
    EXPECT_FLOAT_EQ(status.percentA, 75.0f);
    EXPECT_FLOAT_EQ(status.percentB, 25.0f);
    // A's 750 psi rounds to 32 steps, 752.94 psi, while B's 250 psi gives only 258.82.
    EXPECT_FLOAT_EQ(status.pressure, PsiAt(1.5));  // the higher of A and B

    // A run in progress reads as state 1.
    EXPECT_TRUE(pexin->EnableRun(false, 1.0f));
    pexin->StartMethod();
    EXPECT_TRUE(pexin->ReadStatus(&status));
    EXPECT_EQ(status.state, 1);
}

TEST_F(FrontEndTest, FailedReadLeavesTheRecord) {
    HalvorPexin pexin(9);  // nothing answers at 9
    Pexin_Status status;
    // Marker values: a read that cleared or half filled the record before failing would change
    // them.
    status.flow[1] = 7.0f;
    status.state = 5;
    EXPECT_FALSE(pexin.ReadStatus(&status));
    EXPECT_EQ(status.flow[1], 7.0f);
    EXPECT_EQ(status.state, 5);
    EXPECT_STREQ(status.text, "0");
    Fennick_Status fennick;
    fennick.totalFlow = 3.0f;
    EXPECT_FALSE(pexin.ReadStatus(&fennick));
    EXPECT_EQ(fennick.totalFlow, 3.0f);
}

TEST_F(FrontEndTest, AlarmsComeOutOldestFirst) {
    auto pexin = BoundFrontEnd();
    m_model->SetStopInt(true);
    Pexin_Status status;
    // Reading the status is what queues the alarm; ReadAlarmData() then takes it from the queue.
    EXPECT_TRUE(pexin->ReadStatus(&status));
    EXPECT_TRUE(status.error);
    EXPECT_TRUE(Logged("HalvorPexin::ReadStatus(Pexin_Status*) isError=yes"));

    Pexin_Alarm alarm;
    EXPECT_TRUE(pexin->ReadAlarmData(&alarm));
    EXPECT_EQ(alarm.severity, Pexin_Alarm::Shutdown);
    EXPECT_STREQ(alarm.text, "Pump (05): STOP INT line shutdown");
    // One status read queued one alarm. On an empty queue the record is reset, so a caller never
    // sees the previous alarm again.
    EXPECT_FALSE(pexin->ReadAlarmData(&alarm));
    EXPECT_EQ(alarm.severity, Pexin_Alarm::None);
    EXPECT_STREQ(alarm.text, "");

    // A rebind starts with an empty queue.
    EXPECT_TRUE(pexin->ReadStatus(&status));
    pexin->SetAddress(kAddress);
    EXPECT_FALSE(pexin->ReadAlarmData(&alarm));
}

TEST_F(FrontEndTest, RunControlCommands) {
    auto pexin = BoundFrontEnd();
    EXPECT_TRUE(pexin->EnableRun(true, 1.0f));
    // The time goes out in hundredths as four hex digits: 1.0 is 100 or 0064, and 2.5 below is 250
    // or 00FA. The flag chooses between LR and LT.
    EXPECT_EQ(Sent(), (Commands{"1:Z,#H0064", "1:LR,1"}));
    EXPECT_TRUE(pexin->EnableRun(false, 2.5f));
    EXPECT_EQ(Sent(), (Commands{"1:Z,#H00FA", "1:LT,1"}));
    pexin->StartMethod();
    EXPECT_EQ(Sent(), (Commands{"1:B"}));
    EXPECT_EQ(m_model->RunState(), '2');

    EXPECT_TRUE(pexin->StopMethod());
    // The comparison is exact, so the order and the repeated "1:X,0" count as well. All three
    // pumps are addressed although this test never asks which are present.
    EXPECT_EQ(Sent(), (Commands{// events cleared
                                "1:X,0", "2:QC",
                                // pumps cleared
                                "1:E", "1:X,0", "10:PC", "11:PC", "12:PC",
                                // flow stopped, then the error word
                                "1:X,0", "10:PF,#H0000", "11:PF,#H0000", "12:PF,#H0000", "1:K"}));
    EXPECT_EQ(m_model->RunState(), '0');

    // With the bus gone the commands can't be delivered, and both calls have to report that.
    m_bus.reset();
    EXPECT_FALSE(pexin->StopMethod());
    EXPECT_FALSE(pexin->EnableRun(true, 1.0f));
}

TEST_F(FrontEndTest, WithoutAModuleNothingIsSent) {
    HalvorPexin pexin;
    pexin.SetHeadSize(PumpA, 50);
    Pexin_Status status;
    Fennick_Status fennick;
    // Starts with old contents to show that a failed ReadAlarmData() still clears the record. hasA
    // starts as true for the same reason.
    Pexin_Alarm alarm(Pexin_Alarm::Shutdown, "old");
    bool hasA = true;
    EXPECT_FALSE(pexin.ReadStatus(&status));
    EXPECT_FALSE(pexin.ReadStatus(&fennick));
    EXPECT_FALSE(pexin.ReadAlarmData(&alarm));
    EXPECT_EQ(alarm.severity, Pexin_Alarm::None);
    EXPECT_STREQ(alarm.text, "");
    EXPECT_EQ(pexin.GetNumPumps(&hasA, nullptr, nullptr), 0);
    EXPECT_FALSE(hasA);
    EXPECT_FALSE(pexin.SetMethod(Pexin_Method()));
    EXPECT_FALSE(pexin.SetMethod(Fennick_Method()));
    EXPECT_FALSE(pexin.EnableRun(false, 1.0f));
    // Gives no result to check, so the empty Sent() at the end is what covers it.
    pexin.StartMethod();
    EXPECT_FALSE(pexin.StopMethod());
    EXPECT_FALSE(pexin.IsFlowing());
    // The model is still attached at address 5 and would have recorded a command sent to it.
    // Nothing called Sent() earlier, so this covers the whole test.
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace lusk::testing
