// What only the WinHTTP connection is tested for here; what both Ethernet
// connections do is in EthernetConnectionsTest.cpp.
#include "TolkCommon/connections/EthernetWinHttpConnection.h"

#include <cstdlib>

#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/tests/EthernetFixture.h"

namespace tolk::testing {
namespace {

using EthernetWinHttpTest = EthernetConnectionFixture<CEthernetWinHttpConnection>;

TEST_F(EthernetWinHttpTest, InvalidUrlLeavesTheAddressEmpty) {
    ConfigureUrl("1200.1.1.1");
    // Replaces the URL that SetUp wrote. It must be stored before Connect, which takes the address
    // from it; 1200 is too large for a part of an IPv4 address.
    auto connection = Connect();
    EXPECT_EQ(connection->Address(), "");
    EXPECT_TRUE(Logged("Invalid URL found for Drevin_1. Setting default."));
    EXPECT_EQ(Send(*connection, 1), -1);
}

TEST_F(EthernetWinHttpTest, NamesThatLeaveTheirKeyOpenNothing) {
    auto connection = std::make_unique<CEthernetWinHttpConnection>(nullptr, "x");
    // The name becomes part of a registry path, where these dots would climb out of the
    // configurations key.
    connection->SetIdentification("..\\..\\Other", "Ixtal", 0);
    EXPECT_EQ(connection->Address(), "");
    EXPECT_FALSE(Stored(std::string(kConfigurationKey) + "\\..\\..\\Other", "URL"));
    EXPECT_EQ(Send(*connection, 1), -1);
}

TEST_F(EthernetWinHttpTest, NoExchangeWithoutTheEthernetMutex) {
    auto connection = Connect();
    // The address is part of the name, so connections to the same instrument compete for one
    // mutex.
    EXPECT_EQ(connection->MutexName(), "HALVORETHERNETMUTEX(" + m_instrument.Address() + ")");
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        // Wait(0) obtains the mutex at once or not at all. The thread that obtained it also
        // releases it, since a mutex belongs to its owning thread.
        auto mutex = NamedMutex::Open(connection->MutexName());
        held = mutex->Wait(0) == WaitResult::Obtained;
        while (!release) std::this_thread::yield();
        mutex->Release();
    });
    ASSERT_TRUE(Eventually([&] { return held.load(); }));
    // The wait for the mutex ends only by its time-out, so virtual time has to move while Send
    // blocks.
    EXPECT_EQ(WhileTimePasses([&] { return Send(*connection, 1); }), -1);
    release = true;
    holder.join();
    EXPECT_TRUE(m_instrument.Requests().empty());
    EXPECT_TRUE(Logged("Transaction failed"));
    // The same connection works once the mutex is free, so the time-out leaves no lasting damage.
    EXPECT_EQ(Send(*connection, 1), 0);
}

TEST_F(EthernetWinHttpTest, MissingLibraryLeavesNoServer) {
    // Set before Connect, because the library is looked up while connecting.
    setenv("TOLK_CURL_LIBRARY", "/nonexistent/libcurl.so", 1);
    auto connection = Connect();
    EXPECT_TRUE(Logged("CHalvorWinHttp::Initialize - Error WinHttp.dll Not Found!!!"));
    EXPECT_EQ(Send(*connection, 1), -1);
    EXPECT_TRUE(Logged("NO SERVER"));
    EXPECT_TRUE(m_instrument.Requests().empty());
}

}  // namespace
}  // namespace tolk::testing
