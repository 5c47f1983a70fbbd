// Remote over HTTP against the fake Ethernet instrument.
#include <cstdlib>
#include <future>
#include <string>

#include "Platform/http/HttpRequest.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/ethernet/EthernetInstrument.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace std::chrono_literals;
using remote_testing::kCommand21;
using remote_testing::NumberPayload;
using remote_testing::PacketBytes;
using remote_testing::ShownBoxes;
using tolk::sim::EthernetAnswer;
using tolk::sim::EthernetScript;

class RemoteEthernetTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        ASSERT_EQ(m_remote.SetAddress(m_instrument.Address()), 1);
    }

    // Scripts the reply bodies that follow the upload of `command`.
    void Replies(unsigned command, std::vector<EthernetAnswer> replies) {
        m_instrument.Script(command,
                            EthernetScript{EthernetAnswer::Reply(200), std::move(replies)});
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& request : m_instrument.Requests()) {
            paths.push_back(request.method + " " + request.path);
        }
        return paths;
    }

    tolk::sim::EthernetInstrument m_instrument;
    Remote m_remote{CommunicationType::Ethernet, std::string()};
    ShownBoxes m_boxes;
};

TEST_F(RemoteEthernetTest, SendCommandPutsThePacketThenGetsTheReply) {
    EXPECT_EQ(m_remote.SendCommand(21), 6);

    auto requests = m_instrument.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& put = requests[0];
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, "/Upload");
    EXPECT_EQ(put.body, kCommand21);
    EXPECT_EQ(put.Header("Content-Disposition"), "attachment; filename=\"21\"");
    EXPECT_EQ(put.Header("Content-Type"), "application/x-DoCommand");
    EXPECT_EQ(put.HeaderCount("User-Agent"), 1u);
    EXPECT_EQ(put.Header("User-Agent"), "DuVivozav_Uzozav");
    EXPECT_EQ(put.Header("Referer"), "http://" + m_instrument.Address() + "/");
    EXPECT_EQ(put.Header("Accept"), "*/*");
    EXPECT_EQ(put.Header("Cache-Control"), "no-cache");

    const auto& get = requests[1];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.path, "/Respond");
    EXPECT_EQ(get.Header("User-Agent"), "DuVivozav_Uzozav");
    EXPECT_EQ(get.Header("Referer"), "http://" + m_instrument.Address() + "/");
    EXPECT_TRUE(get.body.empty());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(RemoteEthernetTest, ErrorCodeIsSeenOnceThenZero) {
    Replies(5, {EthernetAnswer::Reply(200, PacketBytes(7))});
    EXPECT_EQ(m_remote.SendCommand(5), 0);
    EXPECT_EQ(m_remote.GetLastErrorCode(), 7);
    EXPECT_EQ(m_remote.GetLastErrorCode(), 0);
}

TEST_F(RemoteEthernetTest, PayloadsTravelBothWays) {
    Replies(30, {EthernetAnswer::Reply(200, PacketBytes(0, std::string("\x78\x56\x34\x12", 4)))});
    NumberPayload request(0x01020304);
    NumberPayload reply;
    // The reply's 10 bytes and the 4 the payload read.
    EXPECT_EQ(m_remote.SendAndReceiveData(30, &request, &reply, 0), 14);
    EXPECT_EQ(reply.Value(), 0x12345678u);
    EXPECT_EQ(m_instrument.Requests().at(0).body,
              PacketBytes(30, std::string("\x04\x03\x02\x01", 4)));

    NumberPayload fetched;
    EXPECT_EQ(m_remote.ReceiveData(30, &fetched, 0), 14);
    EXPECT_EQ(fetched.Value(), 0x12345678u);
    EXPECT_EQ(m_instrument.Requests().at(2).body, PacketBytes(30));
}

TEST_F(RemoteEthernetTest, ReplyFetchFailures) {
    struct Case {
        const char* what;
        std::vector<EthernetAnswer> replies;
        std::vector<std::string> expectedPaths;
        int result;
    };
    const std::vector<Case> cases = {
        {"404 is asked once more",
         {EthernetAnswer::Reply(404), EthernetAnswer::Reply(200, PacketBytes(0))},
         {"PUT /Upload", "GET /Respond", "GET /Respond"},
         6},
        {"404 twice fails",
         {EthernetAnswer::Reply(404)},
         {"PUT /Upload", "GET /Respond", "GET /Respond"},
         0},
        {"404 then 500 fails",
         {EthernetAnswer::Reply(404), EthernetAnswer::Reply(500, PacketBytes(0))},
         {"PUT /Upload", "GET /Respond", "GET /Respond"},
         0},
        {"500 fails at once",
         {EthernetAnswer::Reply(500, PacketBytes(0))},
         {"PUT /Upload", "GET /Respond"},
         0},
        {"empty body", {EthernetAnswer::Reply(200)}, {"PUT /Upload", "GET /Respond"}, 0},
        {"five bytes",
         {EthernetAnswer::Reply(200, PacketBytes(0).substr(0, 5))},
         {"PUT /Upload", "GET /Respond"},
         0},
    };
    unsigned command = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = m_instrument.Requests().size();
        Replies(command, c.replies);
        EXPECT_EQ(m_remote.SendCommand(static_cast<int>(command)), c.result);
        EXPECT_EQ(m_remote.GetLastErrorCode(), 0);
        auto paths = Paths();
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()),
                  c.expectedPaths);
        ++command;
    }
    // Answers without a reply are no transport failure: nothing is shown.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// A request that did not go out is not followed by a fetch, which could
// bring the reply to an earlier request.
TEST_F(RemoteEthernetTest, FailedUploadFetchesNoReply) {
    m_instrument.Script(11, EthernetScript{EthernetAnswer::Dropped(),
                                           {EthernetAnswer::Reply(200, PacketBytes(0))}});
    EXPECT_EQ(m_remote.SendCommand(11), 0);
    NumberPayload request(1);
    EXPECT_EQ(m_remote.SendAndReceiveData(11, &request, nullptr, 0), 0);
    EXPECT_EQ(m_remote.ReceiveData(11, nullptr, 0), 0);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"PUT /Upload", "PUT /Upload", "PUT /Upload"}));
    EXPECT_EQ(m_boxes.Boxes().size(), 3u);
}

TEST_F(RemoteEthernetTest, LongReplyIsCutAtTheReplyBuffer) {
    std::string payload(Remote::kReplyBufferSize + 500, 'x');
    Replies(9, {EthernetAnswer::Reply(200, PacketBytes(0, payload))});
    RawDataPacket reply(1);
    EXPECT_EQ(m_remote.SendAndReceiveData(9, nullptr, &reply, 0), Remote::kReplyBufferSize);
}

TEST_F(RemoteEthernetTest, UnreachableInstrumentFailsWithAMessageBox) {
    m_instrument.Stop();
    EXPECT_EQ(m_remote.Send(21, nullptr), 0);
    EXPECT_EQ(m_remote.Receive(nullptr), 0);
    auto boxes = m_boxes.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    const std::string refused = "WinHttpSendRequest failed: " +
                                std::to_string(static_cast<int>(tolk::HttpError::ConnectFailed));
    EXPECT_EQ(boxes[0].text, refused);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].icon, tolk::MessageBoxIcon::Information);
    EXPECT_EQ(boxes[1].text, refused);
}

TEST_F(RemoteEthernetTest, SilentInstrumentTimesOutOnTheSuitesClock) {
    Replies(12, {EthernetAnswer::Stalled()});
    auto result = std::async(std::launch::async, [this] { return m_remote.SendCommand(12); });
    ASSERT_TRUE(m_instrument.WaitForRequests(2));
    AdvanceUntil([&] { return result.wait_for(0ms) == std::future_status::ready; });
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{
                                   "WinHttpReceiveResponse failed: " +
                                   std::to_string(static_cast<int>(tolk::HttpError::TimedOut))});
    m_instrument.ReleaseStalls();
}

TEST_F(RemoteEthernetTest, PacketThatDoesNotFitIsNotSent) {
    RawDataPacket tooLong(0);
    std::string data(RawDataPacket::kDataSize, 'd');
    tooLong.SetData(data.data(), data.size());
    EXPECT_EQ(m_remote.Send(3, &tooLong), 0);
    EXPECT_TRUE(m_instrument.Requests().empty());
}

TEST_F(RemoteEthernetTest, AddressAndTypeSettle) {
    Remote serial;
    serial.SetCommunicationType(CommunicationType::Serial);
    EXPECT_EQ(serial.SetAddress(std::string("10.0.0.5")), 0);
    EXPECT_EQ(serial.GetAddress(), "10.0.0.5");

    // A type without a transport exchanges nothing.
    Remote none;
    none.SetCommunicationType(static_cast<CommunicationType>(1));
    EXPECT_EQ(none.SetAddress(m_instrument.Address()), 0);
    EXPECT_EQ(none.Send(21, nullptr), 0);
    EXPECT_EQ(none.SendCommand(21), 0);
    EXPECT_EQ(none.Receive(nullptr), 0);
    char text[8] = "ABC";
    EXPECT_EQ(none.SendASCII(text, 3), 0);
    EXPECT_EQ(none.ReceiveASCII(text, 3), 0);
    EXPECT_TRUE(m_instrument.Requests().empty());

    // After Close the session is gone until the address is set again.
    m_remote.Close();
    EXPECT_EQ(m_remote.SendCommand(21), 0);
    EXPECT_TRUE(m_instrument.Requests().empty());
    EXPECT_EQ(m_remote.SetAddress(m_instrument.Address()), 1);
    EXPECT_EQ(m_remote.SendCommand(21), 6);
}

TEST_F(RemoteEthernetTest, MissingHttpLibraryIsShownAtSetAddress) {
    // The client is loaded when the Remote is made.
    setenv("TOLK_CURL_LIBRARY", HomePath("no-libcurl.so").c_str(), 1);
    Remote remote;
    unsetenv("TOLK_CURL_LIBRARY");
    EXPECT_EQ(remote.SetAddress(m_instrument.Address()), 0);
    const std::string expected =
        "WinHttpOpen: " + std::to_string(static_cast<int>(tolk::HttpError::NotUsable));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{expected});
    EXPECT_EQ(remote.SendCommand(21), 0);
    EXPECT_TRUE(m_instrument.Requests().empty());
}

}  // namespace
