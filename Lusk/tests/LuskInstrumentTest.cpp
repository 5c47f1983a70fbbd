// The Lusk driver under the framework, against the Pexin model: the custom
// GPIB connection that the table owns, the binding and probe, the status
// with its error states, the alarms, the remote mode that sends nothing.
#include <string>

#include "Lusk/LuskCommands.h"
#include "Lusk/LuskInstrument.h"
#include "Lusk/tests/LuskFixture.h"
#include "TolkCommon/tests/InstrumentFixture.h"

namespace lusk::testing {
namespace {

using tolk::RegistryValue;

constexpr const char* kPexinConfiguration = "Pexin_1";
constexpr const char* kPexinKey = "Software\\Halvor\\Instruments\\Zolan\\Configurations\\Pexin_1";

// The instrument, with its remote-mode watchdog in view.
class ProbedLuskInstrument : public CLuskInstrument {
public:
    using CLuskInstrument::CLuskInstrument;
    bool WatchdogEnabled() const { return m_RemoteWatchdog.IsEnabled(); }
};

class LuskInstrumentTest : public PexinBench<tolk::testing::InstrumentFixture> {
protected:
    void SetUp() override {
        PexinBench::SetUp();
        tolk::testing::PutRegistry(kPexinKey, "Address", RegistryValue::FromDword(kAddress));
    }
    // Identification through the framework with the instrument's own
    // connection object.
    CLuskConnection* Connect() {
        CLuskConnection* connection = m_instrument.GetConnection(kPexinConfiguration);
        EXPECT_EQ(m_instrument.Connect(kPexinConfiguration, CommCustom, 0, connection), 0);
        EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
        return connection;
    }

    CLuskCommands m_commands;
    ProbedLuskInstrument m_instrument{&m_commands, "Zolan"};
};

TEST_F(LuskInstrumentTest, WithoutConnectionNothingIsReadOrSent) {
    EXPECT_STREQ(m_instrument.InstrumentType(), "Lusk");
    EXPECT_FALSE(m_instrument.WatchdogEnabled());
    EXPECT_FALSE(m_instrument.AcquireInstrumentStatus());
    EXPECT_FALSE(m_instrument.GetAlarm());
    EXPECT_EQ(m_instrument.pLusk(), nullptr);
    EXPECT_FALSE(m_instrument.EnterRemoteMode(true));
    EXPECT_FALSE(m_instrument.EnterRemoteMode(false));
    EXPECT_FALSE(m_instrument.WatchdogEnabled());
    m_instrument.AcceptData(nullptr);
    EXPECT_EQ(m_instrument.CurrentLuskStatus(), &m_commands.m_Status.m_PexinStatus);
    EXPECT_TRUE(m_model->Received().empty());
    EXPECT_FALSE(LogHas("ReadStatus ("));
    // The command set hands the framework its two records and no others.
    EXPECT_EQ(m_instrument.CurrentStatus(), &m_commands.m_Status);
    EXPECT_EQ(m_instrument.CurrentAlarm(), &m_commands.m_Alarm);
    EXPECT_EQ(m_instrument.CurrentData(), nullptr);
    EXPECT_EQ(m_instrument.CurrentConfig(), nullptr);
}

// The framework registers the caller's connection object; the instrument
// then finds that one, and SetAddress binds its front end to the registry's
// address and probes it.
TEST_F(LuskInstrumentTest, ConnectionIsTheTablesAndBindsToTheRegistryAddress) {
    CLuskConnection* connection = Connect();
    EXPECT_EQ(m_instrument.GetConnection(), connection);
    EXPECT_EQ(m_instrument.GetConnection(kPexinConfiguration), connection);
    EXPECT_EQ(m_instrument.pLusk(), connection->pLusk());
    EXPECT_EQ(connection->GetAddress(), 0);
    EXPECT_EQ(connection->Address(), kAddress);
    EXPECT_TRUE(connection->SetAddress());
    EXPECT_EQ(connection->GetAddress(), kAddress);
}

TEST_F(LuskInstrumentTest, ProbeOfAnEmptyAddressFailsWithTheFrontEndBound) {
    tolk::testing::PutRegistry(kPexinKey, "Address", RegistryValue::FromDword(9));
    CLuskConnection* connection = Connect();
    EXPECT_FALSE(connection->SetAddress());
    EXPECT_EQ(connection->GetAddress(), 9);
    // Nothing answers there: the read fails and changes nothing.
    EXPECT_FALSE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
}

TEST_F(LuskInstrumentTest, StatusIsReadAtTheHeadSizes) {
    CLuskConnection* connection = Connect();
    ASSERT_TRUE(connection->SetAddress());
    connection->SetHeadSize(PumpA, 50);
    connection->SetHeadSize(3, 50);  // no such pump: ignored
    ASSERT_EQ(m_instrument.pLusk()->GetNumPumps(nullptr, nullptr, nullptr), 3);
    SetFlow(PumpA, "0FA0");  // 2.0 mL/min at the head
    SetFlow(PumpC, "07D0");  // 1.0
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    const Pexin_Status* status = m_instrument.CurrentLuskStatus();
    EXPECT_FLOAT_EQ(status->flow[PumpA], 1.0f);
    EXPECT_FLOAT_EQ(status->flow[PumpC], 1.0f);
    EXPECT_STREQ(status->text, "02.10");
    EXPECT_FALSE(m_instrument.CurrentStatus()->HaveErrors());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
    EXPECT_TRUE(LogHas("ReadStatus (Pexin_1, 0x"));
}

// A status with errors sets Error; its alarm comes out at level 1 with the
// module's text; a clean status brings the connection back to Idle. A failed
// read changes neither the record nor the state.
TEST_F(LuskInstrumentTest, ErrorsAlarmsAndRecovery) {
    CLuskConnection* connection = Connect();
    ASSERT_TRUE(connection->SetAddress());
    m_model->SetStopInt(true);
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_TRUE(m_instrument.CurrentStatus()->HaveErrors());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Error);

    EXPECT_TRUE(m_instrument.GetAlarm());
    EXPECT_TRUE(LogHas("ReadAlarmData (Pexin_1, 0x"));
    PeriodicAlarm* alarm = m_instrument.CurrentAlarm();
    EXPECT_EQ(alarm->Level(), 1);
    EXPECT_STREQ(alarm->Text(), "Pump (05): STOP INT line shutdown");
    EXPECT_FLOAT_EQ(alarm->Value(), -1.0f);
    EXPECT_FALSE(m_instrument.GetAlarm());

    m_model->SetStopInt(false);
    m_bus->Bus().Detach(kAddress);
    EXPECT_FALSE(m_instrument.AcquireInstrumentStatus());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Error);
    EXPECT_TRUE(m_instrument.CurrentStatus()->HaveErrors());

    // What the failed read queued is taken, then the module reads clean.
    m_bus->Bus().Attach(kAddress, m_model);
    while (m_instrument.GetAlarm()) {
    }
    ASSERT_TRUE(m_instrument.AcquireInstrumentStatus());
    EXPECT_FALSE(m_instrument.CurrentStatus()->HaveErrors());
    EXPECT_EQ(m_instrument.GetConnectionState(), CConnection::Idle);
}

// The adapter rebinds the front end after every failed read; each rebind
// and each probe gives its device back to the bus.
TEST_F(LuskInstrumentTest, RebindsAfterFailedReadsLeaveNoDeviceOpen) {
    CLuskConnection* connection = Connect();
    ASSERT_TRUE(connection->SetAddress());
    const int open = m_bus->Bus().OpenDevices();
    m_bus->Bus().Detach(kAddress);
    for (int rebind = 0; rebind < 50; ++rebind) {
        ASSERT_FALSE(m_instrument.AcquireInstrumentStatus());
        ASSERT_FALSE(connection->SetAddress());
    }
    EXPECT_EQ(m_bus->Bus().OpenDevices(), open);
}

}  // namespace
}  // namespace lusk::testing
