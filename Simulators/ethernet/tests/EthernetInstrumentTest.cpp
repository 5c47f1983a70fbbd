#include "Simulators/ethernet/EthernetInstrument.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>

#include "Platform/http/HttpRequest.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk::sim {
namespace {

class EthernetInstrumentTest : public testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        ASSERT_EQ(m_curl.Load(), CurlLibrary::LoadResult::Loaded);
    }

    // Sends one request and answers its status and body as "status:body".
    std::string Ask(const std::string& verb, const std::string& path,
                    const std::string& disposition = {}) {
        HttpRequest request(m_curl, m_instrument.Address(), 80, verb, path);
        if (!disposition.empty()) request.AddHeaders("Content-Disposition: " + disposition, false);
        if (verb == "PUT") request.SetBody("\0\0\6\0\6\0", 6);
        if (!request.Send() || !request.ReceiveResponse()) return request.ErrorText();
        return std::to_string(request.Status()) + ":" + request.Body();
    }
    std::string UploadCommand(unsigned command) {
        return Ask("PUT", "/Upload", "attachment; filename=\"" + std::to_string(command) + "\"");
    }

    CurlLibrary m_curl;
    EthernetInstrument m_instrument;
};

TEST(EthernetPackets, EmptyPacketHasLengthSixAndItsChecksum) {
    EXPECT_EQ(EmptyPacket(0), std::string("\x00\x00\x06\x00\x06\x00", 6));
    EXPECT_EQ(EmptyPacket(21), std::string("\x15\x00\x06\x00\x1B\x00", 6));
    EXPECT_EQ(EmptyPacket(0x0115), std::string("\x15\x01\x06\x00\x1C\x00", 6));
}

TEST_F(EthernetInstrumentTest, UnscriptedCommandIsAnsweredWithSuccess) {
    EXPECT_EQ(Ask("GET", "/Respond"), "404:");  // nothing uploaded yet
    EXPECT_EQ(UploadCommand(21), "200:");
    EXPECT_EQ(Ask("GET", "/Respond"), "200:" + EmptyPacket(0));
}

TEST_F(EthernetInstrumentTest, RepliesFollowTheScriptAndRestartWithEachUpload) {
    m_instrument.Script(5, EthernetScript{EthernetAnswer::Reply(200),
                                          {EthernetAnswer::Reply(404),
                                           EthernetAnswer::Reply(200, EmptyPacket(5))}});
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(UploadCommand(5), "200:");
        EXPECT_EQ(Ask("GET", "/Respond"), "404:");
        EXPECT_EQ(Ask("GET", "/Respond"), "200:" + EmptyPacket(5));
        EXPECT_EQ(Ask("GET", "/Respond"), "200:" + EmptyPacket(5));  // the last one repeats
    }
}

TEST_F(EthernetInstrumentTest, StrayRequestsAreRefusedAndRecorded) {
    EXPECT_EQ(Ask("PUT", "/Upload"), "400:");  // no file name
    EXPECT_EQ(Ask("PUT", "/Upload", "attachment; filename=\"x1\""), "400:");
    EXPECT_EQ(Ask("GET", "/Other"), "404:");
    EXPECT_EQ(Ask("PUT", "/Respond"), "404:");
    auto requests = m_instrument.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].path, "/Other");
    EXPECT_EQ(requests[3].method, "PUT");
}

// A TCP connection to `port` on the loopback address (closed on failure).
UniqueFd ConnectTo(int port) {
    UniqueFd peer(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(peer.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return UniqueFd();
    }
    return peer;
}

// Whether the instrument has closed the connection: its end is read.
bool ClosedByInstrument(int fd) {
    pollfd look{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&look, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Peers that start a request and never end it hold no other client up (there
// are more of them than a pool of threads would have), and are closed once
// the patience has passed on the suite's clock.
TEST_F(EthernetInstrumentTest, TricklingPeersNeitherHoldUpOthersNorStayForever) {
    std::vector<UniqueFd> slow;
    for (int i = 0; i < 24; ++i) {
        UniqueFd peer = ConnectTo(m_instrument.Port());
        ASSERT_TRUE(peer.IsValid());
        ::send(peer.Get(), "PUT /Upl", 8, MSG_NOSIGNAL);
        slow.push_back(std::move(peer));
    }
    EXPECT_EQ(UploadCommand(21), "200:");

    AdvanceUntil([&] {
        return std::all_of(slow.begin(), slow.end(),
                           [](const UniqueFd& peer) { return ClosedByInstrument(peer.Get()); });
    });
    EXPECT_EQ(UploadCommand(21), "200:");
}

// A client keeps its connection between exchanges as long as it likes
// within the patience; stopping the instrument closes a kept connection at
// once rather than when its keep-alive would have run out.
TEST_F(EthernetInstrumentTest, StopClosesAKeptConnectionAtOnce) {
    UniqueFd peer = ConnectTo(m_instrument.Port());
    ASSERT_TRUE(peer.IsValid());
    const timeval patience{10, 0};  // a broken instrument fails the test, never hangs it
    ASSERT_EQ(::setsockopt(peer.Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience), 0);
    const std::string request = "GET /Other HTTP/1.1\r\nHost: instrument\r\n\r\n";
    ASSERT_EQ(::send(peer.Get(), request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    std::string reply;
    char buffer[512];
    while (reply.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(peer.Get(), buffer, sizeof buffer, 0);
        ASSERT_GT(got, 0);
        reply.append(buffer, static_cast<size_t>(got));
    }
    EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << reply;
    EXPECT_FALSE(ClosedByInstrument(peer.Get()));

    const auto start = std::chrono::steady_clock::now();
    m_instrument.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(ClosedByInstrument(peer.Get()));
}

TEST_F(EthernetInstrumentTest, TraceHasALinePerPacketWithTimePathDirectionAndBytes) {
    // 2026-12-15 08:30:01.250 UTC
    Clock().SetWallTime(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1797323401250)));
    const std::string path = HomePath("instrument.trace");
    std::string why;
    m_instrument.SetTrace(TransferTrace::Open(path, &why));
    ASSERT_TRUE(why.empty()) << why;
    m_instrument.Script(21, EthernetScript{EthernetAnswer::Reply(200),
                                           {EthernetAnswer::Reply(200, EmptyPacket(21))}});
    EXPECT_EQ(UploadCommand(21), "200:");
    EXPECT_EQ(Ask("GET", "/Respond"), "200:" + EmptyPacket(21));
    EXPECT_EQ(Ask("GET", "/Other"), "404:");  // not a packet: no line

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string prefix = "2026-12-15T08:30:01.250Z " + m_instrument.Address();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         prefix + "/Upload > \"\\x00\\x00\\x06\\x00\\x06\\x00\" 000006000600",
                         prefix + "/Respond < \"\\x15\\x00\\x06\\x00\\x1B\\x00\" 150006001B00"}));
}

TEST(EthernetTrace, UnwritableFileIsRefusedWithItsReason) {
    std::string why;
    EXPECT_EQ(TransferTrace::Open("/nonexistent-folder/trace", &why), nullptr);
    EXPECT_NE(why.find("/nonexistent-folder/trace"), std::string::npos) << why;
}

}  // namespace
}  // namespace tolk::sim
