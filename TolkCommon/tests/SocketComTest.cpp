/*
 * Runs CSocketCom over real TCP connections on loopback, from reading its settings to opening,
 * exchanging bytes and closing. Identified() stores address and port before it identifies the
 * object, and LoopbackServer supplies the peer that a test accepts after open(). Bytes and resets
 * arrive in their own time, so the tests poll for them with Eventually, while the long wait in
 * close() is measured on the suite's clock.
 */
#include "TolkCommon/connections/SocketCom.h"

#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "Platform/testsupport/LoopbackListener.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/tests/Eventually.h"
#include "TolkCommon/tests/LogFixture.h"

namespace tolk::testing {
namespace {

// A listening socket on loopback; accepts one peer on request.
class LoopbackServer {
public:
    LoopbackServer() : m_listener(ListenOnLoopback(4, m_port)) {}
    int Port() const { return m_port; }
    // Called after open(), which can succeed earlier because the kernel completes connections into
    // the listen queue. If accept4 fails, the result is not valid.
    UniqueFd Accept() {
        return UniqueFd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    // Has to stay declared before m_listener: members are initialized in this order, and the other
    // way round the 0 would overwrite the port just filled in.
    int m_port = 0;  // set as the listener is made
    UniqueFd m_listener;
};

class SocketComTest : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        LogSettings(4);
        SetInstrumentModelID("Zolan");
    }
    // A null url or an empty port leaves the stored value as it is, so values from an earlier call
    // in the same test remain.
    std::unique_ptr<CSocketCom> Identified(const char* url, std::optional<int> port) {
        if (url) PutRegistry(kDrevinConfigurationKey, "URL", RegistryValue::FromString(url));
        if (port)
            PutRegistry(kDrevinConfigurationKey, "Port",
                        RegistryValue::FromDword(static_cast<uint32_t>(*port)));
        auto socket = std::make_unique<CSocketCom>("Drevin_1");
        socket->SetIdentification("Drevin_1", "Ixtal", 0);
        return socket;
    }
};

TEST_F(SocketComTest, SettingsPortDefaultAndInvalidAddress) {
    // Must come first, while no port is stored yet; the calls below store one.
    auto missingPort = Identified("127.0.0.1", std::nullopt);
    EXPECT_EQ(missingPort->Port(), 80);
    EXPECT_EQ(missingPort->Address(), "127.0.0.1");
    EXPECT_NE(LogText("log.txt").find("Error reading port number."), std::string::npos);

    // A host name is not accepted as an address. The object stays usable but unconnected: open and
    // Reset give -1, read and write 0 bytes, and close still succeeds.
    auto invalid = Identified("instrument.local", 8080);
    EXPECT_EQ(invalid->Address(), "");
    EXPECT_NE(LogText("log.txt").find("Invalid URL found for Drevin_1"), std::string::npos);
    char buffer[4] = "abc";
    EXPECT_EQ(invalid->open(), -1);
    EXPECT_EQ(invalid->Reset(), -1);
    EXPECT_EQ(invalid->read(0, buffer, 4), 0);
    EXPECT_EQ(invalid->write(0, buffer, 3), 0);
    EXPECT_EQ(invalid->close(), 0);

    // The first address stays with the object.
    auto first = Identified("127.0.0.1", 9000);
    PutRegistry(kDrevinConfigurationKey, "URL", RegistryValue::FromString("10.0.0.9"));
    first->SetIdentification("Drevin_1", "Ixtal", 0);
    EXPECT_EQ(first->Address(), "127.0.0.1");
    EXPECT_EQ(first->Port(), 9000);

    auto made = MakeTransport(TransportKind::Socket, nullptr, "Drevin_1");
    EXPECT_NE(dynamic_cast<CSocketCom*>(made.get()), nullptr);
}

TEST_F(SocketComTest, ExchangesBytesWithALoopbackPeerAndClosesCleanly) {
    LoopbackServer server;
    auto socket = Identified("127.0.0.1", server.Port());
    EXPECT_FALSE(socket->IsReady());
    ASSERT_EQ(socket->open(), 0);
    UniqueFd peer = server.Accept();
    ASSERT_TRUE(peer.IsValid());
    EXPECT_EQ(socket->GetState(), CConnection::Idle);
    EXPECT_TRUE(socket->IsReady());
    EXPECT_EQ(socket->open(), 0);  // already open: no second connection
    EXPECT_EQ(socket->GetSocketOption(SO_TYPE), SOCK_STREAM);

    char buffer[16] = {};
    EXPECT_EQ(socket->read(0, buffer, sizeof buffer), 0);  // nothing waiting
    ASSERT_EQ(::send(peer.Get(), "abc", 3, 0), 3);
    int received = 0;
    // The bytes may not have arrived yet and read does not wait for them, so it is repeated until
    // it returns some.
    ASSERT_TRUE(
        Eventually([&] { return (received = socket->read(0, buffer, sizeof buffer)) > 0; }));
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(received)), "abc");
    EXPECT_EQ(socket->write(0, const_cast<char*>("xyz"), 3), 3);
    char got[3];
    // TCP may deliver the three bytes in pieces; MSG_WAITALL collects them all.
    ASSERT_EQ(::recv(peer.Get(), got, 3, MSG_WAITALL), 3);
    EXPECT_EQ(std::string(got, 3), "xyz");

    // The peer sees the end of our data, answers its last bytes and closes.
    auto closed = std::async(std::launch::async, [&] { return socket->close(); });
    char end;
    // Receiving 0 bytes means the other side has finished sending. close() runs on its own thread
    // because it now waits for this peer, which closes further down.
    EXPECT_EQ(::recv(peer.Get(), &end, 1, 0), 0);
    ::send(peer.Get(), "late", 4, 0);
    peer.Reset();
    EXPECT_EQ(closed.get(), 0);
    EXPECT_EQ(socket->GetState(), CConnection::Disconnected);
    EXPECT_FALSE(socket->IsReady());
    EXPECT_EQ(socket->read(0, buffer, sizeof buffer), 0);

    // Reset connects again.
    EXPECT_EQ(socket->Reset(), 0);
    EXPECT_TRUE(server.Accept().IsValid());
    EXPECT_TRUE(socket->IsReady());
}

TEST_F(SocketComTest, RefusedConnectionIsAnError) {
    // The listener closes at the end of the block, which leaves a port number where nobody
    // listens. open() then returns the error number itself, not -1.
    int port = 0;
    {
        LoopbackServer gone;
        port = gone.Port();
    }
    auto socket = Identified("127.0.0.1", port);
    EXPECT_EQ(socket->open(), ECONNREFUSED);
    EXPECT_EQ(socket->GetState(), CConnection::Error);
    EXPECT_NE(LogText("log.txt").find("Drevin_1 : Connection Failed. Error"), std::string::npos);
}

// The peer resets the connection: a read or write that meets the reset
// closes the socket and reports 0 bytes; the next open connects again.
TEST_F(SocketComTest, ResetByThePeerClosesTheSocket) {
    LoopbackServer server;
    auto socket = Identified("127.0.0.1", server.Port());
    auto resetPeer = [&] {
        UniqueFd peer = server.Accept();
        // On with a time of 0 makes close drop the connection with a reset instead of a normal
        // end. The option must be set before peer closes at the end of the lambda.
        linger abort{1, 0};  // closing sends a reset
        ::setsockopt(peer.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    };
    char buffer[8] = {};

    ASSERT_EQ(socket->open(), 0);
    resetPeer();
    // A read of 0 can also mean that nothing is waiting, so the socket must no longer be ready
    // either.
    EXPECT_TRUE(Eventually(
        [&] { return socket->read(0, buffer, sizeof buffer) == 0 && !socket->IsReady(); }));
    EXPECT_EQ(socket->GetState(), CConnection::Disconnected);
    EXPECT_EQ(socket->read(0, buffer, sizeof buffer), 0);
    EXPECT_NE(LogText("log.txt").find("BAD SOCKET ON READ"), std::string::npos);

    ASSERT_EQ(socket->open(), 0);
    resetPeer();
    // Writes can still succeed until the reset has arrived, so this repeats until one reports 0.
    EXPECT_TRUE(Eventually([&] { return socket->write(0, buffer, 1) == 0; }));
    EXPECT_FALSE(socket->IsReady());
    EXPECT_EQ(socket->write(0, buffer, 1), 0);
    EXPECT_NE(LogText("log.txt").find("BAD SOCKET ON WRITE"), std::string::npos);
}

// Closing waits for the peer to close its side, but no longer than the
// receive time-out of 10 s.
TEST_F(SocketComTest, CloseWaitsForASilentPeerAtMostTheReceiveTimeOut) {
    LoopbackServer server;
    auto socket = Identified("127.0.0.1", server.Port());
    ASSERT_EQ(socket->open(), 0);
    // Stays open and silent to the end of the test, so only the time-out can end the wait in
    // close(), which still returns 0.
    UniqueFd peer = server.Accept();
    const auto started = Clock().Now();
    EXPECT_EQ(WhileTimeMoves([&] { return socket->close(); }), 0);
    EXPECT_GE(Clock().Now() - started, std::chrono::seconds(10));
    EXPECT_EQ(socket->GetState(), CConnection::Disconnected);
}

}  // namespace
}  // namespace tolk::testing
