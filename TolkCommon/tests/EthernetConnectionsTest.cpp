// What both Ethernet connections do alike, run over each: the WinHTTP one and
// the one whose HTTP calls run on a worker thread.
#include <type_traits>

#include "Platform/text/Format.h"
#include "TolkCommon/connections/EthernetConnection.h"
#include "TolkCommon/connections/EthernetWinHttpConnection.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/tests/EthernetFixture.h"

namespace tolk::testing {
namespace {

using sim::EthernetAnswer;

// Known at compile time, so it can choose between code that compiles for just one of the two
// connections.
template <typename Connection>
constexpr bool kWinHttp = std::is_same_v<Connection, CEthernetWinHttpConnection>;

// The base class depends on the template parameter, so the tests have to reach its members through
// this->.
template <typename Connection>
class EthernetConnectionsTest : public EthernetConnectionFixture<Connection> {
protected:
    // The WinHTTP connection's time-out: 2000 ms until a reply came, 10 s
    // after, back to 2000 ms after a failed step. The other has none.
    void ExpectTimeout(Connection& connection, int milliseconds) {
        // With if constexpr the check is not compiled for the other connection, which therefore
        // needs no Timeout method.
        if constexpr (kWinHttp<Connection>) {
            EXPECT_EQ(connection.Timeout(), milliseconds);
        }
    }
};

using Connections = ::testing::Types<CEthernetWinHttpConnection, CEthernetConnection>;
// Each test below runs once for each type in the list, with TypeParam naming the current one.
TYPED_TEST_SUITE(EthernetConnectionsTest, Connections);

TYPED_TEST(EthernetConnectionsTest, UploadsTheRequestAndFetchesItsReply) {
    // The reply starts with the bytes 04 01, low byte first, which make 0x104, or 260 as in the
    // request. GetErrorCode is expected to return that number below.
    const std::string reply("\x04\x01\x08\x00\x2A\x00\x00\x00", 8);
    this->m_instrument.Script(260,
                              {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(200, reply)}});
    auto connection = this->Connect();
    // No reply has come yet, so the short time-out is still in force; the check after the exchange
    // expects the long one.
    this->ExpectTimeout(*connection, 2000);
    ASSERT_EQ(this->Send(*connection, 260), 0);

    auto requests = this->m_instrument.Requests();
    // Stops the test here if a request is missing, since both are taken by index next.
    ASSERT_EQ(requests.size(), 2u);
    const auto& upload = requests[0];
    EXPECT_EQ(upload.method, "PUT");
    EXPECT_EQ(upload.path, "/Upload");
    EXPECT_EQ(upload.Header("Content-Disposition"), "attachment; filename=\"260\"");
    EXPECT_EQ(upload.Header("Content-Type"), "application/x-DoCommand");
    EXPECT_EQ(upload.body, this->Packet(this->m_request));
    const auto& fetch = requests[1];
    EXPECT_EQ(fetch.method, "GET");
    EXPECT_EQ(fetch.path, "/Respond");
    EXPECT_TRUE(fetch.body.empty());
    for (const auto& request : requests) {
        EXPECT_EQ(request.HeaderCount("User-Agent"), 1u);
        EXPECT_EQ(request.Header("User-Agent"), "DuVivozav_Uzozav");
        EXPECT_EQ(request.Header("Referer"), "http://" + this->m_instrument.Address() + "/");
        EXPECT_EQ(request.Header("Accept"), "*/*");
        // The connection to the instrument is kept between requests.
        EXPECT_EQ(request.clientPort, upload.clientPort);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(this->m_reply.GetBufferPtr()), 8), reply);
    EXPECT_EQ(this->m_reply.GetErrorCode(), 0x104);
    this->ExpectTimeout(*connection, 10000);

    // A text command is uploaded without fetching a reply.
    this->m_request.BuildRequest(reinterpret_cast<const unsigned char*>("*RST"));
    EXPECT_EQ(connection->Transact(&this->m_request, &this->m_reply), 0);
    // The earlier exchange left two requests and the text command adds its upload, so the count is
    // three.
    EXPECT_EQ(this->m_instrument.Requests().size(), 3u);
    EXPECT_EQ(this->m_instrument.Requests().back().method, "PUT");
}

// After a good exchange, each answer in turn.
TYPED_TEST(EthernetConnectionsTest, AnswersOfTheInstrument) {
    auto connection = this->Connect();
    for (const AnswerCase& c : AnswerCases()) {
        SCOPED_TRACE(c.name);
        // A good exchange before each case brings the time-out to 10 s. Without it, a case that
        // follows a failure would start at 2 s, and the drop after a failed step could not be
        // seen.
        ASSERT_EQ(this->Send(*connection, 1), 0);
        this->ExpectTimeout(*connection, 10000);
        this->m_instrument.Script(77, c.script);
        // Counted after the good exchange, so its two requests do not enter the difference.
        size_t before = this->m_instrument.Requests().size();
        EXPECT_EQ(this->Send(*connection, 77), c.result);
        EXPECT_EQ(this->m_instrument.Requests().size() - before, 1 + c.fetches);
        // A case that succeeds keeps the long time-out, and one that fails falls back to the short
        // one.
        this->ExpectTimeout(*connection, c.result == 0 ? 10000 : 2000);
        if (c.logged) {
            EXPECT_TRUE(this->Logged(c.logged));
        }
        if (c.result != 0) {
            EXPECT_TRUE(this->Logged("Transaction failed"));
        }
    }
}

TYPED_TEST(EthernetConnectionsTest, StalledStepEndsAndTheConnectionGoesOn) {
    this->m_instrument.Script(5, {EthernetAnswer::Reply(200), {EthernetAnswer::Stalled()}});
    auto connection = this->Connect();
    // Once the fetch stalls, time passes its step's 2 s but not the longer
    // limits behind it.
    EXPECT_EQ(this->WhileTimePasses([&] { return this->Send(*connection, 5); }, 2,
                                    std::chrono::seconds(5)),
              -1);
    // The message is specific to the connection with the worker thread, so it is not expected from
    // the WinHTTP one.
    if constexpr (!kWinHttp<TypeParam>) {
        EXPECT_TRUE(this->Logged("SendRequest: Cannot access server"));
    }
    // The upload was answered, yet the stalled fetch counts as a failed step, so the time-out
    // stands at 2 s.
    this->ExpectTimeout(*connection, 2000);
    EXPECT_EQ(this->Send(*connection, 6), 0);
}

TYPED_TEST(EthernetConnectionsTest, RefusedRequestFailsTheExchange) {
    auto connection = this->Connect();
    // Stopped after Connect, so the failure shows up in the exchange and not while the connection
    // is set up.
    this->m_instrument.Stop();
    EXPECT_EQ(this->Send(*connection, 1), -1);
    const int refused = static_cast<int>(HttpError::ConnectFailed);
    // Both connections report the same error number, each in its own wording; the worker's text
    // repeats it in hexadecimal.
    EXPECT_TRUE(this->Logged(
        kWinHttp<TypeParam> ? "WinHttpSendRequest failed : " + std::to_string(refused)
                            : Format("CInternetException: dwError=%d (0x%x)", refused, refused)));
    EXPECT_TRUE(this->Logged("Transaction failed"));
}

// The instrument restarts between exchanges: the kept connection is gone
// and the next exchange opens a new one without a failure.
TYPED_TEST(EthernetConnectionsTest, InstrumentRestartIsNoFailure) {
    auto connection = this->Connect();
    ASSERT_EQ(this->Send(*connection, 1), 0);
    this->m_instrument.Restart();
    EXPECT_EQ(this->Send(*connection, 2), 0);
    auto requests = this->m_instrument.Requests();
    // Two exchanges of two requests each. Index 2 is the upload of the second one, and its
    // different client port shows that a new connection was opened.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_NE(requests[2].clientPort, requests[0].clientPort);
    EXPECT_FALSE(this->Logged("Transaction failed"));
}

TYPED_TEST(EthernetConnectionsTest, CloseEndsTheSessionUntilIdentifiedAgain) {
    auto connection = this->Connect();
    ASSERT_EQ(this->Send(*connection, 1), 0);
    EXPECT_EQ(connection->close(), 0);
    // After close the exchange fails before anything is sent, so the instrument still counts the
    // two requests of the first exchange.
    EXPECT_EQ(this->Send(*connection, 2), -1);
    EXPECT_TRUE(this->Logged("NO SERVER"));
    EXPECT_EQ(this->m_instrument.Requests().size(), 2u);
    // Identifying the connection again restores the server, and the same object can be used
    // further.
    connection->SetIdentification("Drevin_1", "Ixtal", 0);
    EXPECT_EQ(this->Send(*connection, 3), 0);
}

TYPED_TEST(EthernetConnectionsTest, MissingUrlIsWrittenBackEmptyAndNothingIsSent) {
    tolk::RegistryKey key;
    ASSERT_EQ(tolk::RegistryKey::Open(std::string(kConfigurationKey) + "\\Drevin_1", key),
              tolk::RegistryStatus::Ok);
    // Removed before Connect, so that the connection finds no address when it is identified.
    key.DeleteValue("URL");
    auto connection = this->Connect();
    auto stored = this->Stored(std::string(kConfigurationKey) + "\\Drevin_1", "URL");
    // Guards the access to the stored value in the next line.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Text(), "");
    EXPECT_EQ(connection->Address(), "");
    EXPECT_EQ(connection->MutexName(), "HALVORETHERNETMUTEX()");
    EXPECT_TRUE(this->Logged("URL not found for Drevin_1. Setting default."));
    // Without an address the exchange fails at once, and the instrument's record stays empty.
    EXPECT_EQ(this->Send(*connection, 1), -1);
    EXPECT_TRUE(this->m_instrument.Requests().empty());
}

TYPED_TEST(EthernetConnectionsTest, SimulatedConnectionAnswersWithoutTheNetwork) {
    auto connection = this->Connect(CConnection::kSimulatedFlag);
    EXPECT_EQ(this->Send(*connection, 21), 0);
    // The simulated answer contains zero bytes, so its length of six is given.
    EXPECT_EQ(this->Packet(this->m_reply), std::string("\0\0\4\0\0\0", 6));
    EXPECT_TRUE(this->m_instrument.Requests().empty());
}

TYPED_TEST(EthernetConnectionsTest, MadeByTheFactoryAndDestroyedUnused) {
    auto made = MakeTransport(
        kWinHttp<TypeParam> ? TransportKind::EthernetWinHttp : TransportKind::EthernetWinInet,
        nullptr, "Drevin_1");
    // The factory returns a general transport pointer; the cast shows which class is behind it.
    EXPECT_NE(dynamic_cast<TypeParam*>(made.get()), nullptr);
    made.reset();  // a worker that never ran is woken and ends
}

}  // namespace
}  // namespace tolk::testing
