// The Corrin heater's command layer and instrument against the heater model
// on a test bus: the reads with their queries and tenths, the temperature
// download, the alarm states and the instrument's state and alarm.
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Corrin/CorrinCommands.h"
#include "Corrin/CorrinInstrument.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Simulators/gpibbus/models/CorrinModel.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkRemote/tests/ModelBench.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr const char* kConfiguration = "Keldon_1";
constexpr const char* kKey = "Software\\Halvor\\Instruments\\Zolan\\Configurations\\Keldon_1";

// Puts the instrument on top of the heater model's test bus. m_heater stays null until Connect has
// run, so the tests use it only after that.
class CorrinTest : public ModelBench<sim::CorrinModel> {
protected:
    void SetUp() override {
        ModelBench::SetUp();
        // Stored before a test connects, so that the connection made for kConfiguration can find
        // its address.
        PutRegistry(kKey, "Address", RegistryValue::FromDword(kAddress));
    }
    // The order matters: the instrument has no command layer to give out before it is connected,
    // and SetAddress already sends the four configuration queries. Tests that look at later
    // commands therefore count from a mark taken after this.
    void Connect() {
        CCorrinConnection* connection = m_instrument.GetConnection(kConfiguration);
        ASSERT_EQ(m_instrument.Connect(kConfiguration, CommCustom, 0, connection), 0);
        ASSERT_TRUE(m_instrument.SetAddress());
        m_heater = m_instrument.pCorrin();
    }
    // The temperature download of `method`.
    Strings Download(CCorrinMethod& method) {
        // The mark leaves out what was sent before, so the result holds this download alone.
        const size_t before = Sent().size();
        EXPECT_TRUE(m_heater->SetMethod(method));
        return SentSince(before);
    }

    // Declared before the instrument, which holds a pointer to it: members are built in this order
    // and destroyed in reverse.
    CCorrinCommands m_commands;
    CCorrinInstrument m_instrument{&m_commands, "Zolan"};
    CCorrinControllerInterface* m_heater = nullptr;
};

TEST_F(CorrinTest, BindingReadsTheConfiguration) {
    // Without a connection the binding fails and sends nothing, which is why the list checked
    // after Connect holds just one round of queries.
    EXPECT_FALSE(m_instrument.SetAddress());
    EXPECT_EQ(m_instrument.pCorrin(), nullptr);
    Connect();
    EXPECT_EQ(Sent(), (Strings{"ID", "PA,Q,Z1U", "PA,Q,Z1O", "PA,Q,Z1S"}));
    const CCorrinConfig* config = m_heater->GetConfig(false);
    EXPECT_STREQ(config->m_szIdentification, "TMPKELDON,1.40");
    // The model starts with the same limits that a switched-off heater is sent, 200 and 600
    // tenths.
    EXPECT_FLOAT_EQ(config->m_fLowerLimit, 20.0f);
    EXPECT_FLOAT_EQ(config->m_fUpperLimit, 60.0f);
    EXPECT_FLOAT_EQ(config->m_fSetPoint, 0.0f);
    EXPECT_TRUE(config->WasRead());
    EXPECT_STREQ(m_instrument.InstrumentType(), "Corrin");
}

TEST_F(CorrinTest, TemperaturesGoInTenths) {
    Connect();
    CCorrinMethod method;
    method.m_bEnabled = 1;
    // A new method carries the defaults of Clear, so enabling it is enough to send 70.0, 18.0 and
    // 23.0 as tenths.
    EXPECT_EQ(Download(method), (Strings{"PA,X,Z1O700E", "PA,X,Z1U180E", "PA,X,Z1S230E"}));
    EXPECT_DOUBLE_EQ(m_model->SetPoint(), 23.0);
    method.m_bEnabled = 0;
    // Disabling changes what is sent but not the method's own temperatures, so they go out again
    // once it is enabled.
    EXPECT_EQ(Download(method), (Strings{"PA,X,Z1O600E", "PA,X,Z1U200E", "PA,X,Z1S0E"}));
    method.m_bEnabled = 1;
    method.m_fSetPoint = 0.04f;  // 0 tenths: the heater off
    EXPECT_EQ(Download(method), (Strings{"PA,X,Z1O600E", "PA,X,Z1U200E", "PA,X,Z1S0E"}));
    // 0.1 and the hundredth make 0.11, times ten 1.1, cut to 1: no longer 0 tenths, so the
    // method's own limits are sent again.
    method.m_fSetPoint = 0.1f;
    EXPECT_EQ(Download(method), (Strings{"PA,X,Z1O700E", "PA,X,Z1U180E", "PA,X,Z1S1E"}));
    // Tenths that a float holds just below (37.3 is 37.29999...): the
    // hundredth added before the cut keeps them.
    method.m_fUpperLimit = 45.1f;
    method.m_fLowerLimit = 20.3f;
    method.m_fSetPoint = 37.3f;
    EXPECT_EQ(Download(method), (Strings{"PA,X,Z1O451E", "PA,X,Z1U203E", "PA,X,Z1S373E"}));
    EXPECT_TRUE(m_heater->ClearMethod(method));
    EXPECT_EQ(method.m_bEnabled, 0);
    EXPECT_FLOAT_EQ(method.m_fSetPoint, 23.0f);
}

TEST_F(CorrinTest, StatusReadAndAlarmStates) {
    Connect();
    CCorrinMethod method;
    method.m_bEnabled = 1;
    ASSERT_TRUE(m_heater->SetMethod(method));
    // Fixes the reply to the measured query, so 452 tenths must come back as 45.2, while the set
    // point and limits are those of the download above.
    m_model->On("PA,Q,Z1M", "PA,Q,Z1M452");
    const size_t before = Sent().size();
    const CCorrinStatus* status = m_heater->GetStatus(true);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(SentSince(before), (Strings{"PA,Q,Z1M", "PA,Q,Z1S", "PA,Q,Z1U", "PA,Q,Z1O"}));
    EXPECT_FLOAT_EQ(status->m_fMeasured, 45.2f);
    EXPECT_FLOAT_EQ(status->m_fSetPoint, 23.0f);
    EXPECT_FLOAT_EQ(status->m_fLowerLimit, 18.0f);
    EXPECT_FLOAT_EQ(status->m_fUpperLimit, 70.0f);
    EXPECT_TRUE(status->WasRead());

    // The cases share one record and depend on their order. Against the limits 18.0 and 70.0, 710
    // tenths is 71.0 and gives 2, and 179 is 17.9 and gives 1. The replies 0 and -5 are not above
    // 0, so each expects the state of the row before it. The last reply leaves 40.0 in place,
    // which is compared again and gives 0.
    struct Case {
        const char* measured;
        int state;
        const char* text;
    } cases[] = {
        {"PA,Q,Z1M710", 2, "Temperature over limit"},
        {"PA,Q,Z1M0", 2, "Temperature over limit"},  // 0 keeps the state
        {"PA,Q,Z1M179", 1, "Temperature under limit"},
        {"PA,Q,Z1M-5", 1, "Temperature under limit"},
        {"PA,Q,Z1M400", 0, "No alarm"},
        {"PA,Q,Z1M", 0, "No alarm"},  // no value: the last one stays
    };
    for (const Case& c : cases) {
        m_model->On("PA,Q,Z1M", c.measured);
        ASSERT_NE(m_heater->GetStatus(true), nullptr);
        // The pointer from the first read is still good here: it leads to the record the command
        // layer holds, so each refresh shows through it.
        EXPECT_EQ(status->m_nAlarmState, c.state) << c.measured;
        EXPECT_STREQ(m_heater->GetAlarm(), c.text) << c.measured;
    }
}

// State 2 is an error with the alarm "Temperature over limit", which reads
// the status again and clears nothing; state 0 is no alarm.
TEST_F(CorrinTest, InstrumentFollowsTheAlarmState) {
    EXPECT_FALSE(m_instrument.AcquireInstrumentStatus());
    EXPECT_FALSE(m_instrument.GetAlarm());
    Connect();
    CCorrinMethod method;
    method.m_bEnabled = 1;
    ASSERT_TRUE(m_heater->SetMethod(method));
    // One degree over the upper limit of 70.0 that the download has just set.
    m_model->Force(71.0);
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Error);
    EXPECT_TRUE(m_instrument.CurrentStatus()->HaveErrors());
    EXPECT_EQ(m_instrument.CurrentCorrinStatus()->m_nAlarmState, 2);
    const size_t before = Sent().size();
    EXPECT_TRUE(m_instrument.GetAlarm());
    EXPECT_STREQ(m_instrument.CurrentAlarm()->Text(), "Temperature over limit");
    EXPECT_EQ(m_instrument.CurrentAlarm()->Level(), 1);
    // The alarm text comes from the state already held; the one round of queries is the refresh
    // that follows it.
    EXPECT_EQ(SentSince(before), (Strings{"PA,Q,Z1M", "PA,Q,Z1S", "PA,Q,Z1U", "PA,Q,Z1O"}));

    m_model->Force(40.0);
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
    EXPECT_FALSE(m_instrument.CurrentStatus()->HaveErrors());
    const size_t after = Sent().size();
    EXPECT_FALSE(m_instrument.GetAlarm());
    // State 0 ends GetAlarm before its refresh, so nothing goes out on the bus.
    EXPECT_EQ(Sent().size(), after);

    // The heater has no clock: Triggered follows the framework's run timer.
    ASSERT_TRUE(m_instrument.Trigger(1.0f));
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Triggered);
    // The trigger asked for a run of one minute, so 61 seconds lie just past its end.
    Clock().Advance(61s);
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
}

// The measured temperature approaches the set point on the suite's clock.
TEST_F(CorrinTest, HeaterWarmsTowardTheSetPoint) {
    Connect();
    ASSERT_TRUE(m_heater->SetTemperature(70.0f, 18.0f, 40.0f));
    // After one minute the model is still on its way at 28.0; after six in all it has arrived, and
    // the status read gives 40.0.
    Clock().Advance(1min);
    EXPECT_DOUBLE_EQ(m_model->Measured(), 28.0);
    Clock().Advance(5min);
    const CCorrinStatus* status = m_heater->GetStatus(true);
    ASSERT_NE(status, nullptr);
    EXPECT_FLOAT_EQ(status->m_fMeasured, 40.0f);
}

TEST_F(CorrinTest, BusMutexHeldElsewhereFailsEachTransaction) {
    Connect();
    const size_t before = Sent().size();
    ChildProcess holder(PlatformTestChild_PATH, {"mutex", BusPort::kMutexName});
    // A second process takes the mutex, and waiting for its line makes sure the calls below start
    // only once it is held.
    ASSERT_EQ(holder.ReadLine(), "held");
    // The clock moves while the call runs, so that its wait for the mutex can run out. The
    // unchanged count below shows that no command got through.
    EXPECT_EQ(WhileTimeMoves([this] { return m_heater->GetStatus(true); }), nullptr);
    EXPECT_FALSE(WhileTimeMoves([this] { return m_heater->SetTemperature(70, 18, 23); }));
    EXPECT_EQ(Sent().size(), before);
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
}

}  // namespace
}  // namespace tolk::testing
