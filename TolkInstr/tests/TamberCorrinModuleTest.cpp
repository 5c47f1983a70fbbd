// The Tamber and Corrin adapters against the controller and heater models:
// the downloads as the instruments receive them, the run, the status in the
// system status document, the heater's alarms that count only while the
// system runs.
#include <gtest/gtest.h>

#include "Simulators/gpibbus/models/CorrinModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"
#include "TolkInstr/driver/CorrinInstrObjectCommon.h"
#include "TolkInstr/driver/TamberInstrObjectCommon.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/tests/DriverFixture.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;

// Runs the pump and heater adapters against simulated instruments and checks both sides: the bytes
// the model received and what the adapter reports to the system. Each fixture attaches a model at
// a bus address, builds an adapter on a slot's method record, identifies it and polls it once
// before the test body starts. From there a test downloads, triggers or polls, and reads the
// effect from the model's state, the status document or the system's alarm list.
const Strings kPumpClear = {"PM,H", "CL,Q,0", "CL,Z,0", "ZD", "PM,C", "PM,H", "EP,C"};

class TamberModuleTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_model = Attach(std::make_shared<sim::TamberModel>(), 9, "Tamber_2");
        // The adapter built below gets a pointer to this same slot record, so the two rows added
        // here are what it downloads.
        CTamberMethod& method = m_system->method.m_tamber[2].m_Method;
        method.AddGradientRow(0, 2.0f, 30, 0, 0, 1);
        method.AddGradientRow(5, 4.0f, 50, 0, 0, 1);
        m_adapter = std::make_unique<CTamberInstrObjectCommon>(m_system.get(), 2,
                                                               &m_system->method.m_tamber[2]);
        ASSERT_TRUE(m_adapter->Identify("Tamber_2", 0));
        int state = 0;
        bool errors = false;
        ASSERT_TRUE(m_adapter->GetStatus(&state, &errors));
    }
    void TearDown() override {
        // The adapter holds plain pointers into m_system, so it goes before the base fixture is
        // torn down.
        m_adapter.reset();
        DriverFixture::TearDown();
    }

    std::shared_ptr<sim::TamberModel> m_model;
    std::unique_ptr<CTamberInstrObjectCommon> m_adapter;
};

TEST_F(TamberModuleTest, DownloadClearsSendsTheMethodAndGoesToInitialConditions) {
    EXPECT_EQ(m_adapter->moduleName, "Tamber-3");
    for (bool atInitialConditions : {false, true}) {
        SCOPED_TRACE(atInitialConditions);
        const size_t before = m_model->Received().size();
        ASSERT_TRUE(m_adapter->SetMethod(atInitialConditions));
        const Strings sent = SentSince(*m_model, before);
        // Guards the iterator arithmetic below, which takes seven commands from the front and
        // three from the end.
        ASSERT_GT(sent.size(), kPumpClear.size());
        EXPECT_EQ(Strings(sent.begin(), sent.begin() + 7), kPumpClear);
        const Strings end = {"CL,Q,0", "CL,Z,0", "PM,O"};
        // Checked in both directions: the closing commands must be there when initial conditions
        // are asked for and must be missing when they are not.
        EXPECT_EQ(Strings(sent.end() - 3, sent.end()) == end, atInitialConditions);
        // Still two after the second pass, so a new download replaces the rows instead of adding
        // to them.
        EXPECT_EQ(m_model->GradientRows().size(), 2u);
    }
    // The composition of A is not stored in the row but is what B, C and D leave: 100 - 30 = 70.
    EXPECT_TRUE(LogHas("Tamber: Setting 2.00 mL/min, A:70%"));
    EXPECT_TRUE(LogHas("Tamber: SetMethod returned TRUE"));
}

TEST_F(TamberModuleTest, RunIsArmedTriggeredWithTheSystemsRunTimeAndStopped) {
    ASSERT_TRUE(m_adapter->SetMethod(true));
    ASSERT_TRUE(m_adapter->EnableRun(false, 3));
    EXPECT_TRUE(m_model->Armed());
    m_system->runTime = 3;
    ASSERT_TRUE(m_adapter->TriggerMethod());
    EXPECT_TRUE(m_model->RunClockRunning());
    // Ninety seconds are 1.5 minutes, which is 30 % of the way from the row at 0 to the row at 5
    // minutes.
    Clock().Advance(std::chrono::seconds(90));
    int state = 0;
    bool errors = true;
    ASSERT_TRUE(m_adapter->GetStatus(&state, &errors));
    EXPECT_EQ(state, INSTR_RUNNING);
    EXPECT_FALSE(errors);

    CZolanStatusDocument document("Vordel_1");
    // A value the run would not give, so that an overwritten run clock would show.
    document.m_tamber[2].m_fRunClock = -5;
    ASSERT_TRUE(m_adapter->GetDetailedStatus(document, true));
    // Linear between the rows: 2.0 + 0.3 * (4.0 - 2.0) = 2.6 mL/min, and for B 30 + 0.3 * (50 -
    // 30) = 36 %.
    EXPECT_NEAR(document.m_tamber[2].m_fFlow, 2.6f, 0.05f);
    EXPECT_EQ(document.m_tamber[2].m_nPercent[1], 36);
    EXPECT_EQ(document.m_tamber[2].m_fRunClock, -5) << "the run clock is not copied";
    EXPECT_EQ(document.m_tamber[1].m_fFlow, 0) << "another slot's record";

    EXPECT_TRUE(m_adapter->Stop());
    // Stop and SetPump(false) end in the same command, while SetPump(true) sends the one that also
    // closes a download to initial conditions.
    EXPECT_EQ(m_model->Received().back().bytes, "PM,Q");
    EXPECT_TRUE(m_adapter->SetPump(true));
    EXPECT_EQ(m_model->Received().back().bytes, "PM,O");
    EXPECT_TRUE(m_adapter->SetPump(false));
    EXPECT_EQ(m_model->Received().back().bytes, "PM,Q");
}

TEST_F(TamberModuleTest, AnAlarmIsPostedOnce) {
    m_model->SetStatusType(8);
    int state = 0;
    bool errors = false;
    ASSERT_TRUE(m_adapter->GetStatus(&state, &errors));
    EXPECT_TRUE(errors);
    EXPECT_EQ(state, INSTR_FAILED);
    EXPECT_TRUE(m_adapter->GetPendingAlarms());
    // The name in parentheses is the adapter's moduleName, "Tamber-3", not the configured
    // "Tamber_2".
    EXPECT_EQ(EntryTexts(*m_system), Strings{"Pump high pressure shutdown (Tamber-3)"});
    EXPECT_TRUE(LogHas("Tamber: GetStatus indicates ERROR"));
}

class CorrinModuleTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_model = Attach(std::make_shared<sim::CorrinModel>(), 11, "Keldon_1");
        CCorrinMethod& method = m_system->method.m_corrin.m_Method;
        method.m_bEnabled = 1;
        // Like the pump adapter, this one works on the method record inside m_system, so the
        // record is changed before SetMethod sends it.
        m_adapter = std::make_unique<CCorrinInstrObjectCommon>(
            m_system.get(), CModuleInstrObjectCommon::kCorrinModuleSlot,
            &m_system->method.m_corrin);
        ASSERT_TRUE(m_adapter->Identify("Keldon_1", 0));
        PollErrors();  // binds the address
        ASSERT_TRUE(m_adapter->SetMethod(false));
    }
    void TearDown() override {
        m_adapter.reset();
        DriverFixture::TearDown();
    }
    // Returns only the error flag; a status call that itself fails is reported here as a test
    // failure.
    bool PollErrors() {
        int state = 0;
        bool errors = false;
        EXPECT_TRUE(m_adapter->GetStatus(&state, &errors));
        return errors;
    }

    std::shared_ptr<sim::CorrinModel> m_model;
    std::unique_ptr<CCorrinInstrObjectCommon> m_adapter;
};

TEST_F(CorrinModuleTest, TheMethodReachesTheHeater) {
    // SetUp changes only m_bEnabled, so the set point and both limits are the defaults of the
    // method record.
    EXPECT_DOUBLE_EQ(m_model->SetPoint(), 23.0);
    EXPECT_DOUBLE_EQ(m_model->UpperLimit(), 70.0);
    EXPECT_DOUBLE_EQ(m_model->LowerLimit(), 18.0);
    EXPECT_TRUE(LogHas("Corrin SetMethod returned TRUE"));
    const size_t before = m_model->Received().size();
    // The run calls succeed without sending anything: the heater has no part in arming, triggering
    // or stopping, and the count of received messages stays the same.
    EXPECT_TRUE(m_adapter->EnableRun(true, 5));
    EXPECT_TRUE(m_adapter->TriggerMethod());
    EXPECT_TRUE(m_adapter->Stop());
    EXPECT_TRUE(m_adapter->SetPump(false));
    EXPECT_EQ(m_model->Received().size(), before);
}

TEST_F(CorrinModuleTest, AnAlarmCountsOnlyWhileTheSystemRuns) {
    // One degree above the upper limit of 70 that SetUp downloaded.
    m_model->Force(71.0);
    // The adapter takes the run state from m_system, so the test sets it directly. The same
    // temperature counts as no error when idle and as an error while running.
    m_system->m_Status = INSTR_IDLE;
    EXPECT_FALSE(PollErrors());
    EXPECT_TRUE(m_adapter->GetPendingAlarms());
    EXPECT_EQ(m_system->m_nAlarmCount, 0);

    m_system->m_Status = INSTR_RUNNING;
    EXPECT_TRUE(PollErrors());
    EXPECT_TRUE(LogHas("Corrin GetStatus indicates ERROR"));
    EXPECT_TRUE(m_adapter->GetPendingAlarms());
    EXPECT_EQ(EntryTexts(*m_system), Strings{"Temperature over limit (Corrin)"});
    EXPECT_EQ(m_system->m_AlarmList[0].level, eInstrAlarmError);

    CZolanStatusDocument document("Vordel_1");
    ASSERT_TRUE(m_adapter->GetDetailedStatus(document, false));
    // The document gets the measured value and the limit along with the alarm state, so a reader
    // can see why the alarm was raised.
    EXPECT_FLOAT_EQ(document.m_corrin.m_fMeasured, 71.0f);
    EXPECT_EQ(document.m_corrin.m_nAlarmState, 2);
    EXPECT_FLOAT_EQ(document.m_corrin.m_fUpperLimit, 70.0f);

    // Back within the limits: nothing more is posted.
    m_model->Force(40.0);
    EXPECT_FALSE(PollErrors());
    EXPECT_TRUE(m_adapter->GetPendingAlarms());
    // The entry from the run stays in the list; returning to 40, between 18 and 70, neither
    // removes it nor adds another.
    EXPECT_EQ(m_system->m_nAlarmCount, 1);
    m_system->ClearAlarms();
}

}  // namespace
}  // namespace tolk::testing
