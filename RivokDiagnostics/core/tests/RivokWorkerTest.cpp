// The worker's poll against the Rivok organizer model over loopback,
// through the real Remote: which commands go out in which order and under
// the organizer's mutex, what the texts show, and the address check.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "Platform/ipc/NamedMutex.h"
#include "Platform/testsupport/TolkTest.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"
#include "RivokDiagnostics/core/RivokWorker.h"
#include "RivokDiagnostics/testsupport/OrganizerFixture.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace rivok;
using Commands = std::vector<int>;
using tolk::sim::RivokOrganizerModel;

// A poll's reads after its requests: status, statistics and, the first
// time, the instrument information.
const Commands kFirstReads = {21, 1010, 20, 1009};
// What each later poll reads: 20 and 1009 drop out once the information has been read.
const Commands kReads = {21, 1010};

// Gives each test a worker that is already connected to the simulated organizer but whose thread
// is not started. Tests call Poll themselves, so one call is exactly one poll and its results can
// be checked as soon as it returns.
class RivokWorkerTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        // The address must be configured before OpenOrganizer, which reads it.
        rivok_testing::ConfigureOrganizer(m_organizer.Address());
        m_app.InitInstance();
        // No view runs here to allow polling, so the fixture does it; otherwise Poll would stop
        // after the service-button step.
        m_app.pollAllowed = true;
        m_worker = std::make_unique<RivokWorker>(m_app);
        ASSERT_TRUE(m_worker->OpenOrganizer());
    }
    void TearDown() override {
        // The worker holds a reference to m_app and may own a thread, so it goes before the base
        // class tears down its environment.
        m_worker.reset();
        TolkTest::TearDown();
    }
    // Returns the commands received since the previous call and moves m_seen past them. After a
    // first poll of four reads m_seen is 4, and the next call starts at index 4.
    Commands NewCommands() {
        Commands all = m_organizer.Commands();
        Commands fresh(all.begin() + static_cast<long>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }
    // Takes the first list by value, so the shared constants can be passed without being changed.
    static Commands Then(Commands first, const Commands& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    rivok_testing::SimulatedOrganizer m_organizer;
    remote_testing::ShownBoxes m_boxes;
    CRivokDiagnosticsApp m_app;
    std::unique_ptr<RivokWorker> m_worker;
    size_t m_seen = 0;
};

TEST_F(RivokWorkerTest, RequestsGoOutInTheirOrderUnderTheMutex) {
    // While the organizer answers, another thread cannot take its mutex.
    std::unique_ptr<tolk::NamedMutex> probe = ethernet::OpenEthernetMutex(m_organizer.Address());
    std::atomic<int> unguarded{0};
    // Wait(0) does not block: it obtains the mutex only if nobody holds it while a request is
    // being answered, which counts as an unguarded exchange. The probe then releases it at once,
    // or the worker's next wait would be held up.
    m_organizer.model.SetRequestObserver([&](int) {
        if (probe->Wait(0) == tolk::WaitResult::Obtained) {
            ++unguarded;
            probe->Release();
        }
    });
    RequestFlags& f = m_app.Flags();
    // Pressed in another order than the poll sends them.
    for (std::atomic<bool>* flag :
         {&f.identifyStopRequested, &f.resetRequested, &f.stopRequested, &f.startRequested}) {
        m_app.Request(*flag);
    }
    // Toggles are requested from the highest down, while the poll must send 1000 to 1008 upwards.
    for (int i = RequestFlags::kToggles - 1; i >= 0; --i) m_app.RequestToggle(i);
    EXPECT_TRUE(f.pollNow);
    m_worker->Poll();
    EXPECT_EQ(
        NewCommands(),
        Then({15, 16, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 12, 41}, kFirstReads));
    EXPECT_EQ(unguarded, 0);
    EXPECT_FALSE(m_app.Communicating());
    // The plain commands carry 46 zero bytes.
    const std::vector<tolk::sim::RecordedRequest> requests = m_organizer.instrument.Requests();
    // The first recorded request is command 15, as this poll is the first traffic of the test.
    EXPECT_EQ(requests.front().body, remote_testing::PacketBytes(15, std::string(46, '\0')));
    // Served flags are cleared.
    m_worker->Poll();
    // None of the thirteen commands is repeated, and the information is not read a second time.
    EXPECT_EQ(NewCommands(), kReads);
}

// A request is a flag, not a counter: two presses of toggle 4 send 1004 once, so the switch ends
// on instead of going on and off again. For the method only the last number asked for is kept.
TEST_F(RivokWorkerTest, AButtonPressedTwiceBeforeAPollSendsOnce) {
    m_app.RequestToggle(4);
    m_app.RequestToggle(4);
    m_app.RequestMethod(1);
    m_app.RequestMethod(2);
    m_worker->Poll();
    EXPECT_EQ(NewCommands(), Then({1004, 22}, kFirstReads));
    // Toggle 4 is switch 2; the second method asked for is the one loaded.
    EXPECT_EQ(m_organizer.model.Status().m_switch[1], 1u);
    // 25 events and a run time of 3 minutes belong to method table 2; table 1 has 16 events.
    EXPECT_EQ(m_organizer.model.Method().m_eventCount, 25);
    EXPECT_EQ(m_organizer.model.Method().m_runTime, 3.0f);
}

// The field is read by its leading number: "120 s" gives 120, while text without a number, 0 and
// negatives give the default of 10. Since "abc" follows "25", it also shows that the default is
// really sent and the former value not left standing.
TEST_F(RivokWorkerTest, IdentifyTimeOutOfTheField) {
    struct Case {
        const char* field;
        uint32_t seconds;
    };
    for (const Case& c : {Case{"", 10}, Case{"0", 10}, Case{"25", 25}, Case{"abc", 10},
                          Case{"-5", 10}, Case{"120 s", 120}}) {
        m_worker->SetIdentifyTimeout(c.field);
        // The poll clears the flag when it serves it, so each case has to ask again.
        m_app.Request(m_app.Flags().identifyStartRequested);
        m_worker->Poll();
        EXPECT_EQ(m_organizer.model.IdentifySeconds(), c.seconds) << c.field;
    }
    m_app.Request(m_app.Flags().identifyStopRequested);
    m_worker->Poll();
    // Stopping brings the model's time-out back to 0.
    EXPECT_EQ(m_organizer.model.IdentifySeconds(), 0u);
}

// Each row sets three codes in the model and expects their texts after one poll. The state table
// ends at 3 and the two valve tables at 11, so the last row's 4, 12 and 40 all fall back to entry
// 0, which for the valves is the dashes.
TEST_F(RivokWorkerTest, StatusTextsFollowTheCodeTables) {
    struct Case {
        uint32_t state;
        uint32_t analyticalPrep;
        uint32_t columnSelection;
        const char* stateText;
        const char* analyticalPrepText;
        const char* columnSelectionText;
    };
    const Case cases[] = {
        {0, 1, 1, "Initializing", "Analytical", "Prep Column 1"},
        {1, 2, 2, "Idle", "Prep", "Prep Column 2"},
        {2, 3, 10, "Running", "POS3", "POS10"},
        {3, 11, 11, "Error", "Not Installed", "Not Installed"},
        // Past the tables: entry 0.
        {4, 12, 40, "Initializing", "-------", "-------"},
    };
    for (const Case& c : cases) {
        m_organizer.model.SetState(c.state);
        m_organizer.model.SetValve(1, c.analyticalPrep);
        m_organizer.model.SetValve(3, c.columnSelection);
        m_worker->Poll();
        const RivokTexts texts = m_worker->Texts();
        EXPECT_EQ(texts.state, c.stateText) << c.state;
        EXPECT_EQ(texts.analyticalPrep, c.analyticalPrepText) << c.analyticalPrep;
        EXPECT_EQ(texts.columnSelection, c.columnSelectionText) << c.columnSelection;
    }
    // Switch 2 toggled on; the others off.
    m_app.RequestToggle(4);
    // One poll is enough to see the change, because the toggle is sent before the status is read.
    m_worker->Poll();
    const RivokTexts texts = m_worker->Texts();
    EXPECT_EQ(texts.switches,
              (std::array<std::string, 6>{"OFF", "ON", "OFF", "OFF", "OFF", "OFF"}));
    EXPECT_EQ(texts.runTime, "0.00");
    EXPECT_EQ(texts.errors, "No");
}

// The model reports errors as long as an alarm is queued, and each alarm read takes the oldest
// one. Two alarms therefore need two requests.
TEST_F(RivokWorkerTest, ErrorsEnableGetAlarmDataAndTheAlarmIsShown) {
    m_worker->Poll();
    EXPECT_FALSE(m_worker->Texts().alarmEnabled);
    m_organizer.model.PushAlarm(2, "Valve 3 stalled");
    m_organizer.model.PushAlarm(4, "Beyond the table");
    m_worker->Poll();
    EXPECT_TRUE(m_worker->Texts().alarmEnabled);
    EXPECT_EQ(m_worker->Texts().errors, "Yes");

    // The alarm is read before the status within a poll, and the second alarm is still queued
    // afterwards.
    m_app.Request(m_app.Flags().alarmRequested);
    m_worker->Poll();
    RivokTexts texts = m_worker->Texts();
    EXPECT_EQ(texts.alarmLevel, "Warning");
    EXPECT_EQ(texts.alarmText, "Valve 3 stalled");
    // Level 4 shows "None" and no text.
    m_app.Request(m_app.Flags().alarmRequested);
    m_worker->Poll();
    texts = m_worker->Texts();
    EXPECT_EQ(texts.alarmLevel, "None");
    // The model did send "Beyond the table", but a level outside the table suppresses the text as
    // well.
    EXPECT_EQ(texts.alarmText, "");
    // No alarm queued any more: no errors, the button disabled again.
    EXPECT_FALSE(texts.alarmEnabled);
    EXPECT_EQ(texts.errors, "No");
}

// Counters are padded with zeros: ten digits for the power-on time, seven for cycles, six for
// errors. The checksum is padded with blanks to eight hex digits, so 0x1F gets six blanks and
// 0x5A17C0DE none. Index 0 is the analytical/prep valve and index 2 the regeneration valve.
TEST_F(RivokWorkerTest, StatisticsAndInformationFormats) {
    RivokOrganizerModel::ServiceValues values;
    values.serialNumber = "RV-2231";
    values.valveTypes[0] = 2;
    values.valveTypes[1] = 10;
    values.valveTypes[2] = 12;
    values.firmwareVersion = "3.07b";
    values.checksum = 0x1F;
    values.powerOnMinutes = 5400;
    values.cycles[0] = 123;
    values.errors[0] = 7;
    values.cycles[2] = 9876543;
    values.errors[2] = 0;
    m_organizer.model.SetServiceValues(values);
    m_worker->Poll();
    RivokTexts texts = m_worker->Texts();
    EXPECT_EQ(texts.powerOnTime, "0000005400");
    EXPECT_EQ(texts.analyticalPrepCycles, "0000123");
    EXPECT_EQ(texts.analyticalPrepErrors, "000007");
    EXPECT_EQ(texts.regenerationCycles, "9876543");
    EXPECT_EQ(texts.regenerationErrors, "000000");
    EXPECT_EQ(texts.serialNumber, "RV-2231");
    EXPECT_EQ(texts.valveTypes,
              (std::array<std::string, 3>{"2 Position", "10 Position", "NotInstalled"}));
    EXPECT_EQ(texts.firmwareVersion, "3.07b");
    EXPECT_EQ(texts.checksum, "0 x      1F");
    EXPECT_EQ(texts.ipAddress, m_organizer.Address());

    // The information is read once, until a new serial number is sent.
    values.checksum = 0x5A17C0DE;
    m_organizer.model.SetServiceValues(values);
    m_worker->Poll();
    // NewCommands was not called after the first poll, so this list covers both.
    EXPECT_EQ(NewCommands(), Then(kFirstReads, kReads));
    EXPECT_EQ(m_worker->Texts().checksum, "0 x      1F");
    // One character more than kSerialNumberLength, to show the cut.
    m_worker->SetNewSerialNumber(std::string(80, 'N'));
    m_app.Request(m_app.Flags().serialRequested);
    m_worker->Poll();
    // Sending the number makes the information due again, and it is read in the same poll after
    // command 2. That is why the new number and the changed checksum appear together below.
    EXPECT_EQ(NewCommands(), Then({2}, kFirstReads));
    // The view hands over at most 79 characters.
    EXPECT_EQ(m_organizer.model.Service().serialNumber, std::string(79, 'N'));
    texts = m_worker->Texts();
    EXPECT_EQ(texts.serialNumber, std::string(79, 'N'));
    EXPECT_EQ(texts.checksum, "0 x5A17C0DE");
}

// A failed read leaves the texts as they were and counts as no errors.
TEST_F(RivokWorkerTest, FailedReadsKeepTheTexts) {
    m_organizer.model.PushAlarm(1, "Fatal");
    m_organizer.model.SetState(2);
    m_worker->Poll();
    EXPECT_TRUE(m_worker->Texts().alarmEnabled);
    // From here the organizer no longer answers, so the reads of the next poll fail.
    m_organizer.instrument.Stop();
    m_worker->Poll();
    const RivokTexts texts = m_worker->Texts();
    EXPECT_EQ(texts.state, "Running");
    // The text and the button part ways here: "Yes" stays from the last good read, while
    // alarmEnabled drops because a failed read counts as no errors.
    EXPECT_EQ(texts.errors, "Yes");
    EXPECT_FALSE(texts.alarmEnabled);
}

// Until the view's first update allowed it, a poll does the service-button
// step alone.
TEST_F(RivokWorkerTest, ThePollWaitsForTheView) {
    m_app.pollAllowed = false;
    int steps = 0;
    m_worker->SetServiceStep([&] { ++steps; });
    m_app.Request(m_app.Flags().startRequested);
    m_worker->Poll();
    EXPECT_EQ(steps, 1);
    // The start request was pending, yet nothing went out.
    EXPECT_TRUE(m_organizer.Commands().empty());
}

// Leaves the worker to the tests, since each must configure its own address before OpenOrganizer
// reads it.
class AddressTest : public tolk::testing::TolkTest {
protected:
    rivok_testing::SimulatedOrganizer m_organizer;
    remote_testing::ShownBoxes m_boxes;
    CRivokDiagnosticsApp m_app;
};

// An address of 16 characters is used; one of 17 is refused with its
// message, and nothing is polled.
TEST_F(AddressTest, SixteenCharactersAreUsedSeventeenRefused) {
    for (size_t length : {16u, 17u}) {
        // The padded address still leads to the same simulated organizer, as the commands received
        // below show.
        const std::string address = rivok_testing::PaddedAddress(m_organizer.Address(), length);
        ASSERT_EQ(address.size(), length);
        rivok_testing::ConfigureOrganizer(address);
        RivokWorker worker(m_app);
        m_app.pollAllowed = true;
        const bool opened = worker.OpenOrganizer();
        EXPECT_EQ(opened, length == 16) << address;
        if (opened) {
            worker.Poll();
            EXPECT_EQ(m_organizer.Commands(), kFirstReads);
            EXPECT_EQ(worker.Texts().ipAddress, address);
        }
    }
    // Exactly one box: the pass with 16 characters showed none.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{RivokWorker::kNoAddressText});
}

TEST_F(AddressTest, NoAddressNoPolling) {
    rivok_testing::ConfigureOrganizer("");
    RivokWorker worker(m_app);
    // Unlike the other tests this one starts the real thread, which opens the organizer itself.
    // The box appears at some later moment, so the test waits for it before checking. The worker's
    // destructor joins the thread before the fixture's members go.
    worker.Start();
    AdvanceUntil([&] { return !m_boxes.Texts().empty(); });
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{RivokWorker::kNoAddressText});
    EXPECT_TRUE(m_organizer.Commands().empty());
}

}  // namespace
