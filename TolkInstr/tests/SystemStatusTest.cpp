// The status walk of the pump system, its error list and the generic pumps'
// data channels merged into one list.
#include <gtest/gtest.h>

#include <chrono>

#include "TolkInstr/tests/SystemObjectFixture.h"

namespace tolk::testing {
namespace {

using std::chrono::seconds;

// Polls a CZolanSystem whose modules are scripted fakes and checks the state, the error flag, the
// error list and the merged channel list it returns. A test fills the slots, builds the system
// through SystemOf, then changes a fake's fields between polls to play out a failure or a
// recovery. The fakes write the calls they receive into m_journal, which is how flow stops and
// forwarded calls are counted. The system keeps its retry counts, error episodes and list from one
// poll to the next, so the order and number of polls in a test are part of what it checks.
class SystemStatusTest : public SystemObjectTest {
protected:
    // A system of an own pump in slot 1 and of the modules in `slots`.
    std::unique_ptr<CZolanSystem> SystemOf(const std::vector<std::string>& slots) {
        // Slot keys count from 1 while m_fakes and the journal count from 0: the second entry of
        // `slots` fills "Vordel2" and is then m_fakes[1] and "slot1".
        for (size_t i = 0; i < slots.size(); ++i)
            FillSlot(Format("Vordel%d", static_cast<int>(i) + 1), slots[i]);
        auto system = FakeSystem();
        Identify(*system);
        // Identification leaves its own calls in the journal; without this, a test that compares
        // the whole journal would see them too.
        m_journal.clear();
        return system;
    }
    static _InstrStatus Poll(CZolanSystem& system, bool* errors) {
        return system.GetStatus(errors);
    }
    // Counts from the moment SystemOf cleared the journal, so a second stop in the same test gives
    // 2, not 1. Only slot 0 is looked at.
    size_t FlowStops() const { return Calls("slot0:SetPump(0)").size(); }
};

TEST_F(SystemStatusTest, FirstModuleSetsTheStateAndGenericFailuresOverrideIt) {
    struct Case {
        int first;
        int second;
        bool secondGeneric;
        _InstrStatus state;
        bool errors;
    };
    // The first three rows show the generic states that replace the first module's state and raise
    // the error flag. An idle generic pump changes nothing, and the last row shows that
    // INSTR_FAILED from a module that is not generic changes nothing either.
    const Case cases[] = {
        {INSTR_READYTOTRIGGER, INSTR_FAILED, true, INSTR_FAILED, true},
        {INSTR_RUNNING, INSTR_NOTFOUND, true, INSTR_NOTFOUND, true},
        {INSTR_IDLE, INSTR_UNKNOWN, true, INSTR_UNKNOWN, true},
        {INSTR_READYTOTRIGGER, INSTR_IDLE, true, INSTR_READYTOTRIGGER, false},
        {INSTR_RUNNING, INSTR_FAILED, false, INSTR_RUNNING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " " << c.second);
        auto system = SystemOf({"Tamber_1", c.secondGeneric ? "Acme#2" : "Tamber_2"});
        m_fakes[0]->status = c.first;
        m_fakes[1]->status = c.second;
        // Starts as the opposite of the expected value, so a poll that never writes the flag fails
        // the test.
        bool errors = !c.errors;
        EXPECT_EQ(Poll(*system, &errors), c.state);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(system->GetInstrStatus(), c.state);
    }
}

TEST_F(SystemStatusTest, UnreadableModuleFailsOnTheThirdPollAndStopsFlowOncePerEpisode) {
    auto system = SystemOf({"Tamber_1", "Tamber_2"});
    m_fakes[1]->status = INSTR_UNKNOWN;
    bool errors = true;
    // Two unreadable polls in a row are tolerated: the flag is written as false although slot 1
    // gave no status.
    for (int poll = 1; poll <= 2; ++poll) {
        EXPECT_EQ(Poll(*system, &errors), INSTR_IDLE);
        EXPECT_FALSE(errors);
    }
    // Taken just before the third poll, so that the one new sleep, of two seconds, can be tied to
    // the flow stop of that poll.
    const size_t before = Clock().Sleeps().size();
    EXPECT_EQ(Poll(*system, &errors), INSTR_IDLE) << "the state is the first module's";
    EXPECT_TRUE(errors);
    EXPECT_EQ(FlowStops(), 1u);
    EXPECT_EQ(Clock().Sleeps().size(), before + 1);
    EXPECT_EQ(Clock().Sleeps().back(), seconds(2));
    // A fourth unreadable poll keeps the error flag up but neither stops the flow nor adds an
    // entry again.
    Poll(*system, &errors);
    EXPECT_TRUE(errors);
    EXPECT_EQ(FlowStops(), 1u) << "once per error episode";
    EXPECT_EQ(EntryTexts(*system), Journal{"Failed to read module status (slot1)"});
    EXPECT_EQ(LogCount("Couldn't read status for slot1, no more retries"), 1u);

    m_fakes[1]->status = INSTR_IDLE;  // a readable poll ends the episode
    Poll(*system, &errors);
    EXPECT_FALSE(errors);
    m_fakes[1]->status = INSTR_UNKNOWN;
    // Three more unreadable polls after a readable one make a second episode with its own flow
    // stop, so the stops go from 1 to 2, while the list still holds the one entry.
    for (int poll = 1; poll <= 3; ++poll) Poll(*system, &errors);
    EXPECT_TRUE(errors);
    EXPECT_EQ(FlowStops(), 2u);
    EXPECT_EQ(system->m_nAlarmCount, 1) << "the failure is reported once per module";
}

// A first module lost during a run: the run is not taken for ended while
// the module may still answer, and fails when its retries run out.
// A bus module whose read found no bus ends the poll's reads on the bus:
// the bus modules after it count as unreadable at once, each on its own
// retry count, while a module on another transport is still read.
TEST_F(SystemStatusTest, AfterAReadThatFoundNoBusTheOtherBusModulesOfThePollAreNotRead) {
    auto system = SystemOf({"Tamber_1", "Tamber_2", "Tamber_3", "Tamber_4"});
    // Slots 1 to 3 get the bus addresses 7 to 9; slot 0 stays off the bus and serves as the module
    // that must still be read.
    for (int slot : {1, 2, 3}) {
        m_fakes[slot]->onBus = true;
        m_fakes[slot]->where = Format("bus address %d", slot + 6);
    }
    m_fakes[1]->status = INSTR_UNKNOWN;
    m_fakes[1]->noBus = true;
    bool errors = true;
    // Slot 1 is read first in each poll and finds no bus, so slots 2 and 3 are skipped but still
    // use up a retry. All three therefore run out together on the third poll.
    for (int poll = 1; poll <= 2; ++poll) {
        EXPECT_EQ(Poll(*system, &errors), INSTR_IDLE);
        EXPECT_FALSE(errors);
    }
    Poll(*system, &errors);
    EXPECT_TRUE(errors);
    EXPECT_EQ(m_fakes[1]->statusReads, 3);
    EXPECT_EQ(m_fakes[2]->statusReads, 0);
    EXPECT_EQ(m_fakes[3]->statusReads, 0);
    EXPECT_EQ(m_fakes[0]->statusReads, 3) << "not on the bus";
    EXPECT_FALSE(m_fakes[3]->online) << "the flow stop does not wait for it";
    EXPECT_TRUE(Calls("slot3:SetPump(0)").empty());
    EXPECT_EQ(FlowStops(), 1u);
    // The skipped modules get a second entry that gives their address and the reason. Slot 1,
    // which was really read, gets only the failure entry.
    EXPECT_EQ(EntryTexts(*system),
              (Journal{"Failed to read module status (slot1)",
                       "Failed to read module status (slot2)", "slot2 at bus address 8: no bus",
                       "Failed to read module status (slot3)", "slot3 at bus address 9: no bus"}));

    // A read that reaches the bus again reads them all.
    m_fakes[1]->status = INSTR_IDLE;
    m_fakes[1]->noBus = false;
    Poll(*system, &errors);
    // One read each, all from this last poll: having been counted as lost does not keep a module
    // from being read again.
    EXPECT_EQ(m_fakes[2]->statusReads, 1);
    EXPECT_EQ(m_fakes[3]->statusReads, 1);
}

TEST_F(SystemStatusTest, UnreadableFirstModuleKeepsTheLastStateUntilItsRetriesRunOut) {
    for (int last : {INSTR_RUNNING, INSTR_READYTOTRIGGER, INSTR_IDLE}) {
        SCOPED_TRACE(last);
        auto system = SystemOf({"Tamber_1"});
        m_fakes[0]->status = last;
        bool errors = true;
        // This readable poll supplies the state that the next two unreadable ones must repeat.
        EXPECT_EQ(Poll(*system, &errors), last);
        m_fakes[0]->status = INSTR_UNKNOWN;
        for (int poll = 1; poll <= 2; ++poll) {
            EXPECT_EQ(Poll(*system, &errors), last) << "poll " << poll;
            EXPECT_FALSE(errors);
            EXPECT_EQ(system->m_nAlarmCount, 0);
        }
        // The lost first module turns the state itself to INSTR_FAILED. When a later module that
        // is not generic is lost, only the error flag shows it.
        EXPECT_EQ(Poll(*system, &errors), INSTR_FAILED);
        EXPECT_TRUE(errors);
        EXPECT_EQ(EntryTexts(*system).front(), "Failed to read module status (slot0)");
    }
}

// The first module ends its run while another is unreadable: the run's end
// waits for that module's retries, so that its loss comes with the end.
TEST_F(SystemStatusTest, RunEndWaitsForTheRetriesOfAnUnreadableModule) {
    auto system = SystemOf({"Tamber_1", "Tamber_2"});
    m_fakes[0]->status = INSTR_RUNNING;
    m_fakes[1]->status = INSTR_RUNNING;
    bool errors = true;
    EXPECT_EQ(Poll(*system, &errors), INSTR_RUNNING);
    // Both changes fall into the same poll. Slot 0 already answers idle, yet the system goes on
    // reporting the run for two polls because slot 1 may still recover.
    m_fakes[0]->status = INSTR_IDLE;
    m_fakes[1]->status = INSTR_UNKNOWN;
    for (int poll = 1; poll <= 2; ++poll) {
        EXPECT_EQ(Poll(*system, &errors), INSTR_RUNNING) << "poll " << poll;
        EXPECT_FALSE(errors);
    }
    // The state is idle and not failed, since slot 0 answered; the loss of slot 1 arrives in the
    // same poll through the flag and the list.
    EXPECT_EQ(Poll(*system, &errors), INSTR_IDLE);
    EXPECT_TRUE(errors);
    EXPECT_EQ(EntryTexts(*system).front(), "Failed to read module status (slot1)");
}

TEST_F(SystemStatusTest, ErrorListHoldsThirtyEntriesAndLogsTextsAsTheyAre) {
    CZolanSystem system("Vordel_1");
    // AddError returns the number of entries after the call. An empty text is not stored, so the
    // count stays 0 and the next entry makes it 1.
    EXPECT_EQ(system.AddError(eInstrAlarmError, ""), 0);
    EXPECT_EQ(system.AddError(eInstrAlarmWarning, "Pressure 50%s %n%d"), 1);
    // These 29 entries bring the list from 1 to its limit of 30, so "Entry 31" finds no room and
    // the returned count stays at 30.
    for (int i = 2; i <= 30; ++i) system.AddError(eInstrAlarmInfo, Format("Entry %d", i).c_str());
    EXPECT_EQ(system.AddError(eInstrAlarmError, "Entry 31"), 30);
    EXPECT_EQ(system.m_nAlarmCount, 30);
    const std::string alarms = LogText("alarm.txt");
    EXPECT_NE(alarms.find("Pressure 50%s %n%d"), std::string::npos);
    EXPECT_NE(alarms.find("Entry 30"), std::string::npos);
    EXPECT_EQ(alarms.find("Entry 31"), std::string::npos) << "dropped without a log line";
}

// A module that stays in alarm is read for its alarms once in the episode
// and gives one entry; a read without errors ends the episode. A repeat of
// an entry the list holds takes no room from a different one.
TEST_F(SystemStatusTest, AnAlarmThatStaysIsCollectedOnceAndListedOnce) {
    auto system = SystemOf({"Tamber_1", "Tamber_2"});
    FakeModule& pump = *m_fakes[1];
    pump.hasError = true;
    pump.pendingAlarms = {"High pressure shutdown"};
    pump.alarmsStay = true;
    bool errors = false;
    // Only the first of the five polls fetches the alarms; the other four still report the error.
    for (int poll = 0; poll < 5; ++poll) Poll(*system, &errors);
    EXPECT_TRUE(errors);
    EXPECT_EQ(pump.alarmReads, 1);
    int count = -1;
    EXPECT_TRUE(system->GetErrorInfo(&count));
    EXPECT_EQ(pump.alarmReads, 1) << "the host's question reads no episode twice";
    EXPECT_EQ(EntryTexts(*system), Journal{"High pressure shutdown"});

    pump.hasError = false;
    Poll(*system, &errors);
    pump.hasError = true;
    Poll(*system, &errors);
    EXPECT_EQ(pump.alarmReads, 2) << "a new episode is read again";
    EXPECT_EQ(EntryTexts(*system), Journal{"High pressure shutdown"}) << "held once";

    // One entry is held already and 28 are added, which makes 29. The repeated text leaves it at
    // 29, so the last place is still free for the different one.
    for (int i = 2; i <= 29; ++i) system->AddError(eInstrAlarmInfo, Format("Entry %d", i).c_str());
    EXPECT_EQ(system->AddError(eInstrAlarmWarning, "High pressure shutdown"), 29);
    EXPECT_EQ(system->AddError(eInstrAlarmError, "Another module lost"), 30);
}

TEST_F(SystemStatusTest, ErrorInfoKeepsTheEarlierCountWhenAModuleFails) {
    auto system = SystemOf({"Tamber_1", "Tamber_2"});
    system->AddError(eInstrAlarmError, "earlier");
    m_fakes[0]->pendingAlarms = {"first"};
    m_fakes[1]->pendingAlarms = {"second"};
    // The fake still hands over its alarm but reports the collection as failed.
    m_fakes[1]->pendingAlarmsAnswer = false;
    int count = -1;
    EXPECT_TRUE(system->GetErrorInfo(&count));
    // The count is the one from before the collection, 1 for "earlier", although the list has
    // grown to 3. The call itself still returns true.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(system->m_nAlarmCount, 3) << "collected alarms stay for the next call";
    EXPECT_TRUE(LogHas("ZOLAN: Failed to get error info"));

    m_fakes[1]->pendingAlarmsAnswer = true;
    EXPECT_TRUE(system->GetErrorInfo(&count));
    EXPECT_EQ(count, 3);
}

TEST_F(SystemStatusTest, HeadSizeIsZeroWithoutAFennickPump) {
    auto system = SystemOf({"Tamber_1", "Fennick_2"});
    m_fakes[1]->moduleName = "Fennick-2";  // no Fennick instrument behind it
    m_fakes[1]->AddInstrument();
    // Slots 2 and 3 hold no module at all and must answer 0 as well.
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(system->GetHeadSize(slot), 0);
}

TEST_F(SystemStatusTest, ChannelsOfTheGenericPumpsMakeOneList) {
    struct Case {
        LONG first, second;
        LONG count;
        std::vector<int> offsets;
        LONG index;
        const char* reached;
    };
    // The offsets are running sums: with 3 and 2 channels they are 0, 3, 5, and index 4 falls into
    // the second range as channel 4 - 3 = 1. With 0 and 2 channels the first range is empty, so
    // index 1 goes to slot 2. Index 5 and index -1 lie outside and must reach no pump.
    const Case cases[] = {
        {3, 2, 5, {0, 3, 5}, 4, "slot2:GetData(1)"}, {3, 2, 5, {0, 3, 5}, 2, "slot1:GetData(2)"},
        {0, 2, 2, {0, 0, 2}, 1, "slot2:GetData(1)"}, {3, 2, 5, {0, 3, 5}, 5, nullptr},
        {3, 2, 5, {0, 3, 5}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " " << c.second << " " << c.index);
        auto system = SystemOf({"Tamber_1", "Acme#2", "Acme#3"});
        ASSERT_TRUE(Setup(*system, MethodText({}, {2, 3})));
        m_fakes[1]->channelCount = c.first;
        m_fakes[2]->channelCount = c.second;
        LONG count = 0;
        _InstrChannelInfo* channels = nullptr;
        system->GetChannels(nullptr, &count, &channels);
        ASSERT_EQ(count, c.count);
        std::vector<uint32_t> words;
        // The first word tells the pumps apart: slot 1 numbers its channels from 100 and slot 2
        // from 200, so the list shows both origin and order.
        for (LONG i = 0; i < count; ++i) words.push_back(channels[i].words[0]);
        std::vector<uint32_t> expected;
        for (LONG i = 0; i < c.first; ++i) expected.push_back(100 + static_cast<uint32_t>(i));
        for (LONG i = 0; i < c.second; ++i) expected.push_back(200 + static_cast<uint32_t>(i));
        EXPECT_EQ(words, expected);
        // The caller owns the array that GetChannels hands out.
        CoTaskMemFree(channels);
        const int* offsets = system->ChannelOffsets();
        EXPECT_EQ(std::vector<int>(offsets, offsets + 3), c.offsets);

        m_journal.clear();
        system->GetData(c.index, nullptr, nullptr);
        EXPECT_EQ(Calls("slot"), c.reached ? Journal{c.reached} : Journal{});
    }
}

TEST_F(SystemStatusTest, PassThroughReachesGenericPumpsOnlineOrNot) {
    auto system = SystemOf({"Tamber_1", "Acme#2", "Acme#3"});
    m_fakes[2]->online = false;
    system->RetrieveMethod(nullptr);
    // Comparing the whole journal also shows that the system's own pump in slot 0 is not called.
    EXPECT_EQ(m_journal, (Journal{"slot1:RetrieveMethod", "slot2:RetrieveMethod"}));
}

}  // namespace
}  // namespace tolk::testing
