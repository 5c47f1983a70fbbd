/*
 * Drives the common module adapter through its state handling, retry counting and pass-through
 * defaults, with an instrument model answering on loopback. The fixture stores the model's address
 * under a configuration name, and Identify with that name gives the adapter its instrument object.
 * The tests then set the connection state directly and call UpdateState, which merges it with the
 * adapter's previous status and the run-enabled answer of the system object. Adapters built with a
 * null system show what is left without that answer.
 */
#include <gtest/gtest.h>

#include "Simulators/ethernet/IxtalPumpModel.h"
#include "TolkInstr/ixtal/IxtalInstrObjectCommon.h"
#include "TolkInstr/tests/ModuleFixture.h"

namespace tolk::testing {
namespace {

class ModuleAdapterTest : public ModuleFixture<sim::IxtalPumpModel> {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        ConfigureUrl("Drevin", "Drevin#1001");
    }
};

TEST_F(ModuleAdapterTest, UpdateStateFollowsTheConnection) {
    struct Case {
        CConnection::State connection;
        _InstrStatus before;
        bool runEnabled;
        _InstrStatus after;
    };
    // The previous status matters as much as the connection: an idle connection turns UNKNOWN into
    // IDLE, or into READYTOTRIGGER with the run enabled, yet leaves READYTOTRIGGER, FAILED and
    // TERMINATED as they were. The value 6 stands for a connection state outside the handled ones
    // and gives UNKNOWN.
    const Case cases[] = {
        {CConnection::Disconnected, INSTR_IDLE, false, INSTR_NOTFOUND},
        {CConnection::Unavailable, INSTR_IDLE, false, INSTR_INITIALIZING},
        {CConnection::Triggered, INSTR_IDLE, false, INSTR_RUNNING},
        {CConnection::Error, INSTR_IDLE, false, INSTR_FAILED},
        {static_cast<CConnection::State>(6), INSTR_IDLE, false, INSTR_UNKNOWN},
        {CConnection::Idle, INSTR_UNKNOWN, false, INSTR_IDLE},
        {CConnection::Idle, INSTR_UNKNOWN, true, INSTR_READYTOTRIGGER},
        {CConnection::Initial, INSTR_UNKNOWN, true, INSTR_READYTOTRIGGER},
        {CConnection::Idle, INSTR_READYTOTRIGGER, false, INSTR_READYTOTRIGGER},
        {CConnection::Idle, INSTR_FAILED, false, INSTR_FAILED},
        {CConnection::Triggered, INSTR_TERMINATED, false, INSTR_TERMINATED},
    };
    TestSystem system;
    CIxtalInstrObjectCommon adapter(&system, 0, &system.method.m_ixtal[0]);
    ASSERT_TRUE(adapter.Identify("Drevin#1001", 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "connection " << c.connection << ", before "
                                          << c.before << ", run enabled " << c.runEnabled);
        system.runEnabled = c.runEnabled;
        // UpdateState reads the old status as input, so it is planted anew for each row; otherwise
        // a row would start from the result of the row before.
        adapter.m_Status = c.before;
        adapter.m_pInstrument->SetConnectionState(c.connection);
        adapter.UpdateState();
        EXPECT_EQ(adapter.m_Status, c.after);
    }
    adapter.m_Status = INSTR_FAILED;
    adapter.UpdateState();
    EXPECT_TRUE(LogHas("UpdateState called with status FAILED"));
}

TEST_F(ModuleAdapterTest, AloneAnAdapterCountsNoRunAsEnabled) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify("Drevin#1001", 0));
    // The run is enabled on the instrument itself, but with no system to ask, the adapter still
    // ends at IDLE and not READYTOTRIGGER.
    adapter.m_pInstrument->SetRunEnabled(true);
    adapter.m_pInstrument->SetConnectionState(CConnection::Idle);
    adapter.UpdateState();
    EXPECT_EQ(adapter.m_Status, INSTR_IDLE);
}

TEST_F(ModuleAdapterTest, SimulatedAdapterKeepsItsOwnState) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify("Drevin#1001", InstrumentObjectCommon::kSimulatedFlag));
    adapter.SetInstrStatus(INSTR_RUNNING);
    adapter.UpdateState();
    EXPECT_EQ(adapter.m_Status, INSTR_RUNNING);
    EXPECT_TRUE(m_instrument.Requests().empty());
}

TEST_F(ModuleAdapterTest, RetriesAreCountedUntilAReadablePoll) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    // A braced list is evaluated from left to right, so the four calls count up in order: two
    // retries are granted, the third and fourth refused.
    const bool first[] = {adapter.RetryAllowed(false), adapter.RetryAllowed(false),
                          adapter.RetryAllowed(false), adapter.RetryAllowed(false)};
    EXPECT_TRUE(first[0]);
    EXPECT_TRUE(first[1]);
    EXPECT_FALSE(first[2]);
    EXPECT_FALSE(first[3]);
    // Passing true clears the count, which is why two more retries are granted before the next
    // refusal.
    EXPECT_TRUE(adapter.RetryAllowed(true));
    EXPECT_TRUE(adapter.RetryAllowed(false));
    EXPECT_TRUE(adapter.RetryAllowed(false));
    EXPECT_FALSE(adapter.RetryAllowed(false));
}

TEST_F(ModuleAdapterTest, PassThroughDefaultsDoNothing) {
    CIxtalInstrObjectCommon adapter(nullptr, 2, nullptr);
    EXPECT_EQ(adapter.moduleName, "Ixtal-3");
    EXPECT_EQ(adapter.slotIndex, 2);
    EXPECT_FALSE(adapter.proxied);
    EXPECT_TRUE(adapter.stopOnSystemError);
    EXPECT_TRUE(adapter.EnableRunPassThrough(true, 1));
    EXPECT_TRUE(adapter.RunFunctions(nullptr));
    EXPECT_TRUE(adapter.RequestExclusive(0, nullptr, 0));
    EXPECT_TRUE(adapter.ReleaseExclusive());
    // Starts false so that the true seen below must have been written by the call.
    bool atConditions = false;
    adapter.AtMethodConditions(&atConditions);
    EXPECT_TRUE(atConditions);
}

}  // namespace
}  // namespace tolk::testing
