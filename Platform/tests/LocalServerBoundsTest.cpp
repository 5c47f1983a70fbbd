// A local server under clients that do not read, hold many connections or
// send frames that they never finish: the dispatching thread never waits for
// one of them, and what they may make it hold is bounded. The server runs as
// the test's own child, so that the lines it reports can be read.
#include <memory>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/rpc/Server.h"
#include "Platform/rpc/ServerConnection.h"
#include "Platform/tests/LocalServerFixture.h"
#include "Platform/testsupport/ChildProcess.h"

namespace tolk::testing {
namespace {

// A reply of the probe's Echo with this many text units is about 96 KiB:
// far more than a socket holds.
constexpr size_t kLargeEcho = 48 * 1024;

class LocalServerBoundsTest : public LocalServerTest {
protected:
    void SetUp() override {
        LocalServerTest::SetUp();
        m_server = std::make_unique<ChildProcess>(RpcTestServer_PATH, std::vector<std::string>{});
        ASSERT_EQ(m_server->ReadLine(), "serving " + std::to_string(m_server->Pid()));
        m_path = rpc::EndpointPath(CLSID_RpcProbe).value();
        ASSERT_EQ(Create(m_probe), S_OK);
        ASSERT_EQ(ServerOf(m_probe), m_server->Pid());
    }
    void TearDown() override {
        m_probe.Release();
        m_server.reset();
        LocalServerTest::TearDown();
    }

    // The server's next reported line; empty when none comes within a
    // guard of real time far longer than the server needs.
    std::string NextReport() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string line;
        while (m_server->ReadLine(line, until)) {
            if (line.rfind("report: ", 0) == 0) return line.substr(8);
        }
        return "";
    }
    // A frame's header that announces `length` body bytes, and the first
    // `head` bytes of its body.
    static std::string FrameStart(uint32_t length, const std::string& head) {
        rpc::WireWriter frame;
        frame.UInt32(length);
        frame.Raw(head);
        return frame.Take();
    }
    // The start of a call on `object` that announces `length` body bytes.
    static std::string CallStart(uint32_t object, uint32_t length) {
        rpc::WireWriter head;
        head.UInt8(static_cast<uint8_t>(rpc::Kind::Call));
        head.UInt32(7);
        head.UInt32(object);
        head.UInt32(1);
        return FrameStart(length, head.Bytes());
    }

    std::unique_ptr<ChildProcess> m_server;
    std::string m_path;
    CComPtr<IRpcProbe> m_probe;
};

TEST_F(LocalServerBoundsTest, AClientThatDoesNotReadWaitsAloneForItsReplies) {
    RawClient slow(m_path);
    const uint32_t object = slow.MakeProbe();
    ASSERT_NE(object, 0u);
    // Many times what the socket holds, within what may wait for it.
    constexpr uint32_t kCalls = 8;
    for (uint32_t call = 1; call <= kCalls; ++call)
        ASSERT_TRUE(slow.Send(EchoFrame(object, call, kLargeEcho))) << call;
    // Meanwhile another client's calls are answered.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Describe(m_probe).hr, S_OK);
    EXPECT_EQ(LiveProbes(m_probe), 2);
    // Every reply reaches the slow client whole, in order, once it reads.
    for (uint32_t call = 1; call <= kCalls; ++call) {
        const std::optional<rpc::Message> reply = slow.Receive();
        ASSERT_TRUE(reply) << call;
        EXPECT_EQ(reply->callId, call);
        EXPECT_EQ(reply->hr, S_FALSE);  // answered, with only the text asked back
        EXPECT_GT(reply->payload.size(), 2 * kLargeEcho);
    }
}

TEST_F(LocalServerBoundsTest, AClientWhoseUnreadRepliesPassTheirBoundIsEndedAsIfItDied) {
    RawClient slow(m_path);
    const uint32_t object = slow.MakeProbe();
    ASSERT_NE(object, 0u);
    ASSERT_EQ(LiveProbes(m_probe), 2);
    // Calls until the server ends the connection: twice the bound is more
    // than enough.
    const uint32_t calls = 2 * rpc::kReplyBacklog / (2 * kLargeEcho);
    for (uint32_t call = 1; call <= calls && slow.Send(EchoFrame(object, call, kLargeEcho));
         ++call) {
    }
    EXPECT_NE(NextReport().find("leaves its replies unread"), std::string::npos);
    EXPECT_TRUE(slow.Closed());
    AdvanceUntil([&] { return LiveProbes(m_probe) == 1; });
}

TEST_F(LocalServerBoundsTest, ConnectionsBeyondTheLimitAreRefusedUntilOneEnds) {
    // This test's own connection is one.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 1; i < rpc::kMaxConnections; ++i) {
        clients.push_back(std::make_unique<RawClient>(m_path));
        ASSERT_NE(clients.back()->MakeProbe(), 0u) << i;
    }
    // The client refused is told why, as the reply to no call.
    RawClient refused(m_path);
    const std::optional<rpc::Message> told = refused.Receive();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->callId, 0u);
    EXPECT_EQ(told->hr, RPC_E_SERVERCALL_RETRYLATER);
    EXPECT_TRUE(refused.Closed());
    EXPECT_NE(NextReport().find(std::to_string(rpc::kMaxConnections) + " connections already"),
              std::string::npos);

    clients.pop_back();
    AdvanceUntil([&] { return LiveProbes(m_probe) == rpc::kMaxConnections - 1; });
    RawClient admitted(m_path);
    EXPECT_NE(admitted.MakeProbe(), 0u);
}

// A connection that has sent no whole request a few seconds after its
// acceptance is closed, whether it sent nothing or part of a frame; one
// that made a request may then stay idle. Real time: the server's bound is.
TEST_F(LocalServerBoundsTest, AConnectionWithoutARequestIsClosedAfterItsBound) {
    constexpr time_t kPatience = 3 * rpc::kFirstRequestSeconds + 30;
    RawClient working(m_path, kPatience);
    const uint32_t object = working.MakeProbe();
    ASSERT_NE(object, 0u);
    const struct {
        const char* what;
        std::string sent;
    } cases[] = {
        {"silent", ""},
        {"a part of a creation", FrameStart(rpc::RequestLengths(rpc::Kind::Create)->least,
                                            std::string(1, static_cast<char>(rpc::Kind::Create)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient idle(m_path, kPatience);
        ASSERT_TRUE(idle.Send(c.sent));
        EXPECT_TRUE(idle.Closed());
        EXPECT_NE(NextReport().find("sent no whole request within " +
                                    std::to_string(rpc::kFirstRequestSeconds) + " s"),
                  std::string::npos);
    }
    ASSERT_TRUE(working.Send(EchoFrame(object, 2, 4)));
    const std::optional<rpc::Message> echoed = working.Receive();
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->callId, 2u);
}

// A frame is read only as far as it can be a request of its client: one that
// cannot is ended at its start, without waiting for the body it announces.
TEST_F(LocalServerBoundsTest, AFrameThatCannotBeARequestEndsAtItsStart) {
    RawClient owner(m_path);
    const uint32_t object = owner.MakeProbe();
    ASSERT_NE(object, 0u);
    const std::string create(1, static_cast<char>(rpc::Kind::Create));
    const std::string reply(1, static_cast<char>(rpc::Kind::Reply));
    const struct {
        const char* what;
        std::string start;
    } cases[] = {
        {"a creation of 16 MiB", FrameStart(rpc::kMaxFrame, create)},
        {"a reply", FrameStart(1000, reply)},
        {"a call on an object never given", CallStart(object + 100, rpc::kMaxFrame)},
        {"a call shorter than its fields", CallStart(object, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(m_path);
        ASSERT_NE(client.MakeProbe(), 0u);
        ASSERT_TRUE(client.Send(c.start));
        EXPECT_TRUE(client.Closed());
        EXPECT_NE(NextReport().find("no request it can make"), std::string::npos);
    }
    AdvanceUntil([&] { return LiveProbes(m_probe) == 2; });
}

TEST_F(LocalServerBoundsTest, UnfinishedFramesOfAllClientsShareOneBound) {
    const size_t threeQuarters = rpc::kPartialFrameBytes / 4 * 3;
    const std::string body(threeQuarters, '\0');
    RawClient first(m_path);
    const uint32_t firstObject = first.MakeProbe();
    ASSERT_NE(firstObject, 0u);
    ASSERT_TRUE(first.Send(CallStart(firstObject, rpc::kMaxFrame) + body));
    // The server reads at least one chunk of what the socket still holds of
    // it at each turn of its loop, and a call of ours takes one: after a few
    // the first client's part is all read.
    for (int turn = 0; turn < 8; ++turn) ASSERT_EQ(Describe(m_probe).hr, S_OK);

    RawClient second(m_path);
    const uint32_t secondObject = second.MakeProbe();
    ASSERT_NE(secondObject, 0u);
    ASSERT_EQ(LiveProbes(m_probe), 3);
    second.Send(CallStart(secondObject, rpc::kMaxFrame) + body);
    EXPECT_NE(NextReport().find("unfinished frames"), std::string::npos);
    EXPECT_TRUE(second.Closed());
    // The first keeps its frame under way and its probe.
    AdvanceUntil([&] { return LiveProbes(m_probe) == 2; });
}

}  // namespace
}  // namespace tolk::testing
