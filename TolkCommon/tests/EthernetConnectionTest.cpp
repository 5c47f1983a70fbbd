/*
 * Runs CEthernetConnection against a simulated instrument that records what it receives. An
 * exchange is a PUT that uploads the request packet, followed by a GET on /Respond that fetches
 * the reply. Script sets the answers for one request number, first for the upload and then for the
 * fetches. The tests compare the result, 0 or -1, with the recorded requests and the log.
 */
#include "TolkCommon/connections/EthernetConnection.h"

#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/tests/EthernetFixture.h"

namespace tolk::testing {
namespace {

using sim::EthernetAnswer;

using EthernetConnectionTest = EthernetConnectionFixture<CEthernetConnection>;

TEST_F(EthernetConnectionTest, UploadsTheRequestAndFetchesItsReply) {
    // The length is given because the reply contains zero bytes, at which a plain C string would
    // end.
    const std::string reply("\x04\x01\x08\x00\x2A\x00\x00\x00", 8);
    m_instrument.Script(260, {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(200, reply)}});
    auto connection = Connect();
    ASSERT_EQ(Send(*connection, 260), 0);
    auto requests = m_instrument.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PUT");
    // The request number travels as the file name of the upload.
    EXPECT_EQ(requests[0].Header("Content-Disposition"), "attachment; filename=\"260\"");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-DoCommand");
    EXPECT_EQ(requests[0].body, Packet(m_request));
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/Respond");
    for (const auto& request : requests) {
        // A second User-Agent line would mean that a default one was sent beside the connection's
        // own.
        EXPECT_EQ(request.HeaderCount("User-Agent"), 1u);
        EXPECT_EQ(request.Header("User-Agent"), "DuVivozav_Uzozav");
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m_reply.GetBufferPtr()), 8), reply);

    m_request.BuildRequest(reinterpret_cast<const unsigned char*>("*RST"));
    EXPECT_EQ(connection->Transact(&m_request, &m_reply), 0);
    EXPECT_EQ(m_instrument.Requests().size(), 3u);  // no GET for a text command
}

TEST_F(EthernetConnectionTest, AnswersOfTheInstrument) {
    auto connection = Connect();
    for (const AnswerCase& c : AnswerCases()) {
        SCOPED_TRACE(c.name);
        // One connection serves the whole table, so a failed case must leave it fit for the next.
        m_instrument.Script(77, c.script);
        size_t before = m_instrument.Requests().size();
        EXPECT_EQ(Send(*connection, 77), c.result);
        // The record keeps growing, so the difference is compared: one upload plus the fetches
        // that the case expects.
        EXPECT_EQ(m_instrument.Requests().size() - before, 1 + c.fetches);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
    }
    EXPECT_TRUE(Logged("Transaction failed"));
}

TEST_F(EthernetConnectionTest, StalledStepIsCancelledAndTheConnectionGoesOn) {
    m_instrument.Script(5, {EthernetAnswer::Reply(200), {EthernetAnswer::Stalled()}});
    auto connection = Connect();
    // Once the fetch stalls, time passes the step's 2 s but not the longer
    // limits behind it.
    EXPECT_EQ(WhileTimePasses([&] { return Send(*connection, 5); }, 2, std::chrono::seconds(5)),
              -1);
    EXPECT_TRUE(Logged("SendRequest: Cannot access server"));
    // The same connection must work again after the cancelled step, without being made anew.
    EXPECT_EQ(Send(*connection, 6), 0);
}

TEST_F(EthernetConnectionTest, SimulatedConnectionAnswersWithoutTheNetwork) {
    auto connection = Connect(CConnection::kSimulatedFlag);
    EXPECT_EQ(Send(*connection, 21), 0);
    // The length of six keeps the zero bytes in the comparison.
    EXPECT_EQ(Packet(m_reply), std::string("\0\0\4\0\0\0", 6));
    EXPECT_TRUE(m_instrument.Requests().empty());
}

TEST_F(EthernetConnectionTest, MissingUrlLeavesNoServer) {
    tolk::RegistryKey key;
    ASSERT_EQ(tolk::RegistryKey::Open(std::string(kConfigurationKey) + "\\Drevin_1", key),
              tolk::RegistryStatus::Ok);
    // The value has to go before Connect, which looks up the address.
    key.DeleteValue("URL");
    auto connection = Connect();
    EXPECT_EQ(Stored(std::string(kConfigurationKey) + "\\Drevin_1", "URL")->Text(), "");
    // The mutex name contains the address, so it has empty brackets here.
    EXPECT_EQ(connection->MutexName(), "HALVORETHERNETMUTEX()");
    EXPECT_EQ(Send(*connection, 1), -1);
    EXPECT_TRUE(Logged("NO SERVER"));
}

TEST_F(EthernetConnectionTest, MadeByTheFactoryAndDestroyedUnused) {
    auto made = MakeTransport(TransportKind::EthernetWinInet, nullptr, "Drevin_1");
    EXPECT_NE(dynamic_cast<CEthernetConnection*>(made.get()), nullptr);
    made.reset();  // the worker never ran; it is woken and ends
}

}  // namespace
}  // namespace tolk::testing
