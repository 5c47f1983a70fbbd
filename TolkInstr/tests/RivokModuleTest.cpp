/*
 * Tests the Rivok adapter against an organizer model on loopback, from Identify through status
 * polls, alarms and method download to a run and its stop. A poll turns the organizer's state
 * number into a module state, while the detailed status also copies the valve positions into the
 * global list of last known positions. SetMethod depends on that list when it chooses valve 3, so
 * the order of status and download matters. Run progress follows the test clock, which the tests
 * advance by hand.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "Simulators/ethernet/RivokOrganizerModel.h"
#include "TolkInstr/rivok/RivokInstrObjectCommon.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/tests/ModuleFixture.h"

namespace tolk::testing {
namespace {

constexpr char kOrganizer[] = "Rivok#2001";

class RivokModuleTest : public ModuleFixture<sim::RivokOrganizerModel> {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        ConfigureUrl("Rivok", kOrganizer);
    }
    static int Poll(CRivokInstrObjectCommon& adapter, bool* errors = nullptr) {
        int state = -1;
        bool hasErrors = false;
        // The result of GetStatus is dropped on purpose, as callers judge the state; the -1 above
        // remains visible if the call writes nothing.
        adapter.GetStatus(&state, &hasErrors);
        if (errors) *errors = hasErrors;
        return state;
    }
    // Copies a status with valve 3 at `position` into the last positions.
    void ReportValve3(CRivokInstrObjectCommon& adapter, uint32_t position) {
        m_model.SetValve(3, position);
        CZolanStatusDocument document("Vordel_1");
        // The detailed status is what updates the last known positions. Setting the valve in the
        // model alone would leave the adapter's next choice unchanged.
        ASSERT_TRUE(adapter.GetDetailedStatus(document, true));
    }
};

TEST_F(RivokModuleTest, StatesOfTheOrganizerGiveTheModuleStates) {
    struct Case {
        uint32_t state;
        _InstrStatus expected;
    };
    // The rows run on one adapter, so they also test transitions. State 1 after state 4 leads from
    // FAILED back to IDLE, which shows that a failure reported by the organizer lasts only until
    // it reports another state.
    const Case cases[] = {{1, INSTR_IDLE},    {0, INSTR_INITIALIZING}, {2, INSTR_RUNNING},
                          {3, INSTR_RUNNING}, {1, INSTR_IDLE},         {4, INSTR_FAILED},
                          {1, INSTR_IDLE},    {5, INSTR_NOTFOUND}};
    CRivokInstrObjectCommon adapter(nullptr, CModuleInstrObjectCommon::kRivokModuleSlot, nullptr);
    ASSERT_TRUE(adapter.Identify(kOrganizer, 0));
    EXPECT_EQ(adapter.moduleName, "Rivok");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        m_model.SetState(c.state);
        bool errors = true;
        EXPECT_EQ(Poll(adapter, &errors), c.expected);
        // Even the failed state leaves the error flag clear; in these tests it is remote alarms
        // that raise it.
        EXPECT_FALSE(errors);
    }
}

TEST_F(RivokModuleTest, RemoteAlarmsRaiseTheErrorAndArePosted) {
    CRivokInstrObjectCommon adapter(nullptr, CModuleInstrObjectCommon::kRivokModuleSlot, nullptr);
    ASSERT_TRUE(adapter.Identify(kOrganizer, 0));
    m_model.PushAlarm(2, "Valve 2 stuck");
    bool errors = false;
    Poll(adapter, &errors);
    EXPECT_TRUE(errors);
    // A second poll without new alarms still reports the error, and neither poll fills the alarm
    // list. The texts are fetched only by GetPendingAlarms, which adds the module name in
    // brackets.
    Poll(adapter, &errors);
    EXPECT_TRUE(errors);
    EXPECT_EQ(adapter.m_nAlarmCount, 0);
    adapter.GetPendingAlarms();
    EXPECT_EQ(EntryTexts(adapter), std::vector<std::string>{"Valve 2 stuck (Rivok)"});
    EXPECT_EQ(adapter.m_AlarmList[0].level, eInstrAlarmWarning);
}

TEST_F(RivokModuleTest, FailedReadStoresTheErrorStateAndDisconnects) {
    CRivokInstrObjectCommon adapter(nullptr, CModuleInstrObjectCommon::kRivokModuleSlot, nullptr);
    ASSERT_TRUE(adapter.Identify(kOrganizer, 0));
    m_instrument.Script(21, {sim::EthernetAnswer::Reply(200),
                             {sim::EthernetAnswer::Reply(200, sim::EmptyPacket(0))}});
    int state = -1;
    bool errors = true;
    EXPECT_FALSE(adapter.GetStatus(&state, &errors));  // a reply without its 46 bytes
    // The state is written even though the call returns false, so a caller finds UNKNOWN and not
    // its old value.
    EXPECT_EQ(state, INSTR_UNKNOWN);
    EXPECT_FALSE(adapter.statusRead);
    auto& instrument = static_cast<CRivokInstrument&>(*adapter.m_pInstrument);
    EXPECT_EQ(instrument.Status().m_status.m_state, CRivokInstrument::kErrorState);
    EXPECT_EQ(instrument.GetConnectionState(), CConnection::Disconnected);
}

TEST_F(RivokModuleTest, Valve3IsChosenAgainstTheLastKnownPosition) {
    TestSystem system;
    CRivokTransmittedMethod& method = system.method.m_rivok;
    CRivokInstrObjectCommon adapter(&system, CModuleInstrObjectCommon::kRivokModuleSlot, &method);
    ASSERT_TRUE(adapter.Identify(kOrganizer, 0));
    struct Case {
        int reported;  // -1: no status copied yet
        uint32_t requested;
        uint32_t sent;
    };
    // A request of 3 takes the other position: 1 becomes 2, 2 becomes 1, and 1 is taken when none
    // is known. A request of 12 keeps the known position, or sends 0 without one. The rows without
    // a report come first, because a reported position stays known for the rows after it.
    const Case cases[] = {{-1, 3, 1}, {-1, 12, 0}, {1, 3, 2}, {2, 3, 1},
                          {2, 12, 2}, {1, 5, 1},   {1, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.reported << " " << c.requested);
        if (c.reported > 0) ReportValve3(adapter, static_cast<uint32_t>(c.reported));
        // Set again in every round, since SetMethod replaces the request in the caller's method
        // with the position it chose.
        method.m_initialValve[2] = c.requested;
        method.m_initialValve[0] = 2;
        ASSERT_TRUE(adapter.SetMethod(true));
        EXPECT_EQ(method.m_initialValve[2], c.sent);
        EXPECT_EQ(m_model.Method().m_initialValve[2], c.sent);
        EXPECT_TRUE(system.method.AtInitialConditions());
    }
    EXPECT_TRUE(LogHas("Setup Rivok v1=2, v3=2"));
}

TEST_F(RivokModuleTest, LoadMovesTheValvesAndTheRunFollowsItsEvents) {
    TestSystem system;
    CRivokTransmittedMethod& method = system.method.m_rivok;
    method.m_runTime = 4;
    method.m_runEvents = 1;
    method.m_initialValve[0] = 2;
    method.m_initialSwitch[1] = 1;
    // At 1.0 minute this event moves valve 2 to position 3, as the detailed status below shows.
    method.Row(0) = CRivokEventRow{1.0f, 8, 3, 0};
    method.m_eventCount = 1;
    CRivokInstrObjectCommon adapter(&system, CModuleInstrObjectCommon::kRivokModuleSlot, &method);
    ASSERT_TRUE(adapter.Identify(kOrganizer, 0));
    ASSERT_TRUE(adapter.SetMethod(false));
    EXPECT_EQ(m_model.Status().m_valve[0], 2u);
    EXPECT_EQ(m_model.Status().m_switch[1], 1u);

    ASSERT_TRUE(adapter.TriggerMethod());
    EXPECT_EQ(Poll(adapter), INSTR_RUNNING);
    // 90 seconds are 1.5 minutes: past the event at 1.0 and before the end of the run at 4, so the
    // valve has moved while the run still goes on.
    Clock().Advance(std::chrono::seconds(90));
    CZolanStatusDocument document("Vordel_1");
    ASSERT_TRUE(adapter.GetDetailedStatus(document, true));
    EXPECT_EQ(document.m_rivok.m_valve[1], 3u);
    EXPECT_NEAR(document.m_rivok.m_runTime, 1.5, 0.01);
    // The first position comes from the download and the second from the run event, so the list
    // follows what the organizer reports and not just what was requested.
    EXPECT_EQ(lastRivokValvePositions[0], 2u);
    EXPECT_EQ(lastRivokValvePositions[1], 3u);

    // Stop leaves the module state to the next poll.
    EXPECT_TRUE(adapter.Stop());
    EXPECT_EQ(adapter.m_Status, INSTR_RUNNING);
    // The poll is what brings the state to IDLE; the second Stop then finds nothing running and
    // leaves it there.
    EXPECT_EQ(Poll(adapter), INSTR_IDLE);
    EXPECT_TRUE(adapter.Stop());
    EXPECT_EQ(adapter.m_Status, INSTR_IDLE);
}

TEST_F(RivokModuleTest, SimulatedOrganizerSendsNothing) {
    TestSystem system;
    CRivokInstrObjectCommon adapter(&system, CModuleInstrObjectCommon::kRivokModuleSlot,
                                    &system.method.m_rivok);
    ASSERT_TRUE(adapter.Identify(kOrganizer, InstrumentObjectCommon::kSimulatedFlag));
    EXPECT_TRUE(adapter.SetMethod(true));
    EXPECT_TRUE(adapter.TriggerMethod());
    // No request at all may arrive, which covers Identify as well as the download and the trigger.
    EXPECT_TRUE(m_instrument.Requests().empty());
}

}  // namespace
}  // namespace tolk::testing
