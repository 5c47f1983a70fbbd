// The Fennick driver under the framework, against the real Pexin server
// class (its library registered at its absolute path) and the Pexin model
// with pumps A and B: identification and the probe, the error texts one at
// a time, the status that follows the pump, the trigger, the download.
#include <string>

#include "BuildTreePaths.h"
#include "Lusk/FennickCommands.h"
#include "Lusk/FennickInstrument.h"
#include "Lusk/FennickTransmittedMethod.h"
#include "Lusk/tests/LuskFixture.h"
#include "Lusk/tests/MethodFixture.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/TaskMemory.h"
#include "TolkCommon/tests/InstrumentFixture.h"

namespace lusk::testing {
namespace {

using tolk::RegistryValue;

constexpr const char* kFennickConfiguration = "Fennick_3";
constexpr const char* kFennickKey =
    "Software\\Halvor\\Instruments\\Zolan\\Configurations\\Fennick_3";

class ProbedFennickInstrument : public CFennickInstrument {
public:
    using CFennickInstrument::CFennickInstrument;
    bool WatchdogEnabled() const { return m_RemoteWatchdog.IsEnabled(); }
};

class FennickInstrumentTest : public PexinBench<MethodBench<tolk::testing::InstrumentFixture>> {
protected:
    void SetUp() override {
        PexinBench::SetUp();
        if (Registered()) {
            ASSERT_EQ(tolk::RegisterInprocServer(CLSID_PumpLuskControlServer,
                                                 "PumpLusk.PumpLuskControlServer.1", Pexin_PATH),
                      S_OK);
        }
    }
    std::string Pumps() const override { return "AB"; }
    virtual bool Registered() const { return true; }

    // Identification through the framework with the instrument's own
    // connection object, the "Address" value put first unless it is 0.
    CFennickConnection* Connect(int address = kAddress) {
        if (address != 0)
            tolk::testing::PutRegistry(kFennickKey, "Address", RegistryValue::FromDword(address));
        CFennickConnection* connection = m_instrument.GetConnection(kFennickConfiguration);
        EXPECT_EQ(m_instrument.Connect(kFennickConfiguration, CommCustom, 0, connection), 0);
        EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
        return connection;
    }
    // Texts the server collects for the module: one for each address
    // outside its slots.
    void CollectErrors(std::initializer_list<int> addresses) {
        for (int address : addresses) m_instrument.pFennick()->SetPump(address);
    }
    std::string Alarm() {
        return m_instrument.GetAlarm() ? m_instrument.CurrentAlarm()->Text() : "(none)";
    }

    CFennickCommands m_commands;
    ProbedFennickInstrument m_instrument{&m_commands, "Zolan"};
};

TEST_F(FennickInstrumentTest, WithoutConnectionNothingIsReadOrSent) {
    EXPECT_STREQ(m_instrument.InstrumentType(), "Fennick");
    EXPECT_FALSE(m_instrument.WatchdogEnabled());
    EXPECT_FALSE(m_instrument.AcquireInstrumentStatus());
    EXPECT_FALSE(m_instrument.GetAlarm());
    EXPECT_EQ(m_instrument.pFennick(), nullptr);
    EXPECT_EQ(m_instrument.GetHeadSize(), 100);
    EXPECT_FALSE(m_instrument.EnterRemoteMode(true));
    EXPECT_FALSE(m_instrument.EnterRemoteMode(false));
    EXPECT_FALSE(m_instrument.WatchdogEnabled());
    m_instrument.AcceptData(nullptr);
    EXPECT_EQ(m_instrument.CurrentFennickStatus(), &m_commands.m_Status.m_FennickStatus);
    EXPECT_EQ(m_instrument.CurrentAlarm(), &m_commands.m_Alarm);
    EXPECT_TRUE(m_model->Received().empty());
}

// Identification reads the address and initialises the module there once
// per connection; the probe then finds it.
TEST_F(FennickInstrumentTest, IdentificationInitialisesOnceAndTheProbeFindsTheModule) {
    CFennickConnection* connection = Connect();
    ASSERT_NE(connection->pFennick(), nullptr);
    EXPECT_EQ(m_instrument.pFennick(), connection->pFennick());
    EXPECT_EQ(connection->GetAddress(), kAddress);
    EXPECT_TRUE(LogHas("SetIdentification - Config Name: Fennick_3, Type Name: Zolan"));
    const int clears = m_model->InterfaceClears();
    EXPECT_GT(clears, 0);
    connection->SetIdentification(kFennickConfiguration, "Zolan", 0);
    EXPECT_EQ(m_model->InterfaceClears(), clears);
    EXPECT_TRUE(connection->SetAddress());
    EXPECT_TRUE(LogHas("SetAddress 5"));

    connection->SetHeadSize(225);
    connection->SetHeadSize(75);  // no such head: kept
    EXPECT_EQ(m_instrument.GetHeadSize(), 225);
}

// Without an "Address" the module is initialised at 0 and the probe, which
// finds nothing there, decides.
TEST_F(FennickInstrumentTest, MissingAddressIsZeroAndTheProbeFails) {
    CFennickConnection* connection = Connect(0);
    EXPECT_EQ(connection->GetAddress(), 0);
    EXPECT_FALSE(connection->SetAddress());
    EXPECT_TRUE(LogHas("IsaPexin() returned FALSE"));
}

// Three texts pending come out of three GetAlarm calls, oldest first, at
// level 1; the fourth fetches a new list. SetAddress discards what was
// collected before it.
TEST_F(FennickInstrumentTest, ErrorTextsComeOutOneAtATime) {
    CFennickConnection* connection = Connect();
    CollectErrors({40});
    ASSERT_TRUE(connection->SetAddress());
    EXPECT_FALSE(m_instrument.GetAlarm());

    CollectErrors({40, 41, 42});
    EXPECT_EQ(Alarm(), "Invalid IEEE-488 address 40");
    EXPECT_EQ(m_instrument.CurrentAlarm()->Level(), 1);
    EXPECT_FLOAT_EQ(m_instrument.CurrentAlarm()->Value(), -1.0f);
    EXPECT_TRUE(LogHas("ReadAlarmData (Fennick_3, 0x"));
    CollectErrors({43});  // after the list was fetched
    EXPECT_EQ(Alarm(), "Invalid IEEE-488 address 41");
    EXPECT_EQ(Alarm(), "Invalid IEEE-488 address 42");
    EXPECT_EQ(Alarm(), "Invalid IEEE-488 address 43");
    EXPECT_EQ(Alarm(), "(none)");
}

// A pump found running while Idle triggers once and is Triggered; errors
// make it Error; an idle pump without errors is Idle again.
TEST_F(FennickInstrumentTest, StatusFollowsThePump) {
    CFennickConnection* connection = Connect();
    ASSERT_TRUE(connection->SetAddress());
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.CurrentFennickStatus()->state, PumpLusk_Idle);
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
    EXPECT_TRUE(LogHas("ReadStatus (Fennick_3, 0x"));
    EXPECT_TRUE(LogHas("State: 0"));

    // A run started at the module (its contact closure).
    m_model->Receive(1, "Z,#H03E8", true);
    m_model->Receive(1, "LT,1", true);
    m_model->Receive(1, "B", true);
    const int triggers = m_model->Triggers();
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.CurrentFennickStatus()->state, PumpLusk_Running);
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Triggered);
    EXPECT_EQ(m_model->Triggers(), triggers + 1);
    EXPECT_TRUE(LogHas("Triggering 5"));
    EXPECT_TRUE(LogHas("TRIGGEREDLusk State: 1"));
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Triggered);
    EXPECT_EQ(m_model->Triggers(), triggers + 1);

    CollectErrors({40});
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_TRUE(m_instrument.CurrentStatus()->HaveErrors());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Error);

    EXPECT_TRUE(m_instrument.GetAlarm());
    m_model->Receive(1, "X,0", true);  // the run ends
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_FALSE(m_instrument.CurrentStatus()->HaveErrors());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
}

TEST_F(FennickInstrumentTest, TriggerNeedsAPresentPumpAndSimulationSendsNothing) {
    CFennickConnection* connection = Connect();
    connection->SetRuntime(1.0f);
    const int triggers = m_model->Triggers();
    connection->SetState(CConnection::Disconnected);
    EXPECT_EQ(connection->GlobalExecuteTrigger(), -1);
    connection->SetState(CConnection::Idle);
    connection->SetIdentification(kFennickConfiguration, "Zolan", CConnection::kSimulatedFlag);
    EXPECT_EQ(connection->GlobalExecuteTrigger(), 0);
    EXPECT_EQ(m_model->Triggers(), triggers);
    EXPECT_TRUE(connection->IsRunning());
}

// The converted method's task-memory copy goes to the server, which keeps
// its own, and is freed; the module holds the segments at the pump head.
TEST_F(FennickInstrumentTest, DownloadReachesTheModule) {
    CFennickConnection* connection = Connect();
    ASSERT_TRUE(connection->SetAddress());
    ZolanGradient& gradient = m_fennick->Gradient;
    gradient.RemoveAll(nullptr);
    ASSERT_TRUE(gradient.AppendRow(false, nullptr));
    WriteCell(gradient.Flow, 0, 4.5f);
    WriteCell(gradient.CompositionB, 0, 0.0f);

    CFennickTransmittedMethod transmitted;
    transmitted.SetHeadSize(225);
    transmitted = *m_fennick;
    transmitted.m_Method.runTimeMinutes = 5.0f;
    IPumpLuskControlServer* server = m_instrument.pFennick();
    ASSERT_EQ(server->SetSeparationMethod(transmitted.MemAlloc()), S_OK);
    transmitted.MemFree();
    ASSERT_EQ(server->GoToInitialConditions(), S_OK);
    ASSERT_FALSE(m_model->Segments(0).empty());
    EXPECT_EQ(m_model->Segments(0).at(0).startFlow, 4000);  // 2.0 mL/min
    EXPECT_TRUE(LogHas("GradientLines:1"));
}

// A connection whose server class is not registered lives without it.
class UnregisteredServerTest : public FennickInstrumentTest {
protected:
    bool Registered() const override { return false; }
};

TEST_F(UnregisteredServerTest, ConnectionLivesWithoutAServer) {
    CFennickConnection* connection = Connect();
    EXPECT_EQ(connection->pFennick(), nullptr);
    EXPECT_EQ(m_model->InterfaceClears(), 0);
    EXPECT_FALSE(m_instrument.AcquireInstrumentStatus());
    EXPECT_FALSE(m_instrument.GetAlarm());
    connection->SetRuntime(1.0f);
    EXPECT_EQ(connection->GlobalExecuteTrigger(), 0);
    EXPECT_TRUE(connection->IsRunning());
    EXPECT_EQ(m_model->Triggers(), 0);
    EXPECT_TRUE(connection->SetAddress());  // the probe alone
}

}  // namespace
}  // namespace lusk::testing
