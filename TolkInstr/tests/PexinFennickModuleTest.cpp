// The Pexin and Fennick adapters against the Pexin module model (the
// Fennick pump through the Pexin server class): head sizes, downloads, the
// run, the pump switched on and off, the status in the status document.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "Platform/com/TaskMemory.h"
#include "Simulators/gpibbus/models/PexinModel.h"
#include "TolkInstr/driver/FennickInstrObjectCommon.h"
#include "TolkInstr/driver/PexinInstrObjectCommon.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/tests/DriverFixture.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;

// Compares whole command strings; where the command stands in the list and how often it was sent
// play no part.
bool Holds(const Strings& sent, const std::string& command) {
    return std::find(sent.begin(), sent.end(), command) != sent.end();
}

// Holds a three-pump model "ABC" and an adapter already identified and polled once, so each test
// starts from a known status and measures only the commands it causes itself.
class PexinModuleTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_model = Attach(std::make_shared<sim::PexinModel>("ABC"), 5, "Pexin_1");
        // Only pump A gets a head size, and it is stored before Identify. Pump B has no entry and
        // is downloaded as size 100, which lets one test compare both cases.
        PutRegistry(ZolanModuleKey("Pexin_1") + "\\A", "HeadSize", RegistryValue::FromDword(50));
        Pexin_Method& method = m_system->method.m_pexin.m_Method;
        method.initialFlow[0] = 1.0f;
        method.initialFlow[1] = 1.0f;
        m_adapter = std::make_unique<CPexinInstrObjectCommon>(
            m_system.get(), CModuleInstrObjectCommon::kPexinModuleSlot, &m_system->method.m_pexin);
        ASSERT_TRUE(m_adapter->Identify("Pexin_1", 0));
        Poll();
    }
    void TearDown() override {
        // The adapter was given raw pointers to the system and to its method, so it is destroyed
        // before the base class tears down.
        m_adapter.reset();
        DriverFixture::TearDown();
    }
    // An ASSERT in this helper leaves the helper but not the calling test, which goes on with the
    // failure recorded.
    void Poll() {
        int state = 0;
        bool errors = false;
        ASSERT_TRUE(m_adapter->GetStatus(&state, &errors));
        EXPECT_FALSE(errors);
    }

    std::shared_ptr<sim::PexinModel> m_model;
    std::unique_ptr<CPexinInstrObjectCommon> m_adapter;
};

TEST_F(PexinModuleTest, HeadSizesOfEachPumpReachTheDownload) {
    const size_t before = m_model->Received().size();
    ASSERT_TRUE(m_adapter->SetMethod(false));
    const Strings sent = SentSince(*m_model, before);
    // Both pumps are set to 1.00 mL/min. Size 100 gives hexadecimal 07D0, which is 2000 counts,
    // and size 50 gives 0FA0, which is 4000: the count is scaled by 100 / head size.
    EXPECT_TRUE(Holds(sent, "PF,#H0FA0")) << "pump A at head size 50";
    EXPECT_TRUE(Holds(sent, "PF,#H07D0")) << "pump B at head size 100";
    EXPECT_TRUE(LogHas("Pexin Setting A:1.00 mL/min, B:1.00mL/min, C:0.00mL/min"));
    EXPECT_TRUE(LogHas("Lusk SetMethod returned TRUE"));
}

TEST_F(PexinModuleTest, SetPumpStartsOnlyPumpsThatStandStill) {
    size_t before = m_model->Received().size();
    ASSERT_TRUE(m_adapter->SetPump(true));
    EXPECT_TRUE(Holds(SentSince(*m_model, before), "PF,#H0FA0"));
    Poll();

    CZolanStatusDocument document("Vordel_1");
    ASSERT_TRUE(m_adapter->GetDetailedStatus(document, false));
    EXPECT_NEAR(document.m_pexin.flow[0], 1.0f, 0.01f);
    EXPECT_NEAR(document.m_pexin.flow[1], 1.0f, 0.01f);
    // Pump C was given no flow in the fixture, so its value is compared exactly, while the two
    // running pumps get a tolerance.
    EXPECT_EQ(document.m_pexin.flow[2], 0.0f);
    EXPECT_EQ(document.m_pexin.state, 2);

    // The second call must send nothing, not even a query, so the total number of received
    // commands is compared instead of searching for one command.
    before = m_model->Received().size();
    ASSERT_TRUE(m_adapter->SetPump(true));
    EXPECT_EQ(m_model->Received().size(), before) << "already flowing";
    ASSERT_TRUE(m_adapter->SetPump(false));
    EXPECT_EQ(m_model->FlowCounts(0), 0);
}

TEST_F(PexinModuleTest, RunIsArmedStartedAndStopped) {
    ASSERT_TRUE(m_adapter->SetMethod(false));
    // False is the expected answer here although the download just before succeeded, so it must
    // not be read as a failed setup.
    EXPECT_FALSE(m_adapter->SetupMethodPassThrough(nullptr, true, false, 0));
    // Counted after SetMethod, so the "LT,1" found below comes from EnableRun or TriggerMethod and
    // not from the download.
    const size_t before = m_model->Received().size();
    EXPECT_TRUE(m_adapter->EnableRun(false, 2));
    EXPECT_TRUE(m_adapter->TriggerMethod());
    const Strings sent = SentSince(*m_model, before);
    EXPECT_TRUE(Holds(sent, "LT,1"));
    // The trigger has to be the last command; anything sent after "B" would fail here.
    EXPECT_EQ(sent.back(), "B");
    EXPECT_TRUE(LogHas("Pexin_1 TriggerMethod"));
    EXPECT_TRUE(m_adapter->Stop());
    EXPECT_EQ(m_model->FlowCounts(0), 0);
}

constexpr const char* kFennick = "Fennick_1";

// Uses the Pexin model with two pumps, "AB", behind the Fennick adapter of slot 0. Unlike the
// Pexin fixture it does not poll in SetUp, and a test calls Gradient before SetMethod to give the
// method its rows.
class FennickModuleTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_model = Attach(std::make_shared<sim::PexinModel>("AB"), 6, kFennick);
        // The head size sits directly under the module's key, not under a key per pump as for the
        // Pexin module.
        PutRegistry(ZolanModuleKey(kFennick), "HeadSize", RegistryValue::FromDword(225));
        m_method = &m_system->method.m_fennick[0];
        m_adapter = std::make_unique<CFennickInstrObjectCommon>(m_system.get(), 0, m_method);
        ASSERT_TRUE(m_adapter->Identify(kFennick, 0));
    }
    void TearDown() override {
        m_adapter.reset();
        DriverFixture::TearDown();
    }
    // A gradient of 2 mL/min, all A, from 0 to `end` minutes.
    void Gradient(float end) {
        // CoTaskMemAlloc leaves the memory uninitialised, so both rows are assigned as whole
        // values before the method is given the pointer.
        auto* rows = static_cast<PumpLuskGradientSegment*>(
            CoTaskMemAlloc(2 * sizeof(PumpLuskGradientSegment)));
        rows[0] = {0, 2.0f, 100, 0, 1};
        rows[1] = {end, 2.0f, 100, 0, 1};
        m_method->m_Method.gradientLine = rows;
        m_method->m_Method.numGradientLines = 2;
        m_method->m_Method.systemFlowRateMlMin = 2.0f;
        m_method->m_Method.percentA = 100;
    }

    std::shared_ptr<sim::PexinModel> m_model;
    CFennickTransmittedMethod* m_method = nullptr;
    std::unique_ptr<CFennickInstrObjectCommon> m_adapter;
};

TEST_F(FennickModuleTest, HeadSizeReachesTheConnectionAndTheMethod) {
    EXPECT_EQ(m_adapter->moduleName, "Fennick-1");
    auto& instrument = static_cast<CFennickInstrument&>(*m_adapter->m_pInstrument);
    EXPECT_EQ(instrument.GetHeadSize(), 225);
    Gradient(10);
    ASSERT_TRUE(m_adapter->SetMethod(false));
    EXPECT_EQ(m_method->m_nHeadSize, 225);
    // SetMethod rewrites the flow in the caller's own gradient table: 2.0 mL/min at head size 225
    // becomes 2.0 * 100 / 225, about 0.889. Code that reads the table afterwards sees the scaled
    // value.
    EXPECT_NEAR(m_method->m_Method.gradientLine[0].flowMlMin, 2.0f * 100 / 225, 0.001f);
    EXPECT_TRUE(LogHas("Fennick_1 SetSeparationMethod succeeded"));
    EXPECT_TRUE(LogHas("Fennick_1 GoToInitialConditions succeeded"));
    EXPECT_FALSE(m_adapter->SetupMethodPassThrough(nullptr, true, false, 0));
}

// The run-enable commands ("Z,#H..." and "LT,1" or "LR,1") among `sent`.
Strings Arming(const Strings& sent) {
    Strings arming;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(arming), [](const std::string& c) {
        // Searching backwards from position 0 makes rfind a prefix test, so a "Z" command matches
        // with whatever time follows, while the trigger commands must match completely.
        return c.rfind("Z,#H", 0) == 0 || c == "LT,1" || c == "LR,1";
    });
    return arming;
}

// SetMethod arms the pump for the run the system expects: the later of the
// gradient's end + 0.01 min and the method's run time, the trigger of the
// host's contact-closure setting. EnableRun downloads again only for
// another run time or trigger.
TEST_F(FennickModuleTest, ThePumpIsArmedForTheRunsTimeAndTrigger) {
    Gradient(10);
    struct Case {
        int contactClosure;
        float methodRunTime;
        Strings atSetup;
        float systemRunTime;
        bool wait;
        Strings atEnableRun;  // empty: nothing sent
    };
    // The hexadecimal time is in hundredths of a minute. A gradient end of 10 gives 10.01 min, so
    // 1001 or 03E9, which wins over a run time of 5; a run time of 20 gives 2000 or 07D0, and 10.5
    // gives 1050 or 041A. Waiting, or a contact closure of 1, selects "LR,1", otherwise "LT,1" is
    // sent.
    const Case cases[] = {
        {0, 5, {"Z,#H03E9", "LT,1"}, 5, false, {}},
        {0, 5, {"Z,#H03E9", "LT,1"}, 5, true, {"Z,#H03E9", "LR,1"}},
        {0, 5, {"Z,#H03E9", "LT,1"}, 20, false, {"Z,#H07D0", "LT,1"}},
        {1, 20, {"Z,#H07D0", "LR,1"}, 20, true, {}},
        {1, 20, {"Z,#H07D0", "LR,1"}, 10.5f, false, {"Z,#H041A", "LT,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.contactClosure << " " << c.methodRunTime << " "
                                          << c.systemRunTime << " " << c.wait);
        m_system->SetContactClosure(c.contactClosure);
        m_system->method.SetRunTime(c.methodRunTime);
        size_t before = m_model->Received().size();
        // Each row downloads afresh, so the arming left by the previous row's EnableRun does not
        // decide what this row sends.
        ASSERT_TRUE(m_adapter->SetMethod(false));
        EXPECT_EQ(Arming(SentSince(*m_model, before)), c.atSetup);
        m_system->runTime = c.systemRunTime;
        before = m_model->Received().size();
        // This adapter answers false whether or not it had to arm the pump again, while the Pexin
        // adapter answers true, so the result alone does not tell what was sent.
        EXPECT_FALSE(m_adapter->EnableRun(c.wait, c.systemRunTime));
        EXPECT_EQ(Arming(SentSince(*m_model, before)), c.atEnableRun);
    }
}

// A trigger uses the arming up, and so does a stop of the flow: the next
// EnableRun arms the pump again.
TEST_F(FennickModuleTest, ATriggerOrAStopUsesTheArmingUp) {
    Gradient(10);
    m_system->method.SetRunTime(5);
    m_system->runTime = 5;
    ASSERT_TRUE(m_adapter->SetMethod(false));
    const Strings again{"Z,#H03E9", "LT,1"};
    const std::function<void()> usesUp[] = {[&] { m_adapter->TriggerMethod(); },
                                            [&] { m_adapter->Stop(); },
                                            [&] { m_adapter->SetPump(false); }};
    for (const auto& useUp : usesUp) {
        // Makes sure the pump is armed before the arming is used up. In the first round SetMethod
        // has done it, in later rounds the last EnableRun of the round before.
        EXPECT_FALSE(m_adapter->EnableRun(false, 5));
        useUp();
        // Taken after the trigger or stop, so that only what the second EnableRun sends is
        // compared.
        const size_t before = m_model->Received().size();
        EXPECT_FALSE(m_adapter->EnableRun(false, 5));
        EXPECT_EQ(Arming(SentSince(*m_model, before)), again);
    }
}

// Stop ends the pump's flow as its pump-off does.
TEST_F(FennickModuleTest, StopStopsThePumpsFlow) {
    Gradient(10);
    m_system->runTime = 5;
    ASSERT_TRUE(m_adapter->SetMethod(false));
    ASSERT_TRUE(m_adapter->EnableRun(false, 5) == false);
    ASSERT_TRUE(m_adapter->TriggerMethod());
    // Run state and flow are checked before Stop; without this the zeros at the end could hold for
    // a pump that had not started.
    EXPECT_EQ(m_model->RunState(), '2');
    EXPECT_GT(m_model->FlowCounts(0), 0);
    const size_t before = m_model->Received().size();
    EXPECT_TRUE(m_adapter->Stop());
    const Strings sent = SentSince(*m_model, before);
    // The order is part of the check: the run is ended with "X,0" first, then three flows are set
    // to zero, though the model here has only two pumps. Commands after the fourth are not
    // compared.
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 4),
              (Strings{"X,0", "PF,#H0000", "PF,#H0000", "PF,#H0000"}));
    EXPECT_EQ(m_model->RunState(), '0');
    EXPECT_EQ(m_model->FlowCounts(0), 0);
}

TEST_F(FennickModuleTest, StatusLandsInTheSlotsRecordWithTheElapsedRunTime) {
    Gradient(10);
    ASSERT_TRUE(m_adapter->SetMethod(false));
    int state = 0;
    // Starts true so that the false expected below proves that GetStatus wrote it.
    bool errors = true;
    ASSERT_TRUE(m_adapter->GetStatus(&state, &errors));
    EXPECT_FALSE(errors);
    CZolanStatusDocument document("Vordel_1");
    ASSERT_TRUE(m_adapter->GetDetailedStatus(document, true));
    const FennickStatusEntry& entry = document.m_fennick[0];
    EXPECT_NEAR(entry.compositionA, 100.0f, 0.01f);
    EXPECT_EQ(entry.error, 0);
    // The adapter of slot 0 fills the first record only; the neighbouring one keeps its zero.
    EXPECT_EQ(document.m_fennick[1].compositionA, 0.0f);
    EXPECT_TRUE(LogHas("Returning elapsed time 0.00"));
    EXPECT_TRUE(LogHas("Fennick_1 ResetInstrument returned OK"));
    EXPECT_TRUE(m_adapter->Stop());
}

}  // namespace
}  // namespace tolk::testing
