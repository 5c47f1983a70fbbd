// The Tamber instrument under the framework, against the controller model:
// the address binding with its configuration read, the status that follows
// the controller's clock and alarms, the alarm that clears the program.
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Simulators/gpibbus/models/TamberModel.h"
#include "Tamber/TamberCommands.h"
#include "Tamber/TamberInstrument.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkRemote/tests/ModelBench.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr const char* kConfiguration = "Tamber_1";
constexpr const char* kKey = "Software\\Halvor\\Instruments\\Zolan\\Configurations\\Tamber_1";

const Strings kStatusRead = {"ST,G",   "PU,R,0",  "CL,A,1",  "CL,R",    "PU,R,1",
                             "PU,R,2", "PU,R,3",  "PU,R,4",  "DA,R,2",  "TM,R",
                             "SP,R",   "PU,R,11", "PU,R,12", "PU,R,13", "PU,R,14"};

class TamberInstrumentTest : public ModelBench<sim::TamberModel> {
protected:
    void SetUp() override {
        ModelBench::SetUp();
        PutRegistry(kKey, "Address", RegistryValue::FromDword(kAddress));
    }
    // Identification through the framework, then the first binding.
    void Connect() {
        CTamberConnection* connection = m_instrument.GetConnection(kConfiguration);
        ASSERT_EQ(m_instrument.Connect(kConfiguration, CommCustom, 0, connection), 0);
        ASSERT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
        ASSERT_TRUE(m_instrument.SetAddress());
    }
    Strings StatusThen(const Strings& more) const {
        Strings all = kStatusRead;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    CTamberCommands m_commands;
    CTamberInstrument m_instrument{&m_commands, "Zolan"};
};

TEST_F(TamberInstrumentTest, WithoutConnectionEveryOperationFails) {
    EXPECT_FALSE(m_instrument.AcquireInstrumentStatus());
    EXPECT_FALSE(m_instrument.GetAlarm());
    EXPECT_FALSE(m_instrument.SetAddress());
    EXPECT_EQ(m_instrument.GetAddress(), 0);
    EXPECT_EQ(m_instrument.pTamber(), nullptr);
    m_instrument.StopRuntimeClock();
    EXPECT_STREQ(m_instrument.InstrumentType(), "Tamber");
    EXPECT_FALSE(m_instrument.EnterRemoteMode(true));
    EXPECT_FALSE(m_instrument.EnterRemoteMode(false));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TamberInstrumentTest, BindingOpensTheDeviceAndReadsTheConfiguration) {
    Connect();
    EXPECT_EQ(m_instrument.GetAddress(), kAddress);
    EXPECT_EQ(Sent(),
              (Strings{"ID", "PU,R,10", "TM,R", "PU,R,7", "PU,R,8", "PU,R,5", "PU,R,6", "PU,R,9"}));
    const CTamberConfig* config = m_instrument.pTamber()->GetConfig(false);
    EXPECT_STREQ(config->m_szIdentification, "PMPTamber,3.21");
    EXPECT_EQ(config->m_nParameter10, 100);
    // The connection is found again by its configuration.
    EXPECT_EQ(m_instrument.GetConnection(kConfiguration), m_instrument.GetConnection());
}

// The binding holds the bus mutex for its whole span: while another process
// holds it past the 10-s wait nothing is done.
TEST_F(TamberInstrumentTest, BindingWaitsForTheBusMutex) {
    CTamberConnection* connection = m_instrument.GetConnection(kConfiguration);
    ASSERT_EQ(m_instrument.Connect(kConfiguration, CommCustom, 0, connection), 0);
    const int clears = m_model->InterfaceClears();
    ChildProcess holder(PlatformTestChild_PATH, {"mutex", BusPort::kMutexName});
    ASSERT_EQ(holder.ReadLine(), "held");
    EXPECT_FALSE(WhileTimeMoves([this] { return m_instrument.SetAddress(); }));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(m_model->InterfaceClears(), clears);
    EXPECT_TRUE(LogHas("SetAddress: Failed to get the IEEE lock"));
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_TRUE(m_instrument.SetAddress());
}

// A high-pressure shutdown sets Error; its alarm is raised at level 1, the
// controller's program cleared and the status read again.
TEST_F(TamberInstrumentTest, AlarmStatusSetsErrorAndTheAlarmClearsTheProgram) {
    Connect();
    m_model->SetStatusType(8);
    const size_t before = Sent().size();
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Error);
    EXPECT_TRUE(m_instrument.CurrentStatus()->HaveErrors());
    EXPECT_EQ(m_instrument.CurrentTamberStatus()->m_nStatusType, 8);
    EXPECT_TRUE(LogHas("GetStatus (Tamber_1, 0x"));

    EXPECT_TRUE(m_instrument.GetAlarm());
    PeriodicAlarm* alarm = m_instrument.CurrentAlarm();
    EXPECT_EQ(alarm->Level(), 1);
    EXPECT_STREQ(alarm->Text(), "Pump high pressure shutdown");
    EXPECT_FLOAT_EQ(alarm->Value(), -1.0f);
    EXPECT_EQ(SentSince(before),
              StatusThen({"PM,H",    "CL,Q,0",  "CL,Z,0",  "ZD",     "PM,C", "PM,H",
                          "EP,C",    "ST,G",    "PU,R,0",  "CL,A,1", "CL,R", "PU,R,1",
                          "PU,R,2",  "PU,R,3",  "PU,R,4",  "DA,R,2", "TM,R", "SP,R",
                          "PU,R,11", "PU,R,12", "PU,R,13", "PU,R,14"}));

    // Type 2 is no alarm: nothing is set or sent.
    m_model->SetStatusType(2);
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    const size_t after = Sent().size();
    EXPECT_FALSE(m_instrument.GetAlarm());
    EXPECT_EQ(Sent().size(), after);
}

// A clock started outside the server (here the contact closure) while Idle
// enables the run clock and triggers the device; a stopped clock is Idle.
TEST_F(TamberInstrumentTest, ExternalStartTriggersAndAStoppedClockIsIdle) {
    Connect();
    m_instrument.GetConnection()->SetRuntime(2.0f);  // the run time of an earlier run
    m_model->ContactClosure();
    Clock().Advance(30s);  // the controller's clock shows 0.50
    const int triggers = m_model->Triggers();
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Triggered);
    EXPECT_EQ(m_model->Triggers(), triggers + 1);
    EXPECT_FLOAT_EQ(m_instrument.CurrentTamberStatus()->m_fRunClock, 0.5f);
    EXPECT_TRUE(LogHas("External Trigger Detected Runtime = (0.000000), GET = 0"));
    // A second read while the clock runs triggers nothing more.
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_model->Triggers(), triggers + 1);

    ASSERT_TRUE(m_instrument.pTamber()->PumpInitialization(false));  // clock stopped, zeroed
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
}

// A run triggered through the framework lasts its run time: once the run
// timer expired while the controller's clock still runs, the clock is
// stopped and zeroed and the instrument is Idle.
TEST_F(TamberInstrumentTest, RunTimeOverStopsTheControllerClock) {
    Connect();
    ASSERT_TRUE(m_instrument.pTamber()->EnableTrigger(TriggerGpib));
    ASSERT_TRUE(m_instrument.Trigger(1.0f));
    EXPECT_TRUE(m_model->RunClockRunning());
    Clock().Advance(1s);
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Triggered);

    Clock().Advance(60s);
    const size_t before = Sent().size();
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.CurrentTamberStatus()->m_nStatusType, 1);
    EXPECT_EQ(SentSince(before), StatusThen({"CL,Q,0", "CL,Z,0"}));
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
    EXPECT_TRUE(LogHas("ICS Runtime Expired"));
    EXPECT_FALSE(m_model->RunClockRunning());
}

// The controller's clock reads 0.00 at the first read after the server's
// own trigger: the run stays Triggered and is not triggered again when the
// clock shows 0.02 at the next read. A later read of a stopped clock while
// Triggered is Idle.
TEST_F(TamberInstrumentTest, TheServersTriggerIsNotTakenForAnExternalStart) {
    Connect();
    ASSERT_TRUE(m_instrument.pTamber()->EnableTrigger(TriggerGpib));
    ASSERT_TRUE(m_instrument.Trigger(1.0f));
    const int triggers = m_model->Triggers();
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.CurrentTamberStatus()->m_nStatusType, 0);
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Triggered);

    Clock().Advance(1200ms);  // the controller's clock shows 0.02
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.CurrentTamberStatus()->m_nStatusType, 1);
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Triggered);
    EXPECT_EQ(m_model->Triggers(), triggers);
    EXPECT_FALSE(LogHas("External Trigger Detected"));

    ASSERT_TRUE(m_instrument.pTamber()->PumpInitialization(false));  // clock stopped, zeroed
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
}

// Only the first read after the trigger is held: a clock that has not
// started by the second read leaves the run Idle.
TEST_F(TamberInstrumentTest, AClockThatNeverStartsEndsTheRunAtTheSecondRead) {
    Connect();
    ASSERT_TRUE(m_instrument.pTamber()->EnableTrigger(TriggerGpib));
    ASSERT_TRUE(m_instrument.Trigger(1.0f));
    ASSERT_TRUE(m_instrument.pTamber()->PumpInitialization(false));
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Triggered);
    Clock().Advance(1s);
    EXPECT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.CurrentTamberStatus()->m_nStatusType, 0);
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
}

TEST_F(TamberInstrumentTest, FailedReadChangesNothing) {
    Connect();
    m_model->SetStatusType(8);
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    m_model->SetStatusType(0);
    m_model->Inject(sim::ScriptedDevice::Fault::NoAnswer);
    EXPECT_FALSE(WhileTimeMoves([this] { return m_instrument.AcquireInstrumentStatus(); }));
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Error);
    EXPECT_EQ(m_instrument.CurrentTamberStatus()->m_nStatusType, 8);
}

}  // namespace
}  // namespace tolk::testing
