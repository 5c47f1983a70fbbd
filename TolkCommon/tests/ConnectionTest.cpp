/*
 * Tests the behaviour that connections share whatever their transport, using a scripted connection
 * in place of real hardware. It covers state texts and readiness, the run timer, the choice of
 * WinHTTP by system version, the temporary files of status channels and one request with its
 * reply. Time comes from the test clock, which moves only when a test advances it, while the run
 * timer's own thread reacts in real time, so its effect is polled for. The system version is
 * likewise replaced by a fixed one within a scope.
 */
#include "TolkCommon/connections/Connection.h"

#include <filesystem>
#include <regex>

#include "Platform/com/Exceptions.h"
#include "Platform/os/OsVersion.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/BaseCommands.h"
#include "TolkCommon/tests/Eventually.h"
#include "TolkCommon/tests/ScriptedConnection.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;
using ConnectionTest = TolkTest;

TEST_F(ConnectionTest, StatesTheirTextsAndReadiness) {
    struct Case {
        CConnection::State state;
        const char* text;
        bool ready;
        bool present;
    };
    // Readiness and presence differ for Unavailable, which is present but not ready. A value
    // outside the enumeration reads "Undefined" yet counts as both.
    const Case cases[] = {
        {CConnection::Initial, "Initial", true, true},
        {CConnection::Disconnected, "Disconnected", false, false},
        {CConnection::Unavailable, "Unavailable", false, true},
        {CConnection::Idle, "Idle", true, true},
        {CConnection::Triggered, "Triggered", true, true},
        {CConnection::Error, "Error", true, true},
        {static_cast<CConnection::State>(7), "Undefined", true, true},
    };
    ScriptedConnection connection("Drevin_1");
    for (const Case& c : cases) {
        connection.SetState(c.state);
        EXPECT_STREQ(CConnection::DescribeState(c.state), c.text);
        EXPECT_EQ(connection.IsReady(), c.ready) << c.text;
        EXPECT_EQ(connection.IsPresent(), c.present) << c.text;
    }
}

TEST_F(ConnectionTest, BaseOperationsAndFlags) {
    // Declared first so that it outlives the connection that is given its address.
    BaseCommands commands;
    ScriptedConnection connection("Drevin_1", nullptr, &commands);
    EXPECT_EQ(connection.GetState(), CConnection::Initial);
    EXPECT_TRUE(connection.GetStopCollectionEventPtr()->IsSet());
    EXPECT_TRUE(connection.GetStoppedEventPtr()->IsSet());
    EXPECT_FALSE(connection.RunWasEnabled());
    connection.SetIdentification("Drevin_2", "Ixtal", CConnection::kSimulatedFlag);
    EXPECT_EQ(connection.ConfigName(), "Drevin_2");
    EXPECT_EQ(connection.TypeName(), "Ixtal");
    EXPECT_TRUE(connection.IsSimulated());
    EXPECT_EQ(connection.Configure(), 0);
    // Configure returned 0 and moved the state from Initial to Idle.
    EXPECT_EQ(connection.GetState(), CConnection::Idle);
    // The answer comes from the command set passed in, which knows 21 but not 255.
    EXPECT_FALSE(connection.IsSupportedCommand(255));
    EXPECT_TRUE(connection.IsSupportedCommand(21));
}

TEST_F(ConnectionTest, RunTimerStopsItselfAfterTheRunTime) {
    ScriptedConnection connection("Drevin_1");
    connection.RunTimer().SetResolution(100);
    // The run time is in minutes: 0.5 is 30 seconds, so the run must still be on after 29.
    connection.SetRuntime(0.5f);
    EXPECT_EQ(connection.GlobalExecuteTrigger(), 0);
    Clock().Advance(29s);
    EXPECT_TRUE(connection.IsRunning());
    // Elapsed time is in minutes as well, 29 seconds being 29/60.
    EXPECT_EQ(connection.GetRunElapsedTime(), 29.0f / 60);
    // The remaining second passes in steps of 100 ms, repeated until the timer's thread has
    // noticed the expiry.
    ASSERT_TRUE(Eventually([&] {
        Clock().Advance(100ms);
        return !connection.RunTimer().IsStarted();  // the timer's thread stopped it
    }));
    EXPECT_FALSE(connection.IsRunning());
    EXPECT_EQ(connection.GetRunElapsedTime(), 0.0f);

    connection.GlobalExecuteTrigger();
    Clock().Advance(10s);
    connection.StopRunTimer();
    // Stopping by hand resets the elapsed time too, although ten seconds had passed.
    EXPECT_EQ(connection.GetRunElapsedTime(), 0.0f);

    connection.GlobalExecuteTrigger();
    connection.EnableRunTimer(false);
    // Ten times the run time, so an enabled timer would long have expired.
    Clock().Advance(5min);
    EXPECT_TRUE(connection.IsRunning());  // a disabled run timer never expires
    EXPECT_TRUE(connection.RunTimer().IsStarted());
}

TEST_F(ConnectionTest, WinHttpDependsOnTheSystemVersion) {
    struct Case {
        std::optional<OsVersion> version;
        bool supported;
    };
    // The service pack decides within a version: 5.0 needs at least 3 and 5.1 at least 1, while
    // 5.2 passes with 0. An unknown version and one whose first field is false are refused.
    const Case cases[] = {
        {std::nullopt, false},
        {OsVersion{false, 4, 90, 0}, false},
        {OsVersion{true, 4, 0, 6}, false},
        {OsVersion{true, 5, 0, 2}, false},
        {OsVersion{true, 5, 0, 3}, true},
        {OsVersion{true, 5, 1, 0}, false},
        {OsVersion{true, 5, 1, 1}, true},
        {OsVersion{true, 5, 2, 0}, true},
        {OsVersion{true, 6, 0, 0}, true},
    };
    EXPECT_TRUE(CConnection::OsSupportsWinHttp());  // this system
    for (const Case& c : cases) {
        FixedOsVersionProvider provider(c.version);
        ScopedOsVersionProvider installed(provider);
        EXPECT_EQ(CConnection::OsSupportsWinHttp(), c.supported)
            << (c.version ? c.version->major * 100 + c.version->minor * 10 + c.version->servicePack
                          : 0);
    }
}

TEST_F(ConnectionTest, StatusChannelFilesAreNamedAndRemovedOnce) {
    ScriptedConnection connection("Drevin_1");
    connection.SetIdentification("Drevin_1", "Ixtal", 0);
    connection.AddStatusChannel("Pressure");  // no settings key: no temporary folder
    EXPECT_EQ(connection.StatusChannelCount(), 0);
    // The key must exist before the temporary folder is asked for, since the folder's name is
    // stored under it.
    CreateRegistryKey(kInstrumentsRegistryKey);
    std::string temp;
    ASSERT_TRUE(GetHalvorTempPath(temp));  // names it in the registry and makes it
    connection.AddStatusChannel("Pressure");
    connection.AddStatusChannel("../Flow");  // nothing from outside leaves the folder
    ASSERT_EQ(connection.StatusChannelCount(), 2);
    // A second owner, used below to show that removal lets go of the connection's share without
    // destroying the channel.
    std::shared_ptr<CInstrumentChannelData> held = connection.StatusChannel(1);
    namespace fs = std::filesystem;
    // The file name joins type, configuration and channel names with six digits; "../Flow"
    // contributes just "Flow".
    const char* patterns[] = {R"(Ixtal-Drevin_1-Pressure-\d{6}\.dat)",
                              R"(Ixtal-Drevin_1-Flow-\d{6}\.dat)"};
    for (int i = 0; i < 2; ++i) {
        fs::path file = connection.StatusChannel(i)->FilePath();
        EXPECT_TRUE(fs::exists(file)) << file;
        EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(patterns[i]))) << file;
        // Compares the folders themselves, so a different spelling of the same path still passes.
        EXPECT_TRUE(fs::equivalent(file.parent_path(), temp)) << file;
    }
    EXPECT_THROW(connection.StatusChannel(2), CInvalidArgException);
    EXPECT_THROW(connection.StatusChannel(-1), CInvalidArgException);

    connection.RemoveStatusChannels();
    // The second call finds nothing left and must do no harm.
    connection.RemoveStatusChannels();
    EXPECT_EQ(connection.StatusChannelCount(), 0);
    // A channel another thread still holds lives on, its file closed.
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_FALSE(held->IsOpen());
    // The channel keeps the name it was given; only the file name was stripped.
    EXPECT_EQ(held->ChannelName(), "../Flow");
}

// The transaction contract as a transport keeps it, through a scripted
// connection: the request's bytes go out, the reply is interpreted.
TEST_F(ConnectionTest, ScriptedTransactionFollowsTheContract) {
    ScriptedConnection connection("Drevin_1");
    // Ten bytes, matching the 0A 00 in the second word; the value 2A 00 00 00 follows, which is
    // 42.
    connection.QueueReply({0x00, 0x00, 0x0A, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00});
    CInstrMsg request;
    CInstrMsg reply;
    request.BuildRequest(21u);
    reply.Reset();
    // The reply's stream must be set to decoding before the transaction, or the += below would
    // write the value instead of reading it.
    reply.SetIsEncoding(false);
    ASSERT_EQ(connection.Transact(&request, &reply), 0);
    // Command 21 is 15 00, the length of six bytes is 06 00, and the closing word 1B 00 equals
    // 0x15 + 0x06.
    EXPECT_EQ(connection.m_requests.at(0), (Bytes{0x15, 0x00, 0x06, 0x00, 0x1B, 0x00}));
    uint32_t value = 0;
    reply.GetStream() += value;
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(connection.Transact(&request, &reply), 1);  // nothing more scripted
}

}  // namespace
}  // namespace tolk::testing
