/*
 * Runs the data-collection thread against scripted replies and a virtual clock, and checks its
 * exit code, its requests, its events and its log lines. A test connects a detector, queues the
 * replies, puts the events in order and only then starts the thread; FinishThread moves the clock
 * until it ends. Once the queue is empty, a further data request gets no answer, and that ends a
 * run with exit code 0. The last test calls the status step directly, without a thread.
 */
#include <chrono>
#include <stdexcept>

#include "DataChannelFixture.h"
#include "Platform/com/ComError.h"
#include "Platform/com/Exceptions.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;
using DataCollectionThreadTest = DataChannelFixture;

constexpr uint16_t kGetData = 17;  // the Mortek numbers of the default command set
constexpr uint16_t kGetStatus = 21;
constexpr uint16_t kGetAlarm = 18;

// What AcceptData does with the n-th reply.
enum class OnData { Accept, ComFailure, DiskFull, AccessDenied, OtherFailure };

// Called from the AcceptData hook, so it throws on the data thread and into the collection loop,
// whose handling decides whether the thread goes on.
void Act(OnData action) {
    switch (action) {
        case OnData::Accept:
            return;
        case OnData::ComFailure:
            throw ComError(E_FAIL);
        case OnData::DiskFull:
            throw CFileException(CFileException::diskFull, 28);
        case OnData::AccessDenied:
            throw CFileException(CFileException::accessDenied, 13);
        case OnData::OtherFailure:
            throw std::runtime_error("driver fault");
    }
}

TEST_F(DataCollectionThreadTest, HowTheThreadEndsAndItsExitCode) {
    // The request that ends the run is counted too. The COM error row uses up both replies and
    // fails on a third request, so it expects 3; the full disk ends the thread at its first reply,
    // so it expects 1 and the second reply stays queued.
    struct Case {
        const char* name;
        std::vector<uint16_t> replyCodes;  // one data reply each, then no answer
        std::vector<OnData> onData;
        uint32_t exitCode;
        size_t requests;
    } cases[] = {
        {"a failed request ends it", {}, {}, 0, 1},
        {"a refused request ends it", {0, 7}, {OnData::Accept}, 0, 2},
        {"a full disk", {0, 0}, {OnData::DiskFull}, 16, 1},
        {"another file error", {0}, {OnData::AccessDenied}, 32, 1},
        {"a COM error does not end it", {0, 0}, {OnData::ComFailure, OnData::Accept}, 0, 3},
        {"any other exception", {0, 0}, {OnData::OtherFailure}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDetector detector(&m_commands);
        ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
        ScriptedConnection& connection = Scripted(detector);
        for (uint16_t code : c.replyCodes) connection.QueueReply(DataReply(1.5f, code));
        detector.onData = [&](int call, PeriodicData* data) {
            EXPECT_EQ(data, &m_commands.data);
            EXPECT_EQ(m_commands.data.m_fValue, 1.5f);
            // A call beyond the listed actions makes at() throw. The refused row lists one action
            // for two replies because the reply with code 7 must not reach AcceptData.
            Act(c.onData.at(static_cast<size_t>(call)));
        };
        // Both events must be clear at the start: a set stop event would end the run early, and a
        // stopped event already set would prove nothing in the check below.
        ResetEvents(detector);
        auto thread = StartThread(detector);
        EXPECT_EQ(FinishThread(*thread), c.exitCode);
        EXPECT_TRUE(detector.GetStoppedEventPtr()->IsSet());
        ASSERT_EQ(connection.m_requests.size(), c.requests);
        for (const Bytes& request : connection.m_requests) EXPECT_EQ(CommandOf(request), kGetData);
        EXPECT_EQ(detector.aborts, 0);  // only a stop aborts the run
    }
    // Counted once for the whole table: three rows end on an exception, but only two of them log
    // this line.
    EXPECT_EQ(LogCount("Collection thread failed, shutting down."), 2u);
    EXPECT_EQ(LogCount("Collection thread experienced a COM error. Continuing."), 1u);
    EXPECT_TRUE(LogHas("COLLECTION THREAD read error, code <   7>"));
}

TEST_F(DataCollectionThreadTest, WithoutADataCommandItEndsAtOnceAndSendsNothing) {
    m_commands.m_nGetData = m_commands.m_nNotSupported;
    TestDetector detector(&m_commands);
    ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
    ResetEvents(detector);
    auto thread = StartThread(detector);
    EXPECT_EQ(FinishThread(*thread), 0u);
    EXPECT_TRUE(Scripted(detector).m_requests.empty());
    EXPECT_FALSE(detector.GetStoppedEventPtr()->IsSet());  // the early end signals nothing
    EXPECT_FALSE(LogHas("COLLECTION THREAD... starting"));
}

// The start delay runs on the clock; a stop that came during it ends the
// thread quietly, after it the stop aborts the run.
TEST_F(DataCollectionThreadTest, StartDelayOfAtMostThirtySeconds) {
    // The limit is inclusive, and a longer delay is skipped, not shortened: 30000 sleeps once for
    // 30000 ms, 30001 does not sleep at all.
    struct Case {
        int delayMs;
        bool slept;
    } cases[] = {{30000, true}, {30001, false}, {1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayMs);
        TestDetector detector(&m_commands);
        ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
        EXPECT_EQ(detector.DataStartDelay(c.delayMs), c.delayMs);
        EXPECT_EQ(detector.DataStartDelay(-1), c.delayMs);  // only reads it
        detector.GetStoppedEventPtr()->Reset();
        // Set before the start, so the stop is already there when the thread first looks. After a
        // 1 ms sleep it leaves without abort, reset or stopped event; with 0 ms it gets past the
        // start, resets the data once, aborts once and signals the stopped event.
        detector.GetStopCollectionEventPtr()->Set();
        const size_t sleepsBefore = Clock().Sleeps().size();
        auto thread = StartThread(detector);
        EXPECT_EQ(FinishThread(*thread), 0u);
        const auto sleeps = Clock().Sleeps();
        ASSERT_EQ(sleeps.size() - sleepsBefore, c.slept ? 1u : 0u);
        if (c.slept) {
            EXPECT_EQ(sleeps.back(), std::chrono::milliseconds(c.delayMs));
        }
        EXPECT_EQ(detector.aborts, c.slept ? 0 : 1);
        EXPECT_EQ(detector.GetStoppedEventPtr()->IsSet(), !c.slept);
        EXPECT_EQ(m_commands.data.resets, c.slept ? 0 : 1);
        // The rows share m_commands, so the count would carry over into the next one.
        m_commands.data.resets = 0;
    }
}

TEST_F(DataCollectionThreadTest, NoDataRequestWhileTheStatusReportsErrorsOrReadsAreSuspended) {
    TestDetector detector(&m_commands);
    ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
    ScriptedConnection& connection = Scripted(detector);
    connection.QueueReply(DataReply(2.0f));
    m_commands.status.errors_ = true;
    detector.SuspendDataReads(true);
    ResetEvents(detector);
    auto thread = StartThread(detector);

    Clock().Advance(10s);  // passes while suspended look at nothing
    // Waits until the thread has started; otherwise a count of zero below could just mean that it
    // had not run yet.
    AdvanceUntil([&] { return LogHas("COLLECTION THREAD... starting"); });
    EXPECT_EQ(m_commands.status.checks, 0);
    detector.SuspendDataReads(false);
    AdvanceUntil([&] { return m_commands.status.checks >= 3; });
    EXPECT_EQ(detector.accepted, 0);
    // The third check may be counted before its alarm is logged, so only two lines are certain.
    EXPECT_GE(LogCount("COLLECTION THREAD Alarm received"), 2u);

    m_commands.status.errors_ = false;
    EXPECT_EQ(FinishThread(*thread), 0u);  // the data, then a request with no answer
    EXPECT_EQ(detector.accepted, 1);
    EXPECT_EQ(connection.m_requests.size(), 2u);
}

// Calls the status step on the test's own thread. It gives false when a request it sent is
// refused; errors with no alarm command still give true, after the status request alone.
TEST_F(DataCollectionThreadTest, StatusForTheDataThreadReadsTheAlarmOnlyOnErrors) {
    auto statusReply = [](uint16_t errors, uint16_t code = 0) {
        // The count travels low byte first, so 1 becomes the bytes 1, 0; the alarm type 3 below is
        // laid out the same way in four bytes.
        return ReplyWithCode(code, {static_cast<uint8_t>(errors), 0});
    };
    const Bytes alarmReply = ReplyWith({3, 0, 0, 0});
    const Bytes refused = ReplyWithCode(9, {});
    struct Case {
        const char* name;
        std::vector<Bytes> replies;
        bool alarmSupported;
        bool result;
        std::vector<uint16_t> commands;
        uint32_t alarmType;
    } cases[] = {
        {"no errors", {statusReply(0)}, true, true, {kGetStatus}, 0},
        {"status refused", {statusReply(0, 5)}, true, false, {kGetStatus}, 0},
        {"errors and the alarm",
         {statusReply(1), alarmReply},
         true,
         true,
         {kGetStatus, kGetAlarm},
         3},
        {"alarm refused", {statusReply(1), refused}, true, false, {kGetStatus, kGetAlarm}, 0},
        {"no alarm command", {statusReply(1)}, false, true, {kGetStatus}, 0},
    };
    const uint32_t alarmCommand = m_commands.m_nGetAlarm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_commands.m_nGetAlarm = c.alarmSupported ? alarmCommand : m_commands.m_nNotSupported;
        // Cleared because the rows share m_commands: the type 3 read in one row would otherwise
        // fail the next, which expects 0.
        m_commands.alarm.m_dwType = 0;
        m_commands.status.errors_ = false;
        TestDetector detector(&m_commands);
        ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
        ScriptedConnection& connection = Scripted(detector);
        for (const Bytes& reply : c.replies) connection.QueueReply(reply);
        EXPECT_EQ(InstrumentCommands::DataThreadGetInstrumentStatus(&detector), c.result);
        ASSERT_EQ(connection.m_requests.size(), c.commands.size());
        for (size_t i = 0; i < c.commands.size(); ++i)
            EXPECT_EQ(CommandOf(connection.m_requests[i]), c.commands[i]);
        EXPECT_EQ(m_commands.alarm.m_dwType, c.alarmType);
        EXPECT_FALSE(m_commands.status.WasRead());  // read flags are left alone
        EXPECT_EQ(detector.GetConnectionState(), CConnection::Idle);
    }

    TestDetector unavailable(&m_commands);
    ASSERT_EQ(unavailable.Connect("Det2", CommSocket, 0), 0);
    unavailable.SetConnectionState(CConnection::Unavailable);
    EXPECT_FALSE(InstrumentCommands::DataThreadGetInstrumentStatus(&unavailable));
    EXPECT_TRUE(Scripted(unavailable).m_requests.empty());
}

}  // namespace
}  // namespace tolk::testing
