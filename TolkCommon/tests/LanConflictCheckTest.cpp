/*
 * Drives the LAN conflict check with a fixed clock, a server address in DHCP.XML and a list of
 * connections supplied by the test. One registry value decides whether the check runs: it holds a
 * switch ("0" or "1") or the time of the last run, which each completed run overwrites. Tests
 * therefore set the state again before a further run at the same clock time. The last test goes
 * through an instrument instead, which lists the computer's real connections.
 */
#include "TolkCommon/network/LanConflictCheck.h"

#include <cstdlib>
#include <ctime>

#include "Platform/com/ComError.h"
#include "RegistryFixture.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

const char kStateKey[] = "Software\\Halvor\\Instruments\\Scanned Instruments";

class LanConflictCheckTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // SetNow takes UTC fields, so with this zone a clock set to 12:00 is also stored as 12:00,
        // wherever the tests run.
        setenv("TZ", "UTC", 1);  // stored times are local times
        tzset();
        CreateRegistryKey(kInstrumentsRegistryKey);
        ServerAddress("192.168.1.1");
        SetNow(2024, 6, 15, 12, 0);
    }

    // DHCP.XML of the installation folder ($TOLK_HOME with the default root).
    void ServerAddress(const std::string& address) {
        WriteFile(HomePath("DHCP.XML"),
                  "<DHCP><ServerAddress>" + address + "</ServerAddress></DHCP>");
    }
    void SetNow(int year, int month, int day, int hour, int minute, int second = 0) {
        // tm counts years from 1900 and months from 0, so June 2024 is 124 and 5. timegm reads the
        // fields as UTC, unlike mktime.
        std::tm utc{};
        utc.tm_year = year - 1900;
        utc.tm_mon = month - 1;
        utc.tm_mday = day;
        utc.tm_hour = hour;
        utc.tm_min = minute;
        utc.tm_sec = second;
        Clock().SetWallTime(std::chrono::system_clock::from_time_t(timegm(&utc)));
    }
    static void State(const std::string& text) {
        PutRegistry(kStateKey, "CheckServerAddress", tolk::RegistryValue::FromString(text));
    }
    static std::string State() {
        auto stored = Stored(kStateKey, "CheckServerAddress");
        // The marker tells an absent value from one that holds an empty string.
        return stored ? stored->Text() : "(missing)";
    }

    // Runs the check over these connections; counts how often they are listed.
    bool Run(std::vector<LanConnection> connections) {
        LanConflictCheck check([this, connections] {
            ++m_listings;
            return connections;
        });
        // Stale texts show that the check clears both outputs itself, even when it does no work.
        m_server = m_connection = "stale";
        return check.Run(m_server, m_connection);
    }

    std::string m_server, m_connection;
    int m_listings = 0;
};

// Two addresses share the network when their first two numbers are equal. The connection with the
// server's own address is passed over, as is one without an address. With several conflicts the
// first in list order is reported: LAN 3, not LAN 4. "192.1680.0.1" starts with the same
// characters as the server, but its second number is 1680, so whole numbers have to match.
TEST_F(LanConflictCheckTest, ConnectionInTheServersSixteenBitNetworkConflicts) {
    struct Case {
        std::vector<LanConnection> connections;
        const char* conflicting;  // null: no conflict
    } cases[] = {
        {{{"LAN 2", "192.168.5.7"}}, "LAN 2"},
        {{{"Instruments", "192.168.1.1"}}, nullptr},
        {{{"Office", "10.0.0.5"}}, nullptr},
        {{{"Office", "10.0.0.5"},
          {"Instruments", "192.168.1.1"},
          {"Dock", ""},
          {"LAN 3", "192.168.200.3"},
          {"LAN 4", "192.168.5.7"}},
         "LAN 3"},
        {{{"Look-alike", "192.1680.0.1"}}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        // The previous case stored 12:00 and the clock stands still, so without this reset the
        // next case would be throttled.
        State("1");
        EXPECT_EQ(Run(c.connections), c.conflicting != nullptr);
        EXPECT_EQ(m_server, "192.168.1.1");
        EXPECT_EQ(m_connection, c.conflicting ? c.conflicting : "");
        EXPECT_EQ(State(), "2024-06-15 12:00") << "every run stores its time";
    }
}

TEST_F(LanConflictCheckTest, OnlyTheFirstTwentyConnectionsAreExamined) {
    std::vector<LanConnection> connections(LanConflictCheck::kMostConnections,
                                           {"Office", "10.0.0.5"});
    connections.push_back({"LAN 21", "192.168.5.7"});
    EXPECT_FALSE(Run(connections));
    // Dropping one connection moves LAN 21 from place 21 to place 20, the last one examined.
    connections.erase(connections.begin());
    State("1");
    EXPECT_TRUE(Run(connections));
    EXPECT_EQ(m_connection, "LAN 21");
}

TEST_F(LanConflictCheckTest, RunsAtMostOnceInTwoHours) {
    const std::vector<LanConnection> conflicting = {{"LAN 2", "192.168.5.7"}};
    EXPECT_EQ(State(), "(missing)");
    EXPECT_TRUE(Run(conflicting)) << "a missing state lets the check run";
    EXPECT_EQ(State(), "2024-06-15 12:00");

    // One second short of two hours after 12:00. The next step shows that exactly two hours is
    // enough.
    SetNow(2024, 6, 15, 13, 59, 59);
    EXPECT_FALSE(Run(conflicting));
    EXPECT_EQ(m_server, "");
    EXPECT_EQ(m_connection, "");
    EXPECT_EQ(m_listings, 1) << "a throttled check does no work";
    EXPECT_EQ(State(), "2024-06-15 12:00");

    Clock().Advance(std::chrono::seconds(1));
    EXPECT_TRUE(Run(conflicting));
    EXPECT_EQ(State(), "2024-06-15 14:00");

    State("2024-06-15 15:30");  // in the future
    EXPECT_FALSE(Run(conflicting));
    // 31 February 2023 is 3 March 2023.
    SetNow(2023, 3, 3, 13, 0);
    State("2023-02-31 12:00");
    // Rolled over to 3 March 12:00, the state is one hour old at 13:00 and throttles the check.
    // Were the date refused as invalid, the check would run and find LAN 2.
    EXPECT_FALSE(Run(conflicting));
    EXPECT_EQ(m_listings, 2);
}

TEST_F(LanConflictCheckTest, SwitchedOffCheckDoesNothing) {
    State("0");
    EXPECT_FALSE(Run({{"LAN 2", "192.168.5.7"}}));
    EXPECT_EQ(m_server, "");
    EXPECT_EQ(m_listings, 0);
    EXPECT_EQ(State(), "0");
}

// Fields out of range are refused here, not rolled over. Month 13, hour 24 and minute 60 would
// otherwise become January 2025, 16 June 00:00 and 12:00, none of them two hours before the clock,
// and the check would be throttled.
TEST_F(LanConflictCheckTest, StateThatIsNoValidTimeLetsTheCheckRun) {
    for (const char* state : {"yes", "2007-12-31 23:59", "2024-13-01 10:00", "2024-06-00 10:00",
                              "2024-06-15 24:00", "2024-06-15 11:60", "2024-06-15"}) {
        State(state);
        EXPECT_TRUE(Run({{"LAN 2", "192.168.5.7"}})) << state;
        EXPECT_EQ(State(), "2024-06-15 12:00") << state;
    }
}

// The error comes before the connections are listed and before a new time is stored, so the state
// stays as it was and the next run meets it again.
TEST_F(LanConflictCheckTest, StoredYearPast3000IsRefused) {
    State("3001-01-01 00:00");
    try {
        Run({{"LAN 2", "192.168.5.7"}});
        ADD_FAILURE() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Error(), E_INVALIDARG);
    }
    EXPECT_EQ(m_listings, 0);
    EXPECT_EQ(State(), "3001-01-01 00:00");

    State("3000-12-31 23:59");
    EXPECT_FALSE(Run({{"LAN 2", "192.168.5.7"}})) << "the last representable year is in the future";
}

TEST_F(LanConflictCheckTest, ServerWithoutAValidAddressFindsNoConflict) {
    for (const char* address : {"", "dhcp.local", "192.168.1"}) {
        ServerAddress(address);
        State("1");
        EXPECT_FALSE(Run({{"LAN 2", "192.168.5.7"}})) << address;
        // The server text is handed back as read, even when it is no address, and the run still
        // counts and stores its time.
        EXPECT_EQ(m_server, address);
        EXPECT_EQ(State(), "2024-06-15 12:00") << address;
    }
    std::remove(HomePath("DHCP.XML").c_str());
    State("1");
    EXPECT_FALSE(Run({{"LAN 2", "192.168.5.7"}}));
    EXPECT_EQ(m_server, "");
}

// An instrument runs this check over the computer's own connections.
TEST_F(LanConflictCheckTest, InstrumentRunsTheCheck) {
    class Instrument : public CInstrument {
    public:
        Instrument() : CInstrument(nullptr, "Pump") {}
    } instrument;
    std::string server = "stale", connection = "stale";
    State("0");
    EXPECT_FALSE(instrument.CheckForLANConflict(&server, &connection));
    EXPECT_EQ(server, "");
    EXPECT_EQ(connection, "");

    ServerAddress("no address");  // so that no connection of this computer can conflict
    State("1");
    EXPECT_FALSE(instrument.CheckForLANConflict(&server, &connection));
    EXPECT_EQ(server, "no address");
    EXPECT_EQ(State(), "2024-06-15 12:00");
    // The call before has just stored 12:00, so this one is throttled; it shows that both outputs
    // may be null.
    EXPECT_FALSE(instrument.CheckForLANConflict(nullptr, nullptr));

    State("3001-01-01 00:00");
    EXPECT_THROW(instrument.CheckForLANConflict(&server, &connection), ComError);
    // The text was still "no address" before this call, so the outputs are cleared before the
    // state is refused.
    EXPECT_EQ(server, "");
}

}  // namespace
