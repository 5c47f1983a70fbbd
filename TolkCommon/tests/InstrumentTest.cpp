/*
 * Tests the life of an instrument's connection and what runs on top of it: status polls, alarms,
 * the run clock, remote mode and its watchdog. Instruments that connect under the same name share
 * one counted connection, so a state set through it shows in each of them. A status poll refreshes
 * the shared status data and restarts the watchdog, and a failed exchange disconnects. Time passes
 * only when a test advances the fixture's clock, and replies are queued before the call that uses
 * them.
 */
#include "TolkCommon/instrument/Instrument.h"

#include <optional>

#include "TolkCommon/tests/PumpFixture.h"

namespace tolk::testing {
namespace {

using InstrumentTest = PumpFixture;

// Records the calls a first connection receives, in order.
class RecordingConnection : public ScriptedConnection {
public:
    using ScriptedConnection::ScriptedConnection;
    void SetIdentification(const std::string& c, const std::string& t, int f) override {
        // Each override notes its call and then forwards it, so the connection still ends up open
        // and ready for use.
        calls += "identify(" + c + "," + t + "," + std::to_string(f) + ") ";
        ScriptedConnection::SetIdentification(c, t, f);
    }
    int Configure() override {
        calls += "configure ";
        return ScriptedConnection::Configure();
    }
    int open() override {
        calls += "open ";
        return ScriptedConnection::open();
    }
    std::string calls;
};

TEST_F(InstrumentTest, ConnectIdentifiesConfiguresAndOpensOnceAndSharesAfterwards) {
    Pump first(&m_commands);
    auto* connection = new RecordingConnection("Pump1", nullptr, &m_commands);
    ASSERT_EQ(first.Connect("Pump1", CommCustom, 0, connection), 0);
    EXPECT_EQ(connection->calls, "identify(Pump1,Pump,0) configure open ");
    EXPECT_EQ(first.GetConnection(), connection);
    EXPECT_EQ(first.GetConnectionState(), CConnection::Idle);

    // A state that opening would not leave behind. Finding it in the second instrument shows that
    // the connection was shared as it is and not opened again.
    connection->SetState(CConnection::Unavailable);
    Pump second(&m_commands);
    EXPECT_EQ(second.Connect("Pump1", CommCustom, 0, nullptr), 0);
    EXPECT_EQ(connection->calls, "identify(Pump1,Pump,0) configure open ");  // not again
    EXPECT_EQ(second.GetConnection(), connection);
    EXPECT_EQ(second.GetConnectionState(), CConnection::Unavailable);

    Pump failed(&m_commands);
    // No connection is alive under the name Pump2 and none is supplied, so there is nothing to
    // share or to adopt.
    EXPECT_EQ(failed.Connect("Pump2", CommCustom, 0, nullptr), -1);  // nothing to make
    EXPECT_EQ(failed.GetConnectionState(), CConnection::Disconnected);
    EXPECT_FALSE(failed.IsReady());
    EXPECT_FALSE(failed.AcquireInstrumentStatus());
}

// Guards against an instrument that kept the id of a dropped connection:
// Connect then answered -1, and a second drop released another user's
// reference.
TEST_F(InstrumentTest, ConnectsAnewAfterItsConnectionWasDropped) {
    Pump first(&m_commands), second(&m_commands);
    bool destroyed = false;
    auto* shared = new ScriptedConnection("Pump1", &destroyed, &m_commands);
    ASSERT_EQ(first.Connect("Pump1", CommCustom, 0, shared), 0);
    // The second reference to the same connection, found by its name since none is supplied.
    ASSERT_EQ(second.Connect("Pump1", CommCustom, 0, nullptr), 0);

    EXPECT_EQ(first.Disconnect(), 1);  // the second instrument's reference is left
    EXPECT_EQ(first.ConnectionId(), 0);
    EXPECT_EQ(first.Disconnect(), std::nullopt);  // drops nothing more
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(second.GetConnection(), shared);

    auto* again = new RecordingConnection("Pump1", nullptr, &m_commands);
    // While a connection named Pump1 is alive, the one offered is ignored. Connect does not take
    // it over, so the test has to delete it itself.
    EXPECT_EQ(first.Connect("Pump1", CommCustom, 0, again), 0);  // shares the live one
    EXPECT_EQ(first.GetConnection(), shared);
    delete again;

    // Dropped by its last users elsewhere (as a server's shutdown does): both
    // instruments connect anew, the first to a fresh connection.
    CConnection::DropConnection(shared);
    // The first instrument took its reference again above, so two are held, and only this second
    // drop destroys the connection. Both instruments now keep an identifier that leads nowhere.
    CConnection::DropConnection(shared);
    EXPECT_TRUE(destroyed);
    auto* fresh = new RecordingConnection("Pump1", nullptr, &m_commands);
    EXPECT_EQ(first.Connect("Pump1", CommCustom, 0, fresh), 0);
    // The full sequence shows that the offered connection was adopted and set up as a first one.
    EXPECT_EQ(fresh->calls, "identify(Pump1,Pump,0) configure open ");
    EXPECT_EQ(first.GetConnection(), fresh);
    EXPECT_EQ(first.GetConnectionState(), CConnection::Idle);
    EXPECT_EQ(second.Connect("Pump1", CommCustom, 0, nullptr), 0);
    EXPECT_EQ(second.GetConnection(), fresh);
}

TEST_F(InstrumentTest, RemoteModePeriodComesFromTheRegistry) {
    // Without a value the period is 1 minute. A string "5" has the wrong type and counts as
    // absent, whereas the number 0 is accepted and switches the watchdog off. Each case has its
    // own module name, so no registry value carries over to the next.
    struct Case {
        const char* module;
        std::optional<RegistryValue> value;
        float minutes;
    } cases[] = {
        {"PumpA", std::nullopt, 1.0f},
        {"PumpB", RegistryValue::FromDword(5), 5.0f},
        {"PumpC", RegistryValue::FromString("5"), 1.0f},
        {"PumpD", RegistryValue::FromDword(0), 0.0f},
    };
    for (const auto& c : cases) {
        if (c.value)
            PutRegistry(std::string("Software\\Halvor\\Instruments\\") + c.module,
                        "ModeCheckPeriodMinutes", *c.value);
        Pump pump(&m_commands, c.module);
        ConnectScripted(pump, c.module);
        EXPECT_EQ(pump.Watchdog().GetTimeout(), c.minutes);
        EXPECT_FALSE(pump.Watchdog().IsStarted());
        pump.AcquireInstrumentStatus();  // fails (no reply queued) but restarts the watchdog
        EXPECT_EQ(pump.Watchdog().IsStarted(), c.minutes > 0);
    }
}

TEST_F(InstrumentTest, StatusPollDecodesTheReplyWithTheRunTime) {
    Pump pump(&m_commands);
    ScriptedConnection* connection = ConnectScripted(pump);
    // Queued before Trigger and still there for the poll, so triggering takes no reply from the
    // queue.
    connection->QueueReply(StatusReply(12.5f, 0));
    ASSERT_TRUE(pump.Trigger(10));
    Clock().Advance(std::chrono::seconds(90));
    ASSERT_TRUE(pump.AcquireInstrumentStatus());
    EXPECT_EQ(CommandOf(connection->m_requests.back()), m_commands.m_nGetStatus);
    EXPECT_TRUE(m_commands.status.WasRead());
    EXPECT_EQ(m_commands.status.m_fPressure, 12.5f);
    // The run time is in minutes: 90 seconds since the trigger give 1.5. It comes from the
    // instrument's own clock and is added to the decoded status.
    EXPECT_FLOAT_EQ(m_commands.status.m_fRunElapsedTime, 1.5f);

    // Without errors the alarm is not asked for.
    const size_t sent = connection->m_requests.size();
    EXPECT_FALSE(pump.GetAlarm());
    EXPECT_EQ(connection->m_requests.size(), sent);

    // Errors: the alarm is read; active only with a type and a native text.
    struct Case {
        uint32_t type;
        const char* native;
        bool active;
    } cases[] = {{3, "Overpressure", true}, {0, "Overpressure", false}, {3, "None", false}};
    for (const auto& c : cases) {
        // The second argument is the number of errors. Each round needs this poll first, since
        // GetAlarm goes by the errors of the last status and sends nothing when there were none.
        connection->QueueReply(StatusReply(1, 2));
        ASSERT_TRUE(pump.AcquireInstrumentStatus());
        Bytes payload{1};  // level
        AppendU32(payload, c.type);
        AppendText(payload, "Pressure");
        AppendText(payload, c.native);
        connection->QueueReply(ReplyWith(payload));
        EXPECT_EQ(pump.GetAlarm(), c.active) << c.native;
        EXPECT_EQ(CommandOf(connection->m_requests.back()), m_commands.m_nGetAlarm);
        // The alarm data counts as read even when the alarm turns out to be inactive.
        EXPECT_TRUE(m_commands.alarm.WasRead());
    }
}

TEST_F(InstrumentTest, UnknownCommandReplyDisconnects) {
    Pump pump(&m_commands);
    ScriptedConnection* connection = ConnectScripted(pump);
    // The code 1011 is what the instrument sends for a command it does not know. It ends the
    // connection, and the status that came with it is not taken over.
    connection->QueueReply(StatusReply(0, 0, 1011));
    EXPECT_FALSE(pump.AcquireInstrumentStatus());
    EXPECT_TRUE(LogHas("Instrument replied 'Unknown Command'"));
    EXPECT_TRUE(LogHas("SendRequest failed: return count = "));
    EXPECT_EQ(pump.GetConnectionState(), CConnection::Disconnected);
    EXPECT_FALSE(m_commands.status.WasRead());

    // The next poll stops at the connection check.
    const size_t sent = connection->m_requests.size();
    EXPECT_FALSE(pump.AcquireInstrumentStatus());
    EXPECT_EQ(connection->m_requests.size(), sent);

    // A failed exchange disconnects too.
    connection->SetState(CConnection::Idle);
    EXPECT_FALSE(pump.AcquireInstrumentStatus());
    EXPECT_EQ(pump.GetConnectionState(), CConnection::Disconnected);
}

TEST_F(InstrumentTest, TriggerSetsTheRunTimeAndRestartsTheClock) {
    Pump pump(&m_commands);
    auto* connection = ConnectScripted(pump);
    ASSERT_TRUE(pump.Trigger(12.5f));
    EXPECT_EQ(pump.GetConnectionState(), CConnection::Triggered);
    EXPECT_EQ(connection->RunTimer().GetTimeout(), 12.5f);
    EXPECT_TRUE(pump.IsRunning());
    Clock().Advance(std::chrono::minutes(3));
    // The run time is that of the clock, not of the period: 3 minutes have passed of the 12.5
    // allowed.
    EXPECT_FLOAT_EQ(pump.GetRunElapsedTime(), 3.0f);

    ASSERT_TRUE(pump.Trigger(0));  // restarts with the period set before
    EXPECT_EQ(connection->RunTimer().GetTimeout(), 12.5f);
    EXPECT_FLOAT_EQ(pump.GetRunElapsedTime(), 0.0f);
    pump.StopRuntimeClock();
    EXPECT_FALSE(pump.IsRunning());

    Pump unconnected(&m_commands);
    EXPECT_FALSE(unconnected.Trigger(5));
}

TEST_F(InstrumentTest, RemoteModeEndsWhenPollsStop) {
    Pump pump(&m_commands);
    auto* connection = ConnectScripted(pump);
    connection->QueueReply(StatusReply(0, 0));  // the answer to entering
    ASSERT_TRUE(pump.EnterRemoteMode(true));
    EXPECT_EQ(CommandOf(connection->m_requests.back()), m_commands.m_nEnterRemote);
    ASSERT_TRUE(pump.Watchdog().IsStarted());

    // Stopping the watchdog does not leave remote mode.
    pump.Watchdog().Stop();
    // Longer than the default period of 1 minute, so a watchdog that was still running would have
    // expired by now.
    Clock().Advance(std::chrono::minutes(2));
    EXPECT_EQ(pump.exits, 0);

    // Its expiry does.
    connection->QueueReply(StatusReply(0, 0));
    // The poll uses up the queued reply and starts the watchdog again. With no further polls it
    // expires and sends the exit command on its own.
    pump.AcquireInstrumentStatus();
    AdvanceUntil([&] { return pump.exits == 1; }, std::chrono::minutes(3));
    EXPECT_EQ(CommandOf(connection->m_requests.back()), m_commands.m_nExitRemote);

    // An unsupported entry answers true and still restarts the watchdog.
    m_commands.m_nEnterRemote = m_commands.m_nNotSupported;
    const size_t sent = connection->m_requests.size();
    EXPECT_TRUE(pump.EnterRemoteMode(true));
    EXPECT_TRUE(pump.Watchdog().IsStarted());
    EXPECT_EQ(connection->m_requests.size(), sent);

    // A disabled watchdog ignores restarts.
    pump.Watchdog().Stop();
    // While disabled, the watchdog stays stopped, and its elapsed time reads 0.
    pump.Watchdog().Enable(false);
    pump.Watchdog().Restart(0);
    EXPECT_FALSE(pump.Watchdog().IsStarted());
    EXPECT_EQ(pump.Watchdog().GetElapsedTime(), 0.0f);
}

TEST_F(InstrumentTest, SimulatedInstrumentNeverTouchesTheConnection) {
    Pump pump(&m_commands);
    ScriptedConnection* connection = ConnectScripted(pump, "PumpSim", CConnection::kSimulatedFlag);
    EXPECT_EQ(connection->Flags(), CConnection::kSimulatedFlag);
    // The real state is spoiled on purpose. The instrument must still report Idle, ready and
    // present, which it can do only by not asking the connection.
    connection->SetState(CConnection::Disconnected);
    m_commands.status.WasRead() = false;
    EXPECT_TRUE(pump.AcquireInstrumentStatus());
    EXPECT_TRUE(pump.AcquireInstrumentConfiguration());
    EXPECT_TRUE(pump.AcquireInstrumentInfo());
    // A value other than 0, so that an overwritten output would show. Success here does not mean
    // that the outputs were set.
    unsigned char flag = 7;
    BSTR text = nullptr;
    EXPECT_TRUE(pump.RequestExclusive(u"me", &flag, &text));
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(m_commands.status.WasRead());
    EXPECT_TRUE(pump.IsReady());
    EXPECT_TRUE(pump.IsPresent());
    EXPECT_EQ(pump.GetConnectionState(), CConnection::Idle);
    EXPECT_TRUE(connection->m_requests.empty());
}

TEST_F(InstrumentTest, FastPollingIsDetectedFromTheFifteenthPollInARow) {
    Pump pump(&m_commands);
    ConnectScripted(pump);
    // The limits are a gap below 600 ms and 15 such polls in a row: 14 are too few, 599 ms still
    // counts and 600 ms does not, however many polls follow.
    struct Case {
        int gapMs;
        int polls;
        bool detected;
    } cases[] = {
        {100, 14, false}, {100, 15, true}, {599, 16, true}, {600, 20, false}, {2000, 20, false}};
    for (const auto& c : cases) {
        pump.IsPolledAtHighFrequency();  // a slow first poll clears the count
        bool detected = false;
        pump.Watchdog().Restart(0);
        // One second is above the limit, so this poll clears what the previous case had counted,
        // and every case starts from zero.
        Clock().Advance(std::chrono::seconds(1));
        EXPECT_FALSE(pump.IsPolledAtHighFrequency());
        for (int i = 0; i < c.polls; ++i) {
            // The gap is read from the watchdog's elapsed time, so the restart has to come before
            // the clock moves; otherwise the gaps would add up and look slow.
            pump.Watchdog().Restart(0);  // as the status poll does
            Clock().Advance(std::chrono::milliseconds(c.gapMs));
            // Overwritten in each round, so the result checked is that of the last poll.
            detected = pump.IsPolledAtHighFrequency();
        }
        EXPECT_EQ(detected, c.detected) << c.gapMs << " ms x " << c.polls;
    }
}

}  // namespace
}  // namespace tolk::testing
