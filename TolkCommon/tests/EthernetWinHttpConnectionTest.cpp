#include "TolkCommon/connections/EthernetWinHttpConnection.h"

#include <cstdlib>

#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/tests/EthernetFixture.h"

namespace tolk::testing {
namespace {

using sim::EthernetAnswer;

using EthernetWinHttpTest = EthernetConnectionFixture<CEthernetWinHttpConnection>;

TEST_F(EthernetWinHttpTest, UploadsTheRequestAndFetchesItsReply) {
    const std::string reply("\x04\x01\x08\x00\x2A\x00\x00\x00", 8);
    m_instrument.Script(260, {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(200, reply)}});
    auto connection = Connect();
    EXPECT_EQ(connection->Timeout(), 2000);
    ASSERT_EQ(Send(*connection, 260), 0);

    auto requests = m_instrument.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& upload = requests[0];
    EXPECT_EQ(upload.method, "PUT");
    EXPECT_EQ(upload.path, "/Upload");
    EXPECT_EQ(upload.Header("Content-Disposition"), "attachment; filename=\"260\"");
    EXPECT_EQ(upload.Header("Content-Type"), "application/x-DoCommand");
    EXPECT_EQ(upload.body, Packet(m_request));
    const auto& fetch = requests[1];
    EXPECT_EQ(fetch.method, "GET");
    EXPECT_EQ(fetch.path, "/Respond");
    EXPECT_TRUE(fetch.body.empty());
    for (const auto& request : requests) {
        EXPECT_EQ(request.HeaderCount("User-Agent"), 1u);
        EXPECT_EQ(request.Header("User-Agent"), "DuVivozav_Uzozav");
        EXPECT_EQ(request.Header("Referer"), "http://" + m_instrument.Address() + "/");
        EXPECT_EQ(request.Header("Accept"), "*/*");
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m_reply.GetBufferPtr()), 8), reply);
    EXPECT_EQ(m_reply.GetErrorCode(), 0x104);
    EXPECT_EQ(connection->Timeout(), 10000);
}

TEST_F(EthernetWinHttpTest, TextCommandIsUploadedWithoutFetchingAReply) {
    auto connection = Connect();
    m_request.BuildRequest(reinterpret_cast<const unsigned char*>("*RST"));
    EXPECT_EQ(connection->Transact(&m_request, &m_reply), 0);
    auto requests = m_instrument.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(connection->Timeout(), 2000);
}

// After a good exchange (time-out 10 s), a step that fails brings the
// time-out back to 2000 ms; 404 is asked once more.
TEST_F(EthernetWinHttpTest, AnswersOfTheInstrument) {
    auto connection = Connect();
    for (const AnswerCase& c : AnswerCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Send(*connection, 1), 0);
        ASSERT_EQ(connection->Timeout(), 10000);
        m_instrument.Script(77, c.script);
        size_t before = m_instrument.Requests().size();
        EXPECT_EQ(Send(*connection, 77), c.result);
        auto requests = m_instrument.Requests();
        EXPECT_EQ(requests.size() - before, 1 + c.fetches);
        EXPECT_EQ(connection->Timeout(), c.result == 0 ? 10000 : 2000);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
        if (c.result != 0) {
            EXPECT_TRUE(Logged("Transaction failed"));
        }
    }
}

TEST_F(EthernetWinHttpTest, StalledInstrumentEndsTheStepAtItsTimeOut) {
    m_instrument.Script(5, {EthernetAnswer::Reply(200), {EthernetAnswer::Stalled()}});
    auto connection = Connect();
    // The upload and the fetch that stalls.
    EXPECT_EQ(WhileTimePasses([&] { return Send(*connection, 5); }, 2), -1);
    EXPECT_EQ(connection->Timeout(), 2000);
    EXPECT_EQ(Send(*connection, 6), 0);  // the connection goes on
}

TEST_F(EthernetWinHttpTest, MissingUrlIsWrittenBackEmpty) {
    tolk::RegistryKey key;
    ASSERT_EQ(tolk::RegistryKey::Open(std::string(kConfigurationKey) + "\\Drevin_1", key),
              tolk::RegistryStatus::Ok);
    key.DeleteValue("URL");
    auto connection = Connect();
    auto stored = Stored(std::string(kConfigurationKey) + "\\Drevin_1", "URL");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Text(), "");
    EXPECT_EQ(connection->Address(), "");
    EXPECT_EQ(connection->MutexName(), "HALVORETHERNETMUTEX()");
    EXPECT_TRUE(Logged("URL not found for Drevin_1. Setting default."));
    EXPECT_EQ(Send(*connection, 1), -1);
    EXPECT_TRUE(m_instrument.Requests().empty());
}

TEST_F(EthernetWinHttpTest, InvalidUrlLeavesTheAddressEmpty) {
    ConfigureUrl("1200.1.1.1");
    auto connection = Connect();
    EXPECT_EQ(connection->Address(), "");
    EXPECT_TRUE(Logged("Invalid URL found for Drevin_1. Setting default."));
    EXPECT_EQ(Send(*connection, 1), -1);
}

TEST_F(EthernetWinHttpTest, NamesThatLeaveTheirKeyOpenNothing) {
    auto connection = std::make_unique<CEthernetWinHttpConnection>(nullptr, "x");
    connection->SetIdentification("..\\..\\Other", "Ixtal", 0);
    EXPECT_EQ(connection->Address(), "");
    EXPECT_FALSE(Stored(std::string(kConfigurationKey) + "\\..\\..\\Other", "URL"));
    EXPECT_EQ(Send(*connection, 1), -1);
}

TEST_F(EthernetWinHttpTest, NoExchangeWithoutTheEthernetMutex) {
    auto connection = Connect();
    EXPECT_EQ(connection->MutexName(), "HALVORETHERNETMUTEX(" + m_instrument.Address() + ")");
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        auto mutex = NamedMutex::Open(connection->MutexName());
        held = mutex->Wait(0) == WaitResult::Obtained;
        while (!release) std::this_thread::yield();
        mutex->Release();
    });
    ASSERT_TRUE(Eventually([&] { return held.load(); }));
    EXPECT_EQ(WhileTimePasses([&] { return Send(*connection, 1); }), -1);
    release = true;
    holder.join();
    EXPECT_TRUE(m_instrument.Requests().empty());
    EXPECT_TRUE(Logged("Transaction failed"));
    EXPECT_EQ(Send(*connection, 1), 0);
}

TEST_F(EthernetWinHttpTest, SimulatedConnectionAnswersWithoutTheNetwork) {
    auto connection = Connect(CConnection::kSimulatedFlag);
    EXPECT_EQ(Send(*connection, 21), 0);
    EXPECT_EQ(Packet(m_reply), std::string("\0\0\4\0\0\0", 6));
    EXPECT_TRUE(m_instrument.Requests().empty());
}

TEST_F(EthernetWinHttpTest, MissingLibraryLeavesNoServer) {
    setenv("TOLK_CURL_LIBRARY", "/nonexistent/libcurl.so", 1);
    auto connection = Connect();
    EXPECT_TRUE(Logged("CHalvorWinHttp::Initialize - Error WinHttp.dll Not Found!!!"));
    EXPECT_EQ(Send(*connection, 1), -1);
    EXPECT_TRUE(Logged("NO SERVER"));
    EXPECT_TRUE(m_instrument.Requests().empty());
}

TEST_F(EthernetWinHttpTest, TransportFactoryMakesIt) {
    auto made = MakeTransport(TransportKind::EthernetWinHttp, nullptr, "Drevin_1");
    EXPECT_NE(dynamic_cast<CEthernetWinHttpConnection*>(made.get()), nullptr);
}

}  // namespace
}  // namespace tolk::testing
