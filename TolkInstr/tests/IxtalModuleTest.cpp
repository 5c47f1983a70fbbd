/*
 * Drives CIxtalInstrObjectCommon against a simulated pump and checks both ends: what the adapter
 * answers and stores, and which commands arrived at the pump. Each test connects with Identify
 * first, then sends a method, triggers, stops or polls while changing the model's state, its
 * alarms or its scripted replies in between. A poll derives the module state and the error flag;
 * alarm texts are fetched separately by GetPendingAlarms, after a poll has seen errors. Entries go
 * to the system's list if the adapter was given a system, otherwise to the adapter's own, so the
 * tests look in one or the other. Time passes through Clock().Advance, without real waiting.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "Platform/text/Utf.h"
#include "Simulators/ethernet/IxtalPumpModel.h"
#include "TolkInstr/ixtal/IxtalInstrObjectCommon.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/tests/ModuleFixture.h"

namespace tolk::testing {
namespace {

// SetUp and the Identify calls share this constant, so the configured pump and the requested one
// cannot drift apart.
constexpr char kPump[] = "Drevin#1001";

class IxtalModuleTest : public ModuleFixture<sim::IxtalPumpModel> {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        ConfigureUrl("Drevin", kPump);
    }
    // Polls once; the state, with the error flag in *errors.
    static int Poll(CIxtalInstrObjectCommon& adapter, bool* errors = nullptr) {
        int state = -1;
        bool hasErrors = false;
        // The return value of GetStatus is dropped here; a test that needs it calls GetStatus
        // directly, as the one for a failed read does.
        adapter.GetStatus(&state, &hasErrors);
        if (errors) *errors = hasErrors;
        return state;
    }
    // Counts over the whole life of the model, so a test that wants the traffic of one call
    // compares the count before and after it.
    size_t Sent(int command) const {
        size_t count = 0;
        for (int sent : m_model.Commands()) count += sent == command ? 1 : 0;
        return count;
    }
};

TEST_F(IxtalModuleTest, DownloadReachesThePumpAsTheMethodEncodesIt) {
    TestSystem system;
    // Entry 1 goes with the module index 1 given to the adapter below, which keeps a pointer to
    // this method while the test runs.
    CIxtalTransmittedMethod& method = system.method.m_ixtal[1];
    method.m_runTime = 12.5f;
    method.m_flowSourceB = 2;
    tolk::CopyText(method.m_solventNameA, "Water");
    method.m_highPressureLimit = 3500;
    method.m_gradient.Add(IxtalGradientRow(10, 5, 80, 6));
    method.m_events.Add(IxtalEventRow(2, 3, 1, 0));
    CIxtalInstrObjectCommon adapter(&system, 1, &method);
    ASSERT_TRUE(adapter.Identify(kPump, 0));

    EXPECT_TRUE(adapter.SetMethod(true));
    EXPECT_TRUE(system.method.AtInitialConditions());
    ASSERT_TRUE(m_model.MethodLoaded());
    const CIxtalTransmittedMethod loaded = m_model.Method();
    EXPECT_FLOAT_EQ(loaded.m_runTime, 12.5f);
    EXPECT_EQ(loaded.m_flowSourceB, 2);
    EXPECT_STREQ(loaded.m_solventNameA, "Water");
    EXPECT_FLOAT_EQ(loaded.m_highPressureLimit, 3500);
    // One row was added but two arrive, because a new method already holds one gradient row; the
    // added one is therefore at index 1. The event table starts empty.
    ASSERT_EQ(loaded.m_gradient.Count(), 2);
    EXPECT_FLOAT_EQ(loaded.m_gradient[1].m_compositionB, 80);
    ASSERT_EQ(loaded.m_events.Count(), 1);
    EXPECT_EQ(loaded.m_events[0].m_event, 3);

    // The argument ends up in AtInitialConditions(): true set it above, and false clears it again.
    EXPECT_TRUE(adapter.SetMethod(false));
    EXPECT_FALSE(system.method.AtInitialConditions());
}

TEST_F(IxtalModuleTest, RefusedOrUnsentMethodAnswersFalse) {
    TestSystem system;
    CIxtalTransmittedMethod method;
    CIxtalInstrObjectCommon adapter(&system, 0, &method);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    // Both scripted replies carry 200, so the refusal can come only from the packet in the second
    // one. SetMethod must look into that packet and must leave AtInitialConditions() unset.
    m_instrument.Script(22, {sim::EthernetAnswer::Reply(200),
                             {sim::EthernetAnswer::Reply(200, sim::EmptyPacket(1))}});
    EXPECT_FALSE(adapter.SetMethod(true));
    EXPECT_FALSE(system.method.AtInitialConditions());

    CIxtalInstrObjectCommon simulated(&system, 0, &method);
    ASSERT_TRUE(simulated.Identify(kPump, InstrumentObjectCommon::kSimulatedFlag));
    // Counted after Identify, so the comparison covers SetMethod alone: a simulated module reports
    // success and updates the system's method without any request.
    const size_t before = m_instrument.Requests().size();
    EXPECT_TRUE(simulated.SetMethod(true));
    EXPECT_TRUE(system.method.AtInitialConditions());
    EXPECT_EQ(m_instrument.Requests().size(), before);
}

TEST_F(IxtalModuleTest, StateBytesGiveTheModuleStates) {
    struct Case {
        uint8_t state;
        _InstrStatus expected;
    };
    // State 3 is left out because it raises an error and has tests of its own. The second 1 shows
    // that the module returns to idle after initializing, and 7 stands for a value outside the
    // known states.
    const Case cases[] = {{1, INSTR_IDLE},         {2, INSTR_RUNNING},      {0, INSTR_INITIALIZING},
                          {4, INSTR_INITIALIZING}, {5, INSTR_INITIALIZING}, {6, INSTR_INITIALIZING},
                          {1, INSTR_IDLE},         {7, INSTR_NOTFOUND}};
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        m_model.SetState(c.state);
        bool errors = true;
        EXPECT_EQ(Poll(adapter, &errors), c.expected);
        EXPECT_FALSE(errors);
        // Holds for state 7 as well: online tells that the read succeeded, not that the state was
        // understood.
        EXPECT_TRUE(adapter.online);
    }
    EXPECT_EQ(adapter.m_nAlarmCount, 0);
}

TEST_F(IxtalModuleTest, ErrorStateRaisesTheErrorOnItsFirstPollOnly) {
    TestSystem system;
    CIxtalInstrObjectCommon adapter(&system, 0, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    // This poll stores a state other than 3, so the 3 that follows counts as a change. Without
    // such a change no error is raised.
    EXPECT_EQ(Poll(adapter), INSTR_IDLE);
    m_model.SetState(3);
    bool errors = false;
    EXPECT_EQ(Poll(adapter, &errors), INSTR_FAILED);
    EXPECT_TRUE(errors);
    // The number in the suffix is the module index plus one, so index 0 gives "Ixtal-1" and index
    // 2 gives "Ixtal-3".
    EXPECT_EQ(EntryTexts(system), std::vector<std::string>{"Module is in failed state (Ixtal-1)"});
    EXPECT_EQ(system.m_AlarmList[0].level, eInstrAlarmError);
    // Later polls in the error state raise nothing; the error-free poll
    // lets the state be derived again, and the connection stays Error.
    EXPECT_EQ(Poll(adapter, &errors), INSTR_FAILED);
    EXPECT_FALSE(errors);
    EXPECT_EQ(system.m_nAlarmCount, 1);
    EXPECT_EQ(adapter.m_nAlarmCount, 0);
}

TEST_F(IxtalModuleTest, FailedReadStoresTheErrorState) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    m_model.SetFault(sim::InstrumentModel::Fault::Drop);
    int state = -1;
    bool errors = true;
    EXPECT_FALSE(adapter.GetStatus(&state, &errors));
    // The failed read still writes the state: INSTR_UNKNOWN replaces the -1 set above.
    EXPECT_EQ(state, INSTR_UNKNOWN);
    EXPECT_FALSE(adapter.online);
    EXPECT_FALSE(adapter.statusRead);
    EXPECT_EQ(adapter.m_pInstrument->GetConnectionState(), CConnection::Disconnected);

    // The system object connects an unreadable module again.
    m_model.SetFault(sim::InstrumentModel::Fault::None);
    // The connection is down after the failed read, so the adapter must be identified again before
    // it can poll. This does not reset the stored state.
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    m_model.SetState(3);
    EXPECT_EQ(Poll(adapter, &errors), INSTR_IDLE);  // stored state 3: nothing raised
    EXPECT_FALSE(errors);
    EXPECT_EQ(adapter.m_nAlarmCount, 0);
    // Reading 1 replaces the stored 3, so the next 3 is a change again and raises the entry.
    // Without this poll the last one would stay free of errors too.
    m_model.SetState(1);
    EXPECT_EQ(Poll(adapter, &errors), INSTR_IDLE);
    m_model.SetState(3);
    EXPECT_EQ(Poll(adapter, &errors), INSTR_FAILED);
    EXPECT_TRUE(errors);
    EXPECT_EQ(EntryTexts(adapter), std::vector<std::string>{"Module is in failed state (Ixtal-1)"});
}

TEST_F(IxtalModuleTest, RemoteAlarmsRaiseTheErrorEveryPollAndArePosted) {
    CIxtalInstrObjectCommon adapter(nullptr, 2, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    // The text contains printf conversions on purpose. It has to travel as data through the list
    // and the log; used as a format, "%d" and "%s" would read arguments that do not exist.
    m_model.PushAlarm(1, "Pressure above 50%d %s limit");
    m_model.PushAlarm(2, "Seal wash low");
    m_model.PushAlarm(3, "Lamp hours");
    m_model.PushAlarm(7, "Odd level");
    bool errors = false;
    Poll(adapter, &errors);
    EXPECT_TRUE(errors);
    // Polling does not take alarms from the pump, so the flag stays set until GetPendingAlarms has
    // fetched them.
    Poll(adapter, &errors);
    EXPECT_TRUE(errors);
    EXPECT_EQ(adapter.m_nAlarmCount, 0);  // no failed-state entry

    EXPECT_TRUE(adapter.GetPendingAlarms());
    EXPECT_EQ(EntryTexts(adapter),
              (std::vector<std::string>{"Pressure above 50%d %s limit (Ixtal-3)",
                                        "Seal wash low (Ixtal-3)", "Lamp hours (Ixtal-3)",
                                        "Odd level (Ixtal-3)"}));
    // The pump's levels 1, 2 and 3 are turned round to 3, 2 and 1, while a level outside that
    // range, here 7, becomes 0.
    const int levels[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(adapter.m_AlarmList[i].level, levels[i]);
    EXPECT_TRUE(LogHas("Pressure above 50%d %s limit (Ixtal-3)"));
    EXPECT_EQ(Sent(18), 5u);  // four alarms and the empty one that ends the loop
    // With the queue emptied by GetPendingAlarms, the next poll finds no errors and overwrites the
    // true set here.
    bool cleared = true;
    Poll(adapter, &cleared);
    EXPECT_FALSE(cleared);
}

TEST_F(IxtalModuleTest, AlarmLoopEndsWithoutANewRecord) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    Poll(adapter);  // no errors: the pump is not asked for alarms
    // The connection keeps one current alarm record. Marking it as read makes it an old one, which
    // the loop must not post again; if it ignored the mark, "Earlier alarm" would appear in the
    // list.
    PeriodicAlarm* alarm = adapter.m_pInstrument->CurrentAlarm();
    alarm->Set(1, "Earlier alarm", nullptr, 0);
    alarm->WasRead() = true;
    EXPECT_TRUE(adapter.GetPendingAlarms());
    EXPECT_EQ(adapter.m_nAlarmCount, 0);
    EXPECT_EQ(Sent(18), 0u);
}

TEST_F(IxtalModuleTest, LongAlarmTextArrivesCut) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    // The text has 81 characters and the final "b" is lost. The limit of 80 covers the alarm text
    // alone, since the module suffix still follows in full.
    m_model.PushAlarm(1, std::string(80, 'a') + "b");
    Poll(adapter);
    adapter.GetPendingAlarms();
    EXPECT_EQ(EntryTexts(adapter), std::vector<std::string>{std::string(80, 'a') + " (Ixtal-1)"});
}

TEST_F(IxtalModuleTest, FullErrorListTakesNoMoreAlarms) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    // Alarms 0 to 30 are one more than the list takes. The earliest are kept, so the last entry is
    // number 29 and number 30 is not listed.
    for (int i = 0; i < 31; ++i) m_model.PushAlarm(2, "Alarm " + std::to_string(i));
    Poll(adapter);
    adapter.GetPendingAlarms();
    EXPECT_EQ(adapter.m_nAlarmCount, InstrumentObjectCommon::kMaxAlarms);
    EXPECT_EQ(EntryTexts(adapter).back(), "Alarm 29 (Ixtal-1)");
}

TEST_F(IxtalModuleTest, StopAndPumpCommands) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    // Set by hand so that the change made by Stop is visible; without it the status could have
    // been idle all along.
    adapter.SetInstrStatus(INSTR_RUNNING);
    EXPECT_TRUE(adapter.Stop());
    EXPECT_EQ(adapter.m_Status, INSTR_IDLE);
    EXPECT_TRUE(adapter.SetPump(true));
    EXPECT_TRUE(m_model.PumpOn());
    EXPECT_TRUE(adapter.SetPump(false));
    EXPECT_FALSE(m_model.PumpOn());
    // The complete list in call order: stop, pump on, pump off. Identify adds nothing to it.
    EXPECT_EQ(m_model.Commands(), (std::vector<int>{16, 1005, 1006}));

    m_instrument.Script(16, {sim::EthernetAnswer::Reply(200),
                             {sim::EthernetAnswer::Reply(200, sim::EmptyPacket(1011))}});
    adapter.SetInstrStatus(INSTR_RUNNING);
    EXPECT_FALSE(adapter.Stop());
    // A refused stop must not report idle, because the pump may still be running.
    EXPECT_EQ(adapter.m_Status, INSTR_RUNNING);
}

TEST_F(IxtalModuleTest, TriggerStartsTheRunUnlessAWireTriggersIt) {
    TestSystem system;
    CIxtalInstrObjectCommon adapter(&system, 0, &system.method.m_ixtal[0]);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    // With a wire trigger the call succeeds without sending anything, and the connection stays
    // Idle because the run has not been started from here.
    system.method.WaitForWireTrigger() = true;
    EXPECT_TRUE(adapter.TriggerMethod());
    EXPECT_EQ(Sent(15), 0u);
    EXPECT_EQ(adapter.m_pInstrument->GetConnectionState(), CConnection::Idle);

    system.method.WaitForWireTrigger() = false;
    EXPECT_TRUE(adapter.TriggerMethod());
    EXPECT_EQ(Sent(15), 1u);
    EXPECT_EQ(adapter.m_pInstrument->GetConnectionState(), CConnection::Triggered);
}

TEST_F(IxtalModuleTest, RunFollowsTheGradientOnTheClock) {
    TestSystem system;
    CIxtalTransmittedMethod& method = system.method.m_ixtal[0];
    method.m_runTime = 10;
    // A new method already has a gradient row, which would otherwise remain in front of these two
    // and change the course of the run.
    method.m_gradient.Clear();
    method.m_gradient.Add(IxtalGradientRow(0, 2, 0, 6));
    method.m_gradient.Add(IxtalGradientRow(10, 4, 100, 6));
    CIxtalInstrObjectCommon adapter(&system, 0, &method);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    ASSERT_TRUE(adapter.SetMethod(false));
    ASSERT_TRUE(adapter.TriggerMethod());
    EXPECT_EQ(Poll(adapter), INSTR_RUNNING);
    // Halfway through the 10 minutes, values lie halfway between the two rows: flow 2 + (4 - 2) *
    // 0.5 = 3 and composition B 0 + 100 * 0.5 = 50, which leaves 50 for A.
    Clock().Advance(std::chrono::minutes(5));
    CZolanStatusDocument document("Vordel_1");
    ASSERT_TRUE(adapter.GetDetailedStatus(document, true));
    const IxtalStatusEntry& entry = document.m_ixtal[0];
    EXPECT_EQ(entry.state, 2);
    EXPECT_NEAR(entry.runTime, 5, 0.01);
    EXPECT_NEAR(entry.flow, 3, 0.01);
    EXPECT_NEAR(entry.compositionB, 50, 0.1);
    EXPECT_NEAR(entry.compositionA, 50, 0.1);
    EXPECT_EQ(entry.ventState, 2);
    // Now 5 + 6 = 11 minutes have passed, beyond the run time of 10, so the pump has ended the run
    // by itself.
    Clock().Advance(std::chrono::minutes(6));
    EXPECT_EQ(Poll(adapter), INSTR_IDLE);
}

TEST_F(IxtalModuleTest, FastPollingAnswersReadyWithoutARequest) {
    CIxtalInstrObjectCommon adapter(nullptr, 0, nullptr);
    ASSERT_TRUE(adapter.Identify(kPump, 0));
    int ready = -1;
    // Up to 20 polls 100 ms apart, two seconds in all. The loop stops at the first poll that
    // answers ready while the count of command 21 stays the same, which means the answer came
    // without that request.
    for (int poll = 0; poll < 20 && ready < 0; ++poll) {
        Clock().Advance(std::chrono::milliseconds(100));
        const size_t before = Sent(21);
        if (Poll(adapter) == INSTR_READYTOTRIGGER && Sent(21) == before) ready = poll;
    }
    // The polls with index 0 to 10 must not qualify, so the earliest accepted one comes after 12
    // steps, or 1.2 seconds. If none qualifies, ready is still -1 and fails here as well.
    EXPECT_GT(ready, 10);
    EXPECT_EQ(adapter.m_Status, INSTR_READYTOTRIGGER);
}

}  // namespace
}  // namespace tolk::testing
