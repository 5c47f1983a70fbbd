/*
 * Exercises the shared connection table: registering by name, counting users, handing out ids and
 * deleting a connection with its last user. MakeConnection either finds a slot by name, fills a
 * free one or refuses with 0, and DropConnection reverses it one user at a time. The fixture owns
 * the table block and points the static connection code at it, so that block must be installed
 * before any call and detached after the last drop. Other tests swap the transport makers or hold
 * the table's lock from another thread.
 */
#include "TolkCommon/connections/ConnectionServer.h"

#include <cstring>
#include <future>
#include <thread>

#include "Platform/os/OsVersion.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/tests/Eventually.h"
#include "TolkCommon/tests/ScriptedConnection.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;

// Each test runs on a table of its own: a zero-filled block, as the local
// server supplies one.
class ConnectionServerTest : public TolkTest {
protected:
    // The order matters: the block is zeroed, then made current, then prepared, and the server is
    // created last.
    void SetUp() override {
        TolkTest::SetUp();
        std::memset(&m_block, 0, sizeof m_block);
        CConnectionServer::SetConnectionDataPtr(&m_block);
        ASSERT_TRUE(CConnection::PrepareConnectionsList());
        m_server = std::make_unique<CConnectionServer>();  // its mutex in the test's namespace
    }
    void TearDown() override {
        // Each drop takes away one user, and the last one clears the slot and ends the inner loop.
        // The table's lock must be free by now, since a drop that cannot take it leaves the slot
        // as it was.
        for (CActiveConnection& slot : m_block.m_Slots) {
            while (slot.m_pConnection) CConnection::DropConnection(slot.m_pConnection);
        }
        CConnectionServer::SetConnectionDataPtr(nullptr);
        TolkTest::TearDown();
    }

    // Registers a scripted connection under `name` through the table.
    int32_t Make(const std::string& name, bool forceNew = false, bool* found = nullptr,
                 bool* destroyed = nullptr) {
        // The table owns this object only when it went into a new slot. With an id of 0 or a
        // shared connection it is still ours, and is deleted below.
        auto* custom = new ScriptedConnection(name, destroyed);
        bool shared = false;
        int32_t id = m_server->MakeConnection(name, CommCustom, nullptr, custom, forceNew, &shared);
        if (id == 0 || shared) delete custom;  // the table did not take it
        if (found) *found = shared;
        return id;
    }
    // Zero means that no occupied slot has this id.
    int RefCount(int32_t id) {
        for (const CActiveConnection& slot : m_block.m_Slots) {
            if (slot.m_pConnection && slot.m_nId == id) return slot.m_nRefCount;
        }
        return 0;
    }

    // Declared before the server, so it is destroyed after it.
    ConnectionData m_block;
    std::unique_ptr<CConnectionServer> m_server;
};

TEST_F(ConnectionServerTest, UsersShareOneConnectionUntilTheLastDrops) {
    bool destroyed = false;
    bool found = true;
    int32_t first = Make("Drevin_1", false, &found, &destroyed);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(found);
    EXPECT_EQ(Make("Drevin_1", false, &found), first);
    EXPECT_TRUE(found);
    EXPECT_EQ(RefCount(first), 2);

    auto* connection = static_cast<ScriptedConnection*>(CConnection::Lookup(first));
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Id(), first);
    // Two users drop to one, so the connection must be neither closed nor deleted yet.
    EXPECT_EQ(CConnection::DropConnection(connection), 1);
    EXPECT_EQ(connection->m_closes, 0);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(CConnection::DropConnection(connection), 0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CConnection::Lookup(first), nullptr);
    EXPECT_EQ(m_block.m_Slots[0].m_pConnection, nullptr);

    EXPECT_EQ(Make("Drevin_1"), 2);  // ids are never reused
}

TEST_F(ConnectionServerTest, FoundDisconnectedConnectionIsIdleAgain) {
    int32_t id = Make("Drevin_1");
    CConnection::Lookup(id)->SetState(CConnection::Disconnected);
    // The second call finds the connection by name, and that alone must reset its state.
    Make("Drevin_1");
    EXPECT_EQ(CConnection::Lookup(id)->GetState(), CConnection::Idle);
}

TEST_F(ConnectionServerTest, ForcedNewConnectionsShareAName) {
    int32_t first = Make("Drevin_1");
    int32_t second = Make("Drevin_1", true);
    // The forced call skips the search by name and takes the next slot and id.
    EXPECT_EQ(second, first + 1);
    EXPECT_NE(CConnection::Lookup(second), CConnection::Lookup(first));
    EXPECT_EQ(Make("Drevin_1"), first);  // finding by name gives the lower slot
}

TEST_F(ConnectionServerTest, NamesAreStoredCutToThirtyBytes) {
    std::string thirty(30, 'n');
    std::string longer(31, 'n');
    int32_t id = Make(thirty);
    EXPECT_EQ(Make(thirty), id);
    // The slot stores 30 of the 31 characters, so a later search for the full name matches no
    // stored name and makes another connection.
    int32_t a = Make(longer);
    int32_t b = Make(longer);
    EXPECT_NE(a, b);  // never found again by name
    // Slot 0 holds the 30-character name, so the first cut name is in slot 1.
    const CActiveConnection& slot = m_block.m_Slots[1];
    EXPECT_EQ(std::string(slot.m_szConfigName), thirty);
    EXPECT_EQ(slot.m_szConfigName[30], '\0');
}

TEST_F(ConnectionServerTest, FullTableRefusesTheTwentyFirst) {
    for (int i = 0; i < ConnectionData::kSlots; ++i) {
        // Ids start at 1, so the last slot filled gets an id equal to kSlots.
        ASSERT_EQ(Make("Module_" + std::to_string(i)), i + 1);
    }
    bool destroyed = false;
    // Lives on the stack, so a table that deleted a refused object would corrupt memory here.
    ScriptedConnection refused("Module_20", &destroyed);
    EXPECT_EQ(m_server->MakeConnection("Module_20", CommCustom, nullptr, &refused, false, nullptr),
              0);
    EXPECT_FALSE(destroyed);  // a refused custom object stays its caller's

    // A transport the table made for the refused call is deleted at once.
    int made = 0;
    bool transportDestroyed = false;
    TransportMaker previous = SetTransportMaker(
        TransportKind::Serial, [&](InstrumentCommands*, const std::string& configuration) {
            ++made;
            return std::make_unique<ScriptedConnection>(configuration, &transportDestroyed);
        });
    EXPECT_EQ(m_server->MakeConnection("Module_21", CommSerial, nullptr, nullptr, false, nullptr),
              0);
    // The transport is made before the table is found to be full, which is why there is one to
    // delete.
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(transportDestroyed);
    // The maker captures locals of this test by reference, so it must be replaced before they go
    // out of scope.
    SetTransportMaker(TransportKind::Serial, previous);
}

TEST_F(ConnectionServerTest, TransportsComeFromTheirMakers) {
    struct Case {
        CommType type;
        std::optional<OsVersion> os;
        TransportKind kind;
    };
    // Ethernet appears twice because the system version picks the kind: a known default version
    // gives WinHTTP, an unknown one WinINet.
    const Case cases[] = {
        {CommGpib, OsVersion{}, TransportKind::Gpib},
        {CommSerial, OsVersion{}, TransportKind::Serial},
        {CommEthernet, OsVersion{}, TransportKind::EthernetWinHttp},
        {CommEthernet, std::nullopt, TransportKind::EthernetWinInet},
        {CommSocket, OsVersion{}, TransportKind::Socket},
    };
    int index = 0;
    for (const Case& c : cases) {
        FixedOsVersionProvider provider(c.os);
        ScopedOsVersionProvider installed(provider);
        TransportKind madeKind{};
        InstrumentCommands* passed = nullptr;
        TransportMaker previous = SetTransportMaker(
            c.kind, [&](InstrumentCommands* commands, const std::string& configuration) {
                madeKind = c.kind;
                passed = commands;
                return std::make_unique<ScriptedConnection>(configuration);
            });
        // A made-up address that the test merely compares, to show that the commands pointer
        // reaches the maker unchanged; it must not be dereferenced.
        auto* commands = reinterpret_cast<InstrumentCommands*>(0x1000);
        std::string name = "Module_" + std::to_string(index++);
        int32_t id = m_server->MakeConnection(name, c.type, commands, nullptr, false, nullptr);
        ASSERT_NE(id, 0);
        EXPECT_EQ(madeKind, c.kind);
        EXPECT_EQ(passed, commands);
        EXPECT_EQ(CConnection::Lookup(id)->ConfigName(), name);
        SetTransportMaker(c.kind, previous);
    }
    // Without a maker, a custom object or a known type nothing is made.
    TransportMaker socketMaker = SetTransportMaker(TransportKind::Socket, {});
    EXPECT_EQ(m_server->MakeConnection("None", CommSocket, nullptr, nullptr, false, nullptr), 0);
    SetTransportMaker(TransportKind::Socket, socketMaker);
    EXPECT_EQ(m_server->MakeConnection("None", CommCustom, nullptr, nullptr, false, nullptr), 0);
    EXPECT_EQ(m_server->MakeConnection("None", static_cast<CommType>(7), nullptr, nullptr, false,
                                       nullptr),
              0);
    // The five cases took ids 1 to 5, and the three refused calls used up none.
    EXPECT_EQ(m_block.m_nLastId, 5);
}

TEST_F(ConnectionServerTest, LookupOfZeroOrUnknownIdsFindsNothing) {
    EXPECT_EQ(CConnection::Lookup(0), nullptr);
    Make("Drevin_1");
    // Now the table has one user and many zero-filled free slots; id 0 must not match one of
    // those.
    EXPECT_EQ(CConnection::Lookup(0), nullptr);
    EXPECT_EQ(CConnection::Lookup(2), nullptr);
    EXPECT_EQ(CConnection::DropConnection(nullptr), 0);
}

// Guards against deleting a connection that a slot still names: when the
// table cannot be locked, dropping leaves the connection alone.
TEST_F(ConnectionServerTest, DropWithoutTheTableLockLeavesTheConnection) {
    bool destroyed = false;
    int32_t id = Make("Drevin_1", false, nullptr, &destroyed);
    CConnection* connection = CConnection::Lookup(id);

    std::promise<void> held;
    std::promise<void> release;
    // The lock has to be held by a second thread, because a thread that already owns a mutex can
    // take it again.
    std::thread holder([&] {
        auto mutex = NamedMutex::Open("CONNECTIONSERVERLOCK");
        NamedMutexHold hold(mutex.get(), 0);
        held.set_value();
        release.get_future().wait();
    });
    // Dropping before the lock is really held would let the drop succeed.
    held.get_future().wait();
    // The drop blocks on the lock, so it runs on its own thread while this one moves the clock.
    auto dropped =
        std::async(std::launch::async, [&] { return CConnection::DropConnection(connection); });
    ASSERT_TRUE(Eventually([&] {
        Clock().Advance(1s);  // past the 10-s wait for the lock
        return dropped.wait_for(0s) == std::future_status::ready;
    }));
    // The -1 tells a failed lock apart from 0, which means the last user has gone.
    EXPECT_EQ(dropped.get(), -1);
    // The holder waits for this signal, so joining it first would never return.
    release.set_value();
    holder.join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(RefCount(id), 1);
    EXPECT_EQ(CConnection::DropConnection(connection), 0);
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace tolk::testing
