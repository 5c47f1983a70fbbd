/*
 * Checks how a module's status is named, logged and derived from its instrument's connection, and
 * how set-up and bare commands end. The status tests set a module's field or its connection state
 * directly, call one operation and read the field back. Logging is checked by difference: MarkLogs
 * stores the current sizes of both logs, and NewLinesWith counts the matches beyond them, so a
 * mark has to come before the operation whose lines are counted.
 */
#include <algorithm>

#include "ModuleObjectFixture.h"
#include "TolkCommon/services/DiagnosticTimers.h"

namespace tolk::testing {
namespace {

class InstrumentObjectStatusTest : public ModuleObjectFixture {
protected:
    // The log.txt and perf.log lines written since the last call that
    // carry `text`.
    int NewLinesWith(const std::string& text) {
        // Both logs are cut at the stored offsets and joined, so a message written to both counts
        // twice. An offset must not lie beyond the end of its log, because substr throws
        // std::out_of_range there.
        const std::string log = LogText("log.txt").substr(m_logSeen);
        const std::string perf = LogText("perf.log").substr(m_perfSeen);
        int count = 0;
        for (const std::string& line : Lines(log + perf))
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
    void MarkLogs() {
        m_logSeen = LogText("log.txt").size();
        m_perfSeen = LogText("perf.log").size();
    }
    size_t m_logSeen = 0;
    size_t m_perfSeen = 0;
};

TEST_F(InstrumentObjectStatusTest, StatusAndLevelTexts) {
    // The values 10 and -1 lie outside the named statuses and must give the same text as 9.
    const std::pair<int, const char*> statuses[] = {
        {0, "NOTFOUND"},   {1, "INITIALIZING"}, {2, "IDLE"},     {3, "READYTOTRIGGER"},
        {4, "BUSY"},       {5, "RUNNING"},      {6, "FAILED"},   {7, "INDIAG"},
        {8, "TERMINATED"}, {9, "UNKNOWN"},      {10, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (auto [value, text] : statuses)
        EXPECT_STREQ(InstrumentObjectCommon::StrInstrStatus(static_cast<_InstrStatus>(value)), text)
            << value;
    // Levels 0 and 4 enclose the three levels that have a text. They must give an empty string and
    // not a null pointer, which EXPECT_STREQ tells apart.
    const char* levels[] = {"", "Info", "Warning", "Error", ""};
    for (int level = 0; level < 5; ++level)
        EXPECT_STREQ(InstrumentObjectCommon::AlarmLevelText(level), levels[level]) << level;
}

TEST_F(InstrumentObjectStatusTest, ANewModuleIsUnknownAndASimulatedOneBecomesIdleSilently) {
    TestModule module;
    EXPECT_EQ(module.GetInstrStatus(), INSTR_UNKNOWN);
    EXPECT_EQ(module.m_strSerialNumber, "00000001");
    EXPECT_EQ(module.m_nAlarmCount, 0);

    DiagnosticLog(DiagError, "Test", "logging started");
    MarkLogs();
    module.m_nFlags = InstrumentObjectCommon::kSimulatedFlag;
    // The getter itself turns UNKNOWN into IDLE for a simulated module, so the field is checked
    // after the call, and this change must leave no line in either log.
    EXPECT_EQ(module.GetInstrStatus(), INSTR_IDLE);
    EXPECT_EQ(module.m_Status, INSTR_IDLE);
    EXPECT_EQ(NewLinesWith("Pump1"), 0);
}

TEST_F(InstrumentObjectStatusTest, SetInstrStatusLogsEachChangeToAKnownStatus) {
    PerfThresholdMsec = 1;
    // An unchanged status and a change to UNKNOWN leave no line. Going from IDLE to READYTOTRIGGER
    // gives two messages, while the way back gives one, without the general "changing" message.
    struct Case {
        _InstrStatus from, to;
        std::vector<const char*> lines;  // each in log.txt and in perf.log
    } cases[] = {
        {INSTR_IDLE, INSTR_IDLE, {}},
        {INSTR_IDLE, INSTR_UNKNOWN, {}},
        {INSTR_READYTOTRIGGER, INSTR_IDLE, {"Changing from READYTOTRIGGER back to IDLE"}},
        {INSTR_IDLE,
         INSTR_READYTOTRIGGER,
         {"Changing to READYTOTRIGGER", "SetInstrStatus() changing IDLE --> READYTOTRIGGER"}},
        {INSTR_UNKNOWN, INSTR_RUNNING, {"SetInstrStatus() changing UNKNOWN --> RUNNING"}},
        {INSTR_READYTOTRIGGER,
         INSTR_FAILED,
         {"SetInstrStatus() changing READYTOTRIGGER --> FAILED"}},
    };
    TestModule module;
    DiagnosticLog(DiagError, "Test", "logging started");
    for (const Case& c : cases) {
        // Written straight to the field, since SetInstrStatus could log this preparatory change as
        // well.
        module.m_Status = c.from;
        MarkLogs();
        module.SetInstrStatus(c.to);
        SCOPED_TRACE(std::string(InstrumentObjectCommon::StrInstrStatus(c.from)) + " -> " +
                     InstrumentObjectCommon::StrInstrStatus(c.to));
        EXPECT_EQ(module.m_Status, c.to);
        // Two messages in two logs make 4 lines for IDLE to READYTOTRIGGER. An empty list demands
        // 0, so an unexpected line fails the case too.
        EXPECT_EQ(NewLinesWith("[Pump1]"), 2 * static_cast<int>(c.lines.size()));
        for (const char* line : c.lines) EXPECT_EQ(NewLinesWith(line), 2) << line;
    }
}

TEST_F(InstrumentObjectStatusTest, UpdateStateFollowsTheConnectionState) {
    // TERMINATED outlasts the connection states tried with it, and Initial and Unavailable keep
    // the old status. Idle depends on more: a set run flag gives READYTOTRIGGER, a cleared one
    // leaves READYTOTRIGGER alone but turns NOTFOUND into IDLE. The state numbers 6 and 42 end as
    // UNKNOWN.
    struct Case {
        _InstrStatus from;
        int connection;
        bool runEnabled;
        _InstrStatus expected;
    } cases[] = {
        {INSTR_TERMINATED, CConnection::Error, false, INSTR_TERMINATED},
        {INSTR_TERMINATED, CConnection::Idle, true, INSTR_TERMINATED},
        {INSTR_IDLE, CConnection::Initial, false, INSTR_IDLE},
        {INSTR_RUNNING, CConnection::Unavailable, false, INSTR_RUNNING},
        {INSTR_RUNNING, CConnection::Disconnected, false, INSTR_NOTFOUND},
        {INSTR_IDLE, CConnection::Idle, true, INSTR_READYTOTRIGGER},
        // Stays ready to trigger although the run flag was cleared since.
        {INSTR_READYTOTRIGGER, CConnection::Idle, false, INSTR_READYTOTRIGGER},
        {INSTR_NOTFOUND, CConnection::Idle, false, INSTR_IDLE},
        {INSTR_READYTOTRIGGER, CConnection::Triggered, false, INSTR_RUNNING},
        {INSTR_RUNNING, CConnection::Error, false, INSTR_FAILED},
        {INSTR_IDLE, 6, false, INSTR_UNKNOWN},
        {INSTR_IDLE, 42, false, INSTR_UNKNOWN},
    };
    TestModule& module = ConnectedModule();
    for (const Case& c : cases) {
        module.m_Status = c.from;
        m_connection->SetState(static_cast<CConnection::State>(c.connection));
        m_connection->RunWasEnabled() = c.runEnabled;
        module.UpdateState();
        EXPECT_EQ(module.m_Status, c.expected) << InstrumentObjectCommon::StrInstrStatus(c.from)
                                               << " with connection state " << c.connection;
    }
}

TEST_F(InstrumentObjectStatusTest, UpdateStateWithoutAnInstrumentChangesNothing) {
    TestModule module;
    delete module.m_pInstrument;
    // Cleared after the delete so that UpdateState meets a null pointer and not a dangling one.
    module.m_pInstrument = nullptr;
    module.m_Status = INSTR_RUNNING;
    module.UpdateState();
    EXPECT_EQ(module.m_Status, INSTR_RUNNING);
}

TEST_F(InstrumentObjectStatusTest, SetUpConnectsUnderTheConfigurationNameAndSettles) {
    m_module = std::make_unique<TestModule>("Pump7");
    m_module->m_nFlags = 5;
    auto* connection = new ScriptedConnection("Pump7", nullptr, m_module->commands);
    // SetUp waits on the fixture's clock, so its waiting time can be checked as exactly one
    // second.
    const auto start = Clock().Now();
    m_module->SetUp(CommCustom, connection);
    EXPECT_EQ(Clock().Now() - start, std::chrono::seconds(1));
    EXPECT_EQ(m_module->configurations, 1);
    EXPECT_EQ(connection->Flags(), 5);
    EXPECT_EQ(connection->ConfigName(), "Pump7");
    EXPECT_EQ(m_module->m_Status, INSTR_UNKNOWN);

    // An instrument that is ready already is left alone, without waiting.
    m_module->SetUp(CommCustom, nullptr);
    EXPECT_EQ(Clock().Now() - start, std::chrono::seconds(1));
    EXPECT_EQ(m_module->configurations, 1);
}

// A connection that never becomes ready.
class UnavailableConnection : public ScriptedConnection {
public:
    using ScriptedConnection::ScriptedConnection;
    // Returns 0 like a successful open while the state says otherwise, so the module's failure has
    // to come from the state and not from the return value.
    int open() override {
        SetState(Unavailable);
        return 0;
    }
};

TEST_F(InstrumentObjectStatusTest, SetUpThatReachesNoReadyInstrumentFailsTheModule) {
    m_module = std::make_unique<TestModule>();
    m_module->SetUp(CommCustom, new UnavailableConnection("Pump1", nullptr, m_module->commands));
    EXPECT_EQ(m_module->configurations, 0);
    EXPECT_EQ(m_module->m_Status, INSTR_FAILED);
}

TEST_F(InstrumentObjectStatusTest, DoCommandSendsABareRequest) {
    TestModule& module = ConnectedModule();
    m_connection->QueueReply(ReplyWith({}));
    EXPECT_EQ(module.DoCommand(0x2A), S_OK);
    ASSERT_EQ(m_connection->m_requests.size(), 1u);
    // Command 0x002A, total length 6 and a closing sum, each with the low byte first. The sum
    // covers the bytes before it: 0x2A + 0x06 = 0x30.
    EXPECT_EQ(m_connection->m_requests[0], (Bytes{0x2A, 0x00, 0x06, 0x00, 0x30, 0x00}));
    EXPECT_NE(LogText("log.txt").find("[Command] "), std::string::npos);
    EXPECT_NE(LogText("log.txt").find("DoCommand 0x2A"), std::string::npos);

    // No reply: the transaction failed; the status stays as it was.
    EXPECT_EQ(module.DoCommand(0x10), E_FAIL);
    EXPECT_EQ(module.m_Status, INSTR_UNKNOWN);

    delete module.m_pInstrument;
    module.m_pInstrument = nullptr;
    EXPECT_EQ(module.DoCommand(0x10), E_FAIL);
}

}  // namespace
}  // namespace tolk::testing
