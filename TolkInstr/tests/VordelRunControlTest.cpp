// The pump-system object's run control: Identify with its option bits and
// the system's life, and the state guards of the run operations, against
// the Ixtal pump model.
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/tests/VordelInstrFixture.h"

namespace tolk::testing {
namespace {

// Takes a pump-system object through Identify, Setup, EnableRun, TriggerMethod, Stop and
// Terminate, and checks which of these calls each system state lets through. Many refusals still
// answer S_OK, so the tests also look at the log, the stored state, the shared status bytes and
// the commands that reached m_model. The pump is configured before a test creates its object, and
// an Identify without the comms bits has to come before there is a system to set up or run.
class VordelRunControlTest : public VordelInstrTest {
protected:
    void SetUp() override {
        VordelInstrTest::SetUp();
        ConfigurePump();
    }
};

TEST_F(VordelRunControlTest, OptionBitsOnlySetTheirFlag) {
    CComPtr<IInstrument> object = Create();
    // With both bits given, reset wins: byte 0, the reset request, becomes 1 while byte 1, the
    // suspend flag, stays 0.
    EXPECT_EQ(Identify(object, kResetCommsBit | kSuspendCommsBit), S_FALSE);
    EXPECT_EQ(AreaByte(0), 1);
    EXPECT_EQ(AreaByte(1), 0);
    EXPECT_EQ(object->EnableRun(false, 0), S_FALSE);  // no system was made
    EXPECT_TRUE(LogHas("Failed: System was not created"));
    EXPECT_TRUE(m_model.Commands().empty());

    EXPECT_EQ(Identify(object, kSuspendCommsBit), S_FALSE);
    EXPECT_EQ(AreaByte(1), 1);
    EXPECT_EQ(Identify(object, kResumeCommsBit), S_FALSE);
    EXPECT_EQ(AreaByte(1), 0);
}

TEST_F(VordelRunControlTest, SimulateMakesTheModulesSimulated) {
    // Written before Identify, because the modules take their configuration when the system is
    // made.
    PutRegistry(ZolanModuleKey("Vordel_1"), "Simulate", RegistryValue::FromDword(1));
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object, 1), S_OK);
    EXPECT_EQ(PollOnce(object).state, INSTR_IDLE);
    EXPECT_TRUE(m_model.Commands().empty());  // a simulated pump does no I/O
}

TEST_F(VordelRunControlTest, ConfigChangedRebuildsTheSystemAndIsWrittenBack) {
    const std::string zolan = "Software\\Halvor\\Instruments\\Zolan";
    // The flag is used up by a rebuild, not by the first build: it reads 1 after the first
    // Identify and 0 after the second. The count of dropped connections goes 0, 1, 1 over the
    // three calls, so the third Identify rebuilds nothing.
    PutRegistry(zolan, "ConfigChanged", RegistryValue::FromDword(1));
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);  // the first system reads the new configuration anyway
    EXPECT_EQ(GetRegistryInt(zolan, "ConfigChanged", -1, 0), 1);
    EXPECT_FALSE(LogHas("Dropped connection to"));
    ASSERT_EQ(Identify(object), S_OK);  // rebuilt: the old system drops its pump
    EXPECT_EQ(GetRegistryInt(zolan, "ConfigChanged", -1, 0), 0);
    EXPECT_EQ(LogCount("Dropped connection to"), 1u);
    ASSERT_EQ(Identify(object), S_OK);  // the same system again
    EXPECT_EQ(LogCount("Dropped connection to"), 1u);
    EXPECT_EQ(PollOnce(object).state, INSTR_IDLE);
}

TEST_F(VordelRunControlTest, RefusedSetupFailsTheSystemAndAsksForAReset) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    // Setup answers S_OK even for a method it refuses; the failure shows in the stored state, the
    // log, the error list and the reset request in byte 0.
    EXPECT_EQ(Setup(object, ""), S_OK);
    bool errors = false;
    EXPECT_EQ(StoredState(object, &errors), INSTR_FAILED);
    EXPECT_TRUE(errors);
    EXPECT_EQ(AreaByte(0), 1);
    EXPECT_TRUE(LogHas("Failed to setup method. (oVordel:SetupMethod returned 80004005)"));
    // Taking the errors empties the list, so the entries read after the second Setup belong to
    // that call alone.
    const auto texts = TakeErrors(object);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Failed to setup method."), 1);

    // FAILED: a run is refused, a stop and a new method are accepted.
    EXPECT_EQ(object->EnableRun(false, 0), S_FALSE);
    EXPECT_TRUE(LogHas("Failed: System is in FAILED state"));
    EXPECT_EQ(object->Stop(0), S_OK);
    EXPECT_FALSE(LogHas("oVordel:Stop failed"));
    EXPECT_EQ(Setup(object, "<bad"), S_OK);
    // The log still holds the first refusal, hence 2 here, while the emptied error list holds just
    // the parser's reason followed by the general entry.
    EXPECT_EQ(LogCount("Failed to setup method. (oVordel:SetupMethod"), 2u);
    const auto reasons = TakeErrors(object);
    ASSERT_EQ(reasons.size(), 2u) << ::testing::PrintToString(reasons);
    // A prefix test: the parser's own wording after the last colon is left open.
    EXPECT_EQ(reasons[0].rfind("Invalid method (line 1): not well-formed XML: ", 0), 0u)
        << reasons[0];
    EXPECT_EQ(reasons[1], "Failed to setup method.");
}

// Another session's Identify during a run leaves the system RUNNING and its
// modules as they are; once the run is over, Identify works as before.
TEST_F(VordelRunControlTest, AnIdentifyDuringARunLeavesTheRunAlone) {
    ConfigurePump();
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    ASSERT_EQ(object->EnableRun(false, 1.0f), S_OK);
    ASSERT_EQ(WhileTimeMoves([&] { return object->TriggerMethod(); }), S_OK);
    // The rest of the test means nothing unless the run is really on, so this is an assertion.
    ASSERT_EQ(PollOnce(object).state, INSTR_RUNNING);

    EXPECT_EQ(Identify(object), S_OK);
    EXPECT_EQ(StoredState(object), INSTR_RUNNING);
    EXPECT_TRUE(LogHas("The system is running: left as it is"));
    EXPECT_EQ(PollOnce(object).state, INSTR_RUNNING);

    EXPECT_EQ(object->Stop(0), S_OK);
    // The system has to be seen out of RUNNING first, or the next Identify would again leave it as
    // it is.
    ASSERT_NE(WhileTimeMoves([&] { return PollOnce(object).state; }), INSTR_RUNNING);
    EXPECT_EQ(Identify(object), S_OK);
    EXPECT_EQ(StoredState(object), INSTR_IDLE);
    // Still 1: the Identify after the run took the normal path.
    EXPECT_EQ(LogCount("The system is running: left as it is"), 1u);
}

TEST_F(VordelRunControlTest, TerminateEndsTheSystemUntilTheNextIdentify) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    EXPECT_EQ(object->Terminate(), S_OK);
    EXPECT_EQ(object->Terminate(), S_OK);
    EXPECT_EQ(StoredState(object), INSTR_TERMINATED);
    // In TERMINATED, Setup and Stop answer S_OK and only the log tells that they did nothing,
    // while EnableRun answers S_FALSE. A FAILED system differs: it accepts both Setup and Stop.
    EXPECT_EQ(Setup(object, "<ZolanMethod/>"), S_OK);
    EXPECT_TRUE(LogHas("Failed: System is in TERMINATED state"));
    EXPECT_EQ(object->Stop(0), S_OK);
    EXPECT_TRUE(LogHas("oVordel:Stop failed"));
    EXPECT_EQ(object->EnableRun(false, 0), S_FALSE);

    ASSERT_EQ(Identify(object), S_OK);
    // Counted after Identify, so that the increase comes from the poll alone and shows that the
    // new system talks to the pump.
    const size_t before = m_model.Commands().size();
    EXPECT_EQ(PollOnce(object).state, INSTR_IDLE);
    EXPECT_GT(m_model.Commands().size(), before);
}

TEST_F(VordelRunControlTest, UnsafeConfigurationNamesAreRefused) {
    CComPtr<IInstrument> object = Create();
    for (const char* name : {"", "../Vordel_1", "Vordel_1/x", "Vordel\\1", "Vordel\x01"}) {
        // The name is checked before the option bits: a reset request with a good name would
        // answer S_FALSE and set byte 0, but here it answers S_OK and byte 0 stays 0. Five names
        // with two calls each give the 10 log lines.
        EXPECT_EQ(Identify(object, 0, name), S_OK) << name;
        EXPECT_EQ(Identify(object, kResetCommsBit, name), S_OK) << name;
    }
    EXPECT_EQ(LogCount("Failed: Invalid configuration name"), 10u);
    EXPECT_EQ(AreaByte(0), 0);
    EXPECT_EQ(object->EnableRun(false, 0), S_FALSE);
    EXPECT_TRUE(LogHas("Failed: System was not created"));
}

TEST_F(VordelRunControlTest, RunGoesThroughAnIdentifiedSystem) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    EXPECT_EQ(PollOnce(object).state, INSTR_IDLE);
    bool granted = false;
    EXPECT_EQ(object->RequestExclusive(0, &granted, 0), S_OK);
    EXPECT_EQ(object->ReleaseExclusive(), S_OK);
    bool atConditions = false;
    EXPECT_EQ(object->AtMethodConditions(&atConditions), S_OK);
    EXPECT_TRUE(atConditions);  // no module served by an outside server
    EXPECT_EQ(object->EnableRun(false, 1.0f), S_OK);
    EXPECT_EQ(WhileTimeMoves([&] { return object->TriggerMethod(); }), S_OK);
    // The state guards' messages share the words "Failed: System", so one search covers the whole
    // sequence above.
    EXPECT_FALSE(LogHas("04 Failed: System"));
}

}  // namespace
}  // namespace tolk::testing
