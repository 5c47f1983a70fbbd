// Remote over HTTP against the fake Ethernet instrument, both ways: WinHTTP
// (the operating system offers it) and the Internet session (it does not).
#include <cstdlib>
#include <future>
#include <ostream>
#include <string>

#include "Platform/http/HttpRequest.h"
#include "Platform/os/OsVersion.h"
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

// The systems of both ways.
const tolk::OsVersion kCurrentSystem{true, 10, 0, 0};
// SetUp asserts that a Remote made under this version takes the Internet way and one made under
// the version above takes WinHTTP.
const tolk::OsVersion kWindows2000Sp2{true, 5, 0, 2};

// One parameter of the suite. Only `system` is fed to Remote; `winHttp` is the way it must pick
// there, so the tests branch on it instead of asking the object under test.
struct Way {
    const char* name;
    tolk::OsVersion system;
    bool winHttp;
};
const Way kWays[] = {{"WinHttp", kCurrentSystem, true}, {"Internet", kWindows2000Sp2, false}};
void PrintTo(const Way& way, std::ostream* out) {
    *out << way.name;
}

// Every TEST_P here runs once per entry of kWays. A test scripts m_instrument, drives m_remote
// against it, then reads back the requests the instrument took and the message boxes m_boxes
// collected. Both logs start empty with each test, since gtest makes a new fixture object for each
// one.
class RemoteEthernetTest : public tolk::testing::TolkTest,
                           public ::testing::WithParamInterface<Way> {
protected:
    // The way is asserted before the address is set: a fatal failure here skips the test body, so
    // no test runs on the wrong transport.
    void SetUp() override {
        TolkTest::SetUp();
        m_remote = MakeRemote();
        ASSERT_EQ(m_remote->UsesWinHttp(), GetParam().winHttp);
        ASSERT_EQ(m_remote->SetAddress(m_instrument.Address()), 1);
    }
    // A Remote of this test's way.
    std::unique_ptr<Remote> MakeRemote() const {
        // The version provider is installed only while the Remote is constructed, and both locals
        // end on return. That is enough because Remote settles its way in its constructor, and the
        // caller's later steps run without the provider.
        tolk::FixedOsVersionProvider system(GetParam().system);
        tolk::ScopedOsVersionProvider installed(system);
        auto remote = std::make_unique<Remote>();
        remote->SetCommunicationType(CommunicationType::Ethernet);
        return remote;
    }
    // The box a failing HTTP step shows on this way: "<step>: <code>", or
    // the error's own text.
    tolk::MessageBoxRequest FailureBox(const char* step, tolk::HttpError error,
                                       const char* text) const {
        // This way names the failing step with the decimal value of the error code, and `text`
        // goes unused.
        if (GetParam().winHttp) {
            return {std::string(step) + ": " + std::to_string(static_cast<int>(error)), "Error",
                    tolk::MessageBoxIcon::Information};
        }
        // This way ignores `step` and `error` and shows the error's own words, under another title
        // and icon.
        return {text, "Internet Error", tolk::MessageBoxIcon::Error};
    }
    // The fields are compared one by one, so a mismatch tells which of them differs.
    static void ExpectBox(const tolk::MessageBoxRequest& shown,
                          const tolk::MessageBoxRequest& expected) {
        EXPECT_EQ(shown.text, expected.text);
        EXPECT_EQ(shown.title, expected.title);
        EXPECT_EQ(shown.icon, expected.icon);
    }

    // Scripts the reply bodies that follow the upload of `command`.
    void Replies(unsigned command, std::vector<EthernetAnswer> replies) {
        // The upload itself is answered 200, so only the fetch varies. The last reply also serves
        // later fetches: a list holding a single 404 answers both GETs of a retried exchange.
        m_instrument.Script(command,
                            EthernetScript{EthernetAnswer::Reply(200), std::move(replies)});
    }
    // Covers all requests since the instrument was made, in order of arrival. A test with several
    // exchanges has to skip the earlier ones itself.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& request : m_instrument.Requests()) {
            paths.push_back(request.method + " " + request.path);
        }
        return paths;
    }

    // Members are destroyed in reverse order: first the message box hook is put back, then the
    // Remote goes, and the instrument it talks to goes last. Keep the instrument declared first,
    // so that it outlives the Remote.
    tolk::sim::EthernetInstrument m_instrument;
    std::unique_ptr<Remote> m_remote;
    ShownBoxes m_boxes;
};

// The name becomes the suffix of the test's name, so gtest needs it unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, RemoteEthernetTest, ::testing::ValuesIn(kWays),
                         [](const auto& way) { return std::string(way.param.name); });

// With nothing scripted the instrument answers an empty packet, and the result 6 is its size:
// command, length and checksum words of two bytes each.
TEST_P(RemoteEthernetTest, SendCommandPutsThePacketThenGetsTheReply) {
    EXPECT_EQ(m_remote->SendCommand(21), 6);

    auto requests = m_instrument.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& put = requests[0];
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, "/Upload");
    // 21 is 0x15 and the length word is 6, so the checksum is 0x15 + 0x06 = 0x1B.
    EXPECT_EQ(put.body, kCommand21);
    // The file name is the command number in decimal.
    EXPECT_EQ(put.Header("Content-Disposition"), "attachment; filename=\"21\"");
    EXPECT_EQ(put.Header("Content-Type"), "application/x-DoCommand");
    // Counted as well as compared, because a second User-Agent, such as one from the HTTP library,
    // need not show in the value alone.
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
    // One connection carries both.
    EXPECT_EQ(get.clientPort, put.clientPort);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_P(RemoteEthernetTest, PayloadsTravelBothWays) {
    // The payload is little-endian: the bytes 78 56 34 12 read back as 0x12345678.
    Replies(30, {EthernetAnswer::Reply(200, PacketBytes(0, std::string("\x78\x56\x34\x12", 4)))});
    NumberPayload request(0x01020304);
    NumberPayload reply;
    // The reply's 10 bytes and the 4 the payload read.
    EXPECT_EQ(m_remote->SendAndReceiveData(30, &request, &reply, 0), 14);
    EXPECT_EQ(reply.Value(), 0x12345678u);
    // The whole packet is 1E 00 0A 00 04 03 02 01 32 00: command 30, length 4 + 6 = 10, and the
    // checksum 30 + 10 + (4 + 3 + 2 + 1) = 50.
    EXPECT_EQ(m_instrument.Requests().at(0).body,
              PacketBytes(30, std::string("\x04\x03\x02\x01", 4)));

    NumberPayload fetched;
    EXPECT_EQ(m_remote->ReceiveData(30, &fetched, 0), 14);
    EXPECT_EQ(fetched.Value(), 0x12345678u);
    // Requests 0 and 1 were the PUT and GET of the first exchange, so the second upload is at 2.
    // ReceiveData has nothing to send but still uploads the command, as a packet without payload.
    EXPECT_EQ(m_instrument.Requests().at(2).body, PacketBytes(30));
}

TEST_P(RemoteEthernetTest, ReplyFetchFailures) {
    // `replies` are the answers to the GETs in turn, and `expectedPaths` shows whether a second
    // GET was made.
    struct Case {
        const char* what;
        std::vector<EthernetAnswer> replies;
        std::vector<std::string> expectedPaths;
        int result;
    };
    // Only a 404 on the first fetch leads to a second one, and there is no third. On the second
    // fetch a 404 that carries a packet counts as a reply, while a 500 does not, packet or no. A
    // body under 6 bytes cannot hold the three words of a packet, so five bytes fail like none.
    const std::vector<Case> cases = {
        {"404 is asked once more",
         {EthernetAnswer::Reply(404), EthernetAnswer::Reply(200, PacketBytes(0))},
         {"PUT /Upload", "GET /Respond", "GET /Respond"},
         6},
        {"404 twice without a packet fails",
         {EthernetAnswer::Reply(404)},
         {"PUT /Upload", "GET /Respond", "GET /Respond"},
         0},
        {"404 twice with a packet",
         {EthernetAnswer::Reply(404, PacketBytes(0))},
         {"PUT /Upload", "GET /Respond", "GET /Respond"},
         6},
        {"404 then 500 fails",
         {EthernetAnswer::Reply(404), EthernetAnswer::Reply(500, PacketBytes(0))},
         {"PUT /Upload", "GET /Respond", "GET /Respond"},
         0},
        // Not even the Internet way, which answers the status, counts it as
        // a reply.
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
    // Each case gets a command number of its own, 40 to 46, so no case meets the script of the one
    // before.
    unsigned command = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The instrument's log grows through the loop; this marks where the requests of the case
        // begin.
        const size_t before = m_instrument.Requests().size();
        Replies(command, c.replies);
        EXPECT_EQ(m_remote->SendCommand(static_cast<int>(command)), c.result);
        // The error code stays 0 in the failing cases too, so the return value is what tells them
        // apart.
        EXPECT_EQ(m_remote->GetLastErrorCode(), 0);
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
TEST_P(RemoteEthernetTest, FailedUploadFetchesNoReply) {
    // A good reply is scripted behind the dropped upload on purpose: a Remote that fetched anyway
    // would return 6 instead of 0.
    m_instrument.Script(11, EthernetScript{EthernetAnswer::Dropped(),
                                           {EthernetAnswer::Reply(200, PacketBytes(0))}});
    EXPECT_EQ(m_remote->SendCommand(11), 0);
    NumberPayload request(1);
    EXPECT_EQ(m_remote->SendAndReceiveData(11, &request, nullptr, 0), 0);
    EXPECT_EQ(m_remote->ReceiveData(11, nullptr, 0), 0);
    // The three kinds of exchange make one PUT each, with no GET and no second try, and each
    // failure shows one box.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"PUT /Upload", "PUT /Upload", "PUT /Upload"}));
    EXPECT_EQ(m_boxes.Boxes().size(), 3u);
}

TEST_P(RemoteEthernetTest, LongReplyIsCutAtTheReplyBuffer) {
    // The payload alone passes the buffer by 500 bytes, and the packet by 506 with its three
    // words.
    std::string payload(Remote::kReplyBufferSize + 500, 'x');
    Replies(9, {EthernetAnswer::Reply(200, PacketBytes(0, payload))});
    RawDataPacket reply(1);
    // The result is the size of the cut reply and nothing more, unlike the 10 + 4 a NumberPayload
    // gives.
    EXPECT_EQ(m_remote->SendAndReceiveData(9, nullptr, &reply, 0), Remote::kReplyBufferSize);
}

TEST_P(RemoteEthernetTest, UnreachableInstrumentFailsWithAMessageBox) {
    m_instrument.Stop();
    EXPECT_EQ(m_remote->Send(21, nullptr), 0);
    EXPECT_EQ(m_remote->Receive(nullptr), 0);
    auto boxes = m_boxes.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Send and Receive show the same box, since both fail while connecting, before it matters
    // whether a PUT or a GET was to go out.
    const auto refused = FailureBox("WinHttpSendRequest failed", tolk::HttpError::ConnectFailed,
                                    "Couldn't connect to server");
    ExpectBox(boxes[0], refused);
    ExpectBox(boxes[1], refused);
}

TEST_P(RemoteEthernetTest, SilentInstrumentTimesOutOnTheSuitesClock) {
    Replies(12, {EthernetAnswer::Stalled()});
    // The exchange blocks until its time-out, so it runs on another thread and leaves this one
    // free to move the clock.
    auto result = std::async(std::launch::async, [this] { return m_remote->SendCommand(12); });
    // The second request is the GET. Time must not move before it has arrived, or the time-out
    // could strike another step than the one whose box is checked below.
    ASSERT_TRUE(m_instrument.WaitForRequests(2));
    // The zero wait only asks whether the result is there; the time that passes is the suite's
    // clock, moved on until the exchange gives up.
    AdvanceUntil([&] { return result.wait_for(0ms) == std::future_status::ready; });
    EXPECT_EQ(result.get(), 0);
    auto boxes = m_boxes.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBox(boxes[0], FailureBox("WinHttpReceiveResponse failed", tolk::HttpError::TimedOut,
                                   "receive time-out"));
    m_instrument.ReleaseStalls();
}

TEST_P(RemoteEthernetTest, PacketThatDoesNotFitIsNotSent) {
    RawDataPacket tooLong(0);
    // The three words of the packet come on top of these kDataSize bytes. Send has to refuse with
    // 0 before any request is made.
    std::string data(RawDataPacket::kDataSize, 'd');
    tooLong.SetData(data.data(), data.size());
    EXPECT_EQ(m_remote->Send(3, &tooLong), 0);
    EXPECT_TRUE(m_instrument.Requests().empty());
}

TEST_P(RemoteEthernetTest, AddressAndTypeSettle) {
    Remote serial;
    serial.SetCommunicationType(CommunicationType::Serial);
    // The result is 0, yet the address is kept, as the next line shows.
    EXPECT_EQ(serial.SetAddress(std::string("10.0.0.5")), 0);
    EXPECT_EQ(serial.GetAddress(), "10.0.0.5");

    // A type without a transport exchanges nothing.
    auto none = MakeRemote();
    none->SetCommunicationType(static_cast<CommunicationType>(1));
    EXPECT_EQ(none->SetAddress(m_instrument.Address()), 0);
    EXPECT_EQ(none->Send(21, nullptr), 0);
    EXPECT_EQ(none->SendCommand(21), 0);
    EXPECT_EQ(none->Receive(nullptr), 0);
    char text[8] = "ABC";
    EXPECT_EQ(none->SendASCII(text, 3), 0);
    EXPECT_EQ(none->ReceiveASCII(text, 3), 0);
    // SetUp has already given m_remote its address, so the empty log also shows that setting an
    // address sends no request.
    EXPECT_TRUE(m_instrument.Requests().empty());

    // After Close the session is gone until the address is set again.
    m_remote->Close();
    EXPECT_EQ(m_remote->SendCommand(21), 0);
    EXPECT_TRUE(m_instrument.Requests().empty());
    EXPECT_EQ(m_remote->SetAddress(m_instrument.Address()), 1);
    EXPECT_EQ(m_remote->SendCommand(21), 6);
}

TEST_P(RemoteEthernetTest, MissingHttpLibraryIsShownAtSetAddress) {
    // The client is loaded when the Remote is made.
    setenv("TOLK_CURL_LIBRARY", HomePath("no-libcurl.so").c_str(), 1);
    // The variable is needed only while this Remote is made. It is gone again before SetAddress,
    // which still reports the failed load.
    auto remote = MakeRemote();
    unsetenv("TOLK_CURL_LIBRARY");
    EXPECT_EQ(remote->SetAddress(m_instrument.Address()), 0);
    auto boxes = m_boxes.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBox(boxes[0],
              FailureBox("WinHttpOpen", tolk::HttpError::NotUsable, "libcurl is not loaded"));
    EXPECT_EQ(remote->SendCommand(21), 0);
    EXPECT_TRUE(m_instrument.Requests().empty());
}

// The way is the operating system's answer when the Remote was made.
TEST_P(RemoteEthernetTest, WayIsFixedAtConstruction) {
    // The opposite system is installed, so a Remote that asked again would change its way and be
    // noticed.
    const tolk::OsVersion other = GetParam().winHttp ? kWindows2000Sp2 : kCurrentSystem;
    tolk::FixedOsVersionProvider system(other);
    tolk::ScopedOsVersionProvider installed(system);
    EXPECT_EQ(m_remote->UsesWinHttp(), GetParam().winHttp);
    // Connect sets type and address anew, which must not choose the way again.
    m_remote->Connect(InstrumentInfo{});
    EXPECT_EQ(m_remote->UsesWinHttp(), GetParam().winHttp);
    // A Remote made now does take the other way. Without this the checks above could pass merely
    // because the provider had no effect.
    EXPECT_EQ(Remote().UsesWinHttp(), !GetParam().winHttp);
}

// What the ways answer differently: an upload counts 1, or its HTTP status;
// the body is one read, or as far as its Content-Length says.
TEST_P(RemoteEthernetTest, WhatEachWayAnswers) {
    const bool winHttp = GetParam().winHttp;
    m_instrument.Script(50, EthernetScript{EthernetAnswer::Reply(201), {}});
    // 201 differs from both 1 and the usual 200, so the Internet way must be passing on the status
    // it received. Send makes no fetch, hence the empty reply list.
    EXPECT_EQ(m_remote->Send(50, nullptr), winHttp ? 1 : 201);
    // Any status counts as sent, so the exchange goes on.
    m_instrument.Script(51, EthernetScript{EthernetAnswer::Reply(500),
                                           {EthernetAnswer::Reply(200, PacketBytes(0))}});
    // A 500 to the upload is let through, unlike a 500 to the fetch in ReplyFetchFailures.
    EXPECT_EQ(m_remote->SendCommand(51), 6);

    // A reply without a Content-Length has no body on the Internet way.
    Replies(52, {EthernetAnswer::Chunked(PacketBytes(0))});
    // With no length to go by the Internet way takes 0 bytes, which ends like an empty body:
    // result 0 and no box.
    EXPECT_EQ(m_remote->SendCommand(52), winHttp ? 6 : 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace
